/*
 * Runs the game as a child process, steers it through xdotool and judges it by its output lines
 * and window pictures. The child writes to files in a temporary folder, which are read while it
 * still runs. focusWindow has to succeed first: it finds the window id that the window actions and
 * captures use, and brings the keyboard focus that the key events depend on. The waits for output
 * and pictures look first, check for success, and only then give up at the deadline or the game's
 * exit. Failed captures are empty pictures, which the comparison treats as wholly different.
 */
#include "e2e/game_process.h"

#include "support/text_files.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {
constexpr Milliseconds kPollInterval{20};
constexpr Milliseconds kCommandTimeout{20000};
}  // namespace

// The callers here compare the result with 0. As nullopt never equals 0, a command that did not
// start, ran too long or was ended by a signal fails in the same way as one with a non-zero
// status.
std::optional<int> runCommand(const std::vector<std::string>& command, const fs::path& outputFile,
                              Milliseconds timeout) {
    ChildOptions options;
    options.command = command;
    options.searchPath = true;
    options.outputFile = outputFile;
    options.errorFile = "/dev/null";
    try {
        ChildProcess process(options);
        // A command still running after the timeout is killed by the process's destructor.
        const std::optional<ExitStatus> status = process.waitForExit(timeout);
        if (!status || !status->exited) {
            return std::nullopt;
        }
        return status->code;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

Picture readPpm(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    file >> magic >> width >> height >> maximum;
    if (!file || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) {
        return {};
    }
    file.get();  // the one whitespace byte between the header and the pixels
    Picture picture;
    picture.width = width;
    picture.height = height;
    // Widened before multiplying, so that large dimensions do not overflow int; 640 x 480 gives
    // 921600 bytes.
    picture.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    file.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
    if (file.gcount() != static_cast<std::streamsize>(picture.rgb.size())) {
        return {};
    }
    return picture;
}

double differingPixelShareIn(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1,
                             int channelTolerance) {
    // Anything that cannot be compared counts as wholly different, so two failed captures never
    // pass as the same picture. Refusing an empty rectangle also keeps the division at the end
    // from having a zero divisor.
    if (a.width != b.width || a.height != b.height || a.rgb.empty() || x0 >= x1 || y0 >= y1 || x0 < 0 ||
        y0 < 0 || x1 > a.width || y1 > a.height) {
        return 1.0;
    }
    long differing = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Three bytes per pixel, row after row: in a picture 100 wide, the pixel x = 5, y = 2
            // starts at (2 * 100 + 5) * 3 = 615.
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                                    static_cast<std::size_t>(x)) * 3;
            for (std::size_t c = 0; c < 3; ++c) {
                if (std::abs(a.rgb[at + c] - b.rgb[at + c]) > channelTolerance) {
                    ++differing;
                    // One channel is enough; going on would count the same pixel up to three
                    // times.
                    break;
                }
            }
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0));
}

double differingPixelShare(const Picture& a, const Picture& b, int channelTolerance) {
    return differingPixelShareIn(a, b, 0, 0, a.width, a.height, channelTolerance);
}

ProjectCopy::ProjectCopy() {
    const fs::path source = FENNICK_SOURCE_DIR;
    fs::copy(source / "assets", root() / "assets", fs::copy_options::recursive);
    fs::copy(source / "scripts", root() / "scripts", fs::copy_options::recursive);
    // copy_file creates no parent folders, so the folder for the binary must already exist through
    // tree_, which is constructed before this body runs.
    fs::copy_file(FENNICK_EXECUTABLE, executable());
}

std::vector<std::string> problemLines(const std::string& standardOutput, const std::string& standardError) {
    // The layer prints its own lines (with a VUID) for what it finds before the game's messenger exists.
    static const std::regex validation(R"((^(ERROR|WARNING): *messageIdNumber\[)|VUID-)");
    static const std::regex sanitizer(
        R"((ERROR: (AddressSanitizer|LeakSanitizer)|runtime error: |SUMMARY: (AddressSanitizer|UndefinedBehaviorSanitizer)))");
    std::vector<std::string> problems;
    for (const std::string& line : linesOf(standardOutput)) {
        if (std::regex_search(line, validation)) {
            problems.push_back(line);
        }
    }
    // Sanitizer reports are looked for on standard error alone, validation messages in both
    // streams; the result lists the findings of standard output first.
    for (const std::string& line : linesOf(standardError)) {
        if (std::regex_search(line, sanitizer) || std::regex_search(line, validation)) {
            problems.push_back(line);
        }
    }
    return problems;
}

