/*
 * Makes one example of each kind of path that is not a regular file, and lists them with the
 * refusal text expected for each. The folder holds the FIFO, link and directory, while the pipes
 * exist only as open descriptors. A /dev/fd path therefore works only as long as the object that
 * owns its descriptor lives.
 */
#include "support/special_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace {
// Such a path names a descriptor of the process that opens it, so another process must have
// inherited the same number.
std::filesystem::path descriptorPath(int descriptor) {
    return "/dev/fd/" + std::to_string(descriptor);
}
}  // namespace

SpecialPaths::SpecialPaths(const std::string& pipeText) {
    const std::filesystem::path fifo = folder_ / "fifo";
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        throw std::runtime_error("mkfifo failed for " + fifo.string());
    }
    const std::filesystem::path zeroLink = folder_ / "zero";
    std::filesystem::create_symlink("/dev/zero", zeroLink);
    const std::filesystem::path directory = folder_ / "directory";
    std::filesystem::create_directory(directory);

    int ends[2];
    if (pipe(ends) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // A pipe holds 64 KiB, so a short text never blocks its writer.
    const bool written = write(ends[1], pipeText.data(), pipeText.size()) == static_cast<ssize_t>(pipeText.size());
    // With the write end closed, a reader gets the text and then end of file instead of waiting
    // for more.
    close(ends[1]);
    pipeReadEnd_ = ends[0];
    if (!written) {
        throw std::runtime_error("could not fill the pipe");
    }
    // The order matters: pipePath() returns the entry at index 3.
    paths_ = {
        {"a FIFO without a writer", fifo, true, "it is a pipe or FIFO, not a regular file"},
        {"a link to /dev/zero", zeroLink, false, "it is a character device, not a regular file"},
        {"/dev/null", "/dev/null", true, "it is a character device, not a regular file"},
        {"/dev/fd/N of a closed pipe", descriptorPath(pipeReadEnd_), true, "it is a pipe or FIFO, not a regular file"},
        {"a directory", directory, false, "it is a directory, not a regular file"},
    };
}

SpecialPaths::~SpecialPaths() {
    close(pipeReadEnd_);
}

// Both ends stay open, so a reader finds neither data nor end of file.
StalledPipe::StalledPipe() {
    if (pipe(ends_) != 0) {
        throw std::runtime_error("pipe failed");
    }
}

StalledPipe::~StalledPipe() {
    close(ends_[0]);
    close(ends_[1]);
}

std::filesystem::path StalledPipe::path() const {
    return descriptorPath(ends_[0]);
}
