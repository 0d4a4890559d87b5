// The battle room's own behaviour, headless on the shipped layout: seating,
// the start button and countdown, chat, bubbles, and the endings without a
// network. The whole room against the real server is in the integration tests.
#include "BattleSceneFixture.h"

#include "dialogs/AlertDialogLayer.h"
#include "scenes/Battle.h"

#include "engine/render/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"

namespace {

using gametest::BattleSceneFixture;

// Fixture for tests that call the room's handlers directly, in place of a server. Seats are read
// through getSeats, which counts from 0, while seat numbers in messages and player records count
// from 1, so seat 3 is index 2.
class BattleRoomTest : public BattleSceneFixture {
protected:
    // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. A
    // failed open is therefore recorded and null is still returned to the test.
    Battle* openRoom()
    {
        Battle* room = open<Battle>(QzSceneManage::BATTLE);
        EXPECT_NE(room, nullptr);
        return room;
    }
    // The seat here is the index from 0. A missing label gives "?", so the caller's comparison
    // fails instead of dereferencing null.
    static std::string nameOf(const Battle& room, int seat)
    {
        auto* text = room.getSeats()[seat].playerFrame->getChildByName<engine::Text>("nameText");
        return text ? text->getString() : "?";
    }
    engine::Text* tip() { return driver.find<engine::Text>("root/layerNode/tipText"); }
    engine::Widget* startButton() { return driver.find<engine::Widget>("root/layerNode/startButton"); }
};

TEST_F(BattleRoomTest, WithoutANetworkTheRoomAlertsAndGoesHome)
{
    Battle* room = openRoom();
    ASSERT_NE(room, nullptr);
    driver.step(2);
    ASSERT_EQ(room->getDialogStack().size(), 1u) << "the failed connection shows one alert";
    auto* alert = dynamic_cast<AlertDialogLayer*>(room->getDialogStack().back().get());
    ASSERT_NE(alert, nullptr);
    auto* text = alert->getChildByPath<engine::Text>("root/bg/contentText");
    if (text) {
        EXPECT_EQ(text->getString(), "Please check your network connection.");
    }
    // One back key with the alert showing has to end at home. The count comes from the stub layer
    // the base fixture registers for MAIN_SCENE.
    driver.backKey();
    driver.step(2);
    EXPECT_EQ(opened[QzSceneManage::MAIN_SCENE], 1);
}

TEST_F(BattleRoomTest, SeatsByNumberSkippingEmptyIdsAndDuplicates)
{
    Battle* room = openRoom();
    GameRoom received;
    received.song = 4;
    // The order matters: the empty id comes before "me" on seat 1 and must not take the seat,
    // while "b" comes before "c" on seat 2 and keeps it. Seat 7 lies outside the four seats.
    received.players = {player("", 1), player("b", 2), player("me", 1), player("c", 2), player("d", 7)};
    room->enterGameRoom(received);

    EXPECT_EQ(room->getSeats()[0].player.id, "me");
    EXPECT_EQ(room->getSeats()[1].player.id, "b") << "the first of two players on seat 2";
    EXPECT_TRUE(room->getSeats()[2].player.id.empty());
    EXPECT_TRUE(room->getSeats()[3].player.id.empty()) << "seat 7 is no seat";
    // The own player, known by the id set in the fixture, is labelled "You" and not by the name
    // "Me". "b" shows its id because player() falls back to the id when no name is given.
    EXPECT_EQ(nameOf(*room, 0), "You");
    EXPECT_EQ(nameOf(*room, 1), "b");
    EXPECT_EQ(nameOf(*room, 2), "Waiting...");
    EXPECT_TRUE(driver.find("root/layerNode")->isVisible());
}

TEST_F(BattleRoomTest, StartButtonBelongsToSeatOneAndWaitsForTheAnnouncement)
{
    Battle* room = openRoom();
    GameRoom alone;
    alone.players = {player("me", 1)};
    room->enterGameRoom(alone);
    ASSERT_NE(startButton(), nullptr);
    EXPECT_TRUE(startButton()->isVisible());
    EXPECT_FALSE(startButton()->isEnabled());
    EXPECT_EQ(tip()->getString(), "Waiting for more players");

    room->onPlayerEnter(player("b", 2));
    EXPECT_FALSE(startButton()->isEnabled()) << "a second player alone does not enable start";
    // Two players are seated by now, so the announcement is the one thing that changes before the
    // button is enabled.
    room->onGameReadyStart(3.7f);
    EXPECT_TRUE(startButton()->isEnabled());

    // The same room is initialised again with the own player on seat 2, so the visibility left
    // from seat 1 has to be taken back.
    GameRoom second;
    second.players = {player("a", 1), player("me", 2)};
    room->initGameRoom(second);
    EXPECT_FALSE(startButton()->isVisible()) << "seat 2 has no start button";
}

TEST_F(BattleRoomTest, CountdownStepsEachSecondAndStaysAtZero)
{
    Battle* room = openRoom();
    GameRoom two;
    two.players = {player("me", 1), player("b", 2)};
    room->enterGameRoom(two);
    room->onGameReadyStart(3.7f);
    // The first text is taken before any time passes: 3.7 shows as 3, so the fraction is cut and
    // not rounded. Five steps of one second then give 2, 1, 0, and two more zeros that show the
    // count does not go below zero.
    std::vector<std::string> shown{tip()->getString()};
    for (int i = 0; i < 5; ++i) {
        driver.stepSeconds(1.0f);
        shown.push_back(tip()->getString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Starting in 3s", "Starting in 2s", "Starting in 1s",
                                               "Starting in 0s", "Starting in 0s", "Starting in 0s"}));

