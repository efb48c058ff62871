/*
 * Builds regular expressions for log lines by joining the padded tag, the message pattern and the
 * location; literalLogLine escapes the message first.
 */
#include "support/log_lines.h"

namespace {
constexpr std::string_view kSpecialCharacters = "\\^$.|?*+()[]{}";
constexpr std::size_t kPaddedTagWidth = 9;
}  // namespace

std::string regexLiteral(std::string_view text) {
    std::string quoted;
    for (const char c : text) {
        if (kSpecialCharacters.find(c) != std::string_view::npos) {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted;
}

std::string logLocation(std::string_view source) {
    return " \\(in " + std::string(source) + " at line #[0-9]+\\)";
}

std::string logLinePattern(std::string_view tag, std::string_view messagePattern, std::string_view source) {
    std::string paddedTag = std::string(tag) + ":";
    // "LOG:" has 4 characters and gets 5 spaces, "WARNING:" has 8 and gets 1; a tag that already
    // fills the width gets none.
    if (paddedTag.size() < kPaddedTagWidth) {
        paddedTag.append(kPaddedTagWidth - paddedTag.size(), ' ');
    }
    return paddedTag + std::string(messagePattern) + logLocation(source);
}

std::string literalLogLine(std::string_view tag, std::string_view message, std::string_view source) {
    return logLinePattern(tag, regexLiteral(message), source);
}
