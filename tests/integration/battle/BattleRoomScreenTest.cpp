// The battle room scene against the real battle server, with three other
// players as further clients: seats, chat and emotions seen by all, the
// countdown and the start, a player leaving and the seats moving up, a
// kick and a dropped connection, a reconnect into the held seat.
#include "integration/battle/BattleFixture.h"
#include "integration/battle/ShippedScreens.h"

#include "dialogs/AlertDialogLayer.h"
#include "gameplay/BattleGame.h"
#include "gameplay/FunctionLayer.h"
#include "network/Network.h"
#include "scenes/Battle.h"
#include "scenes/BattleEnd.h"

#include "engine/core/Scene.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <thread>

namespace integration {
namespace {

// Drives the real client and a real battle server through rooms, games and results, and checks
// both what the screen shows and what the server holds. SetUp signs the player in over an empty
// scene. Tests then open the room, add opponents that act through as(), and provoke server events
// with control() requests such as /push, /drop, /kick and /refuse. Effects arrive asynchronously,
// so a test steps frames until a condition holds before it reads state. Subclasses adjust
// battleOptions_ or stubs_ first and then call the parent SetUp, which uses them.
class BattleRoomScreenTest : public BattleTest {
protected:
    void SetUp() override
    {
        battleOptions_.countdownMs = 1500;
        // Gives a dropped player 20 s to get back, as long as the reconnect test is prepared to
        // wait for the new login.
        battleOptions_.holdMs = 20000;
        BattleTest::SetUp();
        // A skip or fatal assertion inside the base SetUp returns from that function only. Without
        // this check the lines below would run on a fixture that was not built.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        screens_.setUp(stubs_);
        driver_->runScene(engine::Scene::create());
        me_ = signInAsGuest();
        // The starting balance behind the coin checks: a win over one opponent ends at 100 + 25 =
        // 125, a last place at 100 - 20 = 80.
        Manager::setCoinNumber(100);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp returned early, so this can run without a
        // matching screens_.setUp(). The screens go first, while the base fixture still exists.
        screens_.tearDown();
        BattleTest::TearDown();
    }

    // Opens the room from the table and waits until it shows its room.
    Battle* openRoom()
    {
        Manager::goScene(QzSceneManage::BATTLE);
        driver_->step();
        auto* room = dynamic_cast<Battle*>(driver_->screenLayer());
        // ASSERT cannot be used in a function that returns a value, so failures are recorded here
        // and callers assert on the pointer. A room that gets no id in time is still returned,
        // with the failure already noted.
        EXPECT_NE(room, nullptr);
        if (room) {
            EXPECT_TRUE(stepUntil([&] { return room->getRoom().roomId != 0; }));
        }
        return room;
    }
    // Meant for waiting until a player is gone. Parsing without exceptions turns an unreadable
    // reply into a non-array, which counts as still seated, so a bad reply cannot pass for a
    // completed leave. Do not use it to wait for an arrival, because the same reply would end that
    // wait at once.
    bool seatedOnServer(const std::string& id) const
    {
        const nlohmann::json rooms = nlohmann::json::parse(battle_->control("GET", "/rooms"), nullptr, false);
        if (!rooms.is_array()) {
            return true; // unknown: keep waiting
        }
        for (const auto& r : rooms) {
            for (const auto& p : r.value("players", nlohmann::json::array())) {
                if (p.value("player_id", "") == id) {
                    return true;
                }
            }
        }
        return false;
    }
    // Keeps one entry per seat, with an empty string for a free one, so index 0 is seat 1 and a
    // comparison of the whole list also checks the gaps.
    static std::vector<std::string> seatIds(const Battle& room)
    {
        std::vector<std::string> ids;
        for (const Battle::Player& seat : room.getSeats()) {
            ids.push_back(seat.player.id);
        }
        return ids;
    }
    std::string tip() const { return driver_->find<engine::Text>("root/layerNode/tipText")->getString(); }
    // Looks at the top dialog only: the result is null when the stack is empty or when another
    // kind of dialog lies over an alert. The empty check must come first, since back() on an empty
    // container is undefined.
    AlertDialogLayer* alertOf(Battle& room)
    {
        return room.getDialogStack().empty()
                   ? nullptr
                   : dynamic_cast<AlertDialogLayer*>(room.getDialogStack().back().get());
    }

