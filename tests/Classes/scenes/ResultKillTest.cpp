// What a kill at any moment of a result's bookkeeping leaves on disk: each
// durable commit's files are copied as they are synced, and every copy must
// hold the whole result (record, coins, level-up) or none of it.
#include "Classes/gameplay/GameplayFixture.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "gameplay/FunctionLayer.h"
#include "scenes/End.h"
#include "scenes/ResultScenes.h"
#include "tools/crashplay/SyncHook.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gametest::GameplayTest;

// What one copy of the store says about the player. In a consistent copy unaccountedCoins is 0.
struct StoredProgress {
    int level = 0;
    int exp = 0;
    int record = 0;
    int unaccountedCoins = 0;
};

// Read through the game's own getters from the store in `folder`.
StoredProgress readProgress(const std::string& folder, int song)
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string previous = files.getWritablePath();
    files.setWritablePath(folder);
    // The store stays open on its old file, so the instance is dropped once the path has changed
    // and the getters below open the one in `folder`. The same is done at the end, to keep later
    // reads off the copy.
    engine::UserDefault::destroyInstance();
    StoredProgress p;
    p.level = Manager::getPlayerLevel();
    p.exp = Manager::getPlayerExp();
    p.record = Manager::getGameRecord(song).score;
    int levelRewards = 0;
    // Sums the rewards of the levels already passed: at level 2 that is level 1 alone, at level 1
    // nothing.
    for (int level = 1; level < p.level; ++level) {
        levelRewards += Manager::getPlayerLevelInfo(level).coins;
    }
    // Any part of a result stored without the rest shows up here. A level-up saved without its
    // reward leaves minus that reward, and a reward saved without the level leaves the same amount
    // above 0.
    p.unaccountedCoins = Manager::getCoinNumber() - 200 -
                         Manager::getAchievementCollectNumber(AchievementType::COLLECT_COIN) - levelRewards;
    engine::UserDefault::destroyInstance();
    files.setWritablePath(previous);
    return p;
}

class ResultKillTest : public GameplayTest {
protected:
    void SetUp() override
    {
        setSyncHook([this] { copyStoreFiles(); });
        engine::UserDefault::destroyInstance(); // opened again through the hook
        GameplayTest::SetUp();
        registerResultScenes();
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed last, after the store that calls it has
        // been closed.
        GameplayTest::TearDown();
        engine::UserDefault::destroyInstance();
        setSyncHook({});
    }

    void copyStoreFiles()
    {
        // Syncs also happen during setup and play; copies are taken only while the test has
        // switched them on.
        if (!copying) {
            return;
        }
        const std::string store = engine::UserDefault::getInstance().filePath();
        const fs::path folder = fs::path(driver.writablePath()) / ("copy" + std::to_string(copies.size()));
        fs::create_directories(folder);
        // Committed data may still sit in the write-ahead log, so it is copied with the main file.
        // The error code keeps a missing log from throwing.
        for (const char* suffix : {"", "-wal"}) {
            std::error_code error;
            fs::copy_file(store + suffix, folder / (engine::UserDefault::kFileName + std::string(suffix)),
                          fs::copy_options::overwrite_existing, error);
        }
        copies.push_back(folder.string() + "/");
    }

    bool copying = false;
    std::vector<std::string> copies;
};

TEST_F(ResultKillTest, AKillAfterAnyWriteOfALevelUpResultLeavesAllOfItOrNone)
{
    constexpr int kSong = 1;
    const int need = Manager::getPlayerLevelInfo(1).needExp;
    // One point short of level 2, so the result of a short game is enough to level up.
    Manager::setPlayerExp(need - 1);
    Game* game = startSong(kSong);
    ASSERT_NE(game, nullptr);
    // A score above 0 is needed, as the checks below read a record of 0 as "result not stored".
    autoplay(*game, [game] { return game->getFunctionLayer()->getScore() >= 12; });
    copying = true;
    for (int i = 0; i < 1200 && !dynamic_cast<End*>(driver.screenLayer()); ++i) {
        driver.step();
    }
    copying = false;
    ASSERT_NE(dynamic_cast<End*>(driver.screenLayer()), nullptr);
    ASSERT_EQ(Manager::getPlayerLevel(), 2) << "the result should level up";
    // Without any copy the loop below would pass having checked nothing.
    ASSERT_FALSE(copies.empty());

    const std::string live = engine::FileUtils::getInstance().getWritablePath();
    for (const std::string& copy : copies) {
        const StoredProgress p = readProgress(copy, kSong);
        EXPECT_EQ(p.unaccountedCoins, 0) << copy << " (level " << p.level << ")";
        EXPECT_EQ(p.level == 2, p.record > 0) << copy << ": the level-up and the record go together";
        // A copy from before the level-up must hold the old experience too, or part of the result
        // has got in.
        if (p.level == 1) {
            EXPECT_EQ(p.exp, need - 1) << copy;
        }
    }
    EXPECT_EQ(engine::FileUtils::getInstance().getWritablePath(), live);
}

} // namespace
