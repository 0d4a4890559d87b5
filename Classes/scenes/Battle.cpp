/*
 * Runs an online battle room from the first connection to the hand-over to the battle game. init
 * builds the layout with the room panel hidden and queues connect, which logs in if needed and
 * asks for a room. The reply fills seats_, and later server events change those seats and redraw
 * them through initPlayers. Chat and start requests go out through Network and come back as calls
 * on this layer. The room ends when the game opens, the player leaves or an alert reports a lost
 * connection; gone_, leaving_ and alerting_ keep each of these from starting twice.
 */
#include "scenes/Battle.h"

#include "dialogs/AlertDialogLayer.h"
#include "dialogs/LoadingDialogLayer.h"
#include "network/Network.h"
#include "network/PomeloOnline.h"
#include "scenes/BattleSeatArt.h"
#include "state/Manager.h"
#include "ui/LanguageText.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include <cstdlib>

using namespace engine;

namespace {
const Color3B kScrollBarColor(144, 171, 213);
const Color3B kDisabledColor(220, 220, 220);
const Color3B kEnabledColor(255, 255, 255);
constexpr float kAvatarSize = 166.0f;
constexpr float kFlagSize = 48.0f;
constexpr float kNameWidth = 250.0f;
constexpr float kTipWidth = 650.0f;
constexpr float kChatFade = 0.3f;
constexpr int kCountdownTag = 7001;
// Schedule key shared by the login and the reconnect limit, so one unschedule call ends whichever
// of them is pending.
const char* kLoginTimeOutKey = "Battle::loginTimeOut";

std::string translated(const std::string& key)
{
    return Manager::getLanguageText(key, {});
}

// Takes null because init passes whatever the layout lookups returned; a missing list simply goes
// without its styling.
void styleScrollBar(ScrollView* view)
{
    if (!view) {
        return;
    }
    view->setScrollBarEnabled(true);
    view->setScrollBarColor(kScrollBarColor);
    view->setScrollBarWidth(13.0f);
    view->setScrollBarOpacity(200);
}

// Press feedback of the room's buttons: a fade to 150 and, optionally, the click.
void pressFeedback(Node* button, Widget::TouchEventType type, bool click)
{
    if (type == Widget::TouchEventType::BEGAN) {
        button->runAction(FadeTo::create(0.05f, 150));
        if (click) {
            Manager::playButtonClickSoundEffect();
        }
    } else if (type == Widget::TouchEventType::ENDED || type == Widget::TouchEventType::CANCELED) {
        // A cancelled touch has to fade back too, or a finger sliding off would leave the button
        // at opacity 150.
        button->runAction(FadeTo::create(0.3f, 255));
    }
}
} // namespace