    ShippedScreens screens_;
    // Read once by screens_.setUp(), so a subclass has to replace the list before it calls this
    // class's SetUp. Tests see that one of these scenes was reached through its count in
    // screens_.opened.
    std::vector<QzSceneManage> stubs_{QzSceneManage::MAIN_SCENE, QzSceneManage::BATTLE_GAME};
    // The id from the guest sign-in. It is both the player id expected in seats and ranks and the
    // uid that addresses control requests to this client.
    std::string me_;
};

// Leaves BATTLE_GAME out of the stubs, so pressing start leads into the actual BattleGame and on
// to BattleEnd. Only the way home still ends in a counted stub.
class WholeBattleTest : public BattleRoomScreenTest {
protected:
    void SetUp() override
    {
        stubs_ = {QzSceneManage::MAIN_SCENE};
        BattleRoomScreenTest::SetUp();
    }

    // Calls the room's touch handler directly instead of tapping the screen, so the button's
    // position and hit testing play no part. The own player should be in seat 1, where the start
    // button is shown.
    void pressStart(Battle& room)
    {
        room.buttonTouch(driver_->find<engine::Widget>("root/layerNode/startButton"),
                         engine::Widget::TouchEventType::ENDED);
    }

    // Opens the room, seats "other" (other_) beside the own player and
    // presses start; null when the room did not open or "other" never sat.
    Battle* startBesideOther()
    {
        // The own room opens before the opponent is dispatched. That order gives the own player
        // seat 1, and with it the start button, and puts "other" at index 1.
        Battle* room = openRoom();
        if (room == nullptr) {
            return nullptr;
        }
        other_ = &addOpponent("other");
        dispatchRoom(*other_);
        if (!stepUntil([&] { return seatIds(*room)[1] == "other"; })) {
            return nullptr;
        }
        pressStart(*room);
        return room;
    }

    // Set by startBesideOther() and borrowed from the fixture. Use it only after that call
    // returned a room.
    Opponent* other_ = nullptr;
};

TEST_F(WholeBattleTest, FromTheRoomThroughTheGameToTheSettledResult)
{
    Battle* room = openRoom();
    ASSERT_NE(room, nullptr);
    std::vector<Opponent*> others;
    for (const char* id : {"second", "third", "fourth"}) {
        Opponent& other = addOpponent(id);
        dispatchRoom(other);
        // The pointers are kept across further addOpponent() calls, so the fixture must keep
        // earlier opponents at a stable address.
        others.push_back(&other);
    }
    // Seats fill in order, so "fourth" at index 3 means that the two before it are seated as well.
    ASSERT_TRUE(stepUntil([&] { return seatIds(*room)[3] == "fourth"; }));
    pressStart(*room);
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<BattleGame*>(driver_->screenLayer()) != nullptr; }));
    auto* game = dynamic_cast<BattleGame*>(driver_->screenLayer());

    // Everyone's points reach the HUD's slots while the game runs.
    const std::vector<int> scores{50, 30, 10};
    for (size_t i = 0; i < others.size(); ++i) {
        // The false flag reports a running score. The same scores are sent again with true once
        // the own game is over, which marks these players as finished.
        as(*others[i], [&] { others[i]->online->uploadScore(scores[i], false, nullptr); });
    }
    ASSERT_TRUE(stepUntil([&] {
        const std::vector<BattlePoint>& list = game->getPoints();
        return list.size() == 4 && std::any_of(list.begin(), list.end(), [](const BattlePoint& p) {
                   return p.playerId == "second" && p.point == 50;
               });
    }));
    // getPoints() already holds the new list here; one more frame lets the HUD label take it over
    // before its text is read.
    driver_->step();
    auto* slot = game->getFunctionLayer()->getRootNode()->getChildByPath<engine::Text>(
        "playerNode/playerNode2/scoreNumText");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getString(), "50") << "seat 2's points in slot 2";

    // The own game ends with a fallen tile (nobody taps); then the others finish.
    ASSERT_TRUE(stepUntil([&] { return game->getIsGameOver(); }, std::chrono::seconds(20)));
    for (size_t i = 0; i < others.size(); ++i) {
        as(*others[i], [&] { others[i]->online->uploadScore(scores[i], true, nullptr); });
    }
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<BattleEnd*>(driver_->screenLayer()) != nullptr; },
                          std::chrono::seconds(20)));
    auto* result = dynamic_cast<BattleEnd*>(driver_->screenLayer());
    // The result scene opens before the server has settled the battle, so the ranks and coins
    // below are final only after this wait.
    ASSERT_TRUE(stepUntil([&] { return result->isFinalShown(); }, std::chrono::seconds(10)));
    ASSERT_EQ(result->getRanks().size(), 4u);
    EXPECT_EQ(result->getRanks()[0].player.id, "second");
    EXPECT_EQ(result->getRanks()[0].coins, 75);
    // With no taps the own score stays below the lowest opponent's 10, which puts the own player
    // last of four. The winner's share is 75 and the own loss is 20, hence 80 coins.
    EXPECT_EQ(result->getRanks()[3].player.id, me_);
    EXPECT_EQ(Manager::getCoinNumber(), 80);

    // The same final result pushed again pays nothing more.
    battle_->control("POST", "/push",
                     R"({"route":"onEnd","uid":")" + me_ + R"(","body":{"data":{"points":[{"player_id":")" +
                         me_ + R"(","point":999,"is_over":1}]}}})");
    // Nothing visible marks an ignored push, so the test gives it a fixed time to do harm. With
    // 999 points the own player would lead, and a second settlement would move the balance away
    // from 80.
    stepFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Manager::getCoinNumber(), 80);
    result->backClick();
    ASSERT_TRUE(stepUntil([&] { return screens_.opened[QzSceneManage::MAIN_SCENE] == 1; }));
    EXPECT_EQ(Manager::getCoinNumber(), 80);
}

