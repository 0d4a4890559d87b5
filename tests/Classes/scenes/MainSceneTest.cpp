#include "LaunchSceneFixture.h"

#include "app/ResultScenes.h"
#include "dialogs/BaseFacebookLogin.h"
#include "dialogs/RankingLayer.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "scenes/MainScene.h"
#include "scenes/MusicTableViewLayer.h"
#include "scenes/SongsLayer.h"
#include "support/DialogTest.h"

#include <fstream>
#include <functional>

namespace {

using launchtest::LaunchSceneTest;

class MainSceneTest : public LaunchSceneTest {
protected:
    void SetUp() override
    {
        LaunchSceneTest::SetUp();
        loadGameData();
        // The mode and the note that the rating was asked for are kept outside the scene object.
        // Without a reset here and in TearDown, one test's choice would decide what the next one
        // sees.
        MainScene::resetRunState();
        Manager::setIsNotFirstStartGame();
        standIn(QzSceneManage::REWARD);
        standIn(QzSceneManage::SETTINGS);
    }
    void TearDown() override
    {
        MainScene::resetRunState();
        LaunchSceneTest::TearDown();
    }
    void open()
    {
        runScene(QzSceneManage::MAIN_SCENE);
        driver.step(); // the mode is shown on the first frame after the build
    }
    MainScene* main() const { return screen<MainScene>(); }
    // Throws when the main scene is not the one showing, whereas main() then returns null. Use
    // main() to ask which screen is up and node() to reach into it.
    engine::Node* node(const std::string& path) const { return layoutOf<MainScene>().getChildByPath(path); }
    engine::ListView* list() const { return dynamic_cast<engine::ListView*>(node("ListView")); }
    engine::Node* card(const std::string& path) const { return list()->getChildByPath(path); }
    template <typename T> T* panel(const std::string& name) const
    {
        // Null both when the node is missing and when it is of another type than T.
        return dynamic_cast<T*>(card("Panel/Image_personbg/" + name));
    }
    void showCards()
    {
        tapNode(node("Node_buttom/Button_home"));
        driver.stepSeconds(1.5f); // the cards slide in
    }
};

TEST_F(MainSceneTest, TheFirstSceneShowsSongsAndTheModeSurvivesARebuild)
{
    open();
    EXPECT_TRUE(node("Node_songlist")->isVisible());
    EXPECT_FALSE(node("ListView")->isVisible());
    EXPECT_NE(node("Node_songlist")->getChildByName<SongsLayer>("songsLayer"), nullptr);
    // The picture of the chosen tab is raised to y = 20 and that of the other rests at 0, so these
    // heights tell which tab is marked.
    EXPECT_FLOAT_EQ(node("Node_buttom/Button_music/bg")->getPositionY(), 20.0f);
    showCards();
    EXPECT_EQ(MainScene::getMainSceneMode(), 0);
    EXPECT_TRUE(node("ListView")->isVisible());
    EXPECT_FLOAT_EQ(node("Node_buttom/Button_home/bg")->getPositionY(), 20.0f);
    EXPECT_FLOAT_EQ(node("Node_buttom/Button_music/bg")->getPositionY(), 0.0f);

    Manager::goScene(QzSceneManage::MAIN_SCENE); // back from settings, say
    // The new scene needs a frame after its build before the mode shows, hence more than one step.
    // Nothing sets the mode again here, so the cards appear because the earlier choice was kept.
    driver.step(2);
    EXPECT_TRUE(node("ListView")->isVisible());
    EXPECT_FALSE(node("Node_songlist")->isVisible());
}

TEST_F(MainSceneTest, TheShownTabPlaysItsNoteButChangesNothing)
{
    open();
    driver.sounds().clear();
    // Press and release are separate so that the darkened colour can be seen while the finger is
    // down. The record was cleared before, so the single play counted below belongs to this one
    // touch.
    pressNode(node("Node_buttom/Button_music"));
    EXPECT_EQ(dynamic_cast<engine::Button*>(node("Node_buttom/Button_music"))->getColor(),
              engine::Color3B(200, 200, 200));
    driver.release(centreOf(node("Node_buttom/Button_music")));
    driver.step();
    EXPECT_EQ(driver.sounds().plays().size(), 1u);
    EXPECT_EQ(dynamic_cast<engine::Button*>(node("Node_buttom/Button_music"))->getColor(),
              engine::Color3B(255, 255, 255));
    EXPECT_EQ(MainScene::getMainSceneMode(), 1);
}

TEST_F(MainSceneTest, PlayOnASongWithoutNotesSaysSoAndTheListStillStartsGames)
{
    // Makes the writable folder searchable, so the scene can find the song file written there by
    // its bare name.
    engine::FileUtils::getInstance().addSearchPath(driver.writablePath());
    std::ofstream(driver.writablePath() + "/no_notes.txt") << "{\"baseBpm\": 100, \"musics\": []}";
    // A reference into the live song table, so changes reach the scene. The old file name is
    // copied before it is overwritten, to be put back later.
    SongBasicInfo& song = manager_detail::state().songBasicInfos.at(0);
    const std::string scoreFile = song.scoreFile;
    song.scoreFile = "no_notes.txt";
    open();
    driver.stepSeconds(1.0f); // the rows fly in
    MainScene* menu = main();
    // Walks the whole song page for the play button tagged 0, the one for the song changed above.
    // It is looked up afresh for each tap and gives null when there is no such button.
    const auto playButton = [this]() -> engine::Node* {
        engine::Node* found = nullptr;
        std::function<void(engine::Node*)> look = [&](engine::Node* at) {
            if (at->getName() == "playButton" && at->getTag() == 0) {
                found = at;
            }
            for (engine::Node* child : at->getChildren()) {
                look(child);
            }
        };
        look(node("Node_songlist"));
        return found;
    };
    ASSERT_NE(playButton(), nullptr);
    tapNode(playButton());
    EXPECT_EQ(gametest::toastsOn(driver.runningScene()),
              std::vector<std::string>{"This game cannot be started."});
    // Longer than the 1.2 s that a good start is given below, so a game that was merely late would
    // show up here.
    driver.stepSeconds(1.5f);
    EXPECT_TRUE(opened.empty()) << "no game";
    EXPECT_EQ(main(), menu);

    song.scoreFile = scoreFile; // mended: the same button starts it now
    tapNode(playButton());
    driver.stepSeconds(1.2f); // the top bar's start effect
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::GAME});
}

