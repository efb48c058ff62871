/*
 * Checks that one renderer setting at a time moves the one render switch it stands for and leaves
 * the others at rest.
 */
#include "app/game_run.h"

#include <gtest/gtest.h>

namespace {
TEST(RenderSwitchesFrom, EachSettingDrivesItsOwnSwitch) {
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
    // All four switches are read for each row, so a setting wired to the wrong switch shows up in
    // two of them.
    for (const auto& c : cases) {
        const RenderSwitches switches = renderSwitchesFrom(c.renderer);
        EXPECT_EQ(switches.wireframeMode, c.wireframe);
        EXPECT_EQ(switches.cullModeIndex, c.cull);
        EXPECT_EQ(switches.showNormals, c.normals);
        EXPECT_EQ(switches.showTexcoords, c.texcoords);
    }
}
}  // namespace
