/*
 * Loads small OBJ files and checks the mesh that comes out, or the text of the std::runtime_error
 * that comes instead. Successful loads give one vertex per triangle corner, with indices that
 * simply count up and attribute streams that run parallel to the positions. The failure tests go
 * through loadError(), which turns the exception into a string to compare. Most inputs are fixture
 * files; special paths, material libraries and the oversized model are created while the test
 * runs. The memory test loads in a child process, because the limit it sets applies to a whole
 * process.
 */
#include "geometry/obj_model.h"

#include "geometry/vector_expectations.h"

#include "support/special_paths.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {
namespace fs = std::filesystem;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;

std::string fixture(const std::string& name) { return std::string(FENNICK_TEST_DATA_DIR) + "/obj/" + name; }

// Returns the message of the load failure, or "no error" when loading succeeds, so an unexpected
// success fails the comparison with a readable text. Other exception types pass through and fail
// the calling test.
std::string loadError(const std::string& path) {
    try {
        loadObjGeometry(path, false);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

TEST(LoadObjGeometry, TriangleCornersBecomeVerticesWithFlippedV) {
    const GeometryData mesh = loadObjGeometry(fixture("triangle_uv.obj"), false);
    // A fatal assertion, because the lines below index into the vector and would read past its end
    // if corners were missing.
    ASSERT_EQ(mesh.positions.size(), 3u);
    EXPECT_THAT(mesh.indices, ElementsAre(0, 1, 2));
    EXPECT_TRUE(vectorsNear(mesh.positions[1], {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(mesh.textureCoordinates[0], {0.0f, 1.0f}));
    // With v turned into 1 - v, the expected 0.25 stands for 0.75 in the file, and the 1 and 0
    // around it for 0 and 1.
    EXPECT_TRUE(vectorsNear(mesh.textureCoordinates[1], {1.0f, 0.25f}));
    EXPECT_TRUE(vectorsNear(mesh.textureCoordinates[2], {0.0f, 0.0f}));
    EXPECT_THAT(mesh.normals, Each(glm::vec3(0.0f)));
    EXPECT_THAT(mesh.colors, Each(glm::vec3(1.0f)));
}

TEST(LoadObjGeometry, MissingNormalsAndTextureCoordinatesStayZero) {
    const GeometryData mesh = loadObjGeometry(fixture("no_normals_no_uv.obj"), false);
    ASSERT_EQ(mesh.positions.size(), 3u);
    EXPECT_TRUE(vectorsNear(mesh.positions[2], {7.0f, 8.0f, 9.0f}));
    EXPECT_THAT(mesh.normals, Each(glm::vec3(0.0f)));
    EXPECT_THAT(mesh.textureCoordinates, Each(glm::vec2(0.0f)));
}

TEST(LoadObjGeometry, SharedCornersAreNotMerged) {
    const GeometryData mesh = loadObjGeometry(fixture("shared_edge.obj"), false);
    // Two triangles with a common edge have four distinct corners but give 3 + 3 = 6 vertices.
    // Merging equal vertices is left to compactGeometry.
    ASSERT_EQ(mesh.positions.size(), 6u);
    EXPECT_THAT(mesh.indices, ElementsAre(0, 1, 2, 3, 4, 5));
    EXPECT_TRUE(vectorsNear(mesh.positions[3], {0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(vectorsNear(mesh.positions[5], {1.0f, 1.0f, 0.0f}));
    EXPECT_THAT(mesh.normals, Each(glm::vec3(0.0f, 0.0f, 1.0f)));
}

TEST(LoadObjGeometry, QuadIsSplitIntoTwoTriangles) {
    const GeometryData mesh = loadObjGeometry(fixture("quad.obj"), false);
    // Two triangles of three corners make 6 vertices from the quad's 4, and each attribute stream
    // has to grow with them, since one index addresses them all.
    EXPECT_EQ(mesh.positions.size(), 6u);
    EXPECT_THAT(mesh.indices, ElementsAre(0, 1, 2, 3, 4, 5));
    EXPECT_EQ(mesh.normals.size(), 6u);
    EXPECT_EQ(mesh.textureCoordinates.size(), 6u);
    EXPECT_EQ(mesh.colors.size(), 6u);
}

TEST(LoadObjGeometry, ShapesFollowEachOtherInFileOrder) {
    const GeometryData mesh = loadObjGeometry(fixture("two_shapes.obj"), false);
    ASSERT_EQ(mesh.positions.size(), 6u);
    EXPECT_TRUE(vectorsNear(mesh.positions[3], {5.0f, 0.0f, 0.0f}));
    // The second shape's indices continue at 3. Restarting at 0 would draw the first shape's
    // vertices again.
    EXPECT_THAT(mesh.indices, ElementsAre(0, 1, 2, 3, 4, 5));
}

TEST(LoadObjGeometry, VertexColoursComeFromTheFileUnlessZeroed) {
    const GeometryData colored = loadObjGeometry(fixture("vertex_colors.obj"), false);
    EXPECT_THAT(colored.colors, ElementsAre(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f),
                                            glm::vec3(0.0f, 0.0f, 1.0f)));
    // The flag replaces the colours by zeros but keeps one entry per vertex, so the stream is not
    // empty and still counts as present for the upload.
    const GeometryData zeroed = loadObjGeometry(fixture("vertex_colors.obj"), true);
    EXPECT_THAT(zeroed.colors, ElementsAre(glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)));
}

// The library only warns about such faces; reading through them would run past its arrays.
TEST(LoadObjGeometry, FaceReferringToAMissingElementIsALoadError) {
    // OBJ indices count from 1, so with 3 positions the index 4 is the first one out of range.
    // Negative indices count back from the latest element, and with 3 positions -4 would already
    // reach before the first. The pentagon covers a face that has to be split into triangles.
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"missing_position.obj", "has a face that refers to position 4, but the file has 3"},
        {"missing_relative_position.obj", "has a face with a relative position index that reaches before the first of its 3"},
        {"missing_normal.obj", "has a face that refers to normal 2, but the file has 1"},
        {"missing_texture_coordinate.obj", "has a face that refers to texture coordinate 3, but the file has 2"},
        {"missing_position_in_pentagon.obj", "has a face that refers to position 9, but the file has 4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loadError(fixture(c.file)), "OBJ file " + fixture(c.file) + " " + c.message);
    }
}

TEST(LoadObjGeometry, UnreadableFileFailsWithTheLibrarysText) {
    // The trailing newline belongs to the library's own text, which has to arrive unchanged.
    EXPECT_EQ(loadError(fixture("does_not_exist.obj")), "Cannot open file [" + fixture("does_not_exist.obj") + "]\n");
    EXPECT_THAT(loadError(fixture("unparsable_face.obj")), HasSubstr("Failed parse `f' line"));
}

// A model path that names a pipe, a device or a folder is refused at once, with the file and the reason.
TEST(LoadObjGeometry, ASpecialFileIsRefusedWithItsReason) {
    // The text is a complete one-triangle model, so its content gives the parser no reason to
    // fail.
    const SpecialPaths special("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    for (const SpecialPath& path : special.all()) {
        EXPECT_EQ(loadError(path.path.string()),
                  "Cannot load the OBJ file [" + path.path.string() + "]: " + path.refusal)
            << path.what;
    }
}

// The game uses no materials, so a material library is never opened, whatever it names: a device without end,
// a FIFO that would block, a file that does not exist.
TEST(LoadObjGeometry, MaterialLibrariesAreNeverOpened) {
    const SpecialPaths special;
    const TemporaryFolder folder;
    for (const std::string& library : {std::string("/dev/zero"), special.all()[0].path.string(),
                                      (folder / "missing.mtl").string()}) {
        // Each pass overwrites the same model file. The model also selects a material that no
        // library has defined, and its three corners must load all the same.
        const fs::path model = folder.write("model.obj", "mtllib " + library +
                                                             "\nusemtl skin\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        EXPECT_EQ(loadObjGeometry(model.string(), false).positions.size(), 3u) << library;
    }
}

// A model whose data does not fit into the memory the process may use ends with a message that names the file,
// never a bare std::bad_alloc. The child process gets a limit of address space a little above what it uses.
TEST(LoadObjGeometry, RunningOutOfMemoryNamesTheFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#else
    const TemporaryFolder folder;
    std::string text;
    for (int i = 0; i < 3'000'000; ++i) {
        text += "v 1 2 3\n";  // 24 MB; the parsed positions and their copies need several times that
    }
    const std::string path = folder.write("large.obj", text).string();
    text = std::string();
    const pid_t child = fork();
    if (child == 0) {
        // The first number in /proc/self/statm is the process's virtual size in pages. Multiplied
        // by the page size it is in bytes, the unit RLIMIT_AS uses.
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const auto used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        // 48u << 20 is 50331648 bytes, so the child may grow by 48 MiB beyond its present size.
        // Soft and hard limit are equal.
        const rlimit limit{used + (48u << 20), used + (48u << 20)};
        setrlimit(RLIMIT_AS, &limit);
        try {
            loadObjGeometry(path, false);
            // The child reports only through its exit status, as a failed expectation in it would
            // not reach the parent. _exit also skips the exit handlers and stream flushing
            // inherited from the test program.
            _exit(1);
        } catch (const std::runtime_error& error) {
            const std::string expected = "Cannot load the OBJ file [" + path + "]: there is not enough memory";
            // rfind with position 0 can match only at the start, so this tests for a prefix and
            // allows further text after it.
            _exit(std::string(error.what()).rfind(expected, 0) == 0 ? 0 : 2);
        } catch (...) {
            // A bare std::bad_alloc is not a std::runtime_error and ends up here.
            _exit(3);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The exit status is meaningful only after a normal exit; a child killed by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: loaded anyway, 2: another message, 3: another exception";
#endif
}

// Nothing to draw is not a load error; the upload refuses the empty mesh later.
TEST(LoadObjGeometry, FilesWithoutCompleteFacesGiveAnEmptyMesh) {
    for (const char* file : {"empty.obj", "truncated.obj"}) {
        SCOPED_TRACE(file);
        const GeometryData mesh = loadObjGeometry(fixture(file), false);
        EXPECT_TRUE(mesh.positions.empty());
        EXPECT_TRUE(mesh.indices.empty());
    }
}
}  // namespace
