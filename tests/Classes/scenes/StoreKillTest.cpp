// What a kill at any moment of a result or a claim leaves on disk: each
// durable commit's files are copied as they are synced, and every copy must
// hold all of it (record, coins, level-up; coins and the claimed day) or none.
#include "Classes/gameplay/GameplayFixture.h"

#include "app/ResultScenes.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "gameplay/FunctionLayer.h"
#include "scenes/End.h"
#include "tools/crashplay/SyncHook.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gametest::GameplayTest;

// What one copied store says about the player. unaccountedCoins is what remains of the balance
// once the other stored facts have explained it, so 0 means coins, collected total and level
// belong together.
struct StoredProgress {
    int level = 0;
    int exp = 0;
    int record = 0;
    int unaccountedCoins = 0;
};

// Runs `read` with the game's getters on the store in `folder`.
template <typename Read> auto readFrom(const std::string& folder, Read read)
{
    // The writable path and the UserDefault instance are shared by the whole process, so both are
    // swapped for the read and put back. The first destroyInstance makes the getters open the
    // store in the new folder. The second closes the copy before the path returns; without it,
    // later reads of the live store would still come from the copy.
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string previous = files.getWritablePath();
    files.setWritablePath(folder);
    engine::UserDefault::destroyInstance();
    auto value = read();
    engine::UserDefault::destroyInstance();
    files.setWritablePath(previous);
    return value;
}

StoredProgress readProgress(const std::string& folder, int song)
{
    return readFrom(folder, [song] {
        StoredProgress p;
        p.level = Manager::getPlayerLevel();
        p.exp = Manager::getPlayerExp();
        p.record = Manager::getGameRecord(song).score;
        // A player at level n has been paid for levels 1 to n - 1: at level 1 the sum is 0, at
        // level 2 it is the coins of level 1.
        int levelRewards = 0;
        for (int level = 1; level < p.level; ++level) {
            levelRewards += Manager::getPlayerLevelInfo(level).coins;
        }
        p.unaccountedCoins = Manager::getCoinNumber() - 200 -
                             Manager::getAchievementCollectNumber(AchievementType::COLLECT_COIN) -
                             levelRewards;
        return p;
    });
}

class StoreKillTest : public GameplayTest {
protected:
    void SetUp() override
    {
        // The hook must be in place before the store is opened, so the instance is dropped after
        // setting it and GameplayTest::SetUp runs last.
        setSyncHook([this] { copyStoreFiles(); });
        engine::UserDefault::destroyInstance(); // opened again through the hook
        GameplayTest::SetUp();
        registerResultScenes();
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is cleared once the store is closed and before the
        // fixture goes away.
        GameplayTest::TearDown();
        engine::UserDefault::destroyInstance();
        setSyncHook({});
    }

    void copyStoreFiles()
    {
        if (!copying) {
            return;
        }
        const std::string store = engine::UserDefault::getInstance().filePath();
        // Folders are numbered by the copies made so far: copy0, copy1 and so on, in the order of
        // the syncs.
        const fs::path folder = fs::path(driver.writablePath()) / ("copy" + std::to_string(copies.size()));
        fs::create_directories(folder);
        // A fresh commit may still stand in the -wal file, so the main file alone could miss it.
        // The error_code overload keeps an absent file from throwing inside the sync.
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

TEST_F(StoreKillTest, AKillAfterAnyWriteOfALevelUpResultLeavesAllOfItOrNone)
{
    constexpr int kSong = 1;
    // One EXP short of the next level, so a result that earns at least 1 levels up and its coins,
    // EXP and record fall into the copied stretch.
    const int need = Manager::getPlayerLevelInfo(1).needExp;
    Manager::setPlayerExp(need - 1);
    Game* game = startSong(kSong);
    ASSERT_NE(game, nullptr);
    autoplay(*game, [game] { return game->getFunctionLayer()->getScore() >= 12; });
    copying = true;
    for (int i = 0; i < 1200 && !dynamic_cast<End*>(driver.screenLayer()); ++i) {
        driver.step();
    }
    copying = false;
    ASSERT_NE(dynamic_cast<End*>(driver.screenLayer()), nullptr);
    ASSERT_EQ(Manager::getPlayerLevel(), 2) << "the result should level up";
    // Without a copy the loop below would pass having checked nothing.
    ASSERT_FALSE(copies.empty());

    const std::string live = engine::FileUtils::getInstance().getWritablePath();
    for (const std::string& copy : copies) {
        const StoredProgress p = readProgress(copy, kSong);
        // If level 1 pays R coins, a copy with the coins but still at level 1 would give R here,
        // and one at level 2 without them would give -R.
        EXPECT_EQ(p.unaccountedCoins, 0) << copy << " (level " << p.level << ")";
        EXPECT_EQ(p.level == 2, p.record > 0) << copy << ": the level-up and the record go together";
        if (p.level == 1) {
            EXPECT_EQ(p.exp, need - 1) << copy;
        }
    }
    EXPECT_EQ(engine::FileUtils::getInstance().getWritablePath(), live);
}

TEST_F(StoreKillTest, ADailySignInKilledAfterAnyWritePaysOnceOrStaysToClaim)
{
    // Signed in the day before: the next day's reward is there to claim.
    Manager::updateDateReward();
    driver.clock().advanceSeconds(24 * 60 * 60);
    // Both values are taken before the claim. The clock then stands still, so the copies are read
    // on the same day and an unclaimed reward still shows as claimable.
    const int coins = Manager::getCoinNumber();
    const int day = Manager::getCurContinuousDailyRewardDay();
    ASSERT_GT(day, 0);
    copying = true;
    ASSERT_TRUE(Manager::signInDailyRewardDay());
    copying = false;
    ASSERT_FALSE(copies.empty());
    for (const std::string& copy : copies) {
        const auto [stored, claimable] = readFrom(copy, [] {
            return std::make_pair(Manager::getCoinNumber(), Manager::getCurContinuousDailyRewardDay() > 0);
        });
        // Day 2 pays 200. A copy that is still claimable must hold the old balance, any other the
        // old balance plus 200, so coins without the claimed day fail, and so does the day without
        // its coins.
        EXPECT_EQ(stored, claimable ? coins : coins + 100 * day) << copy;
    }
}

} // namespace
