/*
 * Runs the Settings scene, and at the end the Reward scene, with real taps and back keys, and
 * checks what the rows show and where they lead. Scenes replaced through standIn only note their
 * id in `opened`, while MoreGame is run for real where the handover of the app list's listener
 * matters. Promoted apps reach the scene through the stored list: cacheApps makes the manager read
 * it, and a call of the listener tells the scene on screen. The choice of the promoted app
 * outlives a scene, so the fixture resets it around each test.
 */
#include "LaunchSceneFixture.h"

#include "engine/platform/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "scenes/MoreGame.h"
#include "scenes/Reward.h"
#include "scenes/Settings.h"

namespace {

using launchtest::LaunchSceneTest;

std::string appsList(const std::vector<int>& ids)
{
    // Takes the ids themselves, so that a test can tell apps apart by id and shrink the list. No
    // ids give a list without entries.
    std::string xml = "<gifts>";
    for (int id : ids) {
        const std::string n = std::to_string(id);
        xml += "<gift><title>App " + n + "</title><appid>" + n + "</appid><packagename>com.example.app" + n +
               "</packagename></gift>";
    }
    return xml + "</gifts>";
}

class SettingsTest : public LaunchSceneTest {
protected:
    void SetUp() override
    {
        LaunchSceneTest::SetUp();
        loadGameData();
        // The chosen app is kept in static state of Settings. It is reset before and after a test,
        // so no test sees the choice of another.
        Settings::resetPushAppIndex();
        standIn(QzSceneManage::MAIN_SCENE);
    }
    void TearDown() override
    {
        Settings::resetPushAppIndex();
        LaunchSceneTest::TearDown();
    }
    void cacheApps(const std::vector<int>& ids)
    {
        // Only the manager reads the new list; a scene already showing is told when the test calls
        // the listener.
        engine::UserDefault::getInstance().setString(AppsManager::kStoredListKey, appsList(ids));
        AppsManager::getInstance()->init();
    }
    void open()
    {
        runScene(QzSceneManage::SETTINGS);
        driver.step();
    }
    Settings* settings() const { return screen<Settings>(); }
    engine::Node* node(const std::string& path) const { return layoutOf<Settings>().getChildByPath(path); }
    engine::ListView* list() const { return dynamic_cast<engine::ListView*>(node("listView")); }
    engine::Node* row(int i, const std::string& path) const
    {
        // Rows as the tests use them: 0 sound, 1 promoted app, 2 more games, 3 language, 4
        // comment, 5 version.
        return list()->getItem(i)->getChildByPath(path);
    }
};

TEST_F(SettingsTest, TheVisibleSwitchTurnsSoundOffAndOnAndTheSettingIsStored)
{
    open();
    // The two buttons take turns: noButton shows while sound is on and turns it off, offButton
    // shows while it is off and turns it on.
    auto* no = dynamic_cast<engine::Button*>(row(0, "noButton"));
    auto* off = dynamic_cast<engine::Button*>(row(0, "offButton"));
    EXPECT_TRUE(no->isVisible());
    EXPECT_FALSE(off->isVisible());
    tapNode(no);
    EXPECT_FALSE(Manager::getIsOpenSoundEffect());
    // The hidden one is disabled as well, so it can't take a touch meant for the other.
    EXPECT_TRUE(off->isVisible() && off->isEnabled());
    EXPECT_FALSE(no->isVisible() || no->isEnabled());
    driver.stepSeconds(0.5f);
    tapNode(off);
    EXPECT_TRUE(Manager::getIsOpenSoundEffect());
    EXPECT_TRUE(no->isVisible());
}

TEST_F(SettingsTest, TheLanguageRowTheVersionAndTheFadeIn)
{
    open();
    const std::string language = dynamic_cast<engine::Text*>(row(3, "text"))->getString();
    EXPECT_EQ(language, Manager::getLanguageText("Language", {}) + "(English)");
    EXPECT_EQ(dynamic_cast<engine::Text*>(row(5, "versionText"))->getString(), "2.4.1");
    // Has to be read before more time passes, as the fade is over 0.4 seconds later.
    EXPECT_LT((&layoutOf<Settings>())->getOpacity(), 255);
    driver.stepSeconds(0.4f);
    EXPECT_EQ((&layoutOf<Settings>())->getOpacity(), 255);
}

TEST_F(SettingsTest, EveryRowPlaysItsNoteAndTheMoreGamesRowOpensThatScene)
{
    standIn(QzSceneManage::MORE_GAME);
    open();
    // Clears what was played while opening, so the count covers the tap alone.
    driver.sounds().clear();
    tapNode(row(5, "rowBg"));
    EXPECT_EQ(driver.sounds().plays().size(), 1u) << "the version row does nothing but sound";
    EXPECT_TRUE(opened.empty());
    tapNode(row(4, "rowBg"));
    EXPECT_EQ(host->callCount("showComment"), 1);
    // Comes last because this tap leaves the scene, and the rows go with it.
    tapNode(row(2, "rowBg"));
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::MORE_GAME});
}

