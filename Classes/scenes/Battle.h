/*
 * Declares the layer of the online battle room, which turns server events and button presses into
 * changes of four seats, a chat panel and a countdown. The handlers take their records by value,
 * so they can move them into seats_ or room_. Most of the work methods are public and can be
 * called one by one, but those that touch the layout need a successful init first.
 */
#pragma once

#include "scenes/BattleBase.h"

#include "records/GameRoom.h"
#include "records/GameTypes.h"
#include "records/PlayerInfo.h"

#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"

#include <array>
#include <string>

class LoadingDialogLayer;

namespace engine {
class ImageView;
class Scene;
class Text;
} // namespace engine

// The online battle room: connects, asks for a room, seats up to four
// players, chat bubbles and the start countdown, and hands the room to the
// battle game when the server starts it.
class Battle : public BattleBase {
public:
    // One seat: two nodes of the layout, found once in init, and the player shown there. An empty
    // player id means the seat is free.
    struct Player {
        engine::ImageView* chatFrame = nullptr;
        engine::Node* playerFrame = nullptr;
        PlayerInfo player;
    };

    static constexpr int kEntryCoins = 20;
    // Seconds allowed for a login and, separately, for a reconnect.
    static constexpr float kConnectTimeout = 30.0f;
    // Seconds to wait for the answer to a leave request before going home anyway.
    static constexpr float kLeaveFallback = 5.0f;
    static constexpr int kEmotionCount = 48;

    static engine::Scene* createScene();
    static Battle* create();
    bool init() override;
    void onExit() override;
    void backClick() override;

    void addNetWorkListener();
    void stopNetwork();
    void networkEnterGameRoom();
    void enterGameRoom(GameRoom room);
    void initGameRoom(GameRoom room);
    void initPlayers();
    bool initPlayer(Player seat);
    void gameStartCountdown();
    // 0 closes the panel, 1 shows the emotions, 2 the quick texts.
    void showChat(int mode);
    void showText(int seatIndex, std::string message);
    static int getEmotionIndex(std::string message);
    static std::string getEmotionStr(int index);
    void sendMessage(std::string message);
    void showDisconnectAlertDialog(std::string text, bool logout);
    void loginTimeOut(float dt);
    void goHomeScene();
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void emotionButtonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void quickTextListViewEventListener(engine::Ref* sender, engine::ListView::EventType type);

    // The room listeners' handlers.
    void onGameStart();
    void onConnectionLost(QzInternetState state);
    void onPlayerLeave(PlayerInfo player);
    void onPlayerEnter(PlayerInfo player);
    void onGameReadyStart(float seconds);
    void onReceiveMessage(int seat, std::string message);
    void onSeatChange(GameRoom room);

    const std::array<Player, 4>& getSeats() const { return seats_; }
    int getChatMode() const { return chatMode_; }
    const GameRoom& getRoom() const { return room_; }

private:
    void connect();
    void onConnected(bool ok);
    void onReconnected(bool ok, GameRoom room);
    void leaveTo(QzSceneManage scene);
    bool ownPlayerSeated() const;

    engine::Node* root_ = nullptr;
    engine::Node* roomPanel_ = nullptr;
    engine::Node* chatPanel_ = nullptr;
    engine::Text* tipText_ = nullptr;
    engine::Widget* quickTextButton_ = nullptr;
    engine::Widget* emotionButton_ = nullptr;
    engine::Widget* startButton_ = nullptr;
    engine::Widget* exitButton_ = nullptr;
    engine::Widget* closeButton_ = nullptr;
    LoadingDialogLayer* loadingDialog_ = nullptr;
    // Index i holds the player whose seatNum is i + 1.
    std::array<Player, 4> seats_;
    int chatMode_ = 0;
    // The last full room received; later enter, leave and seat events change only seats_.
    GameRoom room_;
    // Seconds left; the tick lowers it by one after showing it.
    float countdown_ = 0.0f;
    bool leaving_ = false;     // the leave request is on its way
    bool gone_ = false;        // a scene switch was asked for
    bool startFailed_ = false; // the battle game could not open
    // Set by the first connection alert and kept, so a second one cannot open and connect adds no
    // listeners after a failure.
    bool alerting_ = false;
};