TEST_F(MainSceneTest, TheBattleCardNeedsTwentyCoins)
{
    MainScene::setMainSceneMode(0);
    open();
    driver.stepSeconds(1.5f);
    // 19 and 20 are the two sides of the price. Coins change while the same scene stays up, so the
    // tap has to read the current number, and a refused tap must leave all 19 in place.
    Manager::setCoinNumber(19);
    tapNode(card("Panel_0/Button_go"));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Manager::getCoinNumber(), 19);
    Manager::setCoinNumber(20);
    tapNode(card("Panel_0/Button_go"));
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::BATTLE});
}

TEST_F(MainSceneTest, CardsOpenTheirScenes)
{
    // A node path below the card list, and the scene that tapping it must open.
    struct Case {
        const char* path;
        QzSceneManage opens;
    };
    const Case cases[] = {
        {"Panel_1/Button_go", QzSceneManage::CHALLENGE_GAME},
        {"Panel_5/Button_go", QzSceneManage::REWARD},
        {"Panel_3/Image_bg", QzSceneManage::SETTINGS},
    };
    for (const Case& c : cases) {
        opened.clear();
        MainScene::setMainSceneMode(0);
        Manager::goScene(QzSceneManage::MAIN_SCENE);
        driver.step(2);
        driver.stepSeconds(1.5f);
        ASSERT_NE(card(c.path), nullptr) << c.path;
        list()->jumpToBottom(); // the last card lies below the fold
        driver.step();
        tapNode(card(c.path));
        EXPECT_EQ(opened, std::vector<QzSceneManage>{c.opens}) << c.path;
    }
}