Scene* Battle::createScene()
{
    Scene* scene = Scene::create();
    if (Battle* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

Battle* Battle::create()
{
    return createRef<Battle>();
}

// Returns false when a node is missing that later code uses without a check. The quick text list,
// the emotion list and the close button may be absent, and their uses are guarded.
bool Battle::init()
{
    if (!BattleBase::init()) {
        return false;
    }
    chatMode_ = 0;
    countdown_ = 0.0f;
    root_ = LayoutReader::createNode("battleScene.csb");
    if (!root_) {
        log("Battle: battleScene.csb could not be loaded");
        return false;
    }
    addChild(root_);
    roomPanel_ = root_->getChildByName("layerNode");
    exitButton_ = root_->getChildByName<Widget>("exitButton");
    if (!roomPanel_ || !exitButton_) {
        log("Battle: battleScene.csb lacks layerNode or exitButton");
        return false;
    }
    Node* chatFrames = roomPanel_->getChildByName("chatFrameNode");
    Node* playerNode = roomPanel_->getChildByName("playerNode");
    startButton_ = roomPanel_->getChildByName<Widget>("startButton");
    quickTextButton_ = roomPanel_->getChildByName<Widget>("quickTextButton");
    emotionButton_ = roomPanel_->getChildByName<Widget>("emotionButton");
    chatPanel_ = roomPanel_->getChildByName("chatNode");
    tipText_ = roomPanel_->getChildByName<Text>("tipText");
    auto* rules = roomPanel_->getChildByName<Text>("text");
    if (!chatFrames || !playerNode || !startButton_ || !quickTextButton_ || !emotionButton_ || !chatPanel_ ||
        !tipText_) {
        log("Battle: battleScene.csb lacks a node of the room panel");
        return false;
    }
    closeButton_ = chatPanel_->getChildByName<Widget>("closeButton");
    auto* quickTexts = chatPanel_->getChildByPath<ListView>("quickTextFrame/listView");
    auto* emotions = chatPanel_->getChildByPath<ScrollView>("emotionFrame/scrollView");
    if (quickTexts) {
        quickTexts->addEventListener(
            [this](Ref* sender, ListView::EventType type) { quickTextListViewEventListener(sender, type); });
    }
    styleScrollBar(quickTexts);
    styleScrollBar(emotions);

    SetLanguageText(root_->getChildByName<Text>("Text_battle"), "", -1);

    // Layout names count seats from 1 and seats_ from 0: i = 2 binds chatFrame3 and playerFrame3.
    // Both nodes are required, since showText and initPlayer use them without a null check.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        seats_[i].chatFrame = chatFrames->getChildByName<ImageView>("chatFrame" + n);
        seats_[i].playerFrame = playerNode->getChildByName("playerFrame" + n);
        seats_[i].player = PlayerInfo();
        if (!seats_[i].chatFrame || !seats_[i].playerFrame) {
            log("Battle: battleScene.csb lacks seat %d", i + 1);
            return false;
        }
        seats_[i].chatFrame->setVisible(false);
        setUpMaskedFlag(seats_[i].playerFrame->getChildByName("countryNode"));
    }

    // The tag carries the zero-based index to emotionButtonTouch: button1 gets tag 0 and
    // emotion_1.png, button48 gets tag 47 and emotion_48.png. A button that the layout lacks is
    // skipped.
    for (int j = 0; emotions && j < kEmotionCount; ++j) {
        auto* button = dynamic_cast<Button*>(emotions->getChildByName("button" + std::to_string(j + 1)));
        if (!button) {
            continue;
        }
        const std::string picture = "emotion_" + std::to_string(j + 1) + ".png";
        button->loadTextures(picture, picture, picture, TextureResType::PLIST);
        button->setTag(j);
        button->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { emotionButtonTouch(sender, type); });
    }

    const LanguageStruct language = Manager::getLanguageStruct();
    // An empty font name keeps the layout's font; the scale below applies either way.
    if (!language.fontName.empty()) {
        tipText_->setFontName(language.fontName);
    }
    tipText_->setFontSize(tipText_->getFontSize() * language.fontScale);
    tipText_->setString("");

    // The dialog is optional: later uses check the pointer, so the room also works without it.
    loadingDialog_ = LoadingDialogLayer::create("Loading...");
    if (loadingDialog_) {
        loadingDialog_->showShelter(false);
        addChild(loadingDialog_, 1000);
    }

    SetLanguageTextNoChangeStr(
        rules,
        Manager::formatWithNumber(translated("Require %d coins each time challenge, winner will get all."),
                                  kEntryCoins),
        kTipWidth);
    SetLanguageText(startButton_->getChildByName<Text>("text"), "", 150);

    // One handler serves all five buttons and tells them apart by pointer. Only closeButton_ can
    // still be null here, as the others were checked above.
    for (Widget* button : {quickTextButton_, emotionButton_, exitButton_, startButton_, closeButton_}) {
        if (button) {
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }

    if (loadingDialog_) {
        loadingDialog_->show(true);
    }
    // The panel stays hidden until enterGameRoom. The exit button hangs on root_ and not on this
    // panel, so the player can give up while still connecting.
    roomPanel_->setVisible(false);
    exitButton_->setVisible(true);
    startButton_->setVisible(false);
    chatPanel_->setVisible(false);
    // Starting at 0 lets the first showChat fade the panel in.
    chatPanel_->setOpacity(0);

    // Queued as an action so that connecting starts after init has finished; a failure then opens
    // its alert on a fully built layer.
    runAction(CallFunc::create([this] { connect(); }));
    effectNode = root_->getChildByName("bg");
    if (effectNode) {
        addBgEffect();
    }
    return true;
}

// Covers each way off the screen. After backClick or an alert this is a second stopNetwork, so
// that method has to stay repeatable.
void Battle::onExit()
{
    BattleBase::onExit();
    stopNetwork();
}

// ---------------------------------------------------------------- connecting

void Battle::connect()
{
    Network* network = Network::getInstance();
    // An existing login goes straight to the room request. Otherwise logout is called first, and
    // its answer starts both the 30-second limit and the connection attempt, so time spent on the
    // logout does not count.
    if (network->isLogin()) {
        networkEnterGameRoom();
    } else {
        network->logout(false, [this] {
            scheduleOnce([this](float dt) { loginTimeOut(dt); }, kConnectTimeout, kLoginTimeOutKey);
            Network::getInstance()->connectGameServer([this](bool ok) { onConnected(ok); }, 2);
        });
    }
    // A failure inside the calls above already ended the room.
    if (!alerting_) {
        addNetWorkListener();
    }
}

void Battle::onConnected(bool ok)
{
    // The timer goes first whatever the result, or it would still fire and report a time-out for
    // an attempt that was already answered.
    unschedule(kLoginTimeOutKey);
    if (!ok) {
        showDisconnectAlertDialog("Please check your network connection.", true);
        return;
    }
    PlayerInfo me = Manager::getMyPlayerInfo();
    // A player without a picture gets a randomly picked default one before entering. The upload
    // has no callback, and the room request does not wait for it.
    if (me.avatar.empty()) {
        me.avatar = "avatar_" + std::to_string(Random::instance().randomInt(1, 2));
        Manager::setMyPlayerInfo(me);
        Network::getInstance()->uploadMyInfo(nullptr, 2);
    }
    networkEnterGameRoom();
}

// Reached when a login or reconnect has not answered within kConnectTimeout. The alert path then
// stops the pending requests through stopNetwork.
void Battle::loginTimeOut(float)
{
    showDisconnectAlertDialog("Connection timed out.", true);
}

// Each listener is registered with this as its key, and stopNetwork passes the same key to remove
// it. A listener added here needs its matching remove call there.
void Battle::addNetWorkListener()
{
    Network* network = Network::getInstance();
    network->addGameStartListener([this] { onGameStart(); }, this);
    network->addNetworkDisconnectionListener([this](QzInternetState state) { onConnectionLost(state); },
                                             this);
    network->addPlayerLeaveGameRoomListener([this](PlayerInfo player) { onPlayerLeave(std::move(player)); },
                                            this);
    network->addPlayerEnterGameRoomListener([this](PlayerInfo player) { onPlayerEnter(std::move(player)); },
                                            this);
    network->addGameReadyStartListener([this](float seconds) { onGameReadyStart(seconds); }, this);
    network->addReceiveMessageListener(
        [this](int seat, std::string message) { onReceiveMessage(seat, std::move(message)); }, this);
    network->addPlayerSeatChangeListener([this](GameRoom room) { onSeatChange(std::move(room)); }, this);
}

// Removes the seven room listeners and stops the pending requests. Their callbacks capture a plain
// this, so one left behind could reach a destroyed layer. It also stops a leave request, which is
// why backClick calls it before leaveGameRoom and not after.
void Battle::stopNetwork()
{
    Network* network = Network::getInstance();
    network->stopConnectGameServer();
    network->removeGameStartListener(this);
    network->removeGameReadyStartListener(this);
    network->removeReceiveMessageListener(this);
    network->removePlayerSeatChangeListener(this);
    network->removePlayerEnterGameRoomListener(this);
    network->removePlayerLeaveGameRoomListener(this);
    network->removeNetworkDisconnectionListener(this);
    network->stopReconnect();
    network->stopStartGame();
    network->stopQuickLogin();
    network->stopSendMessage();
    network->stopUploadMyInfo();
    network->stopEnterGameRoom();
    network->stopLeaveGameRoom();
}

// Used for the first entry and again after a reconnect whose room does not list the player. A
// refusal is not retried; it ends in the alert that leads home.
void Battle::networkEnterGameRoom()
{
    Network::getInstance()->enterGameRoom(
        [this](bool ok, GameRoom room) {
            if (ok) {
                enterGameRoom(std::move(room));
            } else {
                showDisconnectAlertDialog("Join the room failed, please try again later.", true);
            }
        },
        2);
}

void Battle::enterGameRoom(GameRoom room)
{
    // The dialog is hidden and not removed, because onConnectionLost shows it again. Its text and
    // shelter are set up here for that second use.
    if (loadingDialog_) {
        loadingDialog_->show(false);
        loadingDialog_->showShelter(true);
        loadingDialog_->setString("Connecting...");
    }
    roomPanel_->setVisible(true);
    initGameRoom(std::move(room));
}

// ---------------------------------------------------------------- seats

void Battle::initGameRoom(GameRoom room)
{
    room_ = std::move(room);
    // Records without an id are dropped first, because the seat loop stops at the first match: a
    // blank record with seatNum 2 listed ahead of a real player would leave seat 2 looking empty.
    room_.players.erase(std::remove_if(room_.players.begin(), room_.players.end(),
                                       [](const PlayerInfo& p) { return p.id.empty(); }),
                        room_.players.end());
    // Rebuilds all four seats, so a seat without a matching record ends up empty. seatNum counts
    // from 1: a player with seatNum 3 lands in seats_[2], and a number outside 1 to 4 matches no
    // seat.
    for (int i = 0; i < 4; ++i) {
        seats_[i].player = PlayerInfo();
        for (const PlayerInfo& player : room_.players) {
            if (player.seatNum == i + 1) {
                seats_[i].player = player;
                break;
            }
        }
    }
    initPlayers();
}

// Redraws the seats from seats_ and derives the state of the start button from them. Handlers must
// change seats_ first and then call this.
void Battle::initPlayers()
{
    const std::string ownId = Manager::getMyPlayerInfo().id;
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        if (initPlayer(seats_[i])) {
            ++count;
        }
        // Only the player in the first seat sees the start button. The test for an empty own id
        // matters because a free seat has an empty id too and would otherwise match it.
        if (!ownId.empty() && seats_[i].player.id == ownId) {
            startButton_->setVisible(i == 0);
        }
    }
    // With fewer than two players a running countdown has to end, or its next tick would overwrite
    // the waiting text. With two or more nothing is enabled here; that is left to
    // onGameReadyStart.
    if (count <= 1) {
        startButton_->setEnabled(false);
        startButton_->setColor(kDisabledColor);
        tipText_->stopAllActions();
        tipText_->setString(translated("Waiting for more player"));
        fitWidth(tipText_, kTipWidth);
    }
}

