// The steps of a whole-game run, each as a player takes it: find the node on
// screen, touch it, and check what the screen and the store then show.
#include "WholeGameFixture.h"

#include "dialogs/AlertDialogLayer.h"
#include "dialogs/ContinueGameDialogLayer.h"
#include "dialogs/DailyRewardDialogLayer.h"
#include "dialogs/LanguageSettingLayer.h"
#include "dialogs/LevelUpDialogLayer.h"
#include "dialogs/PauseDialogLayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "gameplay/ChallengeGame.h"
#include "gameplay/Game.h"
#include "scenes/Battle.h"
#include "scenes/End.h"
#include "scenes/MoreGame.h"
#include "scenes/Reward.h"
#include "scenes/Settings.h"
#include "scenes/Start.h"
#include "state/Manager.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/UserDefault.h"

#include <algorithm>
#include <vector>

namespace e2e {

namespace {

// Walks the game's screens in one long run, where each step starts from the state the one before
// it left behind. The first game ends on the result screen, from which the next step reaches the
// main scene; most later steps begin and end there. Checks compare the nodes on screen with what
// Manager reports, so a value that is stored but not drawn, or drawn but not stored, fails. Coins,
// records and the level carry over between steps, so later ones count on earlier games having been
// played. An ASSERT leaves just the method or lambda it stands in, so a caller has to look for the
// failure itself.
constexpr int kCoinSong = 10;

} // namespace

// Needs the main scene in view, because the paths are looked up on the current screen. Callers let
// some time pass first, so that the labels have caught up with the store.
void WholeGameTest::expectTopBarShowsTheStore()
{
    EXPECT_EQ(shownNumber("Button_coin/Text_coin"), Manager::getCoinNumber()) << where();
    EXPECT_EQ(textOf("Button_lift/Text_lift"), "Max") << "lives are never counted down";
    EXPECT_EQ(textOf("Button_lv/Text_lv2"), std::to_string(Manager::getPlayerLevel()));
}

void WholeGameTest::firstStartToResult()
{
    launch();
    ASSERT_TRUE(Manager::getIsFirstStartGame());
    ASSERT_TRUE(stepUntil([&] { return screen<Start>() != nullptr; })) << "the first start opens the intro";
    driver.stepSeconds(10.6f);
    ASSERT_TRUE(tap("bg2/playButton"));
    ASSERT_TRUE(stepUntil([&] { return screen<Game>() != nullptr; }, 120)) << where();
    EXPECT_EQ(Manager::getCurGameSongIndex(), Start::kFirstSong);
    // Kept in the fixture as the baseline for the level-up check in resultToMainScene, so it has
    // to be read before any tile is played.
    coinsAtFirstGame = Manager::getCoinNumber();

    ASSERT_TRUE(playToStarsThenMiss(1)) << "the finger played " << tilesPlayed << " tiles";
    // The first game offers no continue: the miss leads straight to the result.
    ASSERT_TRUE(stepUntil([&] { return screen<End>() != nullptr; }, 600)) << where();
    const Record record = Manager::getGameRecord(Start::kFirstSong);
    EXPECT_GE(record.stars, 1);
    EXPECT_GT(record.score, 0);
    // The score label is compared with the stored record after these seconds, not on the first
    // frame of the result.
    driver.stepSeconds(3.0f);
    EXPECT_EQ(textOf("normalNode/scoreNumText"), std::to_string(record.score));
}

void WholeGameTest::resultToMainScene()
{
    // The first game levels the player up; the level's coins came with the
    // result, so collecting pays nothing more.
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<LevelUpDialogLayer*>(topDialog()) != nullptr; }, 300))
        << where();
    EXPECT_EQ(Manager::getPlayerLevel(), 2);
    // The balance is read while the dialog is still open and must already hold the offered coins.
    // If the first game began with 0 coins and the dialog offers 50, at least 50 must be here now,
    // and exactly the same number after collecting. The lower bound leaves room for other income
    // from the game.
    const int coinsBefore = Manager::getCoinNumber();
    const int coinsOffered = shownNumber("bg/coinNumText");
    EXPECT_GT(coinsOffered, 0);
    EXPECT_GE(coinsBefore, coinsAtFirstGame + coinsOffered);
    driver.stepSeconds(1.0f);
    ASSERT_TRUE(closesTopDialog([&] { EXPECT_TRUE(tap("bg/button_collect")); }));
    EXPECT_EQ(Manager::getCoinNumber(), coinsBefore) << "collecting pays nothing twice";

    ASSERT_TRUE(tap("backButton"));
    ASSERT_TRUE(stepUntil([&] { return screen<MainScene>() != nullptr; }, 300)) << where();
    driver.stepSeconds(2.0f);
    EXPECT_FALSE(Manager::getIsFirstStartGame());
    expectTopBarShowsTheStore();
    EXPECT_EQ(topDialog(), nullptr) << "no daily reward on the first day: " << where();
}

