// F12 in a whole run of the built game: a PNG of the window in the player's pictures folder, and the game
// goes on.
#include "e2e/game_session.h"
#include "support/log_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <filesystem>
#include <regex>

namespace {
namespace fs = std::filesystem;

TEST(ScreenshotKey, F12SavesThePresentedFrameAsAPngAndTheGameGoesOn) {
    StillGame session;
    ASSERT_TRUE(session.startPlaying()) << session.game->standardOutput();
    GameProcess& game = *session.game;
    ASSERT_TRUE(game.tapKey("F12"));
    const fs::path folder = game.outputFolder() / "pictures" / "Fennick";
    // The folder is escaped so that its dots match only themselves, and the parentheses capture
    // the whole path as group 1, which the loop below reads; a capturing group placed ahead of it
    // would shift that number.
    const std::regex saved(
        "^" +
        logLinePattern("LOG",
                       "Screenshot saved to (" + regexLiteral(folder.string()) + "/fennick-[0-9]{8}-[0-9]{6}[.]png)",
                       "Main") +
        "$");
    // The file's name is known only from this line, so the wait has to come before the search for
    // the path.
    ASSERT_TRUE(game.waitForOutputLines(saved, 1, kFrameTimeout)) << game.standardOutput().substr(0, 4000);
    std::string path;
    for (const std::string& line : game.outputLines()) {
        std::smatch match;
        if (std::regex_match(line, match, saved)) {
            path = match[1];
        }
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The 3 asks for RGB output whatever the file holds, while channels receives the file's own
    // count.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << path << " is not a picture: " << stbi_failure_reason();
    stbi_image_free(pixels);
    // Only the sizes are compared, as the game has gone on drawing since the key press and the
    // pixels may differ.
    const Picture window = game.capture();
    EXPECT_EQ(width, window.width);
    EXPECT_EQ(height, window.height);
    EXPECT_TRUE(session.waitForFrames(3)) << "the game stopped after the screenshot";
    expectCleanEscape(game);
}
}  // namespace
