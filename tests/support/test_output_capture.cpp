// The capture the suites rely on: an empty capture must mean that nothing was written.
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace {

// Text still in the C and C++ buffers when the capture ends belongs to it too.
TEST(OutputCapture, CatchesTheStreamsTheDescriptorAndWhatIsStillBuffered) {
    OutputCapture capture;
    std::cout << "from cout\n";
    std::printf("from printf\n");
    std::fflush(stdout);
    ASSERT_EQ(write(STDOUT_FILENO, "from write\n", 11), 11);
    std::cout << "unflushed, ";
    std::printf("unflushed too");
    EXPECT_EQ(capture.finish(), "from cout\nfrom printf\nfrom write\nunflushed, unflushed too");
}

TEST(OutputCapture, AnErrorCaptureInsideAnOutputCaptureKeepsTheStreamsApart) {
    OutputCapture output;
    OutputCapture error(StandardStream::Error);
    std::cerr << "to error";
    std::cout << "to output";
    EXPECT_EQ(error.finish(), "to error");
    std::cout << " and more";
    EXPECT_EQ(output.finish(), "to output and more");
}

TEST(CaptureCall, GivesTheRaisedMessageAndTheOutputOrAnEmptyMessage) {
    const CapturedCall raised = captureCall([] {
        std::cout << "before the error\n";
        throw std::runtime_error("it broke");
    });
    EXPECT_EQ(raised.error, "it broke");
    EXPECT_EQ(raised.output, "before the error\n");
    const CapturedCall returned = captureCall([] { std::cout << "fine"; });
    EXPECT_EQ(returned.error, "");
    EXPECT_EQ(returned.output, "fine");
}

}  // namespace
