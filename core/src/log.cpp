/*
 * Writes tagged log lines to standard output and turns a fatal error into such a line followed by
 * a thrown runtime_error with the same message.
 */
#include "core/log.h"

#include "core/window_callback_errors.h"
#include "core/window_system_exit.h"

#include <iostream>
#include <stdexcept>

namespace {
std::string_view tagText(LogTag tag) {
    switch (tag) {
        case LogTag::Log: return "LOG:     ";
        case LogTag::Warning: return "WARNING: ";
        case LogTag::Error: return "ERROR:   ";
        case LogTag::Check: return "CHECK:   ";
    }
    return "LOG:     ";
}
}  // namespace

void writeLogLine(LogTag tag, std::string_view source, std::string_view message, int line) {
    std::cout << tagText(tag) << message << " (in " << source << " at line #" << line << ")";
    if (tag == LogTag::Check) {
        // A check line ends without a flush and may wait in the buffer; the other tags flush, so
        // an error line is out before fatalError throws.
        std::cout << '\n';
    } else {
        std::cout << std::endl;
    }
}

void fatalError(std::string_view source, const std::string& message, int line) {
    writeLogLine(LogTag::Error, source, message, line);
    // Inside a callback GLFW must stay up; the error is raised, and GLFW shut down, after polling returns.
    if (!insideWindowCallback()) {
        terminateWindowSystemAfterError();
    }
    throw std::runtime_error(message);
}
