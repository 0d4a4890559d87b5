// The whole game against the local score server and the real battle server
// on loopback: the same run as offline, plus what needs the servers (the
// start-up login, uploads, the rankings, the promoted games, a battle).
#include "WholeGameFixture.h"

#include "integration/support/ServerProcess.h"
#include "pomelo/support/BattleServer.h"

#include "dialogs/RankDialogTableViewLayer.h"
#include "dialogs/RankingLayer.h"
#include "engine/ui/Widget.h"
#include "gameplay/BattleGame.h"
#include "scenes/Battle.h"
#include "scenes/BattleEnd.h"
#include "scenes/MoreGame.h"
#include "scenes/Settings.h"
#include "state/Manager.h"
#include "state/ServerSettings.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

namespace {

using e2e::WholeGameTest;

// The title holds an escaped ampersand, so `checkMoreGame` also proves that the game decodes it:
// "Guitar &amp; Drums" must be shown as "Guitar & Drums".
const char* kGiftList = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gifts>\n"
                        "  <gift>\n    <title>Guitar &amp; Drums</title>\n"
                        "    <icon_imagePath>icons/guitar.png</icon_imagePath>\n    <appid>31</appid>\n"
                        "    <packagename>com.example.guitar</packagename>\n  </gift>\n"
                        "</gifts>\n";

// Runs the fixture's steps with both servers up. `SetUp` points the game at them, `checkMoreGame`
// replaces the offline expectation, and the battle is the one step added here.
class OnlineRunTest : public WholeGameTest {
protected:
    void SetUp() override
    {
        // The base comes first: it creates `host` and sets both addresses to a port where nothing
        // listens, which the lines below then replace.
        WholeGameTest::SetUp();
        // A skip leaves `SetUp` here, but `TearDown` still runs, so that one has to cope with a
        // score server not running and an empty `battle_`.
        if (!pomelo::testing::BattleServer::nodeAvailable()) {
            GTEST_SKIP()
                << "node is not installed: the real battle server cannot run (scripts/test.sh installs it)";
        }
        pomelo::testing::BattleServer::Options options;
        options.botWaitMs = 300;
        options.countdownMs = 500;
        options.autoStartMs = 60000; // announced, but only the start button starts it
        options.pointIntervalMs = 200;
        // Started before the score server, which gets this server's port on its command line.
        battle_ = std::make_unique<pomelo::testing::BattleServer>(options);
        ASSERT_TRUE(battle_->ready()) << battle_->startOutput();
        const std::string promotion = folder_.file("promotion");
        integration::writeFile(promotion + "/zembrixPromotion/zembrixiosgame/giftList.xml", kGiftList);
        // Port 0 lets the system pick a free one, read back below through `scores_.port()`, so
        // parallel runs don't collide.
        ASSERT_TRUE(scores_.start(std::string(ARPENWELL_BINARY_DIR) + "/tools/scoreserver/scoreserver",
                                  {"--port", "0", "--db", folder_.file("scores.sqlite"), "--battle",
                                   "127.0.0.1:" + std::to_string(battle_->port()), "--static", promotion}));
        const std::string url = "http://127.0.0.1:" + std::to_string(scores_.port()) + "/";
        ServerSettings::setScoreServerUrl(url);
        ServerSettings::setPromotionServerUrl(url);
        // The base fixture answered false here to keep the game offline.
        host->setAnswer("isConnectionAvailable", true);
    }
    void TearDown() override
    {
        WholeGameTest::TearDown(); // the game leaves before its servers
        if (scores_.running()) {
            // A server that crashed or ended with an error fails the test here, even if the game
            // noticed nothing.
            EXPECT_EQ(scores_.stop(), std::optional<int>(0));
        }
        battle_.reset();
    }

    // Steps frames in real time, for answers that come over the loopback.
    bool waitFor(const std::function<bool()>& done, int frames = 3000)
    {
        // Each frame sleeps at least 1 ms, so 3000 frames give an answer at least 3 seconds and
        // 20000 at least 20.
        return stepUntil(done, frames, 1000);
    }

