#pragma once
// Errors raised inside a window-system callback. GLFW forbids shutting itself down from within a callback
// and exceptions thrown through its C frames, so a callback's error is kept and raised, with the same
// message, once glfwPollEvents or glfwWaitEvents has returned.
#include <exception>

// Whether a window-system callback's work is running; fatalError leaves GLFW up while it is.
bool insideWindowCallback();

// Runs work as the body of a window-system callback; the first error it raises is kept, later ones dropped.
template <typename Work>
void runWindowCallback(Work&& work) noexcept;

// After event polling: when a callback kept an error, shuts GLFW down and raises that error.
void raiseWindowCallbackError();

// ---- Implementation of the template -------------------------------------------------------------

void enterWindowCallback() noexcept;
void leaveWindowCallback(std::exception_ptr error) noexcept;

template <typename Work>
void runWindowCallback(Work&& work) noexcept {
    enterWindowCallback();
    std::exception_ptr error;
    try {
        work();
    } catch (...) {
        error = std::current_exception();
    }
    leaveWindowCallback(error);
}
