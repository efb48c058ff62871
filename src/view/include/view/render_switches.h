#pragma once
// The render switches, shared by the game's key callback and the frame loop. Start-up sets them from
// the renderer settings; after that only the key callback writes them, on the main thread.
struct GLFWwindow;

extern int wireframeMode;   // 0 fill, 1 line: the row of the pipeline tables; 0 at start
extern int cullModeIndex;   // 0 none, 1 back, 2 front: the column of the pipeline tables; 0 at start
extern bool showNormals;    // copied into every scene object's uniform block each frame; false at start
extern bool showTexcoords;  // copied into every scene object's uniform block each frame; false at start

// Start values; start-up and test fixtures call it.
void resetRenderSwitches();

// The game's key callback: acts on the release of Escape, F1, F2, N and T, and of P (pause or resume)
// and R (a new play, started by the frame loop); presses, repeats and every other key are ignored.
void handleGameKey(GLFWwindow* window, int key, int scancode, int action, int mods);

// Makes handleGameKey the window's key callback.
void installGameKeyCallback(GLFWwindow* window);