GameProcess::GameProcess(fs::path executable, std::vector<std::string> arguments,
                         std::vector<std::string> environment, fs::path workingDirectory) {
    // Runs started by hand, outside CTest, get the same validation checks as CTest's runs.
    if (std::getenv("VK_LAYER_ENABLES") == nullptr) {
        environment.insert(environment.begin(),
                           "VK_LAYER_ENABLES=VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT");
    }
    // The game keeps its best and its pictures in this run's own folders, never in the home of whoever runs the
    // tests; a test's own entries come later and win.
    environment.insert(environment.begin(), {"XDG_STATE_HOME=" + (outputFolder_.path() / "state").string(),
                                             "XDG_DATA_HOME=" + (outputFolder_.path() / "data").string(),
                                             "XDG_PICTURES_DIR=" + (outputFolder_.path() / "pictures").string()});
    // And the same silent sound output: without a chosen backend OpenAL Soft tries ALSA, which complains on
    // standard error where there is no sound server. A test's own entries, later in the list, win.
    if (std::getenv("ALSOFT_DRIVERS") == nullptr && std::getenv("ALSOFT_CONF") == nullptr) {
        environment.insert(environment.begin(), "ALSOFT_DRIVERS=null");
    }
    ChildOptions options;
    options.command = {executable.string()};
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    // The child inherits the test's environment (DISPLAY, XDG_RUNTIME_DIR, the layer settings).
    options.environment = std::move(environment);
    options.workingDirectory = workingDirectory.empty() ? executable.parent_path() : workingDirectory;
    options.outputFile = outputFolder_ / "stdout.txt";
    options.errorFile = outputFolder_ / "stderr.txt";
    process_ = std::make_unique<ChildProcess>(options);
}

void GameProcess::stop() {
    // A zero timeout only asks whether the game has ended, so a process already gone gets no
    // signal.
    if (!waitForExit(Milliseconds(0))) {
        process_->signal(SIGKILL);
        process_->waitForExit();
    }
}

std::string GameProcess::standardOutput() const { return readFile(outputFolder_ / "stdout.txt"); }

std::string GameProcess::standardError() const { return readFile(outputFolder_ / "stderr.txt"); }

// Each call opens the file anew and reads from byte outputRead_ on. If one call finds "run" and
// the next "ner 1\nab", the first adds no line, the second adds "runner 1" and keeps "ab" in
// partialLine_. The returned reference is to the member itself, so the list grows with later
// calls.
const std::vector<std::string>& GameProcess::outputLines() {
    std::ifstream file(outputFolder_ / "stdout.txt", std::ios::binary);
    file.seekg(static_cast<std::streamoff>(outputRead_));
    std::ostringstream text;
    text << file.rdbuf();
    const std::string added = text.str();
    outputRead_ += added.size();
    for (char c : added) {
        if (c == '\n') {
            outputLines_.push_back(std::move(partialLine_));
            partialLine_.clear();
        } else {
            partialLine_.push_back(c);
        }
    }
    return outputLines_;
}

int GameProcess::countOutputLines(const std::regex& pattern, std::size_t firstLine) {
    const std::vector<std::string>& lines = outputLines();
    int count = 0;
    for (std::size_t i = firstLine; i < lines.size(); ++i) {
        count += std::regex_search(lines[i], pattern) ? 1 : 0;
    }
    return count;
}