// Runs the touch and reports whether the dialog that was on top has given way, either to no dialog
// or to another one beneath it. It returns false when no dialog is open, without running the
// touch, and also when the same dialog is still on top once the limit is reached. A failed tap
// inside the touch doesn't show in the result, so callers that care wrap it in an EXPECT.
bool WholeGameTest::closesTopDialog(const std::function<void()>& touch)
{
    BaseDialogLayer* dialog = topDialog();
    if (!dialog) {
        return false;
    }
    // The extra reference keeps the dialog alive after the scene lets go of it. Without it the
    // getParent call below could read a freed object, and a new dialog at the same address could
    // pass for the old one.
    engine::RefPtr<BaseDialogLayer> keep(dialog);
    touch();
    const bool closed = stepUntil([&] { return topDialog() != dialog; }, 300);
    // It bounces away, swallowing touches until it has left the tree.
    stepUntil([&] { return !dialog || !dialog->getParent(); }, 120);
    driver.step();
    return closed;
}

// Taps the centre of a row, counted from 0. False means that the path led to no list view or that
// the list gave no item; true says only that the tap was sent, so callers wait for its effect
// themselves. It doesn't scroll, so the row has to be in reach already.
bool WholeGameTest::tapListItem(const std::string& listPath, int index)
{
    auto* list = ui<engine::ListView>(listPath);
    engine::Widget* item = list ? list->getItem(index) : nullptr;
    if (!item) {
        return false;
    }
    driver.tap(engine::HeadlessDriver::worldCentre(*item));
    driver.step();
    return true;
}

void WholeGameTest::settingsMoreGamesAndLanguage()
{
    ASSERT_TRUE(scrollTo("Panel_3/Image_bg"));
    ASSERT_TRUE(tap("Panel_3/Image_bg"));
    ASSERT_TRUE(stepUntil([&] { return screen<Settings>() != nullptr; }, 120)) << where();
    driver.stepSeconds(1.0f);

    ASSERT_TRUE(tapListItem("listView", 2));
    ASSERT_TRUE(stepUntil([&] { return screen<MoreGame>() != nullptr; }, 120)) << where();
    driver.stepSeconds(1.0f);
    // The page is handed over as a reference, which holds only while it is on screen, so the check
    // comes before the back key.
    checkMoreGame(*screen<MoreGame>());
    driver.backKey();
    ASSERT_TRUE(stepUntil([&] { return screen<Settings>() != nullptr; }, 120)) << where();
    driver.stepSeconds(1.0f);

    // Title and language are both remembered now, since they are what the second half of this step
    // compares against after switching back.
    const std::string englishTitle = textOf("Text_title");
    const MyLanguageType english = Manager::getCurrentLanguage();
    ASSERT_TRUE(tapListItem("listView", 3));
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<LanguageSettingLayer*>(topDialog()) != nullptr; }, 60))
        << where();
    driver.stepSeconds(1.0f);
    const LanguageStruct languages = Manager::getLanguageStruct();
    ASSERT_GE(languages.languages.size(), 2u);
    // Picks a row that is sure to differ from the current language. If the current one is in row
    // 0, row 1 is taken; if it is anywhere else, row 0 is. The size check above makes row 1 exist.
    const size_t other = languages.languages[0] == english ? 1 : 0;
    ASSERT_TRUE(tapListItem("listView", static_cast<int>(other)));
    ASSERT_TRUE(tap("backButton"));
    // Both conditions matter: the title may be read only when the settings are the current screen
    // and the language dialog no longer covers them.
    ASSERT_TRUE(stepUntil([&] { return screen<Settings>() != nullptr && topDialog() == nullptr; }, 120));
    driver.stepSeconds(1.0f);
    EXPECT_EQ(Manager::getCurrentLanguage(), languages.languages[other]);
    EXPECT_NE(textOf("Text_title"), englishTitle) << "the settings came back in the new language";

    // And back to English, the way it came.
    ASSERT_TRUE(tapListItem("listView", 3));
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<LanguageSettingLayer*>(topDialog()) != nullptr; }, 60));
    driver.stepSeconds(1.0f);
    // The distance from the start of the vector is the row number, so a language found second
    // gives 1. The same copy of the list served the first switch, so the rows must keep their
    // order whatever language is chosen.
    const size_t back =
        static_cast<size_t>(std::find(languages.languages.begin(), languages.languages.end(), english) -
                            languages.languages.begin());
    ASSERT_TRUE(tapListItem("listView", static_cast<int>(back)));
    ASSERT_TRUE(tap("backButton"));
    ASSERT_TRUE(stepUntil([&] { return screen<Settings>() != nullptr && topDialog() == nullptr; }, 120));
    driver.stepSeconds(1.0f);
    EXPECT_EQ(textOf("Text_title"), englishTitle);

    ASSERT_TRUE(tap("backButton"));
    ASSERT_TRUE(stepUntil([&] { return screen<MainScene>() != nullptr; }, 120)) << where();
    driver.stepSeconds(1.5f);
}

