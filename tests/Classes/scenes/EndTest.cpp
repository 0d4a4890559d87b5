/*
 * Checks the result screen after a normal or challenge game: the records, EXP, coins and
 * achievements it settles, the labels and sounds it plays, and the ways out of it. Tests prepare
 * the stored player state first, because opening the result is what pays and stores. They then
 * compare the Manager's values with the texts found in the scene. Timed effects are checked by
 * stepping the driver to just before and just after the moment they are due. Scene switches are
 * counted through the opened map, mostly as differences, since opening a result can itself open a
 * game.
 */
#include "ResultSceneFixture.h"

#include "dialogs/BaseFacebookLogin.h"
#include "dialogs/LevelUpDialogLayer.h"
#include "dialogs/RankingLayer.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/AdMobManager.h"
#include "support/DialogTest.h"

#include <fstream>

namespace {

using gametest::normalResult;
using gametest::ResultSceneFixture;

struct EndTest : ResultSceneFixture {
    // A missing label gives "<missing>", so a wrong path fails the comparison with a readable text
    // instead of dereferencing null.
    std::string text(End* end, const std::string& path) const
    {
        auto* label = node<engine::Text>(end, path);
        return label ? label->getString() : "<missing>";
    }
    // Searches the whole stack and not just its top, so the answer does not depend on which dialog
    // was opened last.
    bool hasLevelUpDialog(End* end) const
    {
        for (const auto& dialog : end->getDialogStack()) {
            if (dynamic_cast<LevelUpDialogLayer*>(dialog.get())) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(EndTest, TheRecordIsStoredOnlyWhenStrictlyHigherAndTheBadgeOnlyOverAnEarlierBest)
{
    struct Case {
        int bestScore, bestStars, score, stars;
        bool stored, badge;
        const char* what;
    };
    // The score alone decides. An equal score with three stars against two stores nothing, and 120
    // with five stars leaves the stored 300 and its four stars alone. The first case stores its
    // score but has no earlier best to beat, so it shows no badge.
    const Case cases[] = {
        {0, 0, 120, 2, true, false, "a first record shows no badge"},
        {100, 1, 120, 2, true, true, "a better score"},
        {120, 2, 120, 3, false, false, "an equal score is no record"},
        {300, 4, 120, 5, false, false, "a lower score"},
    };
    for (const Case& c : cases) {
        // The earlier best must be in place before the result opens. The label then shows that
        // earlier value: in the second case it reads 100 although 120 has just been stored.
        Manager::setGameRecrod(9, Record(c.bestScore, c.bestStars));
        End* end = openNormal(9, normalResult(c.score, c.stars));
        ASSERT_NE(end, nullptr);
        const Record after = Manager::getGameRecord(9);
        EXPECT_EQ(after.score, c.stored ? c.score : c.bestScore) << c.what;
        EXPECT_EQ(after.stars, c.stored ? c.stars : c.bestStars) << c.what;
        engine::Node* badge = node(end, "normalNode/newRecord");
        EXPECT_EQ(badge != nullptr, c.badge) << c.what;
        EXPECT_EQ(text(end, "normalNode/bestScoreText"), "Best score: " + std::to_string(c.bestScore))
            << c.what;
        if (c.badge) {
            // Plays are compared with a count taken here, so sounds from before this point do not
            // matter.
            const size_t before = plays("end_new_record.mp3");
            driver.stepSeconds(1.65f);
            EXPECT_EQ(badge->getOpacity(), 0) << "the badge waits 1.7 s";
            driver.stepSeconds(0.6f);
            EXPECT_EQ(badge->getOpacity(), 255);
            EXPECT_FLOAT_EQ(badge->getScale(), 1.0f);
            EXPECT_EQ(plays("end_new_record.mp3"), before + 1);
        }
    }
}

TEST_F(EndTest, AResultPaysItsEXPCoinsAndAchievementsAndTheLevelUpAtExactlyTheNeed)
{
    // Level 1 needs 50 and pays 100 coins and 2 lives; level 2 needs 80.
    Manager::setPlayerExp(5);
    const int coins = Manager::getCoinNumber();
    const int lives = Manager::getLifeNumber();
    // Song 9 (base 60) with two stars and 30 of 120 tiles into the third part: 45 EXP.
    GameOverInfo info = normalResult(400, 2, 30, 7);
    // Two stars and 30 of 120 tiles make 2.25 of three parts, and 2.25 / 3 of 60 is 45. With the 5
    // already held that is exactly the 50 level 1 needs, so the level rises and nothing is left
    // over.
    info.partTiles = {{100, 100, 120}};
    End* end = openNormal(9, info);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Manager::getPlayerLevel(), 2);
    EXPECT_EQ(Manager::getPlayerExp(), 0);
    // The level-up pays 100 and the game 7. The achievement below counts just the 7 collected in
    // the game.
    EXPECT_EQ(Manager::getCoinNumber(), coins + 100 + 7);
    EXPECT_EQ(Manager::getLifeNumber(), lives + 2);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::COLLECT_COIN), 7);
    EXPECT_EQ(text(end, "normalNode/expText"), "+45");
    EXPECT_EQ(text(end, "normalNode/coinNumText"), "+7");