TEST_F(MainSceneTest, WithTheRatingGivenBeforeTheFirstBackEndsTheApplication)
{
    // With the rating already given, back has nothing to ask and ends the application at once,
    // leaving no dialog. Compare the test further down where the rating is still open.
    Manager::setIsShowComment();
    open();
    driver.backKey();
    EXPECT_TRUE(engine::Director::getInstance().isEnding());
    EXPECT_TRUE(shown<MainScene>().getDialogStack().empty());
}

TEST_F(MainSceneTest, AGuestSeesTheSignInAndNoStandings)
{
    MainScene::setMainSceneMode(0);
    open();
    // The loop variable hides the fixture's shown() inside this loop; panel() still reaches the
    // scene.
    for (const char* shown : {"Text_login", "Text_facebookto", "Text_facebooktip", "Button_facebook"}) {
        EXPECT_TRUE(panel<engine::Node>(shown)->isVisible()) << shown;
    }
    for (const char* hidden : {"star_king", "star_star", "Text_starking", "Text_star", "Text_rank",
                               "Button_rank", "loadingBar_bg", "Button_editname"}) {
        EXPECT_FALSE(panel<engine::Node>(hidden)->isVisible()) << hidden;
    }
    // A remaining "%s" would mean that the text was shown without its value filled in.
    EXPECT_EQ(panel<engine::Text>("Text_facebooktip")->getString().find("%s"), std::string::npos);
}

TEST_F(MainSceneTest, ASocialPlayerSeesStandingsAndTheExpBar)
{
    Manager::setLoginStatus(LoginStatus::THIRD);
    PlayerInfo me;
    me.id = "p7";
    me.name = "-YouBest:"; // a name that is also a translation key stays the name
    me.star = 12;
    me.crown = 3;
    me.avatar = "http://127.0.0.1:9/pics/7.jpg";
    Manager::setMyPlayerInfo(me);
    Manager::setPlayerLevel(1);
    // Read from the level table, so the test holds whatever the shipped number is, provided it is
    // above 0.
    const int need = Manager::getPlayerLevelInfo(1).needExp;
    ASSERT_GT(need, 0);
    // Whole-number division: a need of 10 would store 2, giving "2/10" and 20 percent, not 25. The
    // expected text and percentage below use the same rounded-down value.
    Manager::setPlayerExp(need / 4);
    manager_detail::state().languageStruct.fontScale = 1.25f; // a language with larger letters
    MainScene::setMainSceneMode(0);
    open();
    EXPECT_TRUE(panel<engine::Node>("Text_rank")->isVisible());
    EXPECT_FALSE(panel<engine::Node>("Button_facebook")->isVisible());
    EXPECT_FALSE(panel<engine::Node>("Button_editname")->isVisible());
    EXPECT_EQ(panel<engine::Text>("Text_star")->getString(), "x12");
    EXPECT_EQ(panel<engine::Text>("Text_starking")->getString(), "x3");
    EXPECT_EQ(panel<engine::Text>("loadingBar_bg/Text_exp")->getString(),
              std::to_string(need / 4) + "/" + std::to_string(need));
    EXPECT_NEAR(panel<engine::LoadingBar>("loadingBar_bg/LoadingBar")->getPercent(),
                100.0f * static_cast<float>(need / 4) / static_cast<float>(need), 0.01f);
    auto* name = panel<engine::Text>("Text_name");
    EXPECT_EQ(name->getString(), "-YouBest:");
    const float size = name->getFontSize();
    // Applying the scale of 1.25 to the current size at each refresh would make the name almost
    // twice as large after three (1.25 * 1.25 * 1.25 = 1.95). The size has to come out the same
    // each time.
    for (int i = 0; i < 3; ++i) {
        shown<MainScene>().refreshMyInfo();
    }
    EXPECT_FLOAT_EQ(name->getFontSize(), size) << "refreshes never grow or shrink the name";
    // A slash in a cache file name would turn it into a path through folders.
    EXPECT_EQ(HttpAvatar::cacheFileName(me.avatar, "http:--127.0.0.1:9-pics-7.jpg").find('/'),
              std::string::npos);
}

