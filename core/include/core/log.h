#pragma once
// Log lines: tag + message + " (in " + source + " at line #" + line + ")" on standard output.
// The tag is padded to nine characters. LOG, WARNING and ERROR lines are flushed; CHECK lines are not.
#include <string>
#include <string_view>

// Source names printed in the location suffix.
inline constexpr std::string_view kSourceMain = "Main";
inline constexpr std::string_view kSourcePathUtils = "PathUtils";
inline constexpr std::string_view kSourceGeometry = "Geometry";
inline constexpr std::string_view kSourceUtils = "Utils";
inline constexpr std::string_view kSourceKestrel = "Kestrel";

enum class LogTag { Log, Warning, Error, Check };

// Writes one tagged line with its location suffix; flushes unless the tag is Check.
void writeLogLine(LogTag tag, std::string_view source, std::string_view message, int line);

// Writes the ERROR line, shuts the window system down (later, when inside a window callback) and throws the
// bare message.
[[noreturn]] void fatalError(std::string_view source, const std::string& message, int line);

#define LOG_INFO(source, message) writeLogLine(LogTag::Log, (source), (message), __LINE__)
#define LOG_WARNING(source, message) writeLogLine(LogTag::Warning, (source), (message), __LINE__)
#define LOG_ERROR(source, message) writeLogLine(LogTag::Error, (source), (message), __LINE__)
#define LOG_CHECK(source, message) writeLogLine(LogTag::Check, (source), (message), __LINE__)
#define FATAL(source, message) fatalError((source), (message), __LINE__)