// Works on a copy of the seat, but the copied pointers still lead to the real nodes. Returns
// whether the seat is taken, which initPlayers counts.
bool Battle::initPlayer(Player seat)
{
    Node* frame = seat.playerFrame;
    auto* name = frame->getChildByName<Text>("nameText");
    auto* avatar = dynamic_cast<Sprite*>(frame->getChildByPath("slot/avatar"));
    Node* country = frame->getChildByName("countryNode");
    const bool occupied = !seat.player.id.empty();
    if (occupied) {
        if (avatar) {
            avatar->setVisible(true);
        }
        if (name) {
            name->setString(seat.player.id == Manager::getMyPlayerInfo().id ? translated("You")
                                                                            : seat.player.name);
        }
        showAvatar(avatar, seat.player.avatar, kAvatarSize);
        showCountryFlag(country, seat.player.country, kFlagSize);
    } else {
        if (name) {
            name->setString(translated("Waiting..."));
        }
        if (avatar) {
            avatar->setVisible(false);
        }
        if (country) {
            country->setVisible(false);
        }
    }
    fitWidth(name, kNameWidth);
    return occupied;
}

// ---------------------------------------------------------------- start

void Battle::onGameReadyStart(float seconds)
{
    countdown_ = seconds;
    // An earlier countdown is stopped first. Two running at once would both take seconds off
    // countdown_, and the number would drop twice as fast.
    tipText_->stopAllActions();
    gameStartCountdown();
    // Visibility stands for holding the first seat, as set by initPlayers, so other players'
    // buttons are left alone.
    if (startButton_->isVisible()) {
        startButton_->setEnabled(true);
        startButton_->setColor(kEnabledColor);
    }
}