    // 2.6 s is just short of the dialog's time and the next 0.2 s passes it.
    driver.stepSeconds(2.6f);
    EXPECT_FALSE(hasLevelUpDialog(end)) << "the dialog opens 2.7 s after the build";
    driver.stepSeconds(0.2f);
    EXPECT_TRUE(hasLevelUpDialog(end));
    EXPECT_EQ(plays("end_upgrade.mp3"), 1u);
}

TEST_F(EndTest, AHugeResultRaisesOneLevelAndCarriesHalfTheNextNeed)
{
    Manager::setPlayerLevel(2); // needs 80, pays 120 coins; level 3 needs 110
    Manager::setPlayerExp(70);
    // However much EXP the game is worth, what carries over is held to half of level 3's need, 110
    // / 2 = 55, so one result cannot raise two levels.
    End* end = openNormal(130, normalResult(5000, 6));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Manager::getPlayerLevel(), 3);
    EXPECT_EQ(Manager::getPlayerExp(), 55);
    EXPECT_EQ(text(end, "normalNode/expText"), "+65") << "10 to finish level 2, 55 of level 3";
}

TEST_F(EndTest, TheFirstGameGivesAtLeastTheFirstLevelsNeedAndOnlyANormalGameClearsTheFlag)
{
    // The flag is written straight to the user defaults, under the key the Manager reads it from.
    engine::UserDefault::getInstance().setBool("__is__first__start__game__key__", true);
    openChallenge(3000); // 33 EXP on a first challenge, short of level 1's 50
    EXPECT_EQ(Manager::getPlayerLevel(), 1);
    EXPECT_EQ(Manager::getPlayerExp(), 33);
    EXPECT_TRUE(Manager::getIsFirstStartGame());

    // The challenge's 33 EXP is taken away, so level 2 is reached by the normal game alone. Its
    // score of 10 with no stars is lifted to the 50 that level 1 needs.
    Manager::setPlayerExp(0);
    End* end = openNormal(0, normalResult(10, 0));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Manager::getPlayerLevel(), 2) << "a fresh player reaches level 2 with the first game";
    EXPECT_FALSE(Manager::getIsFirstStartGame());
    EXPECT_EQ(text(end, "normalNode/expText"), "+50");
}

TEST_F(EndTest, StarsAndCrownsShowInTheirSlotsAndTotalsCoverTheWholeSongTable)
{
    // Star counts above three are crowns: 6 means three stars and three crowns, 4 means three
    // stars and one crown. Songs 0, 130 and 50 therefore give 2 + 3 + 3 stars and 0 + 3 + 1
    // crowns, where song 50 is the result being opened.
    Manager::setGameRecrod(0, Record(10, 2));
    Manager::setGameRecrod(130, Record(10, 6));
    Manager::setGameRecrod(131, Record(10, 6)); // past the table: not a song
    End* end = openNormal(50, normalResult(900, 4));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::STAR_NUMBER), 2 + 3 + 3);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::CROWN_NUMBER), 3 + 1);
    EXPECT_EQ(Manager::getMyPlayerInfo().star, 8);
    EXPECT_EQ(Manager::getMyPlayerInfo().crown, 4);

    size_t filled = 0;
    for (int i = 1; i <= 3; ++i) {
        auto* slot = node<engine::Sprite>(end, "normalNode/starSlot" + std::to_string(i));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getSpriteFrame(),
                  engine::SpriteFrameCache::getInstance().getSpriteFrameByName("ending_ui_icon_crown2.png"));
        // With four stars all slots switch to the crown picture, and only an earned crown is added
        // as a child, so counting children counts crowns.
        filled += slot->getChildrenCount();
    }
    EXPECT_EQ(filled, 1u) << "one crown";
    driver.stepSeconds(0.75f);
    EXPECT_EQ(plays("end_get_star.mp3"), 1u);
}