void WholeGameTest::dailyReward()
{
    // The player comes back the next day: the main scene opens with the reward.
    driver.clock().advanceSeconds(24 * 3600);
    driver.stepSeconds(1.0f);
    // If the dialog didn't open by itself as the clock moved on, a trip to the settings and back
    // enters the main scene anew, and the reward has to be there on arrival. Either way the
    // assertion below expects it on top.
    if (!topDialog()) {
        ASSERT_TRUE(scrollTo("Panel_3/Image_bg"));
        ASSERT_TRUE(tap("Panel_3/Image_bg"));
        ASSERT_TRUE(stepUntil([&] { return screen<Settings>() != nullptr; }, 120)) << where();
        driver.stepSeconds(1.0f);
        ASSERT_TRUE(tap("backButton"));
        ASSERT_TRUE(stepUntil([&] { return screen<MainScene>() != nullptr; }, 120)) << where();
        driver.stepSeconds(1.0f);
    }
    ASSERT_NE(dynamic_cast<DailyRewardDialogLayer*>(topDialog()), nullptr) << where();
    // Read with the dialog open and before the button is touched, so the 100 coins have to come
    // from the button.
    const int coins = Manager::getCoinNumber();
    ASSERT_TRUE(closesTopDialog([&] { EXPECT_TRUE(tap("bg/getButton")); }));
    EXPECT_EQ(Manager::getCoinNumber(), coins + 100) << "day one pays 100 coins, once";
    // A second touch must find no button at all, and the balance is checked again to show that
    // nothing was paid for it.
    EXPECT_FALSE(tap("bg/getButton")) << "the dialog is gone";
    EXPECT_EQ(Manager::getCoinNumber(), coins + 100);
    driver.stepSeconds(1.5f);
    expectTopBarShowsTheStore();
}

void WholeGameTest::freeCoinsByVideo()
{
    // The ad kit has a video ready; watching it to its end pays once.
    ads->setAvailable("rewarded", true);
    ads->fireReceive("rewarded");
    ASSERT_TRUE(scrollTo("Panel_3/Image_bg_1/Button_go"));
    const int coins = Manager::getCoinNumber();
    ASSERT_TRUE(tap("Panel_3/Image_bg_1/Button_go"));
    driver.stepSeconds(1.0f);
    EXPECT_EQ(ads->countCalls("show rewarded"), 1);
    EXPECT_EQ(Manager::getCoinNumber(), coins + 100);
    // The button itself must still be there to tap; what has to be missing is the payment. From
    // 500 coins, the first tap leads to 600 and the second leaves 600.
    ASSERT_TRUE(tap("Panel_3/Image_bg_1/Button_go")) << "no video is ready now";
    driver.stepSeconds(1.0f);
    EXPECT_EQ(Manager::getCoinNumber(), coins + 100) << "one video, one payment";
    driver.stepSeconds(2.0f);
    expectTopBarShowsTheStore();
}

// Searches the song list depth first for a button whose tag is the song's number, as the rows
// share the name playButton. The result is null when the list isn't on screen or has no such row
// at the moment. If several nodes matched, the last one visited would win.
engine::Node* WholeGameTest::songPlayButton(int song) const
{
    engine::Node* found = nullptr;
    // A std::function captured by reference, because a lambda held in an auto variable can't call
    // itself by name.
    std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
        if (node->getName() == "playButton" && node->getTag() == song &&
            dynamic_cast<engine::Button*>(node)) {
            found = node;
        }
        for (engine::Node* child : node->getChildren()) {
            visit(child);
        }
    };
    if (engine::Node* list = ui("Node_songlist")) {
        visit(list);
    }
    return found;
}

