// The challenge entry: players online from the game-data list, the stored
// leaderboard or the sign-in prompt, and one start for two lives.
#include "dialogs/ChallengeDialogLayer.h"
#include "engine/core/Layer.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "plugins/host/TestHost.h"
#include "state/GameDataManager.h"
#include "state/Manager.h"
#include "state/SceneTable.h"
#include "support/DialogTest.h"

#include <memory>
#include <set>
#include <string>

namespace {

// Installs a test host for the sign-in call and feeds the dialog through the game data and the
// ranking entries in Manager. Both are filled before openDialog when they should show from the
// start, or afterwards to test updates.
struct ChallengeDialogTest : gametest::DialogTest {
    std::shared_ptr<host::TestHost> host = std::make_shared<host::TestHost>();

    void SetUp() override
    {
        DialogTest::SetUp();
        host::HostActivityClass::setInstance(host);
    }
    void TearDown() override
    {
        host::HostActivityClass::setInstance(nullptr);
        DialogTest::TearDown();
    }
    static void setOnline(int online)
    {
        // The text goes in first and is then parsed, the way a fetched list would be read, so the
        // tests control the figure without a network.
        GameDataManager::getInstance()->setXMLContent("<data><online>" + std::to_string(online) +
                                                      "</online><best>9.5</best></data>");
        GameDataManager::getInstance()->parseXML();
    }
    static void storeEntry(int index, int number, const std::string& name, int speed)
    {
        // The index is the zero-based slot, while number is the rank shown in the row. Speed is in
        // thousandths of a tile per second: 15500 appears as 15.500.
        Manager::setSpeedRankingInfo(index, SpeedRankingInfo{number, "", name, speed});
    }
    ChallengeDialogLayer* openDialog()
    {
        ChallengeDialogLayer* dialog = open(ChallengeDialogLayer::create());
        settle();
        return dialog;
    }
    static int shownOnline(ChallengeDialogLayer* dialog)
    {
        // std::stoi throws on text that does not start with a number, so a blank or untranslated
        // label fails the test too.
        return std::stoi(dialog->getChildByPath<engine::Text>("root/bg/title/numText")->getString());
    }
    static engine::ListView* list(ChallengeDialogLayer* dialog)
    {
        return dialog->getChildByPath<engine::ListView>("root/bg/frame/listView");
    }
};

TEST_F(ChallengeDialogTest, TheOnlineCountJittersAroundTheListsFigureEveryFiveSeconds)
{
    struct Case {
        // The figure moves by up to 5 either way but not below 1 while anyone is online, so 1
        // gives 1 to 6. Zero gets no jitter.
        int online, low, high;
    } cases[] = {{100, 95, 105}, {1, 1, 6}, {0, 0, 0}};
    for (const Case& c : cases) {
        setOnline(c.online);
        ChallengeDialogLayer* dialog = openDialog();
        std::set<int> seen;
        for (int i = 0; i < 12; ++i) {
            const int shown = shownOnline(dialog);
            EXPECT_GE(shown, c.low) << c.online;
            EXPECT_LE(shown, c.high) << c.online;
            seen.insert(shown);
            driver.stepSeconds(5.0f);
        }
        if (c.online > 1) {
            // Twelve readings five seconds apart must not all agree. The check is left out for 0,
            // which has to stay still, and for 1.
            EXPECT_GT(seen.size(), 1u) << "it changes";
        }
        driver.backKey();
        settle();
    }
    // A fresh list is shown at once through the listener.
    setOnline(0);
    ChallengeDialogLayer* dialog = openDialog();
    setOnline(500);
    GameDataManager::getInstance()->listener();
    // The old figure was 0, so 495 or more, 500 less the largest jitter, can come just from the
    // new list, with no wait for the next five-second change.
    EXPECT_GE(shownOnline(dialog), 495);
}

TEST_F(ChallengeDialogTest, LeavingClearsOnlyItsOwnGameDataListener)
{
    int mainCalls = 0;
    const int owner = 0;
    // The owner's address is the key of the registration. Opening the dialog then takes the single
    // slot over.
    GameDataManager::getInstance()->setListener([&] { ++mainCalls; }, &owner);
    openDialog();
    driver.backKey();
    settle();
    EXPECT_FALSE(GameDataManager::getInstance()->listener) << "its own registration goes with it";

    openDialog();
    // Another screen takes the slot while the dialog is still open.
    GameDataManager::getInstance()->setListener([&] { ++mainCalls; }, &owner);
    driver.backKey();
    settle();
    // Asserted before the call, since calling an empty std::function throws.
    ASSERT_TRUE(GameDataManager::getInstance()->listener) << "the newer registration stays";
    GameDataManager::getInstance()->listener();
    // One call in total: the first registration was replaced by the dialog before anything fired
    // it.
    EXPECT_EQ(mainCalls, 1);
}

TEST_F(ChallengeDialogTest, TheStoredLeaderboardFillsRowsUpToTheFirstMissingEntry)
{
    Manager::setGameChallengeSpeed(12345);
    storeEntry(0, 1, "Ada", 15500);
    storeEntry(1, 2, "A player with a very long name indeed, far too wide", 14000);
    storeEntry(2, 3, "Bo", 13000);
    // The gap at index 3 ends the list, so this entry gets no row although it is stored.
    storeEntry(4, 5, "Cy", 9000); // index 3 is absent
    ChallengeDialogLayer* dialog = openDialog();
    EXPECT_EQ(dialog->getChildByPath<engine::Text>("root/bg/frame/frame/text")->getString(),
              "Your Best: 12.345 tiles/s");
    EXPECT_TRUE(dialog->isRankingShown());
    EXPECT_EQ(dialog->getChildByPath("root/bg/frame/loginNode"), nullptr);
    engine::ListView* view = list(dialog);
    ASSERT_EQ(view->getItems().size(), 4u) << "the first item and three rows";
    // Item 0 is the fixed first item, so rows count from 1 and row 1 shows the entry at index 0.
    const auto rowText = [&](int row, const char* name) {
        return view->getItem(row)->getChildByName<engine::Text>(name);
    };
    EXPECT_EQ(rowText(1, "numText")->getString(), "1");
    EXPECT_EQ(rowText(1, "speedNumText")->getString(), "15.500");
    EXPECT_FLOAT_EQ(rowText(1, "nameText")->getScaleX(), 1.0f);
    engine::Text* longName = rowText(2, "nameText");
    // A name wider than 210 units is scaled down to that width: 420 would give a scale of 0.5. The
    // short name above keeps its full size.
    EXPECT_NEAR(longName->getContentSize().width * longName->getScaleX(), 210.0f, 0.5f);
    EXPECT_EQ(rowText(3, "nameText")->getString(), "Bo");
}

TEST_F(ChallengeDialogTest, WithNothingStoredItPromptsASignInAndShowsTheListOnceEntriesArrive)
{
    ChallengeDialogLayer* dialog = openDialog();
    EXPECT_FALSE(list(dialog)->isVisible());
    EXPECT_EQ(dialog->getChildByPath<engine::Text>("root/bg/frame/loginNode/text1")->getString(),
              "Log in to Google Play");
    ASSERT_TRUE(tapIn(dialog, "root/bg/frame/loginNode/loginButton"));
    EXPECT_EQ(host->callCount("GPLogin"), 1);

    storeEntry(0, 1, "Ada", 15500);
    // The open dialog notices the new entry within one frame, without being told, and swaps the
    // prompt for the list.
    driver.step();
    storeEntry(1, 2, "Bo", 14000); // a frame later: not shown until next time
    driver.step();
    EXPECT_TRUE(dialog->isRankingShown());
    EXPECT_TRUE(list(dialog)->isVisible());
    EXPECT_EQ(dialog->getChildByPath("root/bg/frame/loginNode"), nullptr);
    // The fixed first item and Ada's row; rows are filled once, when the list first appears.
    EXPECT_EQ(list(dialog)->getItems().size(), 2u);
}

TEST_F(ChallengeDialogTest, StartSwitchesToTheChallengeOnceForTwoTaps)
{
    int games = 0;
    SceneTable::set(QzSceneManage::CHALLENGE_GAME, [&] {
        ++games;
        return engine::Layer::create();
    });
    ChallengeDialogLayer* dialog = openDialog();
    // Keeps the dialog alive through the scene switch, which would otherwise be free to destroy it
    // while the test still runs.
    engine::RefPtr<ChallengeDialogLayer> keep(dialog);
    driver.sounds().clear();
    engine::Node* start = dialog->getChildByPath("root/bg/challengeButton");
    const engine::Vec2 at = engine::HeadlessDriver::worldCentre(*start);
    // Both taps go in without a step between them, so the second reaches the button before the
    // scene has had a frame to change.
    driver.press(at);
    driver.release(at);
    driver.press(at);
    driver.release(at);
    driver.step(3);
    EXPECT_EQ(games, 1);
    EXPECT_EQ(Manager::getGameModel(), GameModel::CHALLENGE);
    // One click sound shows that the second tap was ignored by the button's handler, not merely
    // absorbed by the scene switch.
    EXPECT_EQ(driver.sounds().playCount("button_click.mp3"), 1u);
}

} // namespace