TEST_F(EndTest, TheCountUpReachesTheScoreInOneAndAHalfSecondsAndStopsItsLoopingSound)
{
    End* end = openNormal(3, normalResult(300, 1));
    ASSERT_NE(end, nullptr);
    const auto loops = driver.sounds().plays();
    ASSERT_FALSE(loops.empty());
    // This is the audio player's record of one call, not the game's Record of score and stars. Its
    // id ties the later stop to this very sound.
    engine::RecordingAudioPlayer::Record loop;
    for (const auto& play : loops) {
        if (play.file == "end_score_appear.mp3") {
            loop = play;
        }
    }
    EXPECT_TRUE(loop.loop);
    // Half of the 1.5 s should show about 150 of 300. The bounds of 100 and 200 leave room for how
    // the count moves between frames.
    driver.stepSeconds(0.75f);
    const int halfway = std::stoi(text(end, "normalNode/scoreNumText"));
    EXPECT_GT(halfway, 100);
    EXPECT_LT(halfway, 200);
    driver.stepSeconds(0.8f);
    EXPECT_EQ(text(end, "normalNode/scoreNumText"), "300");
    size_t stops = 0;
    // Only stops with the loop's id count, and there must be exactly one: none would leave the
    // sound looping.
    for (const auto& call : driver.sounds().records()) {
        stops += call.call == engine::RecordingAudioPlayer::Call::Stop && call.id == loop.id ? 1 : 0;
    }
    EXPECT_EQ(stops, 1u);
}

TEST_F(EndTest, CreateSceneGivesASceneHoldingTheResultOfTheGameJustEnded)
{
    Manager::goGameScene(3); // the game is not registered here: only the mode and song are set
    // createScene takes no arguments, so the mode, the song and the result must all be in the
    // Manager before it is called.
    manager_detail::state().endGameInfo = normalResult(300, 1);
    engine::Scene* scene = End::createScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildren().size(), 1u);
    End* end = dynamic_cast<End*>(scene->getChildren().front());
    ASSERT_NE(end, nullptr);
    driver.runScene(scene);
    driver.stepSeconds(1.6f);
    EXPECT_EQ(text(end, "normalNode/scoreNumText"), "300");
    EXPECT_EQ(end->getNextSongIndex(), 4);
}

TEST_F(EndTest, ANothingToCountResultStopsTheCountSoundAtOnce)
{
    for (bool challenge : {false, true}) {
        // Cleared for each round, so the records read below belong to this result alone.
        driver.sounds().clear();
        End* end = challenge ? openChallenge(0) : openNormal(3, normalResult(0, 0));
        ASSERT_NE(end, nullptr);
        engine::RecordingAudioPlayer::EffectId loop = engine::AudioPlayer::kNothingPlayed;
        bool stopped = false;
        // The calls are read in the order they were made: a play sets the id, and a later stop
        // counts when it carries that id. No time is stepped after opening, so the stop cannot
        // wait for a count-up to end.
        for (const auto& call : driver.sounds().records()) {
            if (call.call == engine::RecordingAudioPlayer::Call::Play &&
                call.file == "end_score_appear.mp3") {
                loop = call.id;
            }
            stopped = stopped || (call.call == engine::RecordingAudioPlayer::Call::Stop && call.id == loop);
        }
        EXPECT_NE(loop, engine::AudioPlayer::kNothingPlayed);
        EXPECT_TRUE(stopped) << (challenge ? "challenge" : "normal");
    }
}

TEST_F(EndTest, AChallengeStoresAFasterBestAndCountsUpInTilesPerSecond)
{
    // The best is kept in thousandths of a tile per second. The label shows the earlier best, 4000
    // as 4.000, although 5000 is stored by then.
    Manager::setGameChallengeSpeed(4000);
    End* end = openChallenge(5000);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Manager::getGameChallengeSpeed(), 5000);
    EXPECT_FLOAT_EQ(Manager::getMyPlayerInfo().speed, 5000.0f);
    EXPECT_EQ(text(end, "challengeNode/expText"), "EXP: +16");
    EXPECT_EQ(text(end, "challengeNode/bestText"), "Best 4.000 tiles/s");
    // A challenge builds its own set of nodes in place of the normal ones, so paths under
    // normalNode find nothing.
    EXPECT_EQ(node(end, "normalNode"), nullptr);
    EXPECT_NE(node(end, "challengeNode/newRecord"), nullptr);
    auto* next = node<engine::Button>(end, "nextButton");
    ASSERT_NE(next, nullptr);
    // A challenge has no next song: the button stays in place, disabled and dimmed.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(next->getOpacity(), 100);
    driver.stepSeconds(1.6f);
    EXPECT_EQ(text(end, "challengeNode/numText"), "5.000");

    // A slower run must neither overwrite the 5000 just stored nor show a badge.
    End* slower = openChallenge(4500);
    ASSERT_NE(slower, nullptr);
    EXPECT_EQ(Manager::getGameChallengeSpeed(), 5000);
    EXPECT_EQ(node(slower, "challengeNode/newRecord"), nullptr);
}

