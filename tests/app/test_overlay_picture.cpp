// The overlay's words as the game draws them on lavapipe: red letters, each edged by its dark outline, so
// they read over any part of the scene, a tackler's red jersey included.
#include "running_scene.h"

#include "app/bootstrapped_window.h"

#include "support/output_capture.h"
#include "support/temporary_folder.h"
#include "support/text_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {
constexpr std::uint32_t kSize = 800;
constexpr std::uint32_t kSeed = 2024;

struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

// The relative luminance of an sRGB colour of bytes, after the WCAG formula.
double luminance(Rgb color) {
    const auto linear = [](double channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.r) + 0.7152 * linear(color.g) + 0.0722 * linear(color.b);
}

double contrast(Rgb a, Rgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Ppm {
    std::string bytes;
    std::uint32_t width = kSize;
    Rgb at(int x, int y) const {
        const std::size_t offset = 15 + (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
        return {static_cast<double>(static_cast<unsigned char>(bytes[offset])),
                static_cast<double>(static_cast<unsigned char>(bytes[offset + 1])),
                static_cast<double>(static_cast<unsigned char>(bytes[offset + 2]))};
    }
};

bool isWord(Rgb c) { return c.r >= 200.0 && c.g <= 40.0 && c.b <= 40.0; }

// In the rectangle [x0, x1) x [y0, y1): the mean colour of the words' pixels, the mean colour of the pixels
// around them, and how many word pixels there are.
struct Edges {
    Rgb word;
    Rgb around;
    int wordPixels = 0;
};

// The pixels around a word are those next to one of its pixels (the eight neighbours) that are not its own.
Edges edgesIn(const Ppm& picture, int x0, int y0, int x1, int y1) {
    Edges edges;
    int aroundPixels = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = picture.at(x, y);
            if (isWord(c)) {
                edges.word = {edges.word.r + c.r, edges.word.g + c.g, edges.word.b + c.b};
                ++edges.wordPixels;
                continue;
            }
            bool nextToWord = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    nextToWord = nextToWord || isWord(picture.at(x + dx, y + dy));
                }
            }
            if (nextToWord) {
                edges.around = {edges.around.r + c.r, edges.around.g + c.g, edges.around.b + c.b};
                ++aroundPixels;
            }
        }
    }
    const auto mean = [](Rgb sum, int count) {
        return count == 0 ? Rgb{} : Rgb{sum.r / count, sum.g / count, sum.b / count};
    };
    edges.word = mean(edges.word, edges.wordPixels);
    edges.around = mean(edges.around, aroundPixels);
    return edges;
}

// The runner stands just in front of a tackler, whose jersey fills the middle of the view behind the tackle
// banner's word and the line under it.
TEST(OverlayPicture, RedWordsStandOutFromTheirOutlineOverARedJersey) {
    const TemporaryFolder folder("fennick-overlay-picture-");
    OutputCapture capture;
    std::string bytes;
    {
        RunningScene scene(kSize, kSize, kSeed, SceneOptimisations{});
        GameObject& tackler = *scene.run.game.field.gameObjects[kFirstTacklerIndex];
        scene.run.game.play.firstOutcome = Outcome::Tackle;
        scene.run.game.play.playerTackled = true;
        scene.drawFrame(tackler.position + glm::vec3(0.0f, 1.0f, 1.4f), 1500, (folder / "tackled").string());
        bytes = readFile(folder / "tackled.ppm");
    }
    const std::string output = capture.finish();
    EXPECT_FALSE(hasValidationMessage(output)) << output;
    ASSERT_EQ(bytes.size(), 15u + kSize * kSize * 3);
    const Ppm picture{bytes};
    // Just under the line below the banner, where it crosses the jersey: mostly the jersey's dull reds.
    int jerseyPixels = 0;
    for (int x = 250; x < 550; ++x) {
        const Rgb c = picture.at(x, 512);
        jerseyPixels += c.r > 1.5 * std::max(c.g, c.b) ? 1 : 0;
    }
    ASSERT_GT(jerseyPixels, 150) << "the words do not cross a red jersey";

    // "TACKLED" from the centre rightwards on the banner, and the part of "R: PLAY AGAIN   ESC: QUIT" that
    // crosses the jersey.
    const struct {
        const char* word;
        int x0, y0, x1, y1;
    } regions[] = {{"TACKLED", 396, 376, 544, 404}, {"PLAY AGAIN", 250, 476, 550, 504}};
    for (const auto& region : regions) {
        const Edges edges = edgesIn(picture, region.x0, region.y0, region.x1, region.y1);
        EXPECT_GT(edges.wordPixels, 200) << region.word;
        EXPECT_GE(contrast(edges.word, edges.around), 4.5)
            << region.word << ": words " << edges.word.r << "," << edges.word.g << "," << edges.word.b << " against "
            << edges.around.r << "," << edges.around.g << "," << edges.around.b;
    }
}
// On a wide window the start card keeps the square layout's proportions: two lines of 32 and 34 glyphs, each
// glyph a fortieth of the window's height, centred; stretched to the window's width they would span 80 % of it.
TEST(OverlayPicture, TheStartCardKeepsItsShapeOnAWideWindow) {
    constexpr std::uint32_t kWidth = 1000;
    constexpr std::uint32_t kHeight = 600;
    const TemporaryFolder folder("fennick-overlay-picture-");
    OutputCapture capture;
    std::string bytes;
    {
        RunningScene scene(kWidth, kHeight, kSeed, SceneOptimisations{});
        scene.drawFrame(glm::vec3(0.0f), 1500, (folder / "start").string());
        bytes = readFile(folder / "start.ppm");
    }
    const std::string output = capture.finish();
    EXPECT_FALSE(hasValidationMessage(output)) << output;
    ASSERT_EQ(bytes.size(), 16u + kWidth * kHeight * 3) << "a 1000 x 600 picture";
    Ppm picture{bytes.substr(1), kWidth};  // the header "P6\n1000\n600\n255\n" is one byte longer
    int left = kWidth;
    int right = 0;
    int top = kHeight;
    int bottom = 0;
    for (int y = kHeight / 2; y < static_cast<int>(kHeight); ++y) {
        for (int x = 0; x < static_cast<int>(kWidth); ++x) {
            const Rgb c = picture.at(x, y);
            if (c.r >= 240.0 && c.g <= 20.0 && c.b <= 20.0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // The glyph cells of the wider line span x from 500 - 17 * 15 to 500 + 17 * 15 and the two lines y from
    // 450 to 495; the letters' ink lies a little inside them.
    EXPECT_NEAR((left + right) / 2.0, 500.0, 8.0);
    EXPECT_GE(left, 245);
    EXPECT_LE(right, 755);
    EXPECT_GE(right - left, 450);
    EXPECT_GE(top, 445);
    EXPECT_LE(bottom, 495);
}
}  // namespace
