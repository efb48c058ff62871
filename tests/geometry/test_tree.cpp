#include "geometry/tree.h"

#include "geometry/primitives.h"
#include "geometry/vector_expectations.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr glm::vec3 kBranchColor{0.55f, 0.27f, 0.07f};
constexpr glm::vec3 kLeafColor{0.0f, 0.6f, 0.0f};
constexpr std::size_t kSegmentVertices = 50;
constexpr std::size_t kLeafVertices = 92;

void expectSameGeometry(const GeometryData& actual, const GeometryData& expected) {
    EXPECT_EQ(actual.positions, expected.positions);
    EXPECT_EQ(actual.indices, expected.indices);
    EXPECT_EQ(actual.colors, expected.colors);
    EXPECT_EQ(actual.normals, expected.normals);
    EXPECT_EQ(actual.textureCoordinates, expected.textureCoordinates);
}

// Growing the game's tree takes a while in a debug build, so the tests share one.
class GameTree : public testing::Test {
protected:
    static void SetUpTestSuite() { tree = new GeometryData(createLSystemTreeGeometry("B[+B]B[-B]B")); }
    static void TearDownTestSuite() {
        delete tree;
        tree = nullptr;
    }
    static GeometryData* tree;
};
GeometryData* GameTree::tree = nullptr;

TEST(RewriteLSystem, FiveRewritesOfTheGameRule) {
    const std::string commands = rewriteLSystem("B[+B]B[-B]B");
    EXPECT_EQ(commands.size(), 7811u);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 'B'), 3125);
}

TEST_F(GameTree, HasOneCylinderPerSegmentAndOneSpherePerBranchEnd) {
    EXPECT_EQ(tree->positions.size(), 300046u);
    EXPECT_EQ(tree->indices.size(), 1294020u);
    ASSERT_EQ(tree->colors.size(), tree->positions.size());
    EXPECT_EQ(tree->normals.size(), tree->positions.size());
    EXPECT_EQ(tree->textureCoordinates.size(), tree->positions.size());

    const auto branchVertices = std::count(tree->colors.begin(), tree->colors.end(), kBranchColor);
    const auto leafVertices = std::count(tree->colors.begin(), tree->colors.end(), kLeafColor);
    EXPECT_EQ(branchVertices, 3125 * 50);
    EXPECT_EQ(leafVertices, 1563 * 92);
    EXPECT_TRUE(std::all_of(tree->indices.begin(), tree->indices.end(),
                            [this](uint32_t index) { return index < tree->positions.size(); }));
}

