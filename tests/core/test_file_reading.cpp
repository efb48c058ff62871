#include "core/file_reading.h"

#include "core/asset_path.h"

#include "support/special_paths.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>

namespace {
// Every kind of special file is refused by a reader of regular files, without blocking and with its reason.
TEST(ReadFileContents, SpecialFilesAreRefusedWithTheirKind) {
    const SpecialPaths special("[window]\nwidth = 321\n");
    for (const SpecialPath& path : special.all()) {
        const FileContents contents = readFileContents(path.path, kTextFileRules);
        EXPECT_EQ(contents.failure, path.refusal) << path.what;
        EXPECT_FALSE(contents.notOpened) << path.what;
        EXPECT_EQ(contents.bytes, "") << path.what;
    }
}

// Settings accept what a shell hands over: /dev/null and a FIFO without a writer read as empty, a pipe
// gives what its writer wrote; a directory and a device that never ends stay refused.
TEST(ReadFileContents, SettingsRulesReadTheNullDeviceAndPipes) {
    const std::string pipeText = "[window]\nwidth = 321\n";
    const SpecialPaths special(pipeText);
    for (const SpecialPath& path : special.all()) {
        const FileContents contents = readFileContents(path.path, kSettingsFileRules);
        if (!path.readAsSettings) {
            EXPECT_EQ(contents.failure, path.refusal) << path.what;
            continue;
        }
        EXPECT_TRUE(contents.ok()) << path.what << ": " << contents.failure;
        EXPECT_EQ(contents.bytes, path.path == special.pipePath() ? pipeText : "") << path.what;
    }
}

// A FIFO whose writer opens it only once the reader has (as `printf ... > fifo &` does) is read whole, however
// late the writer gets to open its end.
TEST(ReadFileContents, AFifoWhoseWriterComesLateIsReadWhole) {
    const TemporaryFolder folder;
    const std::filesystem::path fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = "[window]\nwidth = 321\n";
    // Its open blocks until the reader has opened the FIFO, so the reader may find no writer at first.
    std::thread writer([&] { std::ofstream(fifo) << text; });
    EXPECT_TRUE(isOpenableFile(fifo)) << "the search must not open the FIFO and wake its writer";
    const FileContents contents = readFileContents(fifo, kSettingsFileRules);
    writer.join();
    EXPECT_EQ(contents.bytes, text) << contents.failure;
}

// A writer that keeps its pipe open without finishing cannot hold the reader beyond the pipe wait.
TEST(ReadFileContents, APipeWhoseWriterNeverFinishesIsRefused) {
    const StalledPipe pipe;
    const FileContents contents = readFileContents(pipe.path(), kSettingsFileRules);
    EXPECT_EQ(contents.failure, "its writer did not finish within 500 ms");
}

TEST(ReadFileContents, ARegularFileIsReadWholeUpToTheLimit) {
    const TemporaryFolder folder;
    const std::string text(100000, 'x');  // longer than one read
    const FileReadRules rules{text.size(), SpecialFiles::Refused};
    EXPECT_EQ(readFileContents(folder.write("exact", text), rules).bytes, text);

    const FileContents tooLarge = readFileContents(folder.write("larger", text + "y"), rules);
    EXPECT_EQ(tooLarge.failure, "it is larger than 0 MiB");
    EXPECT_EQ(readFileContents(folder.write("large", std::string(kMebibyte + 1, 'x')), {kMebibyte}).failure,
              "it is larger than 1 MiB");
}

// A file of the kernel's reports its size as 0 and still has content; the limit holds for what arrives.
TEST(ReadFileContents, AFileThatReportsNoSizeIsStillLimited) {
    EXPECT_NE(readFileContents("/proc/self/status", kTextFileRules).bytes, "");
    EXPECT_EQ(readFileContents("/proc/self/status", {16}).failure, "it is larger than 0 MiB");
}

TEST(ReadFileContents, AMissingFileGivesTheSystemsReason) {
    const TemporaryFolder folder;
    const FileContents contents = readFileContents(folder / "missing", kTextFileRules);
    EXPECT_TRUE(contents.notOpened);
    EXPECT_EQ(contents.failure, "No such file or directory");
}

// Found once from each searched folder, /dev/null and a pipe's /dev/fd path are still one file each.
TEST(FindAssetPath, AnAbsoluteDeviceOrPipeIsOneFile) {
    const ProjectTree tree;
    const SpecialPaths special;
    for (const SpecialPath& path : special.all()) {
        const std::string expected = path.what == "a directory" ? "" : path.path.string();
        EXPECT_EQ(findAssetPath(tree.binFolder(), path.path.string()), expected) << path.what;
    }
}
}  // namespace