// The final result pushed, then the link lost before the overlay closes:
// with the network gone, and with a reconnect the server refuses.
class FinalThenLostLinkTest : public WholeBattleTest, public ::testing::WithParamInterface<bool> {};

// Runs once for each way of losing the link. The final result is delivered first, then the
// connection is broken while game time barely moves, and only then are frames stepped to close the
// overlay. This separates a result that opens by itself from one that is merely rescued by the
// reconnect timeout.
TEST_P(FinalThenLostLinkTest, TheResultStillOpensWhenTheOverlayClosesAndPaysOnce)
{
    const bool networkGone = GetParam();
    Battle* room = startBesideOther();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<BattleGame*>(driver_->screenLayer()) != nullptr; }));
    auto* game = dynamic_cast<BattleGame*>(driver_->screenLayer());

    battle_->control("POST", "/push",
                     R"({"route":"onEnd","uid":")" + me_ +
                         R"(","body":{"data":{"points":[{"player_id":"other","point":40,"is_over":1},)"
                         R"({"player_id":")" +
                         me_ + R"(","point":90,"is_over":1}]}}})");
    // Game time stands nearly still while the push and the loss arrive.
    ASSERT_TRUE(stepUntil([&] { return game->isHandedOver(); }, std::chrono::seconds(5), kStill));
    // The obstacle has to be in place before the drop below, otherwise the client could reconnect
    // at once and the case would test nothing. Five refusals cover repeated attempts as well.
    if (networkGone) {
        setOnline(false);
    } else {
        battle_->control("POST", "/refuse",
                         R"({"route":"connector.entryHandler.reconnect","times":5,"code":404})");
    }
    battle_->control("POST", "/drop", R"({"uid":")" + me_ + "\"}");
    ASSERT_TRUE(
        stepUntil([&] { return !Network::getInstance()->isLogin(); }, std::chrono::seconds(5), kStill));
    stepFor(std::chrono::milliseconds(300), kStill); // a refused reconnect answers meanwhile

    // The overlay's 2.2 s of game time, not the 10 s reconnect guard.
    for (int frame = 0; frame < static_cast<int>(2.3f / kFrame) &&
                        dynamic_cast<BattleEnd*>(driver_->screenLayer()) == nullptr;
         ++frame) {
        driver_->step();
    }
    auto* result = dynamic_cast<BattleEnd*>(driver_->screenLayer());
    ASSERT_NE(result, nullptr) << "the result opened when the overlay closed";
    EXPECT_TRUE(result->isPaid());
    // 90 points beat 40, so the win pays 25 on top of 100. The same figure after leaving shows
    // that the way home neither pays again nor charges.
    EXPECT_EQ(Manager::getCoinNumber(), 125);
    EXPECT_TRUE(result->getDialogStack().empty()) << "no lost-connection alert over a final result";
    result->backClick();
    ASSERT_TRUE(stepUntil([&] { return screens_.opened[QzSceneManage::MAIN_SCENE] == 1; }));
    EXPECT_EQ(Manager::getCoinNumber(), 125);
}

