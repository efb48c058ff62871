#include "simulation/seeded_field.h"

#include "support/text_files.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string placementLinesOf(std::uint32_t seed) {
    OutputCapture capture;
    const auto game = createSeededField(seed);
    std::string lines;
    for (const std::string& line : linesOf(capture.finish())) {
        if (line.find("Creating enemy at position: ") != std::string::npos) {
            lines += line.substr(0, line.find(" (in ")) + "\n";
        }
    }
    return lines;
}

// A seed names one field, whatever ran in the process before: a play can be replayed, and the game
// started with --seed shows the same field.
TEST(SeededField, OneSeedPlacesOneField) {
    const std::string first = placementLinesOf(7);
    EXPECT_EQ(linesOf(first).size(), 40u);
    placementLinesOf(8);
    EXPECT_EQ(placementLinesOf(7), first);
    EXPECT_NE(placementLinesOf(8), first);
}
}  // namespace