void WholeGameTest::playFromTheSongList()
{
    ASSERT_TRUE(tap("Node_buttom/Button_music"));
    driver.stepSeconds(1.0f);
    // Scroll the list up until the coin song's row is in reach.
    for (int drags = 0; drags < 20; ++drags) {
        engine::Node* button = songPlayButton(kCoinSong);
        if (button) {
            const float y = engine::HeadlessDriver::worldCentre(*button).y;
            if (y > 250.0f && y < 1000.0f) {
                break;
            }
        }
        driver.drag(engine::Vec2(200.0f, 400.0f), engine::Vec2(200.0f, 700.0f), 8);
        driver.stepSeconds(1.0f);
    }
    // Looked up afresh, since the pointer from the loop is out of scope and the last drag may have
    // changed the rows.
    engine::Node* button = songPlayButton(kCoinSong);
    ASSERT_NE(button, nullptr) << "the coin song's row is on screen";
    // Every song of the table is playable: a coin song's row offers play, and
    // playing it takes no coins.
    ASSERT_EQ(Manager::getSongInfo(kCoinSong).unlockType, 1);
    auto* label = button->getChildByName<engine::Text>("buttonText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString().find('x'), std::string::npos) << "no price: " << label->getString();
    const int coins = Manager::getCoinNumber();
    const int lives = Manager::getLifeNumber();
    driver.tap(engine::HeadlessDriver::worldCentre(*button));
    ASSERT_TRUE(stepUntil([&] { return screen<Game>() != nullptr; }, 300)) << where();
    EXPECT_EQ(Manager::getCurGameSongIndex(), kCoinSong);
    EXPECT_EQ(Manager::getCoinNumber(), coins) << "playing costs no coins";
    EXPECT_EQ(Manager::getLifeNumber(), lives) << "nor a life";

    // The back key in play pauses the game; resume plays on where it was.
    tilesPlayed = 0;
    // The predicate counts its own calls and lets the finger play meanwhile. Starting at 180, the
    // 180th call brings the counter to 0 and the 181st makes it negative, which ends the play.
    int frames = 3 * 60;
    ASSERT_TRUE(playUntil([&frames](BaseGame&) { return --frames < 0; })) << "played " << tilesPlayed;
    driver.backKey();
    // There is no waiting here: the pause dialog has to be up as soon as backKey returns.
    ASSERT_NE(dynamic_cast<PauseDialogLayer*>(topDialog()), nullptr) << where();
    EXPECT_TRUE(screen<BaseGame>()->getIsPaused());
    driver.stepSeconds(1.0f);
    EXPECT_FALSE(screen<BaseGame>()->getIsGameOver()) << "nothing falls while paused";
    ASSERT_TRUE(closesTopDialog([&] { EXPECT_TRUE(tap("resumeButton")); }));

    ASSERT_TRUE(playToStarsThenMiss(1)) << "the finger played " << tilesPlayed << " tiles";
    // With a star the game offers to continue; the player declines.
    ASSERT_TRUE(
        stepUntil([&] { return dynamic_cast<ContinueGameDialogLayer*>(topDialog()) != nullptr; }, 300))
        << where();
    driver.stepSeconds(0.5f);
    ASSERT_TRUE(tap("bg/cancelButton"));
    // Declining leaves the game altogether, so the step waits for the result screen and not merely
    // for the dialog to close.
    ASSERT_TRUE(stepUntil([&] { return screen<End>() != nullptr; }, 600)) << where();
    EXPECT_GE(Manager::getGameRecord(kCoinSong).stars, 1);
    driver.stepSeconds(3.0f);
    // Dialogs over the result would take the touch meant for the next button, so they are cleared
    // first.
    dismissResultDialogs();
    EXPECT_EQ(textOf("normalNode/scoreNumText"), std::to_string(Manager::getGameRecord(kCoinSong).score));

    // The result's next button plays the following song, to its own result.
    ASSERT_TRUE(tap("nextButton"));
    ASSERT_TRUE(stepUntil([&] { return screen<Game>() != nullptr; }, 300)) << where();
    // The following song is the next index, here 11 after 10.
    EXPECT_EQ(Manager::getCurGameSongIndex(), kCoinSong + 1);
    ASSERT_TRUE(playToStarsThenMiss(1)) << "the finger played " << tilesPlayed << " tiles";
    ASSERT_TRUE(
        stepUntil([&] { return dynamic_cast<ContinueGameDialogLayer*>(topDialog()) != nullptr; }, 300))
        << where();
    driver.stepSeconds(0.5f);
    ASSERT_TRUE(tap("bg/cancelButton"));
    ASSERT_TRUE(stepUntil([&] { return screen<End>() != nullptr; }, 600)) << where();
    EXPECT_GE(Manager::getGameRecord(kCoinSong + 1).stars, 1);
    driver.stepSeconds(3.0f);
    dismissResultDialogs();
    ASSERT_TRUE(tap("backButton"));
    ASSERT_TRUE(stepUntil([&] { return screen<MainScene>() != nullptr; }, 300)) << where();
    driver.stepSeconds(1.5f);
    expectTopBarShowsTheStore();
}

// Clears up to three dialogs, one per round, and does nothing when none is open. A level-up is
// collected through its button, anything else is closed by the back key. Failures aren't reported
// here: a dialog that stays is tried again in the next round, and one that outlasts them all shows
// up in the caller's next check.
void WholeGameTest::dismissResultDialogs()
{
    for (int i = 0; i < 3 && topDialog(); ++i) {
        driver.stepSeconds(1.0f);
        if (dynamic_cast<LevelUpDialogLayer*>(topDialog())) {
            closesTopDialog([&] { tap("bg/button_collect"); });
        } else {
            closesTopDialog([&] { driver.backKey(); });
        }
    }
}

void WholeGameTest::challenge()
{
    ASSERT_TRUE(scrollTo("Panel_1/Button_go"));
    ASSERT_TRUE(tap("Panel_1/Button_go"));
    ASSERT_TRUE(stepUntil([&] { return screen<ChallengeGame>() != nullptr; }, 300)) << where();
    ASSERT_TRUE(playForSecondsThenMiss(8.0f)) << "the finger played " << tilesPlayed << " tiles";
    ASSERT_TRUE(stepUntil([&] { return screen<End>() != nullptr; }, 600)) << where();
    driver.stepSeconds(3.0f);
    // Has to come before the back key below, which would otherwise go to an open dialog and not
    // leave the result.
    dismissResultDialogs();
    EXPECT_GT(Manager::getGameChallengeSpeed(), 0) << "the challenge stored its best speed";
    EXPECT_GT(shownNumber("challengeNode/numText"), 0) << textOf("challengeNode/numText");
    driver.backKey(); // the result leaves by the back key as by its button
    ASSERT_TRUE(stepUntil([&] { return screen<MainScene>() != nullptr; }, 300)) << where();
    driver.stepSeconds(1.5f);
}

void WholeGameTest::achievementRewards()
{
    ASSERT_TRUE(scrollTo("Panel_5/Button_go"));
    ASSERT_TRUE(tap("Panel_5/Button_go"));
    ASSERT_TRUE(stepUntil([&] { return screen<Reward>() != nullptr; }, 120)) << where();
    driver.stepSeconds(1.0f);

    // The star row counts the stars the games so far collected.
    const int stars = Manager::getAchievementCollectNumber(AchievementType::STAR_NUMBER);
    EXPECT_GE(stars, 2);
    // Several rows may have a label called numText, so all of them are gathered and one exact
    // match is enough. With 3 stars collected, some row must read "3/10".
    std::vector<std::string> shown;
    std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
        if (auto* text = dynamic_cast<engine::Text*>(node); text && node->getName() == "numText") {
            shown.push_back(text->getString());
        }
        for (engine::Node* child : node->getChildren()) {
            visit(child);
        }
    };
    visit(driver.screenLayer());
    EXPECT_NE(std::find(shown.begin(), shown.end(), std::to_string(stars) + "/10"), shown.end())
        << "no row shows " << stars << "/10";

    driver.backKey();
    ASSERT_TRUE(stepUntil([&] { return screen<MainScene>() != nullptr; }, 120)) << where();
    driver.stepSeconds(1.5f);
}

