#pragma once
// Paths that name something other than a regular file, as a user may hand them to the game where a file is
// expected: a FIFO without a writer, a link to /dev/zero, /dev/null, /dev/fd/N of a pipe that holds a text and
// is closed by its writer, and a directory. Every reader must answer each of them at once, without blocking.
#include "support/temporary_folder.h"

#include <filesystem>
#include <string>
#include <vector>

struct SpecialPath {
    std::string what;             // names the kind in a failure message
    std::filesystem::path path;
    bool readAsSettings = false;  // /dev/null and a pipe are settings files (empty, or the pipe's text)
    std::string refusal;          // why every other reader refuses it
};

class SpecialPaths {
public:
    // Makes the FIFO, the link and the directory in a temporary folder, and the pipe holding pipeText.
    explicit SpecialPaths(const std::string& pipeText = "");
    ~SpecialPaths();
    SpecialPaths(const SpecialPaths&) = delete;
    SpecialPaths& operator=(const SpecialPaths&) = delete;

    const std::vector<SpecialPath>& all() const { return paths_; }
    // The /dev/fd/N path of the pipe, whose text can be read once.
    const std::filesystem::path& pipePath() const { return paths_[3].path; }

private:
    TemporaryFolder folder_{"fennick-special-"};
    int pipeReadEnd_ = -1;
    std::vector<SpecialPath> paths_;
};

// A pipe whose writer keeps it open without writing, as /dev/fd/N; closed when destroyed.
class StalledPipe {
public:
    StalledPipe();
    ~StalledPipe();
    StalledPipe(const StalledPipe&) = delete;
    StalledPipe& operator=(const StalledPipe&) = delete;

    std::filesystem::path path() const;

private:
    int ends_[2] = {-1, -1};
};