// Shows the current value, takes one second off and queues itself again. The cast cuts fractions:
// 3.5 shows 3, then 2, 1 and 0, after which -0.5 is raised to 0. It goes on repeating 0 until the
// actions of tipText_ are stopped or the scene goes away.
void Battle::gameStartCountdown()
{
    if (countdown_ < 0.0f) {
        countdown_ = 0.0f;
    }
    tipText_->setString(
        Manager::formatWithNumber(translated("Room will start in %ds"), static_cast<int>(countdown_)));
    fitWidth(tipText_, kTipWidth);
    countdown_ -= 1.0f;
    Action* step =
        Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { gameStartCountdown(); }));
    step->setTag(kCountdownTag);
    tipText_->runAction(step);
}

void Battle::onGameStart()
{
    BattleGameInfo info;
    info.songIndex = room_.song;
    // Players are passed on in seat order with free seats left out, so a position in this list is
    // not a seat number.
    for (const Player& seat : seats_) {
        if (!seat.player.id.empty()) {
            info.players.push_back(seat.player);
        }
    }
    if (gone_ || startFailed_) {
        return;
    }
    // Raised before the switch is tried and taken back below if no next scene is pending, which is
    // how a refused switch is noticed.
    gone_ = true;
    Manager::goBattleGameScene(std::move(info));
    if (Director::getInstance().getNextScene()) {
        return;
    }
    // The battle game did not open (its song is not in the table): the room
    // must not lock. One alert, and every way out leads home.
    log("Battle: the battle game of song %d could not open", room_.song);
    gone_ = false;
    // Stays set, because the start listener is still registered: a further start event would
    // otherwise try the same song again.
    startFailed_ = true;
    exitButton_->setEnabled(true); // disabled by the start request
    AlertDialogLayer* alert = AlertDialogLayer::create("Join the room failed, please try again later.");
    // Without an alert there is nothing to press, so the player is sent out at once.
    if (!alert) {
        backClick();
        return;
    }
    initDialogLayer(alert);
    alert->okCallback = [this] { backClick(); };
}