// Bool() supplies false and true, and the lambda turns them into readable suffixes, so a failing
// run names the kind of loss instead of an index.
INSTANTIATE_TEST_SUITE_P(FinalThenLostLink, FinalThenLostLinkTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "NetworkGone" : "ReconnectRefused";
                         });

// The link drops mid-game and comes back after the server ended the battle:
// the final result pushed in the gap comes with the reconnect, so the
// result settles instead of waiting for it for good.
class EndedInTheGapTest : public WholeBattleTest {
protected:
    void SetUp() override
    {
        // Short enough for the server to end the room by itself while the client is away, although
        // neither player has reported a finished game.
        battleOptions_.gameLimitMs = 3000;
        WholeBattleTest::SetUp();
    }
};

TEST_F(EndedInTheGapTest, TheReconnectBringsTheFinalResult)
{
    Battle* room = startBesideOther();
    ASSERT_NE(room, nullptr);
    Opponent& other = *other_;
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<BattleGame*>(driver_->screenLayer()) != nullptr; }));
    auto* game = dynamic_cast<BattleGame*>(driver_->screenLayer());
    // Empty until the upload is answered, then true or false. The test can so tell a missing
    // answer from a refused upload.
    std::optional<bool> uploaded;
    as(other, [&] {
        other.online->uploadScore(30, false, [&](PomeloOnline::InternetState state) {
            uploaded = state == PomeloOnline::InternetState::SUCCESS;
        });
    });
    // The score must have reached the server before the link drops, because the 30 points put
    // "other" first in the ranking checked at the end. Near-still game time keeps the own game
    // from running on meanwhile.
    ASSERT_TRUE(stepUntil([&] { return uploaded.has_value(); }, std::chrono::seconds(5), kStill));
    ASSERT_TRUE(*uploaded);

    // Dropped, and the game is not stepped until the server's game limit ended the room.
    battle_->control("POST", "/drop", R"({"uid":")" + me_ + "\"}");
    // An unreadable reply counts as not ended, the opposite default to seatedOnServer(), because
    // here the wait is for something to appear. Both choices keep the polling going.
    const auto ended = [&] {
        const nlohmann::json rooms = nlohmann::json::parse(battle_->control("GET", "/rooms"), nullptr, false);
        if (!rooms.is_array()) {
            return false;
        }
        for (const auto& r : rooms) {
            if (r.value("state", "") == "ended") {
                return true;
            }
        }
        return false;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sleeps instead of using stepUntil(), which would step the client and let it reconnect before
    // the battle is over. The deadline keeps a server that does not end the room from hanging the
    // test.
    while (!ended() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Asks once more, since the loop also ends on its deadline. This relies on the server still
    // listing a room after it has ended.
    ASSERT_TRUE(ended());

    ASSERT_TRUE(stepUntil([&] { return game->isHandedOver(); }, std::chrono::seconds(10), kStill))
        << "the final result came with the reconnect";
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<BattleEnd*>(driver_->screenLayer()) != nullptr; }));
    auto* result = dynamic_cast<BattleEnd*>(driver_->screenLayer());
    EXPECT_TRUE(result->isFinalShown());
    EXPECT_TRUE(result->getDialogStack().empty());
    ASSERT_EQ(result->getRanks().size(), 2u);
    EXPECT_EQ(result->getRanks()[0].player.id, "other");
    EXPECT_EQ(Manager::getCoinNumber(), 80) << "the lost battle is settled";
}