TEST_F(EndTest, TheNextSongIsTheFollowingUnlockedOneAndNoneAfterTheLastSong)
{
    End* end = openNormal(7, normalResult(10, 0));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->getNextSongIndex(), 8);
    // The index of the last song is the count less one. No song follows it, so the next index is
    // -1 and the button is disabled.
    End* last = openNormal(Manager::getSongCount() - 1, normalResult(10, 0));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getNextSongIndex(), -1);
    auto* next = node<engine::Button>(last, "nextButton");
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(next->getOpacity(), 100);
}

TEST_F(EndTest, RestartNextAndHomeEachReachTheirSceneOnceUnderRepeatedTaps)
{
    End* end = openNormal(7, normalResult(10, 0));
    ASSERT_NE(end, nullptr);
    // Read after the result is open, since openNormal opens a game of its own. That is why the
    // expected totals below grow by more than the taps alone would give.
    const int gamesBefore = opened[QzSceneManage::GAME];
    tap(end, "restartButton");
    EXPECT_TRUE(end->getIsLeaving());
    tap(end, "restartButton");
    // Once the screen is leaving, neither a second restart nor the next button may start another
    // switch; the song index below stays 7.
    tap(end, "nextButton");
    driver.stepSeconds(1.2f);
    EXPECT_EQ(opened[QzSceneManage::GAME], gamesBefore + 1);
    EXPECT_EQ(Manager::getCurGameSongIndex(), 7);

    end = openNormal(7, normalResult(10, 0));
    ASSERT_NE(end, nullptr);
    tap(end, "nextButton");
    tap(end, "nextButton");
    driver.stepSeconds(1.2f);
    EXPECT_EQ(opened[QzSceneManage::GAME],
              gamesBefore + 3); // the game this result came from, then the next song
    EXPECT_EQ(Manager::getCurGameSongIndex(), 8);

    end = openNormal(7, normalResult(10, 0));
    ASSERT_NE(end, nullptr);
    const int homes = opened[QzSceneManage::MAIN_SCENE];
    tap(end, "restartButton"); // the back key still works during the switch
    // Home wins over the restart that is still waiting, and the second call must not open it
    // again. The game count reaches 4 only through the third openNormal.
    end->backClick();
    end->backClick();
    driver.stepSeconds(1.2f);
    EXPECT_EQ(opened[QzSceneManage::MAIN_SCENE], homes + 1);
    EXPECT_EQ(opened[QzSceneManage::GAME], gamesBefore + 4) << "the restart died with the result scene";
}

TEST_F(EndTest, ANextSongThatCannotStartIsSaidAndTheResultStaysLive)
{
    // The score file is looked up by its bare name, so the folder it is written to must be on the
    // search path.
    engine::FileUtils::getInstance().addSearchPath(driver.writablePath());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game reads it. It is valid JSON without any music, which leaves nothing to play.
    std::ofstream(driver.writablePath() + "/no_notes.txt") << "{\"baseBpm\": 100, \"musics\": []}";
    manager_detail::state().songBasicInfos.at(8).scoreFile = "no_notes.txt";
    End* end = openNormal(7, normalResult(10, 0));
    ASSERT_NE(end, nullptr);
    // The next song is still offered, so the failure shows only when the button is tapped.
    ASSERT_EQ(end->getNextSongIndex(), 8);
    const int games = opened[QzSceneManage::GAME];
    tap(end, "nextButton");
    EXPECT_EQ(gametest::toastsOn(driver.runningScene()),
              std::vector<std::string>{"This game cannot be started."});
    // The leaving flag must stay down, or the remaining buttons would be ignored and the player
    // would be stuck here.
    EXPECT_FALSE(end->getIsLeaving());
    // The wait outlasts the usual delay before a switch, so a switch that was merely late would be
    // counted.
    driver.stepSeconds(1.2f);
    EXPECT_EQ(opened[QzSceneManage::GAME], games);

    const int homes = opened[QzSceneManage::MAIN_SCENE];
    tap(end, "backButton");
    driver.step();
    EXPECT_EQ(opened[QzSceneManage::MAIN_SCENE], homes + 1) << "the result still leads home";
}

