/*
 * Redirects a standard stream into an unnamed temporary file and hands back what was written. The
 * constructor swaps the descriptor itself, so output that bypasses the C++ streams is caught too;
 * finish swaps it back and reads the file. savedDescriptor_ marks whether the capture is still
 * active, so a later finish, such as the destructor's, just returns the stored text.
 */
#include "support/output_capture.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

namespace {
// C++ streams and C stdio both hold text in buffers; it must reach the descriptor before it changes.
void flushStandardStreams() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}
}  // namespace

OutputCapture::OutputCapture(StandardStream stream)
    : descriptor_(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) {
    std::string pattern = (std::filesystem::temp_directory_path() / "fennick-capture-XXXXXX").string();
    fileDescriptor_ = mkstemp(pattern.data());
    if (fileDescriptor_ < 0) {
        throw std::runtime_error("no temporary file to capture output in");
    }
    // The name is not needed: the open descriptor keeps the file until it is closed.
    unlink(pattern.c_str());
    flushStandardStreams();
    savedDescriptor_ = dup(descriptor_);
    if (savedDescriptor_ < 0 || dup2(fileDescriptor_, descriptor_) < 0) {
        close(fileDescriptor_);
        if (savedDescriptor_ >= 0) {
            close(savedDescriptor_);
        }
        throw std::runtime_error("could not redirect the output into a file");
    }
}

OutputCapture::~OutputCapture() { finish(); }

std::string OutputCapture::finish() {
    if (savedDescriptor_ < 0) {
        return text_;
    }
    flushStandardStreams();
    dup2(savedDescriptor_, descriptor_);
    close(savedDescriptor_);
    savedDescriptor_ = -1;
    // The redirected descriptor shares its file offset with fileDescriptor_, and writing moved it
    // to the end, so pread is given its own offset from 0.
    char buffer[4096];
    off_t offset = 0;
    for (ssize_t count; (count = pread(fileDescriptor_, buffer, sizeof buffer, offset)) > 0; offset += count) {
        text_.append(buffer, static_cast<std::size_t>(count));
    }
    close(fileDescriptor_);
    fileDescriptor_ = -1;
    return text_;
}

CapturedCall captureCall(const std::function<void()>& call) {
    CapturedCall result;
    OutputCapture capture;
    // Only std::runtime_error becomes result.error; any other exception passes on, and capture's
    // destructor restores the stream.
    try {
        call();
    } catch (const std::runtime_error& error) {
        result.error = error.what();
    }
    result.output = capture.finish();
    return result;
}