// Continue pressed with too few coins while the result waits: the penalty,
// the toast, and the scene still hears the final result, which pays.
TEST_F(WholeBattleTest, AContinueThatCannotBeAffordedStillLetsTheFinalResultPay)
{
    Battle* room = startBesideOther();
    ASSERT_NE(room, nullptr);
    // Nobody taps: the own game ends with a fallen tile, and the result waits.
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<BattleEnd*>(driver_->screenLayer()) != nullptr; },
                          std::chrono::seconds(30)));
    auto* result = dynamic_cast<BattleEnd*>(driver_->screenLayer());
    // The opponent has not finished, so the battle is still open on the server and continuing
    // counts as giving up.
    ASSERT_FALSE(result->isFinalShown());
    // Enough for the penalty of 20 but not for going on afterwards: 35 - 20 leaves 15.
    Manager::setCoinNumber(35);
    result->buttonTouch(driver_->find<engine::Widget>("root/continueButton"),
                        engine::Widget::TouchEventType::ENDED);
    EXPECT_EQ(Manager::getCoinNumber(), 15);
    stepFor(std::chrono::milliseconds(200));
    ASSERT_EQ(driver_->screenLayer(), result) << "the player stays";

    battle_->control("POST", "/push",
                     R"({"route":"onEnd","uid":")" + me_ + R"(","body":{"data":{"points":[{"player_id":")" +
                         me_ +
                         R"(","point":90,"is_over":1},{"player_id":"other","point":40,"is_over":1}]}}})");
    ASSERT_TRUE(stepUntil([&] { return result->isPaid(); }));
    EXPECT_EQ(Manager::getCoinNumber(), 40) << "15 left after the penalty, and the win of 25";
    result->backClick();
    ASSERT_TRUE(stepUntil([&] { return screens_.opened[QzSceneManage::MAIN_SCENE] == 1; }));
    EXPECT_EQ(Manager::getCoinNumber(), 40);
}

// A room whose song is not in the game's table: its battle game cannot open.
class UnplayableSongTest : public WholeBattleTest {
protected:
    void SetUp() override
    {
        // Set before the parent SetUp like the other options, so that the room is created with
        // this song.
        battleOptions_.song = 9999;
        WholeBattleTest::SetUp();
    }
};

TEST_F(UnplayableSongTest, TheRoomSaysSoOnceAndEveryWayOutLeadsHome)
{
    Battle* room = startBesideOther();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(stepUntil([&] { return alertOf(*room) != nullptr; }, std::chrono::seconds(10)));
    // Leaves time for a repeated attempt to open the game to stack a second alert, which the size
    // check below would catch.
    stepFor(std::chrono::milliseconds(200));
    EXPECT_EQ(dynamic_cast<Battle*>(driver_->screenLayer()), room) << "still the room";
    EXPECT_EQ(room->getDialogStack().size(), 1u) << "one alert";
    EXPECT_TRUE(driver_->find<engine::Widget>("root/exitButton")->isEnabled());
    driver_->backKey();
    ASSERT_TRUE(
        stepUntil([&] { return screens_.opened[QzSceneManage::MAIN_SCENE] == 1; }, std::chrono::seconds(6)));
    // The count had already reached 1. Stepping on shows that no delayed second exit opens the
    // main scene again.
    stepFor(std::chrono::milliseconds(200));
    EXPECT_EQ(screens_.opened[QzSceneManage::MAIN_SCENE], 1);
}

