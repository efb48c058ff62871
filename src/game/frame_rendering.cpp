/*
 * Returns a zero wait for each frame, ignoring the elapsed time.
 */
#include "game/frame_rendering.h"

double renderFrame(std::int64_t /*elapsedMilliseconds*/) { return 0.0; }