// ---------------------------------------------------------------- arrivals

void Battle::onPlayerEnter(PlayerInfo player)
{
    // Checked before indexing: seatNum 4 maps to seats_[3], while 0 or 5 would fall outside the
    // array. A newcomer replaces whoever was noted for that seat.
    if (player.seatNum >= 1 && player.seatNum <= 4 && !player.id.empty()) {
        seats_[player.seatNum - 1].player = std::move(player);
    }
    initPlayers();
}

// Matched by id and not by seat number, so the right seat is cleared even if the event carries an
// outdated number.
void Battle::onPlayerLeave(PlayerInfo player)
{
    for (Player& seat : seats_) {
        if (!seat.player.id.empty() && seat.player.id == player.id) {
            seat.player = PlayerInfo();
        }
    }
    initPlayers();
}

void Battle::onSeatChange(GameRoom room)
{
    for (int i = 0; i < 4; ++i) {
        auto found = std::find_if(room.players.begin(), room.players.end(), [&](const PlayerInfo& p) {
            return !seats_[i].player.id.empty() && p.id == seats_[i].player.id;
        });
        if (found == room.players.end()) {
            seats_[i].player = PlayerInfo();
            continue;
        }
        const int b = found->seatNum;
        if (b == i + 1 || b < 1 || b > 4) {
            continue;
        }
        // Swapping keeps the occupant of the target seat instead of overwriting it. When A in seat
        // 1 and B in seat 2 trade places, i = 0 finds A's new number 2, swaps both entries and
        // renumbers them; at i = 1 A already fits and nothing moves.
        std::swap(seats_[i].player, seats_[b - 1].player);
        seats_[b - 1].player.seatNum = b;
        if (!seats_[i].player.id.empty()) {
            seats_[i].player.seatNum = i + 1;
        }
    }
    initPlayers();
}