    // A negative start time is shown as zero.
    room->onGameReadyStart(-2.0f);
    EXPECT_EQ(tip()->getString(), "Starting in 0s");
    room->onPlayerLeave(player("b", 2));
    EXPECT_EQ(tip()->getString(), "Waiting for more players");
    // Two more seconds would let a countdown that is still running overwrite the waiting text.
    driver.stepSeconds(2.0f);
    EXPECT_EQ(tip()->getString(), "Waiting for more players") << "the countdown ended with the second player";
}

TEST_F(BattleRoomTest, SeatChangeSwapsAndDropsPlayersNoLongerInTheRoom)
{
    Battle* room = openRoom();
    GameRoom three;
    three.players = {player("a", 1), player("me", 2), player("c", 3)};
    room->enterGameRoom(three);

    GameRoom moved;
    // The new list moves "a" from 1 to 2 and "me" from 2 to 1, leaves out "c" and names "x", who
    // was never seated. Only players already in the room are moved.
    moved.players = {player("a", 2), player("me", 1), player("x", 4)};
    room->onSeatChange(moved);
    EXPECT_EQ(room->getSeats()[0].player.id, "me");
    // The number inside the player record has to follow the move, not just the slot the record
    // sits in.
    EXPECT_EQ(room->getSeats()[0].player.seatNum, 1);
    EXPECT_EQ(room->getSeats()[1].player.id, "a");
    EXPECT_EQ(room->getSeats()[1].player.seatNum, 2);
    EXPECT_TRUE(room->getSeats()[2].player.id.empty()) << "c is gone from the room";
    EXPECT_TRUE(room->getSeats()[3].player.id.empty()) << "a stranger is not added";
    EXPECT_TRUE(startButton()->isVisible()) << "the own player moved up to seat 1";
}

TEST_F(BattleRoomTest, EmotionMessagesDecode)
{
    // The index is the number less one, and 1 to 48 give 0 to 47. The prefix must open the
    // message, but reading stops at the first character that is no digit, so the closing bracket
    // is optional. Zero, numbers above 48, a missing number and one too large to hold give -1.
    // "[EMO-3]" gives -4, so -1 is not the sole negative result.
    const std::vector<std::pair<std::string, int>> cases = {
        {"[EMO1]", 0},   {"[EMO12]", 11},
        {"[EMO48]", 47}, {"[EMO0]", -1},
        {"[EMO49]", -1}, {"[EMO]", -1},
        {"[EMO-3]", -4}, {"hello", -1},
        {"x[EMO5]", -1}, {"[EMO7", 6},
        {"[EMO+3]", 2},  {"[EMO3x]", 2},
        {"]x[EMO9", -1}, {"[EMO99999999999999999999]", -1},
    };
    for (const auto& [message, index] : cases) {
        EXPECT_EQ(Battle::getEmotionIndex(message), index) << message;
    }
    // Encoding and decoding must agree at both ends of the range and at a two-digit number in
    // between.
    for (int j : {0, 11, 47}) {
        EXPECT_EQ(Battle::getEmotionIndex(Battle::getEmotionStr(j)), j);
    }
}