TEST_F(GameTree, FirstSegmentsStartAtTheRootAndTurnAtTheFork) {
    EXPECT_TRUE(vectorsNear(tree->positions[0], {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree->positions[1], {0.0f, 2.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree->positions[2], {0.1f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree->normals[3], {1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(tree->colors[0], kBranchColor);
    // The second segment is the first '+' branch: 0.7 times as long and thick, turned 45 degrees to -X.
    const std::size_t second = kSegmentVertices;
    EXPECT_TRUE(vectorsNear(tree->positions[second], {0.0f, 2.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree->positions[second + 1], {-0.98994946f, 2.98994946f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree->positions[second + 2], {0.04949747f, 2.04949747f, 0.0f}));
    EXPECT_EQ(tree->indices[144], second);
    // It ends its branch, so its leaf follows it.
    EXPECT_EQ(tree->colors[2 * kSegmentVertices], kLeafColor);
}

TEST(CreateLSystemTreeGeometry, SingleSegmentRuleGivesOneSegmentAndOneLeaf) {
    const GeometryData tree = createLSystemTreeGeometry("B");
    ASSERT_EQ(tree.positions.size(), kSegmentVertices + kLeafVertices);
    EXPECT_EQ(tree.indices.size(), 144u + 540u);
    EXPECT_TRUE(vectorsNear(tree.positions[0], {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree.positions[1], {0.0f, 2.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree.positions[2], {0.1f, 0.0f, 0.0f}));
    // The leaf's poles lie one leaf radius (0.07 * 15) above and below the segment's end.
    EXPECT_TRUE(vectorsNear(tree.positions[kSegmentVertices], {0.0f, 3.05f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree.positions[kSegmentVertices + 1], {0.0f, 0.95f, 0.0f}));
    EXPECT_EQ(tree.colors[kSegmentVertices - 1], kBranchColor);
    EXPECT_EQ(tree.colors[kSegmentVertices], kLeafColor);
    // Leaf indices are offset past the segment's vertices.
    EXPECT_EQ(tree.indices[144], kSegmentVertices);
}

// The coarser branches use every third ring vertex of each segment (four sides), and the thickest segment's
// square lies at most its stated error inside the twelve-sided polygon.
TEST(CreateLSystemTree, CoarserBranchesOverTheTreesOwnVertices) {
    // 32 segments in a row, the leaf after the last: segment s starts at vertex 50 s.
    const LSystemTree tree = createLSystemTree("BB");
    expectSameGeometry(tree.mesh, createLSystemTreeGeometry("BB"));
    const struct {
        std::uint32_t sides;
        std::uint32_t step;
        float halfCornerAngle;
    } cases[] = {{4, 3, 0.7853982f}};
    ASSERT_EQ(tree.coarserBranches.size(), std::size(cases));
    for (std::size_t at = 0; at < std::size(cases); ++at) {
        const CoarserBranches& branches = tree.coarserBranches[at];
        EXPECT_EQ(branches.sides, cases[at].sides);
        const std::vector<uint32_t> polygon = createCylinderIndices(12, cases[at].step);
        ASSERT_EQ(branches.indices.size(), 32 * polygon.size()) << branches.sides;
        for (const std::size_t segment : {std::size_t{0}, std::size_t{1}, std::size_t{31}}) {
            for (std::size_t k = 0; k < polygon.size(); ++k) {
                EXPECT_EQ(branches.indices[segment * polygon.size() + k], polygon[k] + segment * kSegmentVertices);
            }
        }
        // Half way between two corners the first segment's surface lies 0.1 from its axis, the polygon's edge
        // 0.1 cos(half the corner angle).
        EXPECT_NEAR(branches.error, 0.1f * (1.0f - std::cos(cases[at].halfCornerAngle)), 1e-6f) << branches.sides;
    }
}

// '+' turns towards -X; five nested turns reach 225 degrees, pointing down and towards +X.
TEST(CreateLSystemTreeGeometry, TurnsRotateTheSegmentAboutZ) {
    const GeometryData tree = createLSystemTreeGeometry("+B");
    const glm::vec3 direction(0.70710677f, -0.70710677f, 0.0f);
    EXPECT_TRUE(vectorsNear(tree.positions[0], {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree.positions[1], direction * 2.0f));
    EXPECT_TRUE(vectorsNear(tree.normals[1], direction));
    EXPECT_TRUE(vectorsNear(tree.positions[kSegmentVertices], direction * 2.0f + glm::vec3(0.0f, 1.05f, 0.0f)));
}

// Twenty turns of 45 degrees point straight down, where the rotation axis degenerates; the cylinder
// must still run from the turtle's position to where the turtle moves.
TEST(CreateLSystemTreeGeometry, DownwardSegmentHangsBelowTheTurtle) {
    const GeometryData tree = createLSystemTreeGeometry("++++B");
    EXPECT_TRUE(vectorsNear(tree.positions[0], {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree.positions[1], {0.0f, -2.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree.normals[1], {0.0f, -1.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(tree.positions[kSegmentVertices], {0.0f, -0.95f, 0.0f}));
}

// Every segment starts at the root or at the end of an earlier segment, and every leaf sits on the end
// of the segment before it, so the turtle's stack restores the right fork.
TEST_F(GameTree, EverySegmentAndLeafIsAttachedToTheBranchBeforeIt) {
    const auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; };
    std::vector<glm::vec3> ends;
    std::size_t vertex = 0;
    while (vertex < tree->positions.size()) {
        if (tree->colors[vertex] == kLeafColor) {
            const glm::vec3 center = (tree->positions[vertex] + tree->positions[vertex + 1]) * 0.5f;
            ASSERT_FALSE(ends.empty());
            ASSERT_TRUE(near(center, ends.back())) << "leaf at vertex " << vertex;
            vertex += kLeafVertices;
            continue;
        }
        const glm::vec3 bottom = tree->positions[vertex];
        const bool attached = near(bottom, {0.0f, 0.0f, 0.0f}) ||
                              std::any_of(ends.begin(), ends.end(), [&](glm::vec3 end) { return near(bottom, end); });
        ASSERT_TRUE(attached) << "segment at vertex " << vertex;
        ends.push_back(tree->positions[vertex + 1]);
        vertex += kSegmentVertices;
    }
    EXPECT_EQ(ends.size(), 3125u);
}

TEST(CreateLSystemTreeGeometry, UnknownCharactersAndUnmatchedClosingBracketsChangeNothing) {
    const struct {
        const char* rule;
        const char* equivalent;
    } cases[] = {
        {"]B", "B"},
        {"B]]", "B"},
        {"BxB", "BB"},
        {"B[+xB]B", "B[+B]B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        expectSameGeometry(createLSystemTreeGeometry(c.rule), createLSystemTreeGeometry(c.equivalent));
    }
}

TEST(CreateLSystemTreeGeometry, RuleWithoutSegmentsGivesAnEmptyMesh) {
    const GeometryData tree = createLSystemTreeGeometry("[+]");
    EXPECT_TRUE(tree.positions.empty());
    EXPECT_TRUE(tree.indices.empty());
}
}  // namespace
