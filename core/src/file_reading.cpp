#include "core/file_reading.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

namespace {
// Closes the descriptor it owns.
struct OpenDescriptor {
    int descriptor = -1;

    explicit OpenDescriptor(int opened) : descriptor(opened) {}
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;
    ~OpenDescriptor() {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
};

// Non-blocking, so that a FIFO without a writer opens at once; no controlling terminal from a terminal device.
int openForReading(const std::filesystem::path& path) {
    return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Why a file that is no regular file is refused.
std::string refusalOf(const struct stat& status) {
    const char* kind = S_ISDIR(status.st_mode)    ? "a directory"
                       : S_ISFIFO(status.st_mode) ? "a pipe or FIFO"
                       : S_ISCHR(status.st_mode)  ? "a character device"
                       : S_ISBLK(status.st_mode)  ? "a block device"
                       : S_ISSOCK(status.st_mode) ? "a socket"
                                                  : nullptr;
    return kind != nullptr ? std::string("it is ") + kind + ", not a regular file" : "it is not a regular file";
}

bool isNullDevice(const struct stat& status) {
    return S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
}

std::string tooLarge(std::size_t maxBytes) {
    return "it is larger than " + std::to_string(maxBytes / kMebibyte) + " MiB";
}

std::string systemReason(int error) {
    return std::strerror(error);
}

// Appends what a read returned; false (with the failure set) once more than maxBytes have arrived.
bool appendWithin(FileContents& contents, const char* data, std::size_t size, std::size_t maxBytes) {
    if (contents.bytes.size() + size > maxBytes) {
        contents.failure = tooLarge(maxBytes);
        return false;
    }
    contents.bytes.append(data, size);
    return true;
}

// A regular file to its end; reads on one do not block. Its size may change while it is read (or be
// reported as 0, as files under /proc are), so the limit is applied to what arrives, too.
void readRegularFile(int descriptor, std::size_t sizeHint, std::size_t maxBytes, FileContents& contents) {
    contents.bytes.reserve(sizeHint);
    char buffer[65536];
    while (true) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got == 0) {
            return;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            contents.failure = systemReason(errno);
            return;
        }
        if (!appendWithin(contents, buffer, static_cast<std::size_t>(got), maxBytes)) {
            return;
        }
    }
}

// A pipe until its writer closes it, for at most the pipe wait in all. An end of file before any byte may only
// mean that a FIFO's writer, woken by this open, has not opened its end yet, so it waits the rest of the pipe
// wait for one; a FIFO that gets no writer then reads as empty.
void readPipe(int descriptor, std::size_t maxBytes, FileContents& contents) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kPipeWaitMilliseconds);
    char buffer[65536];
    bool waitedForAWriter = false;
    while (true) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got == 0) {
            if (!contents.bytes.empty() || waitedForAWriter) {
                return;
            }
            waitedForAWriter = true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd waitFor{descriptor, POLLIN, 0};
            if (left <= 0 || poll(&waitFor, 1, static_cast<int>(left)) <= 0) {
                return;
            }
            continue;
        }
        if (got > 0) {
            if (!appendWithin(contents, buffer, static_cast<std::size_t>(got), maxBytes)) {
                return;
            }
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            contents.failure = systemReason(errno);
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            contents.failure = "its writer did not finish within " + std::to_string(kPipeWaitMilliseconds) + " ms";
            return;
        }
        pollfd waitFor{descriptor, POLLIN, 0};
        poll(&waitFor, 1, static_cast<int>(left));
    }
}
}  // namespace

FileContents readFileContents(const std::filesystem::path& path, const FileReadRules& rules) {
    FileContents contents;
    const OpenDescriptor file(openForReading(path));
    if (file.descriptor < 0) {
        contents.failure = systemReason(errno);
        contents.notOpened = true;
        return contents;
    }
    struct stat status {};
    if (fstat(file.descriptor, &status) != 0) {
        contents.failure = systemReason(errno);
        return contents;
    }
    const bool specialAccepted = rules.special == SpecialFiles::NullDeviceAndPipes;
    try {
        if (S_ISREG(status.st_mode)) {
            const auto size = static_cast<std::uintmax_t>(status.st_size);
            if (size > rules.maxBytes) {
                contents.failure = tooLarge(rules.maxBytes);
                return contents;
            }
            readRegularFile(file.descriptor, static_cast<std::size_t>(size), rules.maxBytes, contents);
        } else if (specialAccepted && isNullDevice(status)) {
            // Reads as empty: there is nothing to read.
        } else if (specialAccepted && S_ISFIFO(status.st_mode)) {
            readPipe(file.descriptor, rules.maxBytes, contents);
        } else {
            contents.failure = refusalOf(status);
        }
    } catch (const std::bad_alloc&) {
        contents.failure = "there is not enough memory to read it";
    }
    if (!contents.ok()) {
        contents.bytes = std::string();
    }
    return contents;
}

bool isOpenableFile(const std::filesystem::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
        return false;
    }
    // Only a regular file is opened to find out: opening a FIFO would wake a writer waiting for its reader,
    // which may write into the pipe and fail when this probe closes it again; opening a device may act on it.
    if (!S_ISREG(status.st_mode)) {
        return access(path.c_str(), R_OK) == 0;
    }
    const OpenDescriptor file(openForReading(path));
    return file.descriptor >= 0;
}

bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
