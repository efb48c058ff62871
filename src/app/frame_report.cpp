/*
 * Condenses the per-frame times of a run into mean, median, 99th percentile, maximum and the share
 * spent waiting for swapchain images, then prints them as one line. The figures come from a sorted
 * copy, so the caller's order stays as it was.
 */
#include "app/frame_report.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

FrameTimeSummary summarizeFrameTimes(const std::vector<double>& frameMilliseconds,
                                     const std::vector<double>& acquireWaitMilliseconds) {
    FrameTimeSummary summary;
    summary.frameCount = frameMilliseconds.size();
    // Without frames there is no last element to read and no count to divide by.
    if (frameMilliseconds.empty()) {
        return summary;
    }
    std::vector<double> sorted = frameMilliseconds;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t count = sorted.size();
    const double total = std::accumulate(sorted.begin(), sorted.end(), 0.0);
    summary.meanMilliseconds = total / static_cast<double>(count);
    // With four frames this averages sorted[1] and sorted[2]; with five it takes sorted[2].
    summary.medianMilliseconds =
        count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2.0;
    // Nearest rank, ceil(0.99 * count), in integers so that rounding cannot move it by one.
    const std::size_t rank = (99 * count + 99) / 100;
    // rank counts from 1: 100 frames give rank 99 and index 98, and a single frame gives rank 1
    // and index 0.
    summary.percentile99Milliseconds = sorted[rank - 1];
    summary.maxMilliseconds = sorted.back();
    const double waiting = std::accumulate(acquireWaitMilliseconds.begin(), acquireWaitMilliseconds.end(), 0.0);
    summary.acquireWaitPercent = total > 0.0 ? 100.0 * waiting / total : 0.0;
    return summary;
}

std::string formatFrameSummary(const FrameTimeSummary& summary) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "Frames: %zu, mean %.2f ms, median %.2f ms, 99th percentile %.2f ms, max %.2f ms, "
                  "waiting for the swapchain image %.1f %%",
                  summary.frameCount, summary.meanMilliseconds, summary.medianMilliseconds,
                  summary.percentile99Milliseconds, summary.maxMilliseconds, summary.acquireWaitPercent);
    return line;
}
