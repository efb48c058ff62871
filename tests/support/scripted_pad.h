#pragma once
// A pad driven by a test, shown to GLFW as /dev/input/eventN by the input device shim
// (input_device_shim.c), which is linked into the test or preloaded into the game: the pad's folder holds
// its event FIFO and its axes. Plugged in when made, unplugged when destroyed.
#include <array>
#include <filesystem>
#include <string>

// The environment entries that show the pads of folder to a preloaded program: the shim and its folder.
std::array<std::string, 2> scriptedPadEnvironment(const std::filesystem::path& folder);

class ScriptedPad {
public:
    // Writes the axes at rest, then makes the event FIFO, which GLFW sees as a pad plugged in. Throws when a
    // file cannot be made.
    ScriptedPad(std::filesystem::path folder, int number);
    ScriptedPad(const ScriptedPad&) = delete;
    ScriptedPad& operator=(const ScriptedPad&) = delete;
    ~ScriptedPad();

    // The left stick, each axis from -1 (left, up) to 1 (right, down), as the driver reports it.
    void moveLeftStick(float x, float y);
    // A button by its evdev code (BTN_SOUTH, BTN_START, ...), down or up.
    void setButton(int code, bool down);
    // Removes the event FIFO; GLFW sees the pad unplugged.
    void unplug();

private:
    void setAxis(int code, int value);
    // Writes the events and the report that ends them; throws when no reader has the FIFO open.
    void send(int type, int code, int value);

    std::filesystem::path folder_;
    std::filesystem::path events_;
    std::filesystem::path axesFile_;
    std::array<int, 64> axes_{};  // ABS_CNT values, as the axes file holds them
    bool plugged_ = false;
};
