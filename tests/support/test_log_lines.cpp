// The log-line patterns match the game's lines, with any line number, in both regular-expression dialects.
#include "support/log_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {
using testing::MatchesRegex;
using testing::Not;

// One pattern string has to work both for std::regex, in its default ECMAScript grammar, and for
// GoogleMock's MatchesRegex. Both match the whole line, not a part of it.
TEST(LiteralLogLine, PadsTheTagToNineCharactersAndAcceptsAnyLineNumber) {
    // Tag, colon and padding fill nine columns: LOG: takes five spaces, ERROR: three and WARNING:
    // one.
    const struct {
        const char* tag;
        const char* line;
    } cases[] = {
        {"LOG", "LOG:     Loading shader file from path[a/b.vert]... (in Kestrel at line #7)"},
        {"WARNING", "WARNING: Loading shader file from path[a/b.vert]... (in Kestrel at line #1234)"},
        {"ERROR", "ERROR:   Loading shader file from path[a/b.vert]... (in Kestrel at line #0)"},
    };
    for (const auto& c : cases) {
        const std::string pattern = literalLogLine(c.tag, "Loading shader file from path[a/b.vert]...", "Kestrel");
        EXPECT_TRUE(std::regex_match(c.line, std::regex(pattern))) << c.tag;
        EXPECT_THAT(c.line, MatchesRegex(pattern)) << c.tag;
    }
}

// Every special character stands for itself, so a message with dots or brackets cannot match a different one.
TEST(LiteralLogLine, TakesTheMessageLiterally) {
    // The doubled backslash is a single one in the message, placed last, where it could otherwise
    // escape the text that follows it in the pattern.
    const std::string pattern = literalLogLine("ERROR", "a.b [c] (d)? e* f+ ^g$ h|i {2} \\", "Utils");
    const std::string line = "ERROR:   a.b [c] (d)? e* f+ ^g$ h|i {2} \\ (in Utils at line #42)";
    EXPECT_TRUE(std::regex_match(line, std::regex(pattern)));
    EXPECT_THAT(line, MatchesRegex(pattern));
    // An unescaped dot would accept the X here.
    EXPECT_THAT("ERROR:   aXb [c] (d)? e* f+ ^g$ h|i {2} \\ (in Utils at line #42)", Not(MatchesRegex(pattern)));
    // The remaining cases each change one thing that must not match: an added newline, another
    // source name, and a line number without digits.
    EXPECT_THAT(line + "\n", Not(MatchesRegex(pattern)));
    EXPECT_THAT("ERROR:   a.b [c] (d)? e* f+ ^g$ h|i {2} \\ (in Main at line #42)", Not(MatchesRegex(pattern)));
    EXPECT_THAT("ERROR:   a.b [c] (d)? e* f+ ^g$ h|i {2} \\ (in Utils at line #)", Not(MatchesRegex(pattern)));
}

// Unlike literalLogLine, this function leaves the message unescaped, so [0-9.]+ matches 1.5 and
// callers must escape special characters that they mean literally.
TEST(LogLinePattern, KeepsTheMessageAPattern) {
    EXPECT_THAT("LOG:     Creating enemy at position: 1.5 (in Main at line #3)",
                MatchesRegex(logLinePattern("LOG", "Creating enemy at position: [0-9.]+", "Main")));
}

}  // namespace