// Opens the rankings, lets them settle and hands the layer to the caller's check. The reference is
// good only during that call, because the dialog is closed right after it. The main scene stays
// the current screen throughout.
void WholeGameTest::rankings(const std::function<void(RankingLayer&)>& check)
{
    ASSERT_TRUE(scrollTo("Panel_4/Button_go"));
    ASSERT_TRUE(tap("Panel_4/Button_go"));
    auto* ranking = dynamic_cast<RankingLayer*>(topDialog());
    ASSERT_NE(ranking, nullptr) << where();
    // The key ends in a space, which belongs to it and must be kept for the lookup.
    EXPECT_EQ(ranking->getTitle()->getString(), Manager::getLanguageText("LEADERBOARD ", {}));
    driver.stepSeconds(1.0f);
    check(*ranking);
    ASSERT_TRUE(closesTopDialog([&] { driver.backKey(); }));
    driver.stepSeconds(1.0f);
    EXPECT_NE(screen<MainScene>(), nullptr) << where();
}

void WholeGameTest::battleWithoutNetwork()
{
    // Read before the battle is entered, so that a stake taken on the way in and not given back
    // would be noticed.
    const int coins = Manager::getCoinNumber();
    ASSERT_TRUE(scrollTo("Panel_0/Button_go"));
    ASSERT_TRUE(tap("Panel_0/Button_go"));
    ASSERT_TRUE(stepUntil([&] { return screen<Battle>() != nullptr; }, 120)) << where();
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<AlertDialogLayer*>(topDialog()) != nullptr; }, 600))
        << "the room says the network is missing: " << where();
    driver.stepSeconds(0.5f);
    // Compared through the language table, so the check doesn't depend on which language is set.
    EXPECT_EQ(textOf("bg/contentText"),
              Manager::getLanguageText("Please check your network connection.", {}));
    ASSERT_TRUE(tap("bg/okButton"));
    ASSERT_TRUE(stepUntil([&] { return screen<MainScene>() != nullptr; }, 300)) << where();
    EXPECT_EQ(Manager::getCoinNumber(), coins) << "a battle that never began costs nothing";
    driver.stepSeconds(1.5f);
}

