#include "app/run.h"

#include "view/render_switches.h"

#include <gtest/gtest.h>

namespace {
TEST(ApplyRendererSettings, EachSettingDrivesItsOwnSwitch) {
    const struct {
        RendererSettings renderer;
        int wireframe;
        int cull;
        bool normals;
        bool texcoords;
    } cases[] = {
        {{false, false, false, false, true}, 0, 0, false, false},
        {{true, false, false, false, true}, 1, 0, false, false},
        {{false, true, false, false, true}, 0, 1, false, false},
        {{false, false, true, false, true}, 0, 0, true, false},
        {{false, false, false, true, false}, 0, 0, false, true},
    };
    for (const auto& c : cases) {
        // Leftovers of an earlier setting must not survive.
        wireframeMode = 1;
        cullModeIndex = 2;
        showNormals = true;
        showTexcoords = true;
        applyRendererSettings(c.renderer);
        EXPECT_EQ(wireframeMode, c.wireframe);
        EXPECT_EQ(cullModeIndex, c.cull);
        EXPECT_EQ(showNormals, c.normals);
        EXPECT_EQ(showTexcoords, c.texcoords);
    }
    resetRenderSwitches();
}
}  // namespace
