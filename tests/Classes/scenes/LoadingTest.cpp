#include "LaunchSceneFixture.h"

#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/LoadingBar.h"
#include "scenes/Loading.h"
#include "scenes/Start.h"
#include "state/SoundTables.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using engine::RecordingAudioPlayer;
using launchtest::LaunchSceneTest;

class LoadingTest : public LaunchSceneTest {
protected:
    void SetUp() override
    {
        LaunchSceneTest::SetUp();
        // Has to follow the base SetUp, which clears the scene table and registers the real menu
        // scenes; done earlier, this entry would be lost.
        standIn(QzSceneManage::MAIN_SCENE);
    }
    void start() { driver.runScene(Loading::createScene()); }
    Loading* loading() const { return screen<Loading>(); }
    float barPercent() const
    {
        // A missing bar gives -1, which no percentage equals, so the comparison fails instead of
        // crashing. When another screen is showing, layoutOf throws.
        auto* bar = layoutOf<Loading>().getChildByPath<engine::LoadingBar>("bg/loadingBarBg/loadingBar");
        return bar ? bar->getPercent() : -1.0f;
    }
    size_t preloads()
    {
        // Counts over the whole sound record, so the number is a running total and not that of the
        // last frame.
        size_t n = 0;
        for (const auto& record : driver.sounds().records()) {
            n += record.call == RecordingAudioPlayer::Call::Preload ? 1 : 0;
        }
        return n;
    }
};

TEST_F(LoadingTest, AColdStartFillsTheBarAddsFramesPreloadsNotesThenOpensTheIntro)
{
    start();
    ASSERT_NE(loading(), nullptr);
    EXPECT_TRUE(shown<Loading>().getIsLoginFinished()) << "offline, the login fails at once";
    // Sheets decode on another thread and one may already be in, so an empty bar is expected only
    // while the count is 0.
    if (shown<Loading>().getLoadedCount() == 0) {
        EXPECT_FLOAT_EQ(barPercent(), 0.0f);
    }
    ASSERT_TRUE(stepUntil([&] { return shown<Loading>().getLoadedCount() == Loading::kSheetCount; }));
    EXPECT_EQ(shown<Loading>().getLoadStep(), 0);
    EXPECT_EQ(preloads(), 0u);
    EXPECT_EQ(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("home_ui_button_3.png"), nullptr);

    driver.step(); // step 0: the frame lists
    EXPECT_FLOAT_EQ(barPercent(), 100.0f);
    EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("home_ui_button_3.png"), nullptr);
    EXPECT_EQ(preloads(), 0u);
    // Step 0 has already run, so this many further frames end with the step numbered kPreloadStep.
    driver.step(Loading::kPreloadStep);
    EXPECT_EQ(preloads(), pianoNoteFileNames().size());
    EXPECT_EQ(pianoNoteFileNames().size(), 89u);

    // One frame for step 0, kPreloadStep more, and this remainder add up to exactly
    // kStepsAfterLoad frames. The scene must still be there after them and be gone one frame
    // later.
    driver.step(Loading::kStepsAfterLoad - Loading::kPreloadStep - 1);
    EXPECT_NE(loading(), nullptr) << "no hand-over before 40 frames after the last sheet";
    driver.step();
    EXPECT_NE(screen<Start>(), nullptr) << "the first start goes to the intro";
    driver.step(5);
    EXPECT_NE(screen<Start>(), nullptr);
}

TEST_F(LoadingTest, ALaterStartGoesToTheMainSceneAndTheBackKeyDoesNothing)
{
    Manager::setIsNotFirstStartGame();
    start();
    driver.backKey();
    ASSERT_TRUE(stepUntil([&] { return loading() == nullptr; }));
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::MAIN_SCENE});
}

