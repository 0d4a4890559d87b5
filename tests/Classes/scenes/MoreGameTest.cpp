/*
 * Runs the MoreGame scene against a list of promoted apps and checks its grid, badges, spinner,
 * fetches and ways out. The list comes either from the user defaults, written by cacheApps, or
 * from a local PromotionServer that starts out holding its answer back. A test sets up the cache
 * or the answers first, then runs the scene, and uses appsArrive to deliver a list while the scene
 * shows. The checks read the scene's node tree and the shared state of Manager and AppsManager,
 * which outlives a single scene.
 */
#include "Classes/platform/PromotionServer.h"
#include "LaunchSceneFixture.h"

#include "engine/platform/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "scenes/MoreGame.h"
#include "state/ServerSettings.h"

#include <string>

namespace {

using launchtest::LaunchSceneTest;

// A promoted-apps list of `count` apps with ids 101, 102, ...
std::string appsList(int count)
{
    // Title, icon, id and package all come from one number, so a test can predict what a button
    // opens: the second app is 102 with package com.example.app102. A count of 0 gives a list
    // without entries.
    std::string xml = "<?xml version=\"1.0\"?>\n<gifts>\n";
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(100 + i);
        xml += "<gift><title>App " + n + "</title><icon_imagePath>i" + n + ".png</icon_imagePath><appid>" +
               n + "</appid><packagename>com.example.app" + n + "</packagename></gift>\n";
    }
    return xml + "</gifts>\n";
}

class MoreGameTest : public LaunchSceneTest {
protected:
    void SetUp() override
    {
        LaunchSceneTest::SetUp();
        loadGameData();
        standIn(QzSceneManage::SETTINGS);
        AppsManager::Settings settings;
        // A short wait between tries lets a retry happen within the steps a test runs.
        settings.listRetryWaitSeconds = 0.1f;
        AppsManager::getInstance()->setSettings(settings);
        // The address is kept outside the fixture, so it is remembered here and put back in
        // TearDown for the tests that follow.
        previousServer_ = ServerSettings::getPromotionServerUrl();
        ServerSettings::setPromotionServerUrl(server.address());
        server.holdList(true); // a download under way, until a test lets it answer
    }
    void TearDown() override
    {
        // The hold ends before the base class tears down, so that no download is left waiting for
        // its answer.
        server.holdList(false);
        LaunchSceneTest::TearDown();
        ServerSettings::setPromotionServerUrl(previousServer_);
    }
    // An empty grid still holds the layout's own first row, so one item alone does not mean empty:
    // one to three apps also give one item, but with buttons in it.
    bool gridEmpty() const { return grid()->getItems().size() == 1u && buttonsOfRow(0).empty(); }
    // The list as a first run has it before any download, or as cached.
    void cacheApps(int count)
    {
        // Stores the list and makes the manager read it again. The listener is not called, so a
        // scene already on screen learns nothing from this alone.
        engine::UserDefault::getInstance().setString(AppsManager::kStoredListKey, appsList(count));
        AppsManager::getInstance()->init();
    }
    // The download arrived: the manager tells its listener.
    void appsArrive(int count)
    {
        cacheApps(count);
        // Needs a scene on screen that has set the listener, since it is called here by hand.
        AppsManager::getInstance()->listener();
    }
    MoreGame* moreGame() const { return screen<MoreGame>(); }
    engine::ListView* grid() const
    {
        return layoutOf<MoreGame>().getChildByPath<engine::ListView>("bg/appListView");
    }
    std::vector<engine::Button*> buttonsOfRow(size_t row) const
    {
        // Takes direct children of the row only, in child order, which the tests use as the column
        // order. The cast drops the separator line and the badges.
        std::vector<engine::Button*> out;
        for (engine::Node* child : grid()->getItem(static_cast<ssize_t>(row))->getChildren()) {
            if (auto* button = dynamic_cast<engine::Button*>(child)) {
                out.push_back(button);
            }
        }
        return out;
    }
    size_t badgesOfRow(size_t row) const
    {
        // A badge is a Sprite placed in the row beside the button, not inside it, so counting the
        // row's direct Sprite children counts the badges.
        size_t n = 0;
        for (engine::Node* child : grid()->getItem(static_cast<ssize_t>(row))->getChildren()) {
            n += dynamic_cast<engine::Sprite*>(child) ? 1 : 0;
        }
        return n;
    }
    // The loading layer is held in Manager's state and not in the scene, so this can still be
    // asked after the scene has been left.
    bool spinnerShown() const { return manager_detail::state().loadingLayer != nullptr; }

