/*
 * Checks how file names are resolved, read, written and removed, with all paths inside a temporary
 * folder. The fixture points the shared FileUtils at that folder: relative search paths start from
 * its root, and relative writes go to its "writable" subfolder. Tests lay out files directly with
 * the standard library and then read through FileUtils, or write through FileUtils and look at the
 * disk.
 */
#include "engine/platform/FileUtils.h"

#include "support/TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;

// Goes around FileUtils so that a test's input does not depend on the code being tested. Missing
// parent folders are made first because the stream does not create them, and binary mode keeps the
// bytes as given.
void putFile(const std::string& path, const std::string& contents)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// FileUtils is one shared object that outlives each test, so TearDown resets all three settings
// before the temporary folder they refer to is gone for later tests.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files.setResourceRoot(root.path());
        files.setSearchPaths({});
        files.setWritablePath(root.file("writable"));
    }
    void TearDown() override
    {
        files.setResourceRoot("");
        files.setSearchPaths({});
        files.setWritablePath("");
    }

    testsupport::TempDirectory root;
    FileUtils& files = FileUtils::getInstance();
};

TEST_F(FileUtilsTest, BareNamesResolveThroughSearchPathsInTheOrderAdded)
{
    putFile(root.file("res/song/shared.json"), "song");
    putFile(root.file("res/music/shared.json"), "music");
    putFile(root.file("res/music/only.mp3"), "only");
    putFile(root.file("top.csv"), "top");
    // The entries are relative to the resource root and searched in this order. "res" has no
    // shared.json of its own, so the copy in res/song is found before the one in res/music.
    files.addSearchPath("res");
    files.addSearchPath("res/song");
    files.addSearchPath("res/music");

    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{"res", "res/song", "res/music"}));
    EXPECT_EQ(files.fullPathForFilename("shared.json"), root.file("res/song/shared.json"));
    EXPECT_EQ(files.getStringFromFile("only.mp3"), "only");
    EXPECT_EQ(files.getStringFromFile("top.csv"), "top"); // the root itself comes last
    EXPECT_EQ(files.fullPathForFilename("absent.png"), "");
    EXPECT_EQ(files.fullPathForFilename(""), "");
    EXPECT_FALSE(files.isFileExist("absent.png"));
    EXPECT_TRUE(files.isFileExist("shared.json"));

    // Sets a new list in the opposite order, so the same name now leads to the music copy and not
    // to a result remembered from before.
    files.setSearchPaths({"res/music", "res/song"});
    EXPECT_EQ(files.getStringFromFile("shared.json"), "music");
}

TEST_F(FileUtilsTest, AbsolutePathsPassThroughAndFoldersAreNotFiles)
{
    putFile(root.file("elsewhere/a.txt"), "a");
    // A folder whose name looks like an image: lookups and reads must treat it as no file at all.
    fs::create_directories(root.file("res/folder.png"));
    files.addSearchPath(root.file("elsewhere")); // an absolute search path
    files.addSearchPath("res");

    EXPECT_EQ(files.fullPathForFilename(root.file("elsewhere/a.txt")), root.file("elsewhere/a.txt"));
    EXPECT_EQ(files.getStringFromFile("a.txt"), "a");
    EXPECT_EQ(files.fullPathForFilename("folder.png"), "");
    EXPECT_EQ(files.getStringFromFile(root.file("res/folder.png")), "");
    EXPECT_TRUE(files.getDataFromFile(root.file("res/folder.png")).empty());
}

TEST_F(FileUtilsTest, MissingFilesReadEmpty)
{
    EXPECT_EQ(files.getStringFromFile("nothing.csv"), "");
    EXPECT_TRUE(files.getDataFromFile("nothing.csv").empty());
    EXPECT_EQ(files.getStringFromFile(root.file("nothing.csv")), "");
}

