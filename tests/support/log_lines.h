#pragma once
// Patterns for the game's log lines: the tag padded to nine characters, the message, then the location
// " (in <source> at line #<n>)". The line number means nothing to a test, so every pattern accepts any.
// The patterns avoid \d, so that std::regex and GoogleTest's MatchesRegex and ContainsRegex all accept them.
#include <string>
#include <string_view>

// text quoted so that a regular expression matches it literally.
std::string regexLiteral(std::string_view text);

// The location suffix " (in <source> at line #<n>)" for any n, as a pattern. The source is a name such as
// "Kestrel", or a pattern for any of several.
std::string logLocation(std::string_view source);

// A whole log line without its newline: "TAG:" padded to nine characters, messagePattern (a regular
// expression), the location. tag is LOG, WARNING, ERROR or CHECK.
std::string logLinePattern(std::string_view tag, std::string_view messagePattern, std::string_view source);

// The same, with the message taken literally.
std::string literalLogLine(std::string_view tag, std::string_view message, std::string_view source);