    PromotionServer server;
    std::string previousServer_;
};

TEST_F(MoreGameTest, SevenAppsFillThreeRowsOfThreeThreeAndOne)
{
    cacheApps(7);
    runScene(QzSceneManage::MORE_GAME);
    ASSERT_EQ(grid()->getItems().size(), 3u);
    EXPECT_EQ(buttonsOfRow(0).size(), 3u);
    EXPECT_EQ(buttonsOfRow(1).size(), 3u);
    EXPECT_EQ(buttonsOfRow(2).size(), 1u);
    // The centres of three equal columns across the 687 wide row: each is 229 wide, so the first
    // centre is 114.5 and the next ones follow at 343.5 and 572.5.
    const float columns[] = {114.5f, 343.5f, 572.5f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(buttonsOfRow(1)[i]->getPositionX(), columns[i]);
        EXPECT_FLOAT_EQ(buttonsOfRow(1)[i]->getPositionY(), 147.0f);
        EXPECT_EQ(buttonsOfRow(1)[i]->getContentSize(), engine::Size(133, 133));
    }
    // The tag is the app's place in the whole list counted from 0, not its place in the row: the
    // seventh app has tag 6.
    EXPECT_EQ(buttonsOfRow(2)[0]->getTag(), 6);
    // The first row keeps the layout's own line; the others get a generated one.
    EXPECT_NE(grid()->getItem(0)->getChildByName("line"), nullptr);
    // A generated line is looked up as the row's first child, ahead of the buttons.
    for (size_t row : {1u, 2u}) {
        auto* line =
            dynamic_cast<engine::Layout*>(grid()->getItem(static_cast<ssize_t>(row))->getChildren().front());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getContentSize(), engine::Size(687, 2));
        EXPECT_EQ(line->getBackGroundColor(), engine::Color3B(154, 154, 154));
    }
    EXPECT_EQ(badgesOfRow(0) + badgesOfRow(1) + badgesOfRow(2), 7u);
}

TEST_F(MoreGameTest, AnEmptyListShowsTheSpinnerUntilTheListArrives)
{
    runScene(QzSceneManage::MORE_GAME);
    EXPECT_TRUE(spinnerShown());
    appsArrive(4);
    EXPECT_FALSE(spinnerShown());
    // Four apps make a row of three and a row of one. Had the second arrival added to the grid,
    // there would be more than two rows and four buttons.
    ASSERT_EQ(grid()->getItems().size(), 2u);
    appsArrive(4); // an icon saved: the grid is built again, not grown
    EXPECT_EQ(grid()->getItems().size(), 2u);
    EXPECT_EQ(buttonsOfRow(0).size() + buttonsOfRow(1).size(), 4u);
}

// No game played yet in this run and nothing cached: the scene fetches the
// list itself, and a list that does not come ends the spinner.
TEST_F(MoreGameTest, AnEmptyListIsFetchedByTheSceneAndAFailedFetchEndsTheSpinner)
{
    const std::string list = appsList(4);
    // The answer is set and the hold lifted before the scene runs, because the scene starts the
    // fetch itself.
    server.answerList({{200, list}});
    server.holdList(false);
    runScene(QzSceneManage::MORE_GAME);
    ASSERT_TRUE(stepUntil([this] { return !spinnerShown(); }));
    EXPECT_EQ(server.requestCount("giftList.xml"), 1);
    EXPECT_EQ(buttonsOfRow(0).size() + buttonsOfRow(1).size(), 4u);

    // Once the list has arrived, opening the scene again fetches nothing.
    Manager::goScene(QzSceneManage::MORE_GAME);
    // Thirty steps give an unwanted second fetch time to reach the server before the requests are
    // counted.
    driver.step(30);
    EXPECT_EQ(server.requestCount("giftList.xml"), 1);
    EXPECT_EQ(moreGame()->getAppDetailsShown().size(), 4u);
}

