/*
 * Shuts GLFW down with X errors ignored, because Xlib's default handler would exit the process.
 */
#include "core/window_system_exit.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

namespace {
int ignoreXError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }
}  // namespace

void terminateWindowSystemAfterError() {
    XSetErrorHandler(ignoreXError);
    glfwTerminate();
}