    // The first entry of a rank list of the score server, where the player is
    // alone; null when there is none.
    nlohmann::json firstRankEntry(const std::string& path, const std::string& player, int song = -1)
    {
        httplib::Client client("127.0.0.1", scores_.port());
        std::string target = "/" + path + "?user_id=" + player + "&skip=0&limit=10&is_fan=0";
        if (song >= 0) {
            target += "&song_id=" + std::to_string(song);
        }
        // The server takes only the one content type the game sends.
        auto answer = client.Get(target, {{"Content-Type", "application/json; charset=utf-8"}});
        if (!answer) {
            return nullptr;
        }
        // With false as the last argument a malformed body gives a discarded value instead of an
        // exception, and the `is_object` test below turns it into null.
        const nlohmann::json reply = nlohmann::json::parse(answer->body, nullptr, false);
        if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_array() ||
            reply["data"].empty()) {
            return nullptr;
        }
        return reply["data"][0];
    }
    // Waits until the score server holds what the game stored.
    void expectServerHoldsTheStore(const std::string& player)
    {
        // Asks the server anew on every frame, since an upload arrives some time after the game
        // has stored the change. A missing field reads as -1 and so doesn't match.
        const bool same = waitFor(
            [&] {
                const nlohmann::json entry = firstRankEntry("rank/award", player);
                return entry.is_object() && entry.value("coin", -1) == Manager::getCoinNumber() &&
                       entry.value("level", -1) == Manager::getPlayerLevel();
            },
            3000);
        EXPECT_TRUE(same) << firstRankEntry("rank/award", player).dump() << " vs coins "
                          << Manager::getCoinNumber() << " level " << Manager::getPlayerLevel();
    }

    void battleAgainstBots();
    void checkMoreGame(MoreGame& screen) override
    {
        EXPECT_TRUE(waitFor([&] { return !screen.getAppDetailsShown().empty(); }))
            << "the promoted games came from the promotion folder";
        // The expectation above doesn't stop the test, and `front()` on an empty list would be
        // undefined.
        if (!screen.getAppDetailsShown().empty()) {
            EXPECT_EQ(screen.getAppDetailsShown().front().title, "Guitar & Drums");
        }
    }

    // Declared first and so destroyed last, after the two servers whose files it holds.
    integration::TempFolder folder_;
    integration::ServerProcess scores_;
    std::unique_ptr<pomelo::testing::BattleServer> battle_;
};

void OnlineRunTest::battleAgainstBots()
{
    // Taken before the room is entered, so the sums below cover the whole battle. With 100 coins
    // here and a result of 30 the store must hold 130; settling twice would make it 160.
    const int coins = Manager::getCoinNumber();
    ASSERT_GE(coins, 20);
    ASSERT_TRUE(scrollTo("Panel_0/Button_go"));
    ASSERT_TRUE(tap("Panel_0/Button_go"));
    ASSERT_TRUE(waitFor([&] { return screen<Battle>() != nullptr; })) << where();
    Battle* room = screen<Battle>();
    // `room` belongs to the running screen and isn't used again once the game has replaced it.
    ASSERT_TRUE(waitFor([&] { return !room->getSeats()[1].player.id.empty(); }, 20000))
        << "computer opponents sit down";
    auto* start = ui<engine::Widget>("layerNode/startButton");
    ASSERT_TRUE(start && start->isVisible());
    ASSERT_TRUE(waitFor([&] { return start->isEnabled(); }));
    tap("layerNode/startButton");
    ASSERT_TRUE(waitFor([&] { return screen<BattleGame>() != nullptr; }, 20000)) << where();
    // The game's screen is there before its countdown ends; touch being enabled marks the start of
    // play. The screen is looked up anew on each try, so no old pointer is kept.
    ASSERT_TRUE(waitFor([&] {
        auto* game = screen<BattleGame>();
        return game && game->getIsTouchEnabled();
    })) << "the countdown starts play";
    // Plays 6 seconds of frame time, then lets a tile fall to end the player's own game. It is
    // false if the game ended before that.
    ASSERT_TRUE(playForSecondsThenMiss(6.0f)) << "the finger played " << tilesPlayed << " tiles";

    ASSERT_TRUE(waitFor([&] { return screen<BattleEnd>() != nullptr; }, 20000)) << where();
    BattleEnd* result = screen<BattleEnd>();
    // The player is out while the bots may still be playing, hence the much longer limit of at
    // least 60 seconds.
    ASSERT_TRUE(waitFor([&] { return result->isFinalShown(); }, 60000))
        << "the bots finish and the battle ends";
    // Stays 0 when the player isn't among the ranks, and the coins must then equal those from
    // before the battle.
    int own = 0;
    for (const BattleRank& rank : result->getRanks()) {
        if (rank.player.id == Manager::getMyPlayerInfo().id) {
            own = rank.coins;
        }
    }
    EXPECT_GE(result->getRanks().size(), 2u);
    EXPECT_EQ(Manager::getCoinNumber(), coins + own) << "settled once";
    ASSERT_TRUE(tap("exitButton"));
    ASSERT_TRUE(waitFor([&] { return screen<MainScene>() != nullptr; })) << where();
    EXPECT_EQ(Manager::getCoinNumber(), coins + own) << "leaving a settled battle is free";
    driver.stepSeconds(1.5f);
    expectTopBarShowsTheStore();
}

