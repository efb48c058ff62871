/*
 * Checks the text of log lines, with tag, message and source location, and that FATAL logs such a
 * line before it throws.
 */
#include "core/log.h"

#include "support/log_lines.h"
#include "support/output_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {
using testing::MatchesRegex;

// The colon counts towards the nine characters: "LOG:" is followed by five spaces, "WARNING:" by
// one.
TEST(WriteLogLine, TagsArePaddedToNineCharacters) {
    const struct {
        LogTag tag;
        const char* paddedTagAndMessage;
    } cases[] = {
        {LogTag::Log, "LOG:     hello"},
        {LogTag::Warning, "WARNING: hello"},
        {LogTag::Error, "ERROR:   hello"},
        {LogTag::Check, "CHECK:   hello"},
    };
    for (const auto& c : cases) {
        OutputCapture capture;
        writeLogLine(c.tag, kSourceMain, "hello", __LINE__);
        EXPECT_THAT(capture.finish(), MatchesRegex(c.paddedTagAndMessage + logLocation("Main") + "\n"));
    }
}

TEST(FatalError, WritesTheErrorLineAndThrowsTheBareMessage) {
    const CapturedCall call = captureCall([] { FATAL(kSourcePathUtils, "Remove all duplicates to fix this!"); });
    // The exception carries the message alone, without the tag and location that the log line
    // adds.
    EXPECT_EQ(call.error, "Remove all duplicates to fix this!") << "FATAL returned";
    EXPECT_THAT(call.output, MatchesRegex("ERROR:   Remove all duplicates to fix this!" + logLocation("PathUtils") + "\n"));
}
}  // namespace