TEST_F(FileUtilsTest, WritesAreByteExactAndReplaceAtomically)
{
    std::vector<char> everyByte;
    // 768 bytes hold each byte value three times, zero and line endings included, so a write that
    // stopped at a zero or translated line ends would be noticed.
    for (int i = 0; i < 3 * 256; ++i) {
        everyByte.push_back(static_cast<char>(i % 256));
    }
    const std::string target = root.file("out/icon.png");
    // The "out" folder does not exist yet, so this write also has to create it.
    ASSERT_TRUE(files.writeStringToFile("old contents that are longer", target));
    ASSERT_TRUE(files.writeDataToFile(everyByte, target));
    EXPECT_EQ(files.getDataFromFile(target), everyByte);

    // Writing nothing is a valid write: it must cut the 768 bytes down to zero rather than be
    // skipped.
    ASSERT_TRUE(files.writeStringToFile("", target));
    EXPECT_EQ(fs::file_size(target), 0u);

    // Only the target is left behind: no temporary files.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root.file("out"))) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(FileUtilsTest, FailedWriteLeavesTheOldFile)
{
    const std::string target = root.file("keep.txt");
    ASSERT_TRUE(files.writeStringToFile("kept", target));
    // A folder in the way of the rename: the write fails and nothing changes.
    fs::create_directories(root.file("blocked"));
    // A file inside makes the folder non-empty, so it cannot simply be replaced by the new file.
    putFile(root.file("blocked/inner"), "x");
    EXPECT_FALSE(files.writeStringToFile("new", root.file("blocked")));
    EXPECT_TRUE(fs::is_directory(root.file("blocked")));
    // A parent that is a regular file cannot hold anything.
    EXPECT_FALSE(files.writeStringToFile("new", root.file("keep.txt/child")));
    EXPECT_EQ(files.getStringFromFile(target), "kept");
    // A failed write must clean up after itself too, so no name in the root may contain the mark
    // of a temporary file.
    for (const auto& entry : fs::directory_iterator(root.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndTakesRelativeNames)
{
    // The path was set without a trailing slash and comes back with one, so names can be appended
    // directly. Nothing in the test creates the folder, so it has to exist by the time the getter
    // returns.
    const std::string writable = files.getWritablePath();
    EXPECT_EQ(writable, root.file("writable/"));
    EXPECT_TRUE(fs::is_directory(writable));

    ASSERT_TRUE(files.writeStringToFile("png", "app_icon_7.png"));
    EXPECT_EQ(files.getStringFromFile(writable + "app_icon_7.png"), "png");
    // The "avatars" subfolder is made on the way.
    ASSERT_TRUE(files.writeStringToFile("deep", "avatars/a.png"));
    EXPECT_EQ(files.getStringFromFile(writable + "avatars/a.png"), "deep");

    EXPECT_TRUE(files.removeFile("app_icon_7.png"));
    EXPECT_FALSE(fs::exists(writable + "app_icon_7.png"));
    // The file is already gone, and removing nothing reports false.
    EXPECT_FALSE(files.removeFile("app_icon_7.png"));
}

TEST_F(FileUtilsTest, RelativeWritesCannotLeaveTheWritableFolder)
{
    // The file lies one level above the writable folder, exactly where "../victim.txt" would lead.
    putFile(root.file("victim.txt"), "safe");
    EXPECT_FALSE(files.writeStringToFile("overwritten", "../victim.txt"));
    EXPECT_FALSE(files.removeFile("../victim.txt"));
    EXPECT_EQ(files.getStringFromFile(root.file("victim.txt")), "safe");
}

// A static function needs no fixture, and GoogleTest does not let TEST and TEST_F share a suite
// name, hence the separate one.
TEST(FileUtilsNames, SafeRelativeNames)
{
    struct Case {
        std::string name;
        bool safe;
    };
    // Two dots are refused only as a whole path step, so "a..b.png" and "..png" pass while
    // "avatars/.." does not. The last name holds a zero byte and is built with an explicit length
    // of 3; from a plain literal it would end after "a".
    const Case cases[] = {
        {"app_icon_12.png", true},
        {"avatars/123.png", true},
        {"./a.png", true},
        {"a..b.png", true},
        {"..png", true},
        {"", false},
        {".", false},
        {"./", false},
        {"..", false},
        {"../a.png", false},
        {"avatars/../../a.png", false},
        {"avatars/..", false},
        {"/etc/passwd", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileUtils::isSafeRelativeName(c.name), c.safe) << '"' << c.name << '"';
    }
}

} // namespace