bool GameProcess::waitForOutputLines(const std::regex& pattern, int count, Milliseconds timeout,
                                     std::size_t firstLine) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int found = 0;
    // Carried over between rounds together with found, so each line is tested only once however
    // long the wait lasts.
    std::size_t scanned = firstLine;
    while (true) {
        // The exit is checked first, so that lines written just before it still count.
        const bool ended = waitForExit(Milliseconds(0)).has_value();
        const std::vector<std::string>& lines = outputLines();
        for (; scanned < lines.size(); ++scanned) {
            found += std::regex_search(lines[scanned], pattern) ? 1 : 0;
        }
        // Tested before the exit and the deadline, so lines that arrive in the last round still
        // bring success.
        if (found >= count) {
            return true;
        }
        if (ended || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool GameProcess::xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runCommand(command, outputFolder_ / "xdotool.txt", kCommandTimeout) == 0;
}

// The id is kept, so a later call skips the search and only moves the pointer back over the
// window.
bool GameProcess::focusWindow(Milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const fs::path found = outputFolder_ / "window.txt";
    // xdotool's own --sync would wait forever, so the search is repeated here instead.
    while (windowId_.empty()) {
        if (waitForExit(Milliseconds(0)) || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        if (runCommand({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid())}, found,
                       kCommandTimeout) == 0) {
            // Takes the first id if several windows match; without one windowId_ stays empty and
            // the search goes on.
            std::istringstream ids(readFile(found));
            ids >> windowId_;
        }
        if (windowId_.empty()) {
            std::this_thread::sleep_for(kPollInterval);
        }
    }
    return xdotool({"mousemove", "--window", windowId_, "20", "20"});
}

bool GameProcess::focusAway() {
    const fs::path found = outputFolder_ / "root.txt";
    if (runCommand({"xdotool", "search", "--maxdepth", "0", "--name", ""}, found, kCommandTimeout) != 0) {
        return false;
    }
    std::string rootId;
    std::istringstream(readFile(found)) >> rootId;
    return !rootId.empty() && xdotool({"windowfocus", rootId});
}

// Like resizing and closing, this uses the id that focusWindow stored, so it works only after that
// call.
bool GameProcess::focusBack() { return xdotool({"windowfocus", windowId_}); }

bool GameProcess::resizeWindow(int width, int height) {
    return xdotool({"windowsize", windowId_, std::to_string(width), std::to_string(height)});
}

bool GameProcess::destroyWindow() { return xdotool({"windowclose", windowId_}); }

// No window is named here, so the key goes to whichever window has the focus.
bool GameProcess::keyDown(const std::string& key) { return xdotool({"keydown", key}); }

bool GameProcess::keyUp(const std::string& key) { return xdotool({"keyup", key}); }

bool GameProcess::tapKey(const std::string& key) { return keyDown(key) && keyUp(key); }

// All taps travel in one xdotool call: three of w become "key --delay 0 w w w". times must not be
// negative, because the cast would turn it into an enormous count.
bool GameProcess::tapKeyRepeatedly(const std::string& key, int times) {
    std::vector<std::string> arguments = {"key", "--delay", "0"};
    arguments.insert(arguments.end(), static_cast<std::size_t>(times), key);
    return xdotool(arguments);
}

Picture GameProcess::capture() {
    if (windowId_.empty()) {
        return {};
    }
    // Four file names are used in turn, so a long wait does not fill the disk: captures 0 to 3 get
    // their own file and capture 4 overwrites the first.
    const fs::path path = outputFolder_ / ("capture-" + std::to_string(captureCount_++ % 4) + ".ppm");
    // ImageMagick by its full path: another program named import may come first on PATH.
    if (runCommand({"/usr/bin/import", "-window", windowId_, "-depth", "8", "ppm:" + path.string()}, outputFolder_ / "import.txt",
                   kCommandTimeout) != 0) {
        return {};
    }
    return readPpm(path);
}

bool GameProcess::waitForPictureUnlike(const Picture& reference, double minShare, Milliseconds timeout,
                                       Picture& last) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        last = capture();
        // The check for an empty capture is essential here: it compares as 1.0 and would pass for
        // a changed picture. An empty reference also gives 1.0, so then the first successful
        // capture ends the wait if minShare is below 1.
        if (!last.rgb.empty() && differingPixelShare(reference, last) > minShare) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline || waitForExit(Milliseconds(0))) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Captures before it looks at the deadline, so even a zero timeout gets one try. With an empty
// reference the share is 1.0, which no maxShare up to 1 accepts.
bool GameProcess::waitForPictureLike(const Picture& reference, double maxShare, Milliseconds timeout,
                                     Picture& last) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        last = capture();
        if (!last.rgb.empty() && differingPixelShare(reference, last) < maxShare) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline || waitForExit(Milliseconds(0))) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}
