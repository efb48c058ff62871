/*
 * Checks how two lists of milliseconds, whole frames and the waits within them, become a summary
 * and then one line of text. The frame times arrive unsorted, so the median and percentile must
 * not depend on their order. The figures are small enough to work out by hand, and the empty run
 * is carried through to the text.
 */
#include "app/frame_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
TEST(SummarizeFrameTimes, StatisticsOfAnOddCount) {
    // Each wait is a tenth of its frame, 6 ms of 60 in all, hence 10 %. The percentile rank is
    // 0.99 * 3 = 2.97, rounded up to the third and slowest frame.
    const FrameTimeSummary summary = summarizeFrameTimes({30.0, 10.0, 20.0}, {3.0, 1.0, 2.0});
    EXPECT_EQ(summary.frameCount, 3u);
    EXPECT_DOUBLE_EQ(summary.meanMilliseconds, 20.0);
    EXPECT_DOUBLE_EQ(summary.medianMilliseconds, 20.0);
    EXPECT_DOUBLE_EQ(summary.percentile99Milliseconds, 30.0);
    EXPECT_DOUBLE_EQ(summary.maxMilliseconds, 30.0);
    EXPECT_DOUBLE_EQ(summary.acquireWaitPercent, 10.0);
}

TEST(SummarizeFrameTimes, MedianOfAnEvenCountIsTheMiddlePairsMean) {
    // Sorted, the middle pair is 2 and 3.
    EXPECT_DOUBLE_EQ(summarizeFrameTimes({4.0, 1.0, 3.0, 2.0}, {}).medianMilliseconds, 2.5);
}

// With 200 frames the 99th percentile is the 198th smallest, so the two slowest frames lie above it.
TEST(SummarizeFrameTimes, PercentileLeavesTheSlowestPercentAbove) {
    std::vector<double> frames;
    for (int i = 1; i <= 200; ++i) {
        frames.push_back(static_cast<double>(i));
    }
    const FrameTimeSummary summary = summarizeFrameTimes(frames, {});
    EXPECT_DOUBLE_EQ(summary.percentile99Milliseconds, 198.0);
    EXPECT_DOUBLE_EQ(summary.maxMilliseconds, 200.0);
}

TEST(SummarizeFrameTimes, NoFramesGiveZeros) {
    // No frames must give zeros, not a division by the count.
    const FrameTimeSummary summary = summarizeFrameTimes({}, {});
    EXPECT_EQ(summary.frameCount, 0u);
    EXPECT_EQ(formatFrameSummary(summary),
              "Frames: 0, mean 0.00 ms, median 0.00 ms, 99th percentile 0.00 ms, max 0.00 ms, "
              "waiting for the swapchain image 0.0 %");
}

TEST(FormatFrameSummary, OneLineWithEveryFigure) {
    EXPECT_EQ(formatFrameSummary(summarizeFrameTimes({30.0, 10.0, 20.0}, {3.0, 1.0, 2.0})),
              "Frames: 3, mean 20.00 ms, median 20.00 ms, 99th percentile 30.00 ms, max 30.00 ms, "
              "waiting for the swapchain image 10.0 %");
}
}  // namespace
