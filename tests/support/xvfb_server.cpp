#include "support/xvfb_server.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

// mkdtemp makes the folder with mode 700, as XDG_RUNTIME_DIR must be.
XvfbServer::XvfbServer() : runtimeDirectory_("fennick-runtime-") {
    setenv("XDG_RUNTIME_DIR", runtimeDirectory_.path().c_str(), 1);
    int displayPipe[2];
    if (pipe(displayPipe) != 0) {
        throw std::runtime_error("Could not create a pipe for Xvfb");
    }
    // The pipe is inherited by the server, which writes its display number into it.
    const std::string fd = std::to_string(displayPipe[1]);
    ChildOptions options;
    // Without -noreset the server resets whenever its last client leaves and drops a client that connects
    // during the reset, which a suite's back-to-back windows and game processes meet on a loaded machine.
    options.command = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"};
    options.searchPath = true;
    try {
        server_ = std::make_unique<ChildProcess>(options);
    } catch (const std::runtime_error&) {
        close(displayPipe[0]);
        close(displayPipe[1]);
        throw;
    }
    close(displayPipe[1]);
    // Xvfb writes the display number and a newline once it accepts connections.
    std::string number;
    char c = 0;
    while (read(displayPipe[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(displayPipe[0]);
    if (number.empty()) {
        server_->signal(SIGTERM);
        server_->waitForExit();
        throw std::runtime_error("Xvfb did not report a display (is the xvfb package installed?)");
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    server_->signal(SIGTERM);
    server_->waitForExit();
}