TEST_F(SettingsTest, ThePromotedAppMovesOnPerProcessSkipsInstalledAppsAndStaysWithinTheList)
{
    cacheApps({11, 12, 13});
    host->setAnswer("isExistApp", false);
    // Index 1 of 11, 12, 13 is app 12, and with nothing installed no app is skipped.
    Manager::setCurrentShowAppIndex(1);
    open();
    EXPECT_EQ(shown<Settings>().getPushAppDetail().appId, 12);
    EXPECT_EQ(dynamic_cast<engine::Text*>(row(1, "nameText"))->getString(), "App 12");
    EXPECT_EQ(dynamic_cast<engine::Text*>(row(2, "numText"))->getString(), "3");
    Manager::goScene(QzSceneManage::SETTINGS);
    driver.step();
    EXPECT_EQ(shown<Settings>().getPushAppDetail().appId, 12) << "the same app for the rest of the process";

    Settings::resetPushAppIndex();       // a new process
    host->setAnswer("isExistApp", true); // every app installed: the last one tried stays
    Manager::goScene(QzSceneManage::SETTINGS);
    driver.step();
    EXPECT_EQ(shown<Settings>().getPushAppDetail().appId, 12);
    // App 12 is at index 1, so the stored index 2 already points to the app after it.
    EXPECT_EQ(Manager::getCurrentShowAppIndex(), 2);

    // The list shrinks under the app chosen: it is chosen again from what is left.
    cacheApps({11});
    // The scene on screen hears of the shorter list only through this call. App 12 is gone from
    // it, which leaves 11 as the only choice.
    AppsManager::getInstance()->listener();
    EXPECT_EQ(shown<Settings>().getPushAppDetail().appId, 11);
    EXPECT_EQ(dynamic_cast<engine::Text*>(row(2, "numText"))->getString(), "1");
    cacheApps({});
    AppsManager::getInstance()->listener();
    // A list that arrived empty shows "0", unlike one that has not arrived, where the number stays
    // blank.
    EXPECT_EQ(dynamic_cast<engine::Text*>(row(2, "numText"))->getString(), "0");
}

TEST_F(SettingsTest, AnEmptyListLeavesTheRowsInPlaceWithNoOpenButtonUntilAnAppArrives)
{
    open();
    EXPECT_EQ(dynamic_cast<engine::Text*>(row(2, "numText"))->getString(), "");
    EXPECT_FALSE(row(1, "playButton")->isVisible()) << "nothing to open yet";
    EXPECT_EQ(list()->getItems().size(), 6u);
    // The hidden button is tapped anyway, to show that it opens nothing without an app.
    tapNode(row(1, "playButton"));
    EXPECT_EQ(host->callCount("openApp"), 0);
    cacheApps({21, 22});
    AppsManager::getInstance()->listener();
    EXPECT_EQ(dynamic_cast<engine::Text*>(row(2, "numText"))->getString(), "2");
    EXPECT_TRUE(row(1, "playButton")->isVisible());
    EXPECT_EQ(dynamic_cast<engine::Text*>(row(1, "nameText"))->getString(), "App 21");
    // The first app to arrive fills the row and brings the button back without the scene being
    // opened again.
    driver.stepSeconds(0.5f);
    tapNode(row(1, "playButton"));
    ASSERT_EQ(host->callCount("openApp"), 1);

    // A listed app without a package to open offers no button either.
    Settings::resetPushAppIndex();
    // The entry has a title and an id but no package name, so there is an app to show and nothing
    // to open.
    engine::UserDefault::getInstance().setString(
        AppsManager::kStoredListKey, "<gifts><gift><title>Nowhere</title><appid>9</appid></gift></gifts>");
    AppsManager::getInstance()->init();
    Manager::goScene(QzSceneManage::SETTINGS);
    driver.step(2);
    EXPECT_FALSE(row(1, "playButton")->isVisible());
}