// Each step goes on from the screen and the store the one before has left, so the order matters. A
// failed ASSERT returns only from its own helper; the macro around each call is what ends the
// test.
TEST_F(OnlineRunTest, TheWholeGameAgainstBothServers)
{
    ASSERT_NO_FATAL_FAILURE(firstStartToResult());
    // Kept from the first sign-in, both to ask the server for this player and to compare with the
    // sign-in after the second start.
    const std::string me = Manager::getMyPlayerInfo().id;
    EXPECT_FALSE(me.empty()) << "the loading scene signed in as a guest";
    ASSERT_NO_FATAL_FAILURE(resultToMainScene());
    // The best score is uploaded in the background, so the server is asked until it holds the same
    // points as the store.
    EXPECT_TRUE(waitFor([&] {
        const nlohmann::json entry = firstRankEntry("song/record", me, 1);
        return entry.is_object() && entry.value("point", -1) == Manager::getGameRecord(1).score;
    })) << "song 1's best reached the score server: "
        << firstRankEntry("song/record", me, 1).dump();
    expectServerHoldsTheStore(me);
    ASSERT_NO_FATAL_FAILURE(settingsMoreGamesAndLanguage());
    ASSERT_NO_FATAL_FAILURE(dailyReward());
    ASSERT_NO_FATAL_FAILURE(freeCoinsByVideo());
    ASSERT_NO_FATAL_FAILURE(playFromTheSongList());
    ASSERT_NO_FATAL_FAILURE(challenge());
    ASSERT_NO_FATAL_FAILURE(rankings([&](RankingLayer& ranking) {
        RankDialogTableViewLayer* list = ranking.getGlobalList();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(waitFor([&] { return !list->getRows().empty(); })) << "the global ranks came";
        const auto& rows = list->getRows();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const PlayerInfo& row) {
            return row.id == me;
        })) << "the player is among the ranks";
    }));
    ASSERT_NO_FATAL_FAILURE(battleAgainstBots());
    ASSERT_NO_FATAL_FAILURE(achievementRewards());
    // Checked a second time because the steps since the first check, the battle and the rewards
    // among them, have moved the coins.
    expectServerHoldsTheStore(me);
    ASSERT_NO_FATAL_FAILURE(backOut());
    ASSERT_NO_FATAL_FAILURE(secondStart());
    // A new guest account would have another id and leave the stored progress without its entry on
    // the server.
    EXPECT_TRUE(waitFor([&] { return Manager::getMyPlayerInfo().id == me; }))
        << "signed in again as the same guest";
}

} // namespace
