// The shipped sheets, layouts and particle files load through the engine's own readers without a
// single complaint: no unknown key or kind, no value of the wrong type, no missing frame, picture
// or font, no frame outside its texture.
#include "engine/core/Node.h"
#include "engine/layout/LayoutReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Built from the source directory, so the tests do not depend on the working directory.
const fs::path kRes = fs::path(ARPENWELL_SOURCE_DIR) / "res";

// Returns bare file names, which the loaders resolve through the search paths. Directory order is
// unspecified, so sorting keeps runs repeatable; a missing folder throws.
std::vector<std::string> filesIn(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kRes / folder)) {
        if (entry.path().extension() == extension) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Registers every sheet before each test, because layouts and particle files may name frames from
// them.
class ShippedAssetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::string> paths;
        for (const char* folder : {"", "csb", "fonts", "texture", "plist", "particle", "DB"}) {
            paths.push_back((kRes / folder).string());
        }
        FileUtils::getInstance().setSearchPaths(paths);
        for (const std::string& sheet : filesIn("plist", ".plist")) {
            ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet)) << sheet;
        }
    }
    void TearDown() override
    {
        // The caches and search paths belong to singletons that outlive the fixture, so they are
        // emptied here to make the next test load everything anew.
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        FileUtils::getInstance().setSearchPaths({});
    }
    // Constructed before SetUp runs, so its log also holds whatever the sheet loading there wrote.
    HeadlessDriver driver;
};

TEST_F(ShippedAssetsTest, EverySheetLoadsWithoutComplaint)
{
    EXPECT_EQ(filesIn("plist", ".plist").size(), 13u) << "the twelve shared sheets and the loading screen's";
    // Nothing has cleared the log yet, so this check covers the loads done in SetUp.
    EXPECT_EQ(driver.logs().text(), "");
    for (const char* frame : {"main_ui_block_short_1.png", "country_flag195.png", "emotion_48.png",
                              "picture_Little Star.png", "loading_ui_yuan.png", "avatar_2.png"}) {
        EXPECT_NE(SpriteFrameCache::getInstance().getSpriteFrameByName(frame), nullptr) << frame;
    }
}

TEST_F(ShippedAssetsTest, EveryLayoutLoadsWithoutComplaint)
{
    const auto layouts = filesIn("csb", ".csb");
    // A lower bound: layouts can be added without changing the test, but a folder that lost some
    // fails.
    EXPECT_GE(layouts.size(), 28u) << "every screen and dialog of the game";
    for (const std::string& name : layouts) {
        // Clearing for each file ties a complaint to the name printed with it.
        driver.logs().clear();
        Node* root = LayoutReader::createNode(name);
        // Fatal, because the next line dereferences the root; the other checks let the loop go on
        // to the remaining layouts.
        ASSERT_NE(root, nullptr) << name;
        EXPECT_FALSE(root->getChildren().empty()) << name;
        EXPECT_EQ(driver.logs().text(), "") << name;
    }
}

TEST_F(ShippedAssetsTest, EveryParticleFileLoadsWithoutComplaint)
{
    for (const std::string& name : filesIn("particle", ".plist")) {
        driver.logs().clear();
        ParticleSystem* system = ParticleSystem::create(name);
        ASSERT_NE(system, nullptr) << name;
        EXPECT_EQ(driver.logs().text(), "") << name;
    }
}

} // namespace