void WholeGameTest::secondStart()
{
    // These are copies taken while the old run is still up; everything after the teardown is
    // compared with them, so they can't be read later.
    const int coins = Manager::getCoinNumber();
    const int level = Manager::getPlayerLevel();
    const Record first = Manager::getGameRecord(Start::kFirstSong);
    const Record bought = Manager::getGameRecord(kCoinSong);
    const MyLanguageType language = Manager::getCurrentLanguage();

    // The program ended; it starts again on the same writable folder, with
    // nothing of the last run in memory.
    engine::Director::destroyInstance();
    engine::AutoreleasePool::current().drain();
    engine::HttpClient::destroyInstance();
    engine::UserDefault::destroyInstance();
    SceneTable::clear();
    MainScene::resetRunState();
    gametest::resetSingletons();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    // The new director has no view of its own yet; it takes over the driver's, so the same driver
    // goes on steering the second run.
    engine::Director::getInstance().setView(&driver.view());
    GameApplication again;
    engine::FileUtils::getInstance().setSearchPaths({});
    ASSERT_TRUE(again.onLaunch());
    ASSERT_TRUE(stepUntil([&] { return screen<MainScene>() != nullptr; })) << "a later start skips the intro";
    driver.stepSeconds(2.0f);
    EXPECT_EQ(Manager::getCoinNumber(), coins);
    EXPECT_EQ(Manager::getPlayerLevel(), level);
    EXPECT_EQ(Manager::getCurrentLanguage(), language);
    EXPECT_EQ(Manager::getGameRecord(Start::kFirstSong).score, first.score);
    EXPECT_EQ(Manager::getGameRecord(Start::kFirstSong).stars, first.stars);
    EXPECT_EQ(Manager::getGameRecord(kCoinSong).score, bought.score);
    expectTopBarShowsTheStore();
    EXPECT_EQ(topDialog(), nullptr) << "the day's reward was taken: " << where();
}

// Has to be the last step, as it ends the director. The loop looks at isEnding before every key,
// so no further key is sent once the game is leaving, and four tries leave room for a dialog to be
// opened and closed on the way.
void WholeGameTest::backOut()
{
    // The first back on the main scene asks for a rating; the next one leaves.
    for (int i = 0; i < 4 && !engine::Director::getInstance().isEnding(); ++i) {
        driver.backKey();
        driver.stepSeconds(1.0f);
    }
    EXPECT_TRUE(engine::Director::getInstance().isEnding()) << where();
}

} // namespace e2e
