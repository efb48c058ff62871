/*
 * Plays a gamepad through two files in one folder: a FIFO that carries input_event records, and a
 * file holding the current value of each axis. A stick move updates the axes file first and then
 * sends the matching events, while a button exists as events only. The FIFO stands for the
 * plugged-in pad, so it is made last and unplugging removes it. Sending needs a program that
 * already has the FIFO open for reading.
 */
#include "support/scripted_pad.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <utility>

// The header sizes axes_ with a plain 64; this ties that number to the kernel's count.
static_assert(ABS_CNT == 64);

std::array<std::string, 2> scriptedPadEnvironment(const std::filesystem::path& folder) {
    return {std::string("LD_PRELOAD=") + FENNICK_INPUT_DEVICE_SHIM, "FENNICK_TEST_INPUT_FOLDER=" + folder.string()};
}

ScriptedPad::ScriptedPad(std::filesystem::path folder, int number)
    : folder_(std::move(folder)),
      events_(folder_ / ("event" + std::to_string(number))),
      axesFile_(folder_ / ("axes-event" + std::to_string(number))) {
    // Setting one axis writes the whole zeroed array, so the axes are readable before the FIFO
    // makes the pad appear.
    setAxis(ABS_X, 0);
    if (mkfifo(events_.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make the pad's event FIFO " + events_.string());
    }
    plugged_ = true;
}

ScriptedPad::~ScriptedPad() {
    // The error_code overloads keep the destructor from throwing; a FIFO already removed by
    // unplug() is no error.
    std::error_code ignored;
    std::filesystem::remove(events_, ignored);
    std::filesystem::remove(axesFile_, ignored);
}

void ScriptedPad::moveLeftStick(float x, float y) {
    // The signed 16-bit range is lopsided, hence two factors: 1 gives 32767, -1 gives -32768, and
    // 0.5 gives 16383.5, rounded to 16384.
    const auto raw = [](float axis) { return static_cast<int>(std::lround(axis >= 0.0f ? axis * 32767.0f : axis * 32768.0f)); };
    setAxis(ABS_X, raw(x));
    setAxis(ABS_Y, raw(y));
    send(EV_ABS, ABS_X, raw(x));
    send(EV_ABS, ABS_Y, raw(y));
    send(EV_SYN, SYN_REPORT, 0);
}

void ScriptedPad::setButton(int code, bool down) {
    send(EV_KEY, code, down ? 1 : 0);
    send(EV_SYN, SYN_REPORT, 0);
}

void ScriptedPad::unplug() {
    std::filesystem::remove(events_);
    plugged_ = false;
}

// The axes file is replaced whole, so the shim never reads half of one.
void ScriptedPad::setAxis(int code, int value) {
    axes_[static_cast<std::size_t>(code)] = value;
    const std::filesystem::path next = axesFile_.string() + ".new";
    {
        // The inner block closes the stream, and so flushes it, before the rename.
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(axes_.data()), sizeof axes_);
        if (!out) {
            throw std::runtime_error("cannot write the pad's axes " + next.string());
        }
    }
    std::filesystem::rename(next, axesFile_);
}

void ScriptedPad::send(int type, int code, int value) {
    if (!plugged_) {
        throw std::runtime_error("the pad is unplugged");
    }
    // Non-blocking: opening fails at once unless the program under test has the pad open.
    const int fd = ::open(events_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("nothing has the pad " + events_.string() + " open");
    }
    // Zeroing the record first leaves its timestamp at zero.
    input_event event{};
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    // One record is far below PIPE_BUF, so the write is atomic: it goes in whole or fails.
    const ssize_t written = ::write(fd, &event, sizeof event);
    ::close(fd);
    if (written != static_cast<ssize_t>(sizeof event)) {
        throw std::runtime_error("cannot write to the pad " + events_.string());
    }
}