// ---------------------------------------------------------------- chat

void Battle::showChat(int mode)
{
    // Mode 1 opens the emotions, 2 the quick texts, and 0 closes. Asking for the mode that is
    // already open falls through to the close, so a second press of the same button shuts the
    // panel.
    if (mode != 0 && mode != chatMode_) {
        chatMode_ = mode;
        // A close still fading out would hide the panel just opened.
        chatPanel_->stopAllActions();
        chatPanel_->setVisible(true);
        chatPanel_->runAction(FadeTo::create(kChatFade, 255));
        Node* emotions = chatPanel_->getChildByName("emotionFrame");
        Node* quickTexts = chatPanel_->getChildByName("quickTextFrame");
        if (emotions) {
            emotions->setVisible(mode == 1);
        }
        if (quickTexts) {
            quickTexts->setVisible(mode != 1);
        }
        return;
    }
    chatMode_ = 0;
    chatPanel_->stopAllActions();
    chatPanel_->runAction(Sequence::create(FadeTo::create(kChatFade, 0), Hide::create()));
}

// Returns the zero-based emotion of a message such as [EMO12], or a negative number for plain
// text. The digits run from position 4 to the bracket: [EMO12] reads 12 and gives 11, while [EMO]
// has no digits and gives -1. [EMO48] gives 47, the last emotion; [EMO49] is past the range and
// gives -1.
int Battle::getEmotionIndex(std::string message)
{
    const size_t marker = message.find("[EMO");
    if (marker == std::string::npos) {
        return -1;
    }
    const size_t close = message.find(']');
    std::string digits;
    if (message.size() > 4) {
        digits = (close == std::string::npos || close < 4) ? message.substr(4) : message.substr(4, close - 4);
    }
    // An optional sign and the leading digits, 0 when there are none; long
    // runs of digits are bounded so they cannot overflow.
    size_t pos = 0;
    bool negative = false;
    if (pos < digits.size() && (digits[pos] == '+' || digits[pos] == '-')) {
        negative = digits[pos] == '-';
        ++pos;
    }
    long value = 0;
    for (; pos < digits.size() && digits[pos] >= '0' && digits[pos] <= '9'; ++pos) {
        value = std::min(value * 10 + (digits[pos] - '0'), 1000000L);
    }
    const long index = (negative ? -value : value) - 1;
    return index > kEmotionCount - 1 ? -1 : static_cast<int>(index);
}

// The reverse of getEmotionIndex for 0 to 47: index 0 becomes [EMO1].
std::string Battle::getEmotionStr(int index)
{
    return "[EMO" + std::to_string(index + 1) + "]";
}

// Only logs the outcome. The sender's own bubble is not drawn here, because bubbles come solely
// from onReceiveMessage.
void Battle::sendMessage(std::string message)
{
    Network::getInstance()->sendMessage(
        std::move(message), [](bool ok) { log(ok ? "发送成功！" : "发送失败！"); }, 2);
}

void Battle::onReceiveMessage(int seat, std::string message)
{
    // Seats arrive counted from 1 and showText counts from 0; a message for another number is
    // dropped.
    if (seat >= 1 && seat <= 4) {
        showText(seat - 1, std::move(message));
    }
}