TEST_F(MainSceneTest, ALevelWithoutAnExpNeedShowsAnEmptyBar)
{
    Manager::setPlayerLevel(100000); // past the table: the last row, or none
    Manager::setPlayerExp(30);
    MainScene::setMainSceneMode(0);
    open();
    // A need of 0 would make 30 / 0 infinite, and 0 / 0 not a number; isfinite turns down both.
    const float percent = panel<engine::LoadingBar>("loadingBar_bg/LoadingBar")->getPercent();
    EXPECT_TRUE(std::isfinite(percent));
}

TEST_F(MainSceneTest, ANewMainSceneKeepsItsMusicAndVideoListenerWhenTheOldOneLeaves)
{
    open();
    MainScene* first = main();
    ASSERT_TRUE(BgMusicManager::getInstance()->isPlaying());
    EXPECT_EQ(BgMusicManager::getInstance()->getHost(), first);
    // The new scene is built while the old one is still up, so the old one leaves after the new
    // one has taken over the music and the video listener. Its leave may let go only of what is
    // still its own, which is why the host is compared by pointer.
    Manager::goScene(QzSceneManage::MAIN_SCENE); // as a social sign-in does
    driver.step(2);
    MainScene* second = main();
    ASSERT_NE(second, first);
    EXPECT_TRUE(BgMusicManager::getInstance()->isPlaying())
        << "the old scene's leave left the new music alone";
    EXPECT_EQ(BgMusicManager::getInstance()->getHost(), second);

    auto* go = dynamic_cast<engine::Button*>(card("Panel_3/Image_bg_1/Button_go"));
    EXPECT_EQ(go->getColor(), engine::Color3B(200, 200, 200)) << "no video loaded yet";
    // Reports a loaded video straight to the manager, as the ad kit's callback would. The button
    // turns from grey to white only if the listener is the scene now showing.
    AdMobManager::getInstance()->adViewDidReceiveAd(AdMobManager::kPlacement);
    EXPECT_EQ(go->getColor(), engine::Color3B(255, 255, 255)) << "the new scene still hears of videos";

    Manager::goScene(QzSceneManage::REWARD);
    driver.step();
    EXPECT_FALSE(BgMusicManager::getInstance()->isPlaying()) << "leaving for another screen stops it";
}

TEST_F(MainSceneTest, AMainSceneReplacedBeforeItEntersLeavesNoHostBehind)
{
    open();
    Manager::goScene(QzSceneManage::MAIN_SCENE); // built, then replaced in the same frame
    Manager::goScene(QzSceneManage::REWARD);
    driver.step(2); // the unshown main scene is freed without ever leaving the screen
    // A scene that was not shown gets no leave call, so its hold on the music must end when it is
    // freed. A pointer left here would be used by the next start of the music, which stops the
    // earlier one first.
    EXPECT_EQ(BgMusicManager::getInstance()->getHost(), nullptr);
    Manager::goScene(QzSceneManage::MAIN_SCENE); // starting the music again stops the old one first
    driver.step(2);
    ASSERT_NE(main(), nullptr);
    EXPECT_EQ(BgMusicManager::getInstance()->getHost(), main());
}

TEST_F(MainSceneTest, WithSoundOffNoMenuMusicStarts)
{
    // Set before open(), because the music starts along with the scene.
    Manager::setOpenSoundEffect(false);
    open();
    EXPECT_FALSE(BgMusicManager::getInstance()->isPlaying());
}

TEST_F(MainSceneTest, TheChallengeCardShowsTheStoredBestSpeed)
{
    // The speed is stored in thousandths: 4125 / 1000 gives the 4.125 shown.
    Manager::setGameChallengeSpeed(4125);
    MainScene::setMainSceneMode(0);
    open();
    auto* best = dynamic_cast<engine::Text*>(card("Panel_1/Text_tip_2"));
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->getString(), "Your best: 4.125 tiles/s");
    auto* coins = dynamic_cast<engine::Text*>(card("Panel_3/Image_bg_1/Text_tip_0"));
    // Both checks are needed: the number must be in the text and the placeholder must be gone.
    EXPECT_NE(coins->getString().find("100"), std::string::npos) << coins->getString();
    EXPECT_EQ(coins->getString().find("%d"), std::string::npos);
}