TEST_F(BattleRoomTest, BubblesShowEmotionsAndSizedTextsForValidSeatsOnly)
{
    Battle* room = openRoom();
    engine::ImageView* bubble = room->getSeats()[2].chatFrame;
    // The bubble holds both children at once, and a message switches which of them is visible.
    auto* emotion = dynamic_cast<engine::Sprite*>(bubble->getChildByName("emotion"));
    auto* text = bubble->getChildByName<engine::Text>("text");

    room->onReceiveMessage(3, "[EMO12]");
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_TRUE(emotion->isVisible());
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(emotion->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("emotion_12.png"));
    EXPECT_FLOAT_EQ(bubble->getContentSize().height, 84.0f);

    // The text follows the emotion in the same bubble, so the fixed height of 84 must give way to
    // a size worked out from the text, 50 more than the label each way.
    room->onReceiveMessage(3, "Good luck!");
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(emotion->isVisible());
    EXPECT_FLOAT_EQ(bubble->getContentSize().width, text->getContentSize().width + 50.0f);
    EXPECT_FLOAT_EQ(bubble->getContentSize().height, text->getContentSize().height + 50.0f);

    // The three phases add up to 3.4 s, so 3.5 s lands just past the end of the fade.
    driver.stepSeconds(3.5f);
    EXPECT_FALSE(bubble->isVisible()) << "0.2 s in, 3 s shown, 0.2 s out";

    // 0 and 5 are the nearest numbers outside seats 1 to 4. The loop below looks at every bubble,
    // so a message that landed on a wrong seat would show.
    for (int seat : {0, 5, -1, 1000}) {
        room->onReceiveMessage(seat, "ignored");
    }
    for (const Battle::Player& seat : room->getSeats()) {
        EXPECT_FALSE(seat.chatFrame->isVisible());
    }
}

TEST_F(BattleRoomTest, ChatPanelTogglesAndReopensWithinItsCloseFade)
{
    Battle* room = openRoom();
    engine::Node* panel = driver.find("root/layerNode/chatNode");
    // Mode 0 is closed, 1 shows the emotions and 2 the quick texts. Asking for the mode that is
    // already open closes the panel.
    room->showChat(1);
    EXPECT_EQ(room->getChatMode(), 1);
    EXPECT_TRUE(panel->getChildByName("emotionFrame")->isVisible());
    room->showChat(2);
    EXPECT_EQ(room->getChatMode(), 2) << "quick texts replace the emotions";
    EXPECT_TRUE(panel->getChildByName("quickTextFrame")->isVisible());
    EXPECT_FALSE(panel->getChildByName("emotionFrame")->isVisible());
    room->showChat(2);
    EXPECT_EQ(room->getChatMode(), 0) << "the open mode's button closes";

    // The panel is reopened 0.1 s into its fade. The full second after it gives a leftover fade
    // time to finish, which would show as a hidden or half-transparent panel.
    driver.stepSeconds(0.1f);
    room->showChat(1);
    driver.stepSeconds(1.0f);
    EXPECT_TRUE(panel->isVisible()) << "the close fade's end must not hide the reopened panel";
    EXPECT_EQ(panel->getOpacity(), 255);
    room->showChat(0);
    driver.stepSeconds(0.5f);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(BattleRoomTest, GameStartHandsTheSeatedPlayersInSeatOrder)
{
    Battle* room = openRoom();
    GameRoom received;
    received.song = 6;
    // The players arrive as seats 4, 1 and 2 but must be handed over by seat. Seat 3 is empty and
    // leaves no gap, so "c" ends up at index 2.
    received.players = {player("c", 4), player("me", 1), player("b", 2)};
    room->enterGameRoom(received);
    room->onGameStart();
    // The second start comes before any step and must not open a second game.
    room->onGameStart();
    driver.step();
    EXPECT_EQ(opened[QzSceneManage::BATTLE_GAME], 1) << "one battle game";
    const BattleGameInfo info = Manager::getBattleGameInfo();
    EXPECT_EQ(info.songIndex, 6);
    ASSERT_EQ(info.players.size(), 3u);
    EXPECT_EQ(info.players[0].id, "me");
    EXPECT_EQ(info.players[1].id, "b");
    EXPECT_EQ(info.players[2].id, "c");
}

TEST_F(BattleRoomTest, NamesWithPathCharactersAreShownSqueezedAndNeverUsedAsPaths)
{
    Battle* room = openRoom();
    PlayerInfo odd = player("odd", 2, "../../etc/passwd and a very long name that goes on and on and on");
    odd.avatar = "../../../../tmp/evil/x";
    GameRoom received;
    received.players = {player("me", 1), odd};
    room->enterGameRoom(received);
    auto* name = room->getSeats()[1].playerFrame->getChildByName<engine::Text>("nameText");
    EXPECT_EQ(name->getString(), odd.name);
    // The shown width is the label's own width times its horizontal scale, so a long name is
    // narrowed to 250 while its string stays whole. The extra 0.5 allows for rounding.
    EXPECT_LE(name->getContentSize().width * name->getScaleX(), 250.0f + 0.5f);
    // A slash in a pending file name would point into another folder, so the avatar value must not
    // be used there as it was received.
    for (const std::string& file : HttpAvatar::getInstance()->getPendingFiles()) {
        EXPECT_EQ(file.find('/'), std::string::npos) << file;
    }
}

} // namespace
