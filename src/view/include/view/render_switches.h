#pragma once
// The render switches: which of the pipelines draws and which display flags the shaders get. Start-up sets
// them from the renderer settings and the run's commands change them; the drawing only reads them.
struct RenderSwitches {
    int wireframeMode = 0;       // 0 fill, 1 line: the row of the pipeline tables
    int cullModeIndex = 0;       // 0 none, 1 back, 2 front: the column of the pipeline tables
    bool showNormals = false;    // copied into every scene object's uniform block each frame
    bool showTexcoords = false;  // copied into every scene object's uniform block each frame
};