void Battle::showText(int seatIndex, std::string message)
{
    if (seatIndex < 0 || seatIndex > 3) {
        return;
    }
    ImageView* bubble = seats_[seatIndex].chatFrame;
    auto* text = bubble->getChildByName<Text>("text");
    auto* emotion = dynamic_cast<Sprite*>(bubble->getChildByName("emotion"));
    const int e = getEmotionIndex(message);
    // A tag that names no valid emotion, such as [EMO0] with its index -1, is shown as ordinary
    // text.
    if (e >= 0) {
        if (text) {
            text->setVisible(false);
        }
        // A picture fixes only the height and keeps the bubble's present width, while text sets
        // both.
        bubble->setContentSize(Size(bubble->getContentSize().width, 84.0f));
        if (emotion) {
            emotion->setVisible(true);
            emotion->setSpriteFrame("emotion_" + std::to_string(e + 1) + ".png");
        }
    } else {
        if (emotion) {
            emotion->setVisible(false);
        }
        if (text) {
            text->setVisible(true);
            text->setString(message);
            // Measured after setString, because the bubble is fitted to the new label: a label of
            // 200 by 30 gives a bubble of 250 by 80.
            const Size label = text->getContentSize();
            bubble->setContentSize(Size(label.width + 50.0f, label.height + 50.0f));
        }
    }
    // The picture sits in the middle of the bubble whatever its new size.
    const Size size = bubble->getContentSize();
    for (Node* child : {static_cast<Node*>(text), static_cast<Node*>(emotion)}) {
        if (child) {
            child->setPosition(size.width / 2.0f, size.height / 2.0f);
        }
    }
    bubble->setVisible(true);
    // The previous message's sequence must end first; its delayed Hide would otherwise cut the new
    // message short.
    bubble->stopAllActions();
    bubble->setOpacity(0);
    bubble->runAction(Sequence::create(FadeIn::create(0.2f), DelayTime::create(3.0f), FadeOut::create(0.2f),
                                       Hide::create()));
}

// ---------------------------------------------------------------- input

void Battle::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) {
        return;
    }
    pressFeedback(button, type, true);
    // Feedback comes before this test so that it sees each phase, while the action waits for the
    // release. A cancelled press therefore does nothing.
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    if (button == quickTextButton_) {
        showChat(2);
    } else if (button == emotionButton_) {
        showChat(1);
    } else if (button == exitButton_) {
        backClick();
    } else if (button == closeButton_) {
        showChat(0);
    } else if (button == startButton_) {
        // On success both buttons are locked, so the player cannot leave a room that is about to
        // start. If the game then does not open, onGameStart has to enable the exit button again.
        Network::getInstance()->startGame(
            [this](bool ok) {
                if (ok) {
                    startButton_->setEnabled(false);
                    exitButton_->setEnabled(false);
                }
            },
            2);
    }
}

void Battle::emotionButtonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) {
        return;
    }
    if (type == Widget::TouchEventType::BEGAN) {
        button->runAction(FadeTo::create(0.05f, 150));
        return;
    }
    if (type == Widget::TouchEventType::ENDED) {
        sendMessage(getEmotionStr(button->getTag()));
        showChat(0);
    }
    if (type == Widget::TouchEventType::ENDED || type == Widget::TouchEventType::CANCELED) {
        // The press fade has to be stopped before the reset, or it could carry on towards 150
        // afterwards.
        button->stopAllActions();
        button->setOpacity(255);
    }
}

void Battle::quickTextListViewEventListener(Ref* sender, ListView::EventType type)
{
    auto* list = dynamic_cast<ListView*>(sender);
    if (!list || type != ListView::EventType::ON_SELECTED_ITEM_END) {
        return;
    }
    // An index without an item, or an item without a label, sends nothing and leaves the panel
    // open.
    Widget* item = list->getItem(list->getCurSelectedIndex());
    auto* label = item ? item->getChildByName<Text>("text") : nullptr;
    if (!label) {
        return;
    }
    // The row's caption serves as the language key and the translated text is what goes out, so
    // the others read the sender's wording.
    sendMessage(translated(label->getString()));
    showChat(0);
}

// ---------------------------------------------------------------- endings