TEST_F(BattleRoomScreenTest, RoomOfFourChatsCountsDownAndStarts)
{
    Battle* room = openRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(seatIds(*room), (std::vector<std::string>{me_, "", "", ""}));
    EXPECT_EQ(tip(), "Waiting for more players");

    std::vector<Opponent*> others;
    // Sized up front because the listeners keep a reference to it and write to their own slot by
    // index.
    std::vector<std::vector<std::pair<int, std::string>>> heard(3);
    for (const char* id : {"second", "third", "fourth"}) {
        Opponent& other = addOpponent(id);
        const size_t index = others.size();
        // Registered before the opponent enters the room, so no message can arrive unheard.
        other.online->receiveMessageListener(
            [&heard, index](int seat, std::string text) { heard[index].emplace_back(seat, text); });
        dispatchRoom(other);
        others.push_back(&other);
    }
    ASSERT_TRUE(stepUntil([&] { return seatIds(*room)[3] == "fourth"; }));
    EXPECT_EQ(seatIds(*room), (std::vector<std::string>{me_, "second", "third", "fourth"}));

    // An emotion through the picker and a text from another seat, seen by everyone.
    room->showChat(1);
    auto* button = driver_->find<engine::Widget>("root/layerNode/chatNode/emotionFrame/scrollView/button12");
    ASSERT_NE(button, nullptr);
    // Both touch phases are sent, as a finger would produce them. The button's number 12 comes
    // back in the text that the others receive, "[EMO12]".
    room->emotionButtonTouch(button, engine::Widget::TouchEventType::BEGAN);
    room->emotionButtonTouch(button, engine::Widget::TouchEventType::ENDED);
    // others[1] is "third", who sits in seat 3, so its bubble is the one at index 2 in the wait
    // below. The two messages expected per listener are the emotion and this text.
    as(*others[1], [&] { others[1]->online->sendMessage("Good luck!", nullptr); });
    ASSERT_TRUE(stepUntil([&] {
        return room->getSeats()[0].chatFrame->isVisible() && room->getSeats()[2].chatFrame->isVisible() &&
               heard[0].size() == 2 && heard[2].size() == 2;
    }));
    EXPECT_EQ(room->getChatMode(), 0) << "sending closes the picker";
    for (const auto& messages : heard) {
        // Messages carry seat numbers from 1, while getSeats() counts from 0: the own player is 1
        // here and index 0 above.
        EXPECT_NE(std::find(messages.begin(), messages.end(), std::make_pair(1, std::string("[EMO12]"))),
                  messages.end());
    }
    EXPECT_TRUE(room->getSeats()[0].chatFrame->getChildByName("emotion")->isVisible());

    // Seat 1 starts: the countdown, then the battle game with the four in seat order.
    auto* start = driver_->find<engine::Widget>("root/layerNode/startButton");
    ASSERT_TRUE(start->isVisible());
    room->buttonTouch(start, engine::Widget::TouchEventType::ENDED);
    ASSERT_TRUE(stepUntil([&] { return tip().find("Starting in") == 0; }));
    // The countdown of 1500 ms is expected to read 1s from its first text, so the half second is
    // not rounded up.
    EXPECT_EQ(tip(), "Starting in 1s");
    ASSERT_TRUE(stepUntil([&] { return screens_.opened[QzSceneManage::BATTLE_GAME] == 1; }));
    // The stub stands in for the game, so what the room handed over through Manager can be
    // examined without a battle running.
    const BattleGameInfo info = Manager::getBattleGameInfo();
    EXPECT_EQ(info.songIndex, battleOptions_.song);
    ASSERT_EQ(info.players.size(), 4u);
    EXPECT_EQ(info.players[3].id, "fourth");
}

TEST_F(BattleRoomScreenTest, APlayerLeavingMovesTheSeatsUpAndLeavingSendsTheLeave)
{
    // Enters before the own player, who therefore gets seat 2 and no start button. When this
    // player leaves, the own seat moves to 1 and the button has to appear.
    Opponent& first = addOpponent("first");
    dispatchRoom(first);
    Battle* room = openRoom();
    ASSERT_NE(room, nullptr);
    Opponent& third = addOpponent("third");
    dispatchRoom(third);
    ASSERT_TRUE(stepUntil([&] {
        return seatIds(*room) == std::vector<std::string>{"first", me_, "third", ""};
    }));
    EXPECT_FALSE(driver_->find("root/layerNode/startButton")->isVisible());

    std::optional<bool> left;
    as(first, [&] {
        first.online->leaveGameRoom(
            [&](PomeloOnline::InternetState state) { left = state == PomeloOnline::InternetState::SUCCESS; });
    });
    ASSERT_TRUE(stepUntil([&] { return seatIds(*room) == std::vector<std::string>{me_, "third", "", ""}; }));
    EXPECT_TRUE(driver_->find("root/layerNode/startButton")->isVisible()) << "now in seat 1";

    room->backClick();
    ASSERT_TRUE(
        stepUntil([&] { return screens_.opened[QzSceneManage::MAIN_SCENE] == 1; }, std::chrono::seconds(3)));
    // Read once without polling, so the seat must already be free on the server by the time the
    // main scene opens.
    const nlohmann::json rooms = nlohmann::json::parse(battle_->control("GET", "/rooms"), nullptr, false);
    ASSERT_TRUE(rooms.is_array());
    for (const auto& r : rooms) {
        for (const auto& p : r["players"]) {
            EXPECT_NE(p["player_id"], me_) << "the server holds no ghost seat";
        }
    }
}

