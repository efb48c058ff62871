#pragma once
// The built game as a child process on the caller's X server: its own folder as working directory,
// standard output and error in files, keys sent with xdotool and window pictures taken with ImageMagick.
// Every wait is bounded; everything started here is stopped by its PID.
#include "support/child_process.h"
#include "support/temporary_folder.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

// Runs a command (looked up on PATH) with its standard output in outputFile; killed by its PID after the
// timeout. Returns its exit status, or nullopt when it had to be killed or did not start.
std::optional<int> runCommand(const std::vector<std::string>& command, const std::filesystem::path& outputFile,
                              Milliseconds timeout);

// A picture in 8-bit RGB, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Reads a binary PPM (P6, maximum 255); an empty picture when the file is not one.
Picture readPpm(const std::filesystem::path& path);

// The share of pixels in which some channel differs by more than channelTolerance; 1 when the sizes differ.
double differingPixelShare(const Picture& a, const Picture& b, int channelTolerance = 32);

// The same, counting only the pixels of the rectangle [x0, x1) x [y0, y1).
double differingPixelShareIn(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1,
                             int channelTolerance = 32);

// A private project tree in a temporary folder: CMakeLists.txt, copies of the repository's assets/ and
// scripts/, and the game's binary in build/bin, so that a test may change any file the game reads.
class ProjectCopy {
public:
    // Copies FENNICK_SOURCE_DIR's assets and scripts and the built game; throws when a copy fails.
    ProjectCopy();

    const std::filesystem::path& root() const { return tree_.root(); }
    std::filesystem::path executable() const { return tree_.binFolder() / "fennick"; }
    // Replaces (or creates) the file at the project-relative path with text.
    void writeFile(const std::filesystem::path& relativePath, const std::string& text) const {
        tree_.write(relativePath, text);
    }

private:
    ProjectTree tree_{"fennick-e2e-tree-"};
};

// The game's lines that report a validation problem (ERROR or WARNING with "messageIdNumber[", or any
// line naming a "VUID-", which the layer prints itself before the game's messenger exists) or a sanitizer
// finding; empty for a clean run.
std::vector<std::string> problemLines(const std::string& standardOutput, const std::string& standardError);

class GameProcess {
public:
    // Starts the executable in workingDirectory (by default its own folder) with the arguments; environment
    // entries "NAME=value" are added to the inherited environment. The validation layer's synchronization checks
    // are always on, the state, data and pictures folders are folders of outputFolder() (state, data,
    // pictures) unless the entries name others, and sound goes to OpenAL Soft's null output unless the
    // environment chooses an output.
    GameProcess(std::filesystem::path executable, std::vector<std::string> arguments,
                std::vector<std::string> environment = {}, std::filesystem::path workingDirectory = {});
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return process_->pid(); }
    std::string standardOutput() const;
    std::string standardError() const;

    // The complete lines of standard output so far; read on from where the last call stopped.
    const std::vector<std::string>& outputLines();
    // The number of lines of standard output from firstLine on that contain a match of pattern.
    int countOutputLines(const std::regex& pattern, std::size_t firstLine = 0);
    // Waits until at least count lines from firstLine on match; false after the timeout or the game's exit.
    bool waitForOutputLines(const std::regex& pattern, int count, Milliseconds timeout, std::size_t firstLine = 0);
    // Waits for the game to end; nullopt while it still runs after the timeout.
    std::optional<ExitStatus> waitForExit(Milliseconds timeout) { return process_->waitForExit(timeout); }
    // Kills the game by its PID if it still runs and waits for it; the output files stay.
    void stop();

    // Finds the game's visible window (by its PID) and moves the pointer over it, so that it has the
    // keyboard focus; false when no window showed up in time.
    bool focusWindow(Milliseconds timeout);
    // Gives the keyboard focus to the root window, away from the game's, and back to the game's window.
    bool focusAway();
    bool focusBack();
    // Sets the size of the focused window, as a window manager would; false when xdotool fails.
    bool resizeWindow(int width, int height);
    // Destroys the focused window from outside the game, as another X client may.
    bool destroyWindow();
    // Real key events through the X server's test extension; key names as xdotool knows them (F1, w, Escape).
    bool keyDown(const std::string& key);
    bool keyUp(const std::string& key);
    // A press and a release.
    bool tapKey(const std::string& key);
    // That many presses and releases in one burst, with no delay between them.
    bool tapKeyRepeatedly(const std::string& key, int times);
    // The window's current pixels; an empty picture when the capture failed.
    Picture capture();
    // Captures until the picture differs from reference in more than minShare of its pixels; the last
    // picture taken is stored in last.
    bool waitForPictureUnlike(const Picture& reference, double minShare, Milliseconds timeout, Picture& last);
    // Captures until the picture differs from reference in less than maxShare of its pixels.
    bool waitForPictureLike(const Picture& reference, double maxShare, Milliseconds timeout, Picture& last);

    const std::string& windowId() const { return windowId_; }
    const std::filesystem::path& outputFolder() const { return outputFolder_.path(); }

private:
    bool xdotool(const std::vector<std::string>& arguments);

    // Members go in reverse order: a game that still runs is stopped before its output files are removed.
    TemporaryFolder outputFolder_{"fennick-e2e-run-"};
    std::unique_ptr<ChildProcess> process_;
    std::string windowId_;
    int captureCount_ = 0;
    std::uintmax_t outputRead_ = 0;  // bytes of standard output already split into lines
    std::string partialLine_;
    std::vector<std::string> outputLines_;
};
