#pragma once
// The frame-time summary printed after a run with a frame limit.
#include <cstddef>
#include <string>
#include <vector>

struct FrameTimeSummary {
    std::size_t frameCount = 0;
    double meanMilliseconds = 0.0;
    double medianMilliseconds = 0.0;
    double percentile99Milliseconds = 0.0;  // nearest rank: 99 % of the frames took at most this long
    double maxMilliseconds = 0.0;
    double acquireWaitPercent = 0.0;  // share of all frame time spent waiting for the swapchain image
};

// Summarises one run's frame times; empty lists give an all-zero summary.
FrameTimeSummary summarizeFrameTimes(const std::vector<double>& frameMilliseconds,
                                     const std::vector<double>& acquireWaitMilliseconds);

// One line, starting "Frames: ", without a newline.
std::string formatFrameSummary(const FrameTimeSummary& summary);