TEST_F(MainSceneTest, OnScreenCardsSlideInOneAfterAnother)
{
    // Starts on the songs, so that the tap on the other tab sets the slide going and the times
    // below count from it.
    MainScene::setMainSceneMode(1);
    open();
    tapNode(node("Node_buttom/Button_home"));
    engine::Node* battle = card("Panel_0");
    engine::Node* challenge = card("Panel_1");
    EXPECT_GT(battle->getPositionX(), 0.0f);
    // The first card needs 0.15 + 0.5 = 0.65 s, so it is at rest by 0.70 s, while the second must
    // still be moving. At 0.90 s the second has arrived as well.
    driver.stepSeconds(0.15f + 0.55f); // battle: 0.15 s wait, 0.5 s slide
    EXPECT_NEAR(battle->getPositionX(), 0.0f, 0.5f);
    EXPECT_GT(challenge->getPositionX(), 1.0f) << "the second card is still on its way";
    driver.stepSeconds(0.2f);
    EXPECT_NEAR(challenge->getPositionX(), 0.0f, 0.5f);
}

} // namespace

namespace {

TEST_F(MainSceneTest, ADueDailyRewardIsOpenAtFirstShowAndBackClosesOnlyIt)
{
    const auto [day, year] = Manager::getCurrentDate();
    // Moves the stored day three away from today while staying in the same year and above 0: day
    // 200 becomes 197, day 2 becomes 5. Subtracting on day 2 would give -1.
    engine::UserDefault::getInstance().setInt("__day__of__date__key__", day > 3 ? day - 3 : day + 3);
    engine::UserDefault::getInstance().setInt("__year__of__date__key__", year);
    // Makes sure a reward really is due, or the dialog expected below would have no cause.
    ASSERT_GT(Manager::getCurContinuousDailyRewardDay(), 0);
    open();
    ASSERT_EQ(shown<MainScene>().getDialogStack().size(), 1u);
    driver.backKey();
    EXPECT_TRUE(shown<MainScene>().getDialogStack().empty());
    EXPECT_FALSE(engine::Director::getInstance().isEnding());
    EXPECT_FALSE(MainScene::getCommentShownThisRun()) << "the back key closed the dialog, nothing more";
}

TEST_F(MainSceneTest, TheRatingDialogAskedForByBackIsClosedByTheNextBack)
{
    open();
    // The rating is not given yet, so the first back asks for it and the second closes that dialog
    // without ending anything. The third ends the application, since the question is not put twice
    // in a run.
    driver.backKey();
    ASSERT_EQ(shown<MainScene>().getDialogStack().size(), 1u);
    driver.backKey();
    EXPECT_TRUE(shown<MainScene>().getDialogStack().empty());
    EXPECT_FALSE(engine::Director::getInstance().isEnding());
    // Gives the closed dialog time to go before the last press.
    driver.stepSeconds(1.0f);
    driver.backKey();
    EXPECT_TRUE(engine::Director::getInstance().isEnding());
}

} // namespace

