#pragma once
// Every file the game reads (settings, textures, models, shaders, the tackler script) is read whole through
// readFileContents, so that no reader can block on a pipe, spin on a device or fill the memory: the file is
// opened without blocking, checked by its open descriptor to be a regular file of a bounded size, and only
// then read. Settings files also accept the two kinds of file a shell hands over as a path: /dev/null,
// which reads as empty, and a pipe or FIFO (`<(printf ...)`, /dev/fd/N), read until its writer closes it for
// at most kPipeWaitMilliseconds in all; a FIFO that gets no writer within that time reads as empty.
#include <cstddef>
#include <filesystem>
#include <string>

// The kinds of file a reader accepts besides regular files.
enum class SpecialFiles {
    Refused,              // regular files only
    NullDeviceAndPipes,   // also /dev/null (empty) and pipes or FIFOs (read within the bounded wait)
};

struct FileReadRules {
    std::size_t maxBytes = 0;  // a larger file is refused before any of it is read
    SpecialFiles special = SpecialFiles::Refused;
};

inline constexpr std::size_t kMebibyte = std::size_t{1} << 20;
// A settings file or a script is a few hundred bytes; 4 MiB is far beyond any hand-written one.
inline constexpr FileReadRules kSettingsFileRules{4 * kMebibyte, SpecialFiles::NullDeviceAndPipes};
inline constexpr FileReadRules kTextFileRules{4 * kMebibyte, SpecialFiles::Refused};
// Textures and models: the largest shipped file is a few MiB; 256 MiB keeps a mistaken path from using up
// the memory while leaving room for much larger assets.
inline constexpr FileReadRules kAssetFileRules{256 * kMebibyte, SpecialFiles::Refused};
// How long a pipe's writer may take to write everything and close it.
inline constexpr int kPipeWaitMilliseconds = 500;

// A whole file, or why it could not be read.
struct FileContents {
    std::string bytes;
    std::string failure;     // empty after a successful read; else the reason, such as "it is a FIFO"
    bool notOpened = false;  // the failure is the open's own (the file is missing or not accessible)

    bool ok() const { return failure.empty(); }
};

// Reads the file at path under rules. Never blocks longer than the pipe wait and never throws: an open
// that fails gives the system's reason ("No such file or directory") with notOpened set; a folder, a
// device, a socket, a pipe where none is accepted, a file larger than rules.maxBytes or one whose bytes do
// not fit into memory gives its reason ("it is a directory, not a regular file", "it is larger than 4 MiB").
FileContents readFileContents(const std::filesystem::path& path, const FileReadRules& rules);

// Whether path names something other than a folder that can be opened for reading. Only a regular file is
// opened (without blocking); for a pipe, device or socket the permission decides.
bool isOpenableFile(const std::filesystem::path& path);

// Whether a and b name the same file (device and inode, after following links); false when either is missing.
// Unlike std::filesystem::equivalent this also compares devices, pipes and sockets.
bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