TEST_F(LoadingTest, AStoredSocialKindWithoutAnIdMakesNoLoginAndStoresNone)
{
    Manager::setLastLoginStatus(LoginStatus::THIRD);
    // Setting up may have asked the host already; clearing makes the count below cover this start
    // alone.
    host->clearCalls();
    start();
    EXPECT_TRUE(shown<Loading>().getIsLoginFinished());
    EXPECT_EQ(Manager::getLastLoginStatus(), LoginStatus::NONE);
    EXPECT_EQ(host->callCount("isConnectionAvailable"), 0) << "no request was even tried";
}

TEST_F(LoadingTest, AMissingSheetStillCountsAndTheSceneHandsOver)
{
    // The shipped folders, but one sheet's picture missing.
    namespace fs = std::filesystem;
    const fs::path root = fs::path(driver.writablePath()) / "res-copy";
    const fs::path shipped = fs::path(ARPENWELL_SOURCE_DIR) / "res";
    fs::create_directories(root / "res");
    for (const auto& entry : fs::directory_iterator(shipped)) {
        // This folder is copied because a file in it is deleted below; through a link the deletion
        // would hit the shipped picture. The other entries are merely read, so links will do.
        if (entry.path().filename() == "plist") {
            fs::copy(entry.path(), root / "res" / "plist");
        } else {
            fs::create_directory_symlink(entry.path(), root / "res" / entry.path().filename());
        }
    }
    fs::remove(root / "res" / "plist" / "battle.png");
    engine::FileUtils::getInstance().setResourceRoot(root.string());
    Manager::setIsNotFirstStartGame();
    start();
    ASSERT_TRUE(stepUntil([&] { return loading() == nullptr; }));
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::MAIN_SCENE});
    EXPECT_TRUE(driver.logs().contains("battle.png"));
}

// One row of the table below. Each row begins with level 3 and 120 coins stored, so an expected 3
// and 120 means that nothing was taken over.
struct FirstStartCase {
    bool firstStart;
    int serverLevel;
    int serverCoins;
    int expectedLevel;
    int expectedCoins;
};

TEST_F(LoadingTest, OnlyAFirstStartTakesTheServersLevelAndCoinsKeptInRange)
{
    const FirstStartCase cases[] = {
        {true, 7, 340, 7, 340},  // the server's values replace the defaults
        {true, 0, -50, 1, 0},    // out of range: level at least 1, coins at least 0
        {false, 7, 340, 3, 120}, // a later start keeps what is stored
    };
    for (const FirstStartCase& c : cases) {
        // Written straight to the store so that each row can choose either value. Level and coins
        // are set again too, since the row before may have overwritten them.
        engine::UserDefault::getInstance().setBool("__is__first__start__game__key__", c.firstStart);
        Manager::setPlayerLevel(3);
        Manager::setCoinNumber(120);
        PlayerInfo player;
        player.id = "p1";
        player.level = c.serverLevel;
        player.coin = c.serverCoins;
        Manager::setMyPlayerInfo(player);
        copyServerProgressOnFirstStart();
        EXPECT_EQ(Manager::getPlayerLevel(), c.expectedLevel) << c.serverLevel;
        EXPECT_EQ(Manager::getCoinNumber(), c.expectedCoins) << c.serverCoins;
    }
}

} // namespace

namespace {

TEST_F(LoadingTest, ADamagedStoreIsSetAsideAndTheGameStartsAfresh)
{
    // Drops the open store first, so that the next use has to open the damaged file.
    engine::UserDefault::destroyInstance();
    {
        // The inner block closes the stream, so the damage is on disk before the scene starts.
        std::ofstream damaged(driver.writablePath() + "UserDefault.sqlite",
                              std::ios::binary | std::ios::trunc);
        damaged << "this is not a database, only damage";
    }
    start();
    ASSERT_TRUE(stepUntil([&] { return loading() == nullptr; }));
    EXPECT_NE(screen<Start>(), nullptr) << "with nothing readable the run is a first start";
    EXPECT_TRUE(driver.logs().contains("UserDefault"));
    Manager::setCoinNumber(77);
    EXPECT_EQ(Manager::getCoinNumber(), 77) << "the fresh store keeps what is written";
}

} // namespace