TEST_F(SettingsTest, MoreGamesAndBackKeepTheListenerOfTheScreenThatIsShown)
{
    open();
    Manager::goScene(QzSceneManage::MORE_GAME);
    driver.step();
    auto* more = screen<MoreGame>();
    ASSERT_NE(more, nullptr);
    // The two scenes overlap during the change, so the one that leaves may clear the listener only
    // while it is still its own.
    EXPECT_EQ(AppsManager::getInstance()->listener.owner(), more)
        << "settings' leave spared the new listener";
    cacheApps({31});
    AppsManager::getInstance()->listener(); // the list arrives while more games shows
    EXPECT_FALSE(manager_detail::state().loadingLayer) << "the spinner goes as the list comes";

    driver.backKey();
    driver.step();
    ASSERT_NE(settings(), nullptr);
    // The same handover in the other direction: the scene going away is now MoreGame.
    EXPECT_EQ(AppsManager::getInstance()->listener.owner(), settings());

    Manager::goScene(QzSceneManage::SETTINGS); // a language change rebuilds the scene
    driver.step();
    // Old and new scene are of the same class here, so only the object tells them apart: the owner
    // must be the one now on screen.
    EXPECT_EQ(AppsManager::getInstance()->listener.owner(), settings());
    auto* icon = dynamic_cast<engine::Sprite*>(row(0, "icon/icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->isEmpty()) << "the sheet's frames survive the old scene's leave";
}

TEST_F(SettingsTest, BackButtonAndBackKeyReturnToTheMainScene)
{
    open();
    tapNode(node("backButton"));
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::MAIN_SCENE});
    Manager::goScene(QzSceneManage::SETTINGS);
    driver.step();
    driver.backKey();
    // One entry came from the button and the second from the key, each from a Settings scene
    // opened afresh.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(SettingsTest, TheLanguageRowOpensThePickerWhichTheBackKeyCloses)
{
    open();
    tapNode(row(3, "rowBg"));
    ASSERT_EQ(shown<Settings>().getDialogStack().size(), 1u);
    // Kept to compare the object itself, since a rebuilt scene would look the same.
    Settings* before = settings();
    driver.backKey();
    EXPECT_TRUE(shown<Settings>().getDialogStack().empty());
    EXPECT_EQ(settings(), before) << "no language change: the scene stays as it was";
    EXPECT_TRUE(opened.empty());
}

using RewardTest = SettingsTest; // the same screens around it

TEST_F(RewardTest, BackButtonAndKeyReturnToTheMainSceneOnlyWhenTheTouchEnds)
{
    Manager::goScene(QzSceneManage::REWARD);
    driver.step();
    auto* reward = screen<Reward>();
    ASSERT_NE(reward, nullptr);
    engine::Node* back = reward->getChildren().front()->getChildByName("backButton");
    driver.sounds().clear();
    // Pressed and held, so that what the touch starts can be told from what its end does.
    pressNode(back);
    driver.stepSeconds(0.1f);
    EXPECT_EQ(driver.sounds().plays().size(), 1u);
    // The sound and the dimming to 150 come with the press, while the scene must not change before
    // the release.
    EXPECT_EQ(back->getOpacity(), 150);
    EXPECT_TRUE(opened.empty());
    driver.release(centreOf(back));
    driver.step();
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::MAIN_SCENE});
    Manager::goScene(QzSceneManage::REWARD);
    driver.step();
    driver.backKey();
    // The back key has no press to wait for and adds the second entry at once.
    EXPECT_EQ(opened.size(), 2u);
}

} // namespace
