#pragma once
// A private virtual X server for tests that open windows; stopped by its PID when destroyed.
#include "support/child_process.h"
#include "support/temporary_folder.h"

#include <memory>
#include <string>

class XvfbServer {
public:
    // Starts Xvfb on a free display and points DISPLAY and XDG_RUNTIME_DIR at it; throws on failure.
    XvfbServer();
    // Stops the server by its PID; SIGTERM lets it remove its lock file and socket.
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return display_; }

private:
    TemporaryFolder runtimeDirectory_;
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};