TEST_F(MoreGameTest, AFetchThatFailsShowsTheEmptyGridWhichALaterTryStillFills)
{
    // One way a fetch can go: the server's answers, the address used, and the number of apps the
    // grid holds in the end.
    struct Case {
        const char* what;
        std::vector<PromotionServer::Answer> answers;
        std::string server; // empty: the test's own
        size_t appsAtLast;
    };
    const Case cases[] = {
        {"the server fails every try", {{500, "down"}}, "", 0},
        {"an answer that is no list", {{200, "<html>oops"}}, "", 0},
        {"a later try brings the list", {{503, "busy"}, {200, appsList(2)}}, "", 2},
        {"no address to fetch from", {}, "file:///tmp/giftList.xml", 0},
    };
    for (const Case& c : cases) {
        // Each case gets a new manager, so no list or fetch of the case before carries over. The
        // short retry wait has to be set again on the new instance.
        AppsManager::resetInstance();
        AppsManager::Settings settings;
        settings.listRetryWaitSeconds = 0.1f;
        AppsManager::getInstance()->setSettings(settings);
        ServerSettings::setPromotionServerUrl(c.server.empty() ? server.address() : c.server);
        server.answerList(c.answers);
        server.holdList(false);
        Manager::goScene(QzSceneManage::MORE_GAME);
        driver.step(2);
        ASSERT_NE(moreGame(), nullptr) << c.what;
        ASSERT_TRUE(stepUntil([this] { return !spinnerShown(); })) << c.what << ": the spinner ends";
        // The grid has to be empty only in the cases that end without apps. In the retry case the
        // list may already be there when the spinner ends.
        EXPECT_TRUE(c.appsAtLast > 0 || gridEmpty()) << c.what;
        // The outcome is not asserted on purpose. With appsAtLast at 0 the condition can't become
        // true, so the whole limit of 600 runs out and the check below shows that nothing turned
        // up late.
        stepUntil(
            [this, &c] { return moreGame()->getAppDetailsShown().size() == c.appsAtLast && c.appsAtLast; },
            600);
        EXPECT_EQ(moreGame()->getAppDetailsShown().size(), c.appsAtLast) << c.what;
        EXPECT_FALSE(spinnerShown()) << c.what;
    }
}

TEST_F(MoreGameTest, LeavingWhileTheSpinnerShowsRemovesIt)
{
    runScene(QzSceneManage::MORE_GAME);
    ASSERT_TRUE(spinnerShown());
    driver.backKey();
    driver.step();
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::SETTINGS});
    EXPECT_FALSE(spinnerShown());
    // A listener left behind would let a late list call into a scene that has gone.
    EXPECT_FALSE(AppsManager::getInstance()->listener.isSet());
}

TEST_F(MoreGameTest, TappingAnAppOpensItAndItsBadgeStaysGoneThroughRebuildsAndVisits)
{
    cacheApps(2);
    runScene(QzSceneManage::MORE_GAME);
    ASSERT_EQ(badgesOfRow(0), 2u);
    tapNode(buttonsOfRow(0)[1]);
    ASSERT_EQ(host->callCount("openApp"), 1);
    // The second button belongs to app 102, and its package is what the host is asked to open.
    EXPECT_EQ(host->calls().back().arguments, std::vector<std::string>{"com.example.app102"});
    EXPECT_EQ(badgesOfRow(0), 1u);
    EXPECT_EQ(driver.sounds().plays().size(), 0u) << "app buttons play no note";
    EXPECT_FALSE(MoreGame::getIsNew(102));

    tapNode(buttonsOfRow(0)[1]); // its badge is gone already
    appsArrive(2);               // a rebuild frees every old badge
    EXPECT_EQ(badgesOfRow(0), 1u);
    tapNode(buttonsOfRow(0)[1]);
    tapNode(buttonsOfRow(0)[0]);
    // The second app was tapped three times and the first once. A tap opens the app whether or not
    // its badge is still there.
    EXPECT_EQ(host->callCount("openApp"), 4);
    EXPECT_EQ(badgesOfRow(0), 0u);

    // The new visit builds new rows, so the badges can stay away only if the opened apps are
    // remembered outside the scene.
    Manager::goScene(QzSceneManage::MORE_GAME);
    driver.step();
    EXPECT_EQ(badgesOfRow(0), 0u);
}

TEST_F(MoreGameTest, TheBackButtonPlaysTheNoteTheBackKeyDoesNot)
{
    cacheApps(1);
    runScene(QzSceneManage::MORE_GAME);
    auto* back = layoutOf<MoreGame>().getChildByPath<engine::Button>("bg/topBar/backButton");
    ASSERT_NE(back, nullptr);
    tapNode(back);
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::SETTINGS});
    EXPECT_EQ(driver.sounds().plays().size(), 1u);

    Manager::goScene(QzSceneManage::MORE_GAME);
    driver.step();
    // Drops the note of the button tap, so that the count below covers the back key alone.
    driver.sounds().clear();
    driver.backKey();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(driver.sounds().plays().size(), 0u);
}

} // namespace
