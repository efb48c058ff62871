#pragma once
// Shutting the window system down on a fatal path.

// Calls glfwTerminate after a fatal error. The window may already have been destroyed by another X client
// (the lost surface that led here), and Xlib's default handler would end the process on the X errors that
// GLFW's teardown then causes, before the error's message is written; so X errors are ignored from here on.
void terminateWindowSystemAfterError();