void Battle::onConnectionLost(QzInternetState state)
{
    // A kick is final: reconnecting would take the seat back from the
    // connection the server chose.
    if (state == QzInternetState::NO_NETWORK || PomeloOnline::getInstance()->wasLastLossKick()) {
        showDisconnectAlertDialog("Please check your network connection.", true);
        return;
    }
    // The limit is set before reconnect is called, so that an answer given at once can cancel it
    // in onReconnected. Set afterwards, it would outlive that answer.
    scheduleOnce([this](float dt) { loginTimeOut(dt); }, kConnectTimeout, kLoginTimeOutKey);
    if (loadingDialog_) {
        loadingDialog_->show(true);
    }
    Network::getInstance()->reconnect([this](bool ok, GameRoom room) { onReconnected(ok, std::move(room)); },
                                      2);
}

void Battle::onReconnected(bool ok, GameRoom room)
{
    unschedule(kLoginTimeOutKey);
    if (loadingDialog_) {
        loadingDialog_->show(false);
    }
    if (!ok) {
        showDisconnectAlertDialog("Please check your network connection.", true);
        return;
    }
    addNetWorkListener();
    const std::string ownId = Manager::getMyPlayerInfo().id;
    // Tells whether the returned room still lists this player. If so the seats are just redrawn;
    // if not, or if the own id is empty, a room is requested anew.
    const bool held = std::any_of(room.players.begin(), room.players.end(),
                                  [&](const PlayerInfo& p) { return !ownId.empty() && p.id == ownId; });
    if (held) {
        initGameRoom(std::move(room));
    } else {
        networkEnterGameRoom();
    }
}

// Stops the room's listeners and requests before the alert opens, so no later event changes the
// seats behind it. With logout set, the alert waits for the answer to the logout; pressing OK
// leads home.
void Battle::showDisconnectAlertDialog(std::string text, bool logout)
{
    if (alerting_ || gone_) {
        return; // one ending per room
    }
    alerting_ = true;
    stopNetwork();
    unschedule(kLoginTimeOutKey);
    if (loadingDialog_) {
        loadingDialog_->show(false);
    }
    auto open = [this, text] {
        AlertDialogLayer* alert = AlertDialogLayer::create(text);
        if (!alert) {
            goHomeScene();
            return;
        }
        initDialogLayer(alert);
        alert->okCallback = [this] { goHomeScene(); };
    };
    if (!logout) {
        open();
        return;
    }
    const LoginStatus status = Manager::getLoginStatus();
    RefPtr<Battle> self(this); // the logout may answer after the scene is gone
    Network::getInstance()->logout(status != LoginStatus::THIRD, [self, open] {
        // The reference keeps the object alive but not on screen. Once the scene has changed,
        // there is nowhere to open the alert.
        if (self->isRunning()) {
            open();
        }
    });
}

void Battle::goHomeScene()
{
    leaveTo(QzSceneManage::MAIN_SCENE);
}

void Battle::leaveTo(QzSceneManage scene)
{
    if (gone_) {
        return; // the answer and the fallback both lead here
    }
    gone_ = true;
    Manager::goScene(scene);
}

// Also false while the own id is empty, since free seats have empty ids as well.
bool Battle::ownPlayerSeated() const
{
    const std::string ownId = Manager::getMyPlayerInfo().id;
    return std::any_of(seats_.begin(), seats_.end(),
                       [&](const Player& seat) { return !ownId.empty() && seat.player.id == ownId; });
}

void Battle::backClick()
{
    if (leaving_ || gone_) {
        return;
    }
    leaving_ = true;
    stopNetwork();
    Network* network = Network::getInstance();
    // There is no seat to give back without a login or a seated player, for example when exit is
    // pressed while still connecting, so the way home needs no request.
    if (!network->isLogin() || Manager::getMyPlayerInfo().id.empty() || !ownPlayerSeated()) {
        goHomeScene();
        return;
    }
    RefPtr<Battle> self(this);
    network->leaveGameRoom(
        [self](bool) {
            if (self->isRunning()) {
                self->goHomeScene();
            }
        },
        2);
    // Leads home after 5 seconds even when the leave request gets no answer. If both arrive, gone_
    // lets only the first change the scene.
    runAction(
        Sequence::create(DelayTime::create(kLeaveFallback), CallFunc::create([this] { goHomeScene(); })));
}