// The network stays available here and no refusal is set up, so the kick alone has to bring the
// alert. The back key then leads from the alert to the main scene.
TEST_F(BattleRoomScreenTest, AKickShowsTheLostConnectionAlertAndGoesHome)
{
    Battle* room = openRoom();
    ASSERT_NE(room, nullptr);
    battle_->control("POST", "/kick", R"({"uid":")" + me_ + R"(","reason":"test"})");
    ASSERT_TRUE(stepUntil([&] { return alertOf(*room) != nullptr; }));
    driver_->backKey();
    ASSERT_TRUE(stepUntil([&] { return screens_.opened[QzSceneManage::MAIN_SCENE] == 1; }));
}

TEST_F(BattleRoomScreenTest, ADroppedConnectionWithoutANetworkAlertsAndGoesHome)
{
    Battle* room = openRoom();
    ASSERT_NE(room, nullptr);
    // Must precede the drop, otherwise the client could log in again and no alert would appear.
    setOnline(false);
    battle_->control("POST", "/drop", R"({"uid":")" + me_ + "\"}");
    ASSERT_TRUE(stepUntil([&] { return alertOf(*room) != nullptr; }));
    driver_->backKey();
    ASSERT_TRUE(stepUntil([&] { return screens_.opened[QzSceneManage::MAIN_SCENE] == 1; }));
}

TEST_F(BattleRoomScreenTest, AReconnectTheServerRefusesAlertsAndGoesHome)
{
    Battle* room = openRoom();
    ASSERT_NE(room, nullptr);
    battle_->control("POST", "/refuse",
                     R"({"route":"connector.entryHandler.reconnect","times":5,"code":404})");
    battle_->control("POST", "/drop", R"({"uid":")" + me_ + "\"}");
    // Allows more time than the offline case, because the alert has to wait for reconnect attempts
    // to be answered with a refusal.
    ASSERT_TRUE(stepUntil([&] { return alertOf(*room) != nullptr; }, std::chrono::seconds(20)));
    driver_->backKey();
    ASSERT_TRUE(stepUntil([&] { return screens_.opened[QzSceneManage::MAIN_SCENE] == 1; }));
}

TEST_F(BattleRoomScreenTest, ADroppedConnectionReconnectsIntoTheHeldSeatAndLeavesProperly)
{
    Opponent& first = addOpponent("first");
    dispatchRoom(first);
    Battle* room = openRoom();
    ASSERT_NE(room, nullptr);
    const int roomId = room->getRoom().roomId;
    EXPECT_EQ(seatIds(*room)[1], me_);

    battle_->control("POST", "/drop", R"({"uid":")" + me_ + "\"}");
    // The logout must be seen first. Without this wait the next one could pass immediately on the
    // old login, before the drop was noticed.
    ASSERT_TRUE(stepUntil([&] { return !Network::getInstance()->isLogin(); }));
    ASSERT_TRUE(stepUntil([&] { return Network::getInstance()->isLogin(); }, std::chrono::seconds(20)));
    // Being logged in again does not yet mean being back in the room, so the room id and the seat
    // at index 1 are awaited separately.
    ASSERT_TRUE(stepUntil([&] { return room->getRoom().roomId == roomId && seatIds(*room)[1] == me_; }));
    EXPECT_EQ(room->getRoom().roomId, roomId) << "back in the room it held";
    EXPECT_EQ(seatIds(*room)[1], me_);
    EXPECT_TRUE(room->getDialogStack().empty()) << "no alert";

    // Entered again after the reconnect: leaving asks the server to free the seat.
    room->backClick();
    ASSERT_TRUE(
        stepUntil([&] { return screens_.opened[QzSceneManage::MAIN_SCENE] == 1; }, std::chrono::seconds(3)));
    // Polls, because the main scene may open before the server has handled the leave.
    ASSERT_TRUE(stepUntil([&] { return !seatedOnServer(me_); })) << "the leave reaches the server";
    const nlohmann::json rooms = nlohmann::json::parse(battle_->control("GET", "/rooms"), nullptr, false);
    ASSERT_TRUE(rooms.is_array());
    for (const auto& r : rooms) {
        for (const auto& p : r["players"]) {
            EXPECT_NE(p["player_id"], me_);
        }
    }
}

