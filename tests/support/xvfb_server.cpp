#include "support/xvfb_server.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

std::string makePrivateRuntimeDirectory() {
    char pattern[] = "/tmp/fennick-runtime-XXXXXX";
    const char* created = mkdtemp(pattern);  // mkdtemp makes the folder with mode 700
    if (created == nullptr) {
        throw std::runtime_error("Could not create a runtime folder for the test");
    }
    setenv("XDG_RUNTIME_DIR", created, 1);
    return created;
}

XvfbServer::XvfbServer() {
    runtimeDirectory_ = makePrivateRuntimeDirectory();
    int displayPipe[2];
    if (pipe(displayPipe) != 0) {
        throw std::runtime_error("Could not create a pipe for Xvfb");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("Could not start Xvfb");
    }
    if (pid_ == 0) {
        close(displayPipe[0]);
        const std::string fd = std::to_string(displayPipe[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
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
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("Xvfb did not report a display (is the xvfb package installed?)");
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDirectory_, ignored);
}