namespace {

// The ranking of a song row lies over the song page; the back key closes
// it and nothing else, whether or not the rating was given.
TEST_F(MainSceneTest, TheBackKeyClosesASongsRankingBeforeActingOnTheScene)
{
    // The order matters: once the rating is stored as given, resetRunState is not relied on to
    // take it back, so the round without it comes first.
    for (const bool ratingGiven : {false, true}) {
        MainScene::resetRunState();
        if (ratingGiven) {
            Manager::setIsShowComment();
        }
        MainScene::setMainSceneMode(1);
        open();
        driver.stepSeconds(1.0f);
        auto* page = node("Node_songlist")->getChildByName<SongsLayer>("songsLayer");
        ASSERT_NE(page, nullptr);
        engine::Node* rankButton =
            page->getTable()->getTableView()->cellAtIndex(0)->getChildByName("rankButton");
        ASSERT_NE(rankButton, nullptr);
        tapNode(rankButton);
        // A reference to the scene's own stack, so it must not be used after the next round has
        // replaced the scene. The size is tested before back(), which is undefined on an empty
        // stack.
        const auto& stack = shown<MainScene>().getDialogStack();
        EXPECT_TRUE(stack.size() == 1u && dynamic_cast<RankingLayer*>(stack.back().get())) << ratingGiven;

        driver.backKey();
        EXPECT_FALSE(engine::Director::getInstance().isEnding()) << ratingGiven;
        EXPECT_TRUE(shown<MainScene>().getDialogStack().empty()) << ratingGiven << ": no rating prompt";
        // Had the key press reached the scene as well, it would have asked for the rating in the
        // first round and ended the application in the second.
        EXPECT_FALSE(MainScene::getCommentShownThisRun()) << ratingGiven;
        driver.stepSeconds(1.0f);
    }
}

TEST_F(MainSceneTest, RankButtonsOpenTheirRankingsAndSignInStartsASocialLogin)
{
    MainScene::setMainSceneMode(0);
    open();
    driver.stepSeconds(1.5f);
    struct Case {
        const char* path;
        const char* titleKey;
    };
    // The space at the end of each title is part of the key used for the lookup. Comparing with
    // the looked-up text keeps the test free of any one language.
    const Case cases[] = {{"Panel_1/Button_rank", "SPEED MASTER "}, {"Panel_4/Button_go", "LEADERBOARD "}};
    for (const Case& c : cases) {
        list()->jumpToBottom(); // the leaderboard lies below the fold
        driver.step();
        tapNode(card(c.path));
        // Exactly one dialog also shows that the ranking of the row before was really closed.
        ASSERT_EQ(shown<MainScene>().getDialogStack().size(), 1u) << c.path;
        auto* ranking = dynamic_cast<RankingLayer*>(shown<MainScene>().getDialogStack().back().get());
        ASSERT_NE(ranking, nullptr);
        EXPECT_EQ(ranking->getTitle()->getString(), Manager::getLanguageText(c.titleKey, {})) << c.path;
        driver.backKey();
        driver.stepSeconds(1.0f);
    }
    // The sign-in button sits in the player's panel near the top, out of reach after the jump to
    // the bottom.
    list()->jumpToTop();
    driver.step();
    tapNode(card("Panel/Image_personbg/Button_facebook"));
    BaseFacebookLogin* login = nullptr;
    // The login is a direct child of the scene and is not looked for in the dialog stack. It is
    // found by its type, and its order of 9999 puts it above siblings with lower values.
    for (engine::Node* child : shown<MainScene>().getChildren()) {
        if (auto* found = dynamic_cast<BaseFacebookLogin*>(child)) {
            login = found;
            EXPECT_EQ(child->getLocalZOrder(), 9999);
        }
    }
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isRequesting);
}

} // namespace

namespace {

TEST_F(MainSceneTest, AMainSceneAfterTheResultKeepsItsMusicAndVideoListener)
{
    registerResultScenes();
    GameOverInfo result;
    result.score = 40;
    Manager::goScene(QzSceneManage::MAIN_SCENE);
    driver.step();
    Manager::goGameScene(0); // the stand-in game
    driver.step();
    Manager::goEndScene(result);
    driver.stepSeconds(3.0f);
    ASSERT_NE(screen<BaseFunction>(), nullptr) << "the real result scene is showing";
    // As with two main scenes, the new one is built before the result leaves. The result's leave
    // must therefore not stop music or drop a listener that now belongs to the main scene.
    Manager::goScene(QzSceneManage::MAIN_SCENE);
    driver.step(2);
    ASSERT_NE(main(), nullptr);
    EXPECT_TRUE(BgMusicManager::getInstance()->isPlaying());
    EXPECT_EQ(BgMusicManager::getInstance()->getHost(), main());
    auto* go = dynamic_cast<engine::Button*>(card("Panel_3/Image_bg_1/Button_go"));
    AdMobManager::getInstance()->adViewDidReceiveAd(AdMobManager::kPlacement);
    EXPECT_EQ(go->getColor(), engine::Color3B(255, 255, 255)) << "the result's leave left the listener alone";
}

} // namespace