TEST_F(WholeBattleTest, BadPushesShowWhatTheyCanAndNeverPayTwice)
{
    Battle* room = openRoom();
    ASSERT_NE(room, nullptr);
    Opponent& other = addOpponent("other");
    dispatchRoom(other);
    ASSERT_TRUE(stepUntil([&] { return seatIds(*room)[1] == "other"; }));
    // Takes the payload as a ready JSON member, either "body" or "raw", and joins it to the route
    // and uid. This lets a case send text that is not valid JSON at all.
    const auto push = [&](const std::string& route, const std::string& body) {
        battle_->control("POST", "/push",
                         R"({"route":")" + route + R"(","uid":")" + me_ + R"(",)" + body + "}");
    };
    // Wrong kinds, a seat outside 1-4, a list longer than four, a name with path characters.
    push("onSitdown", R"("raw":"{not json")");
    push("onSitdown", R"("body":{"data":{"player":{"player_id":7,"seat_num":"two"}}})");
    push("onSitdown", R"("body":{"data":{"player":{"player_id":"x","seat_num":9,"player_name":"../x"}}})");
    push("onTextMessageSend", R"("body":{"data":{"seat_num":12,"content":"[EMO5]"}})");
    push("onPositionChange",
         R"("body":{"data":{"room":{"players":[{"player_id":")" + me_ +
             R"(","seat_num":1},{"player_id":"other","seat_num":2},{"player_id":"c","seat_num":3},)"
             R"({"player_id":"d","seat_num":4},{"player_id":"e","seat_num":5},)"
             R"({"player_id":"f","seat_num":0},{"player_id":"other","seat_num":4}]}}})");
    stepFor(std::chrono::milliseconds(300));
    // The oversized list also names "c" for seat 3 and "d" for seat 4, both within range. Their
    // absence shows that nothing of it is taken, rather than just the bad entries being dropped.
    EXPECT_EQ(seatIds(*room), (std::vector<std::string>{me_, "other", "", ""}));

    pressStart(*room);
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<BattleGame*>(driver_->screenLayer()) != nullptr; }));
    auto* game = dynamic_cast<BattleGame*>(driver_->screenLayer());
    push("onPoint", R"("body":{"data":{"points":"many"}})");
    // Mixes a score given as text, an entry without a player id and bare numbers, eight entries in
    // all. The game must survive each kind and stay on screen.
    push("onPoint", R"("body":{"data":{"points":[{"player_id":")" + me_ +
                        R"(","point":"12"},{"point":5},1,2,3,4,5,6]}})");
    stepFor(std::chrono::milliseconds(200));
    EXPECT_NE(dynamic_cast<BattleGame*>(driver_->screenLayer()), nullptr) << "still playing";

    // Two final results in a row: one result scene, one payment.
    const std::string end = R"("body":{"data":{"points":[{"player_id":"other","point":40,"is_over":1},)"
                            R"({"player_id":")" +
                            me_ + R"(","point":90,"is_over":1}]}})";
    push("onEnd", end);
    push("onEnd", end);
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<BattleEnd*>(driver_->screenLayer()) != nullptr; }));
    auto* result = dynamic_cast<BattleEnd*>(driver_->screenLayer());
    // The first two results arrive while the game is showing, this one when the result scene is
    // listening. One win gives 100 + 25 = 125; a second payment would make it 150.
    push("onEnd", end);
    stepFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(result->isFinalShown());
    EXPECT_TRUE(result->isPaid());
    // The room still plays on the server, so its score pushes may show over
    // the final result; they undo nothing that was paid.
    EXPECT_EQ(Manager::getCoinNumber(), 125);
    (void)game;
}

} // namespace
} // namespace integration