TEST_F(EndTest, TheChallengeRestartStartsAChallenge)
{
    End* end = openChallenge(3000);
    ASSERT_NE(end, nullptr);
    // Taken after the result is open, so the difference covers the restart alone.
    const int before = opened[QzSceneManage::CHALLENGE_GAME];
    tap(end, "restartButton");
    driver.stepSeconds(1.2f);
    EXPECT_EQ(opened[QzSceneManage::CHALLENGE_GAME], before + 1);
}

TEST_F(EndTest, DamagedStoredRecordsAndResultsShowWhatTheyCanAndLoseNothing)
{
    Manager::setGameRecrod(5, Record(-40, 99)); // a damaged store
    Manager::setGameRecrod(6, Record(70, -3));
    Manager::setCoinNumber(300);
    Manager::setPlayerLevel(10);                       // far from its need: no level-up pays coins here
    GameOverInfo info = normalResult(55, 42, 10, -25); // stars and coins out of range
    // All parts report zero tiles although the result carries 10, so the share of a part has no
    // usable total. The result must still open.
    info.partTiles = {{0, 0, 0}};
    End* end = openNormal(5, info);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Manager::getGameRecord(5).score, 55) << "a real score beats a damaged one";
    EXPECT_EQ(Manager::getCoinNumber(), 300) << "a negative coin count takes nothing";
    EXPECT_EQ(text(end, "normalNode/coinNumText"), "+0");
    // The 42 stars of song 5 count as six, three stars and three crowns, and the -3 stored for
    // song 6 adds nothing instead of lowering the sum.
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::STAR_NUMBER), 3);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::CROWN_NUMBER), 3);
    size_t crowns = 0;
    for (int i = 1; i <= 3; ++i) {
        crowns += node(end, "normalNode/starSlot" + std::to_string(i))->getChildrenCount();
    }
    EXPECT_EQ(crowns, 3u) << "42 stars show as three crowns";
    // Runs past the count-up and the time a level-up dialog would open, so the delayed steps also
    // run on these values.
    driver.stepSeconds(3.0f);
}

TEST_F(EndTest, LeavingClearsTheVideoListenerOnlyWhileItIsStillTheResults)
{
    End* end = openNormal(7, normalResult(10, 0));
    ASSERT_NE(end, nullptr);
    auto* video = node<engine::Button>(end, "videoButton");
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->isVisible());
    EXPECT_EQ(text(end, "videoButton/text2"), "Loading video...");
    AdMobManager::getInstance()->adViewDidReceiveAd(AdMobManager::kPlacement);
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(text(end, "videoButton/text2"), "Get free coins.");

    // The next scene registers its own listener while it is set up, before the result leaves.
    int heard = 0;
    // Replaces the fixture's stub for home. The new layer registers its listener while it is being
    // created, when the result still exists, so the result's own cleanup comes second.
    SceneTable::set(QzSceneManage::MAIN_SCENE, [&heard] {
        auto* layer = engine::Layer::create();
        AdMobManager::getInstance()->setVideoAdIsLoadedListener([&heard](bool) { ++heard; }, layer);
        return layer;
    });
    end->backClick();
    driver.step();
    // Calls made during the switch are discarded. The next ad must reach the new listener once;
    // had the leaving result cleared it, the count would stay 0.
    heard = 0;
    AdMobManager::getInstance()->adViewDidReceiveAd(AdMobManager::kPlacement);
    EXPECT_EQ(heard, 1);
}

TEST_F(EndTest, FullRankingOpensAsADialogAndTheSocialButtonsStartOneLoginOverlay)
{
    End* end = openNormal(7, normalResult(10, 0));
    ASSERT_NE(end, nullptr);
    tap(end, "rankbg/Text_ranking");
    ASSERT_EQ(end->getDialogStack().size(), 1u);
    EXPECT_NE(dynamic_cast<RankingLayer*>(end->getDialogStack().back().get()), nullptr);
    // With a dialog open, the back key closes the dialog and the result stays.
    driver.backKey();
    EXPECT_TRUE(end->getDialogStack().empty());
    driver.stepSeconds(1.0f);

    end->loginFB(RankAreaType::FRIENDS);
    // The login overlay is a direct child of the result and not a dialog, so it is found by type
    // among the children. Its high z order keeps it above the rest of the screen.
    size_t overlays = 0;
    for (engine::Node* child : end->getChildren()) {
        if (dynamic_cast<BaseFacebookLogin*>(child)) {
            ++overlays;
            EXPECT_EQ(child->getLocalZOrder(), 9999);
        }
    }
    EXPECT_EQ(overlays, 1u);
}

} // namespace
