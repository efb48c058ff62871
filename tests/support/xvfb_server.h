#pragma once
// A private virtual X server for tests that open windows; stopped by its PID when destroyed.
#include <string>
#include <sys/types.h>

class XvfbServer {
public:
    // Starts Xvfb on a free display and points DISPLAY and XDG_RUNTIME_DIR at it; throws on failure.
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string runtimeDirectory_;
};

// Creates a private folder (mode 700) for XDG_RUNTIME_DIR and exports it; returns its path.
std::string makePrivateRuntimeDirectory();
