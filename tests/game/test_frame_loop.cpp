#include "game/frame_loop.h"

#include "enemy/script_folder.h"
#include "field_fixture.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
// The field with every tackler running `script` in place of the game's own.
class FrameLoopWithScript : public FieldTest {
protected:
    void SetUp() override {}
    void useScript(const std::string& script) {
        folder.emplace(script);
        buildField();
    }
    void TearDown() override {
        FieldTest::TearDown();
        folder.reset();
    }

    std::optional<ScriptFolder> folder;
};

TEST_F(FrameLoopWithScript, TacklerWithoutAScriptedVelocityStandsStillWhileGravityActs) {
    useScript("");
    moveBody(tackler(5), 0.0f, 5.0f, -40.0f);
    tackler(5).rigidBody->setLinearVelocity(btVector3(3, 0, 3));
    for (int frame = 0; frame < 3; ++frame) {
        advanceGameLogic(1.0f / 60.0f, {}, enemyControllers);
    }
    const btVector3 velocity = tackler(5).rigidBody->getLinearVelocity();
    EXPECT_EQ(velocity.x(), 0.0f);
    EXPECT_EQ(velocity.z(), 0.0f);
    EXPECT_LT(velocity.y(), -0.3f);
}

TEST_F(FrameLoopWithScript, ScriptSeesBothPositionsAndItsVelocityIsApplied) {
    useScript("function Update_enemy(dt, px, pz, ex, ez) set_enemy_position(px - ex, pz - ez) end");
    advanceGameLogic(1.0f / 60.0f, {}, enemyControllers);
    for (std::size_t i : {0u, 17u, 39u}) {
        const btVector3 origin = tackler(i).rigidBody->getWorldTransform().getOrigin();
        const btVector3 velocity = tackler(i).rigidBody->getLinearVelocity();
        EXPECT_FLOAT_EQ(velocity.x(), playerPosition.x - origin.x()) << i;
        EXPECT_FLOAT_EQ(velocity.z(), playerPosition.z - origin.z()) << i;
    }
}

TEST_F(FrameLoopWithScript, RunnerAndTacklersGoOnAfterATouchdown) {
    useScript("function Update_enemy() set_enemy_position(0, 1) end");
    moveBody(player(), 0.0f, 0.2f, -104.0f);
    OutputCapture capture;
    PlayerKeys forward;
    forward.forward = true;
    for (int frame = 0; frame < 20; ++frame) {
        advanceGameLogic(1.0f / 60.0f, forward, enemyControllers);
    }
    capture.finish();
    EXPECT_TRUE(touchdownReached);
    EXPECT_LT(playerPosition.z, -104.5f);
    EXPECT_FLOAT_EQ(tackler(0).rigidBody->getLinearVelocity().z(), 1.0f);
}
}  // namespace
