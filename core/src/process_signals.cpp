#include "core/process_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {
// Written by the signal handlers and read by the main thread; lock-free atomics are all a handler may use.
struct ProcessSignals {
    std::atomic<int> stopSignal{0};
    std::atomic<bool> temporaryFileSet{false};
    char temporaryFile[4096] = {};
};

ProcessSignals processSignals;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: the first signal is recorded, a second one unlinks and exits.
void onStopSignal(int number) {
    int none = 0;
    if (processSignals.stopSignal.compare_exchange_strong(none, number)) {
        return;
    }
    if (processSignals.temporaryFileSet.load()) {
        unlink(processSignals.temporaryFile);
    }
    _exit(128 + number);
}

bool isOpen(int descriptor) {
    return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF;
}
}  // namespace

bool prepareStandardStreams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (isOpen(descriptor)) {
            continue;
        }
        // The lowest free descriptor is this one, as the lower ones are open by now.
        const int opened = open("/dev/null", O_RDWR);
        if (opened < 0) {
            return false;
        }
        if (opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void installStopSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : kStopSignals) {
        sigaddset(&action.sa_mask, number);
    }
    // Restarted, so that a write in progress (the screenshot's, say) finishes rather than failing.
    action.sa_flags = SA_RESTART;
    for (const int number : kStopSignals) {
        sigaction(number, &action, nullptr);
    }
}

int receivedStopSignal() {
    return processSignals.stopSignal.load();
}

const char* stopSignalName(int number) {
    switch (number) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

void registerTemporaryFile(const char* path) {
    processSignals.temporaryFileSet.store(false);
    if (path == nullptr || std::strlen(path) >= sizeof processSignals.temporaryFile) {
        return;
    }
    std::strcpy(processSignals.temporaryFile, path);
    processSignals.temporaryFileSet.store(true);
}
