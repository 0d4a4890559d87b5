// The battle room scene against the real battle server, with three other
// players as further clients: seats, chat and emotions seen by all, the
// countdown and the start, a player leaving and the seats moving up, a
// kick and a dropped connection, a reconnect into the held seat.
#include "integration/battle/BattleFixture.h"
#include "integration/battle/ShippedScreens.h"

#include "dialogs/AlertDialogLayer.h"
#include "network/Network.h"
#include "scenes/Battle.h"

#include "engine/core/Scene.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

namespace integration {
namespace {

class BattleRoomScreenTest : public BattleTest {
protected:
    void SetUp() override
    {
        battleOptions_.countdownMs = 1500;
        battleOptions_.holdMs = 20000;
        BattleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        screens_.setUp({QzSceneManage::MAIN_SCENE, QzSceneManage::BATTLE_GAME});
        driver_->runScene(engine::Scene::create());
        me_ = signInAsGuest();
        Manager::setCoinNumber(100);
    }
    void TearDown() override
    {
        screens_.tearDown();
        BattleTest::TearDown();
    }

    // Opens the room from the table and waits until it shows its room.
    Battle* openRoom()
    {
        Manager::goScene(QzSceneManage::BATTLE);
        driver_->step();
        auto* room = dynamic_cast<Battle*>(driver_->screenLayer());
        EXPECT_NE(room, nullptr);
        if (room) {
            EXPECT_TRUE(stepUntil([&] { return room->getRoom().roomId != 0; }));
        }
        return room;
    }
    static std::vector<std::string> seatIds(const Battle& room)
    {
        std::vector<std::string> ids;
        for (const Battle::Player& seat : room.getSeats()) {
            ids.push_back(seat.player.id);
        }
        return ids;
    }
    std::string tip() const { return driver_->find<engine::Text>("root/layerNode/tipText")->getString(); }
    AlertDialogLayer* alertOf(Battle& room)
    {
        return room.getDialogStack().empty()
                   ? nullptr
                   : dynamic_cast<AlertDialogLayer*>(room.getDialogStack().back().get());
    }

    ShippedScreens screens_;
    std::string me_;
};

TEST_F(BattleRoomScreenTest, RoomOfFourChatsCountsDownAndStarts)
{
    Battle* room = openRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(seatIds(*room), (std::vector<std::string>{me_, "", "", ""}));
    EXPECT_EQ(tip(), "Waiting for more player");

    std::vector<Opponent*> others;
    std::vector<std::vector<std::pair<int, std::string>>> heard(3);
    for (const char* id : {"second", "third", "fourth"}) {
        Opponent& other = addOpponent(id);
        const size_t index = others.size();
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
    room->emotionButtonTouch(button, engine::Widget::TouchEventType::BEGAN);
    room->emotionButtonTouch(button, engine::Widget::TouchEventType::ENDED);
    as(*others[1], [&] { others[1]->online->sendMessage("Good luck!", nullptr); });
    ASSERT_TRUE(stepUntil([&] {
        return room->getSeats()[0].chatFrame->isVisible() && room->getSeats()[2].chatFrame->isVisible() &&
               heard[0].size() == 2 && heard[2].size() == 2;
    }));
    EXPECT_EQ(room->getChatMode(), 0) << "sending closes the picker";
    for (const auto& messages : heard) {
        EXPECT_NE(std::find(messages.begin(), messages.end(), std::make_pair(1, std::string("[EMO12]"))),
                  messages.end());
    }
    EXPECT_TRUE(room->getSeats()[0].chatFrame->getChildByName("emotion")->isVisible());

    // Seat 1 starts: the countdown, then the battle game with the four in seat order.
    auto* start = driver_->find<engine::Widget>("root/layerNode/startButton");
    ASSERT_TRUE(start->isVisible());
    room->buttonTouch(start, engine::Widget::TouchEventType::ENDED);
    ASSERT_TRUE(stepUntil([&] { return tip().find("Room will start in") == 0; }));
    EXPECT_EQ(tip(), "Room will start in 1s");
    ASSERT_TRUE(stepUntil([&] { return screens_.opened[QzSceneManage::BATTLE_GAME] == 1; }));
    const BattleGameInfo info = Manager::getBattleGameInfo();
    EXPECT_EQ(info.songIndex, battleOptions_.song);
    ASSERT_EQ(info.players.size(), 4u);
    EXPECT_EQ(info.players[3].id, "fourth");
}

TEST_F(BattleRoomScreenTest, APlayerLeavingMovesTheSeatsUpAndLeavingSendsTheLeave)
{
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
    const nlohmann::json rooms = nlohmann::json::parse(battle_->control("GET", "/rooms"), nullptr, false);
    ASSERT_TRUE(rooms.is_array());
    for (const auto& r : rooms) {
        for (const auto& p : r["players"]) {
            EXPECT_NE(p["player_id"], me_) << "the server holds no ghost seat";
        }
    }
}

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
    ASSERT_TRUE(stepUntil([&] { return !Network::getInstance()->isLogin(); }));
    ASSERT_TRUE(stepUntil([&] { return Network::getInstance()->isLogin(); }, std::chrono::seconds(20)));
    stepFor(std::chrono::milliseconds(300));
    EXPECT_EQ(room->getRoom().roomId, roomId) << "back in the room it held";
    EXPECT_EQ(seatIds(*room)[1], me_);
    EXPECT_TRUE(room->getDialogStack().empty()) << "no alert";

    // Entered again after the reconnect: leaving asks the server to free the seat.
    room->backClick();
    ASSERT_TRUE(
        stepUntil([&] { return screens_.opened[QzSceneManage::MAIN_SCENE] == 1; }, std::chrono::seconds(3)));
    stepFor(std::chrono::milliseconds(200));
    const nlohmann::json rooms = nlohmann::json::parse(battle_->control("GET", "/rooms"), nullptr, false);
    ASSERT_TRUE(rooms.is_array());
    for (const auto& r : rooms) {
        for (const auto& p : r["players"]) {
            EXPECT_NE(p["player_id"], me_);
        }
    }
}

} // namespace
} // namespace integration
