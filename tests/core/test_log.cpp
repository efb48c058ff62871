#include "core/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {
using testing::MatchesRegex;

TEST(WriteLogLine, TagsArePaddedToNineCharacters) {
    const struct {
        LogTag tag;
        const char* expected;
    } cases[] = {
        {LogTag::Log, "LOG:     hello \\(in Main at line #[0-9]+\\)\n"},
        {LogTag::Warning, "WARNING: hello \\(in Main at line #[0-9]+\\)\n"},
        {LogTag::Error, "ERROR:   hello \\(in Main at line #[0-9]+\\)\n"},
        {LogTag::Check, "CHECK:   hello \\(in Main at line #[0-9]+\\)\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        writeLogLine(c.tag, kSourceMain, "hello", __LINE__);
        EXPECT_THAT(testing::internal::GetCapturedStdout(), MatchesRegex(c.expected));
    }
}

TEST(FatalError, WritesTheErrorLineAndThrowsTheBareMessage) {
    testing::internal::CaptureStdout();
    try {
        FATAL(kSourcePathUtils, "Remove all duplicates to fix this!");
        FAIL() << "FATAL returned";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Remove all duplicates to fix this!");
    }
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                MatchesRegex("ERROR:   Remove all duplicates to fix this! \\(in PathUtils at line #[0-9]+\\)\n"));
}
}  // namespace
