/*
 * Shows the ranked result of a battle and settles the player's coins. init draws the points held
 * by Manager; after that, score changes and the final result arrive through Network, and
 * setPlayerInfo ranks them and fills the four frames. The payout is booked while the player's own
 * frame is drawn with a final result. Leaving before that costs a penalty, and settled_ and paid_
 * limit penalty and payout to one each. Both buttons end in leaveTo, which tells the server and
 * then changes the scene.
 */
#include "scenes/BattleEnd.h"

#include "dialogs/AlertDialogLayer.h"
#include "network/Network.h"
#include "scenes/BattleSeatArt.h"
#include "state/Manager.h"
#include "ui/LanguageText.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {
constexpr float kAvatarSize = 127.0f;
constexpr float kFlagSize = 48.0f;
constexpr float kNameLimit = 370.0f;
constexpr float kNameSqueezed = 300.0f;
constexpr float kTipWidth = 650.0f;
constexpr float kWarningWidth = 660.0f;
const Color3B kWhite(255, 255, 255);
const Color3B kFinishedRed(255, 90, 90);

std::string translated(const std::string& key)
{
    return Manager::getLanguageText(key, {});
}
} // namespace

Scene* BattleEnd::createScene()
{
    Scene* scene = Scene::create();
    if (BattleEnd* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

BattleEnd* BattleEnd::create()
{
    return createRef<BattleEnd>();
}

bool BattleEnd::init()
{
    if (!BattleBase::init()) {
        return false;
    }
    settled_ = false;
    root_ = LayoutReader::createNode("battleEndScene.csb");
    if (!root_) {
        log("BattleEnd: battleEndScene.csb could not be loaded");
        return false;
    }
    addChild(root_);
    tipText_ = root_->getChildByName<Text>("tipText");
    warningText_ = root_->getChildByName<Text>("text");
    exitButton_ = root_->getChildByName<Widget>("exitButton");
    continueButton_ = root_->getChildByName<Widget>("continueButton");
    Node* playerNode = root_->getChildByName("playerNode");
    // All five are used later without a null check, so a missing one has to fail init.
    if (!tipText_ || !warningText_ || !exitButton_ || !continueButton_ || !playerNode) {
        log("BattleEnd: battleEndScene.csb lacks a node");
        return false;
    }
    for (Widget* button : {exitButton_, continueButton_}) {
        button->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
    }
    const LanguageStruct language = Manager::getLanguageStruct();
    if (!language.fontName.empty()) {
        tipText_->setFontName(language.fontName);
    }
    tipText_->setFontSize(tipText_->getFontSize() * language.fontScale);
    for (int j = 1; j <= 4; ++j) {
        Node* frame = playerNode->getChildByName("frame" + std::to_string(j));
        if (!frame) {
            log("BattleEnd: battleEndScene.csb lacks frame%d", j);
            return false;
        }
        if (Node* slot = frame->getChildByName("slot")) {
            // initPlayerInfo tints the slot red for a player who has finished; without this the
            // tint would reach the avatar inside it as well.
            slot->setCascadeColorEnabled(false);
        }
        setUpMaskedFlag(frame->getChildByName("countryNode"));
    }
    SetLanguageText(root_->getChildByName<Text>("Text_battle"), "", -1);
    SetLanguageText(continueButton_->getChildByName<Text>("text"), "", 150);
    SetLanguageTextNoChangeStr(
        warningText_,
        Manager::formatWithNumber(translated("The game is not over, leave will be deducted %d coins."),
                                  kLeavePenalty),
        kWarningWidth);
    warningText_->setVisible(true);

    const BattleEndInfo info = Manager::getBattleEndInfo();
    // Points without isFail count as final, so the payout can already happen here, inside init.
    // The texts and frames must therefore be ready before this call.
    setPlayerInfo(info.points, !info.isFail);
    // At once rather than on the first frame: a final result pushed while
    // the scenes swap must reach this scene, not the leaving game.
    addNetworkListener();
    effectNode = root_->getChildByName("bg");
    if (effectNode) {
        addBgEffect();
    }
    return true;
}

// Cleans up however the scene ends, because the listeners capture a plain this.
void BattleEnd::onExit()
{
    BattleBase::onExit();
    stopNetwork();
}

void BattleEnd::addNetworkListener()
{
    Network* network = Network::getInstance();
    network->addGameEndListener(
        [this](std::vector<BattlePoint> points) { setPlayerInfo(std::move(points), true); }, this);
    network->addScoreChangeListener(
        [this](std::vector<BattlePoint> points) { setPlayerInfo(std::move(points), false); }, this);
    // No final result can come over a lost link: say so rather than wait
    // on "Update Score..." for good; leaving still costs what it costs.
    network->addNetworkDisconnectionListener([this](QzInternetState) { onConnectionLost(); }, this);
}

// Counterpart of addNetworkListener. It also stops a leave request, so leaveTo must call it before
// making its own.
void BattleEnd::stopNetwork()
{
    Network* network = Network::getInstance();
    network->removeGameEndListener(this);
    network->removeScoreChangeListener(this);
    network->removeNetworkDisconnectionListener(this);
    network->stopLeaveGameRoom();
}

// An empty key clears the tip instead of being looked up.
void BattleEnd::setTip(const std::string& key)
{
    tipText_->setString(key.empty() ? std::string() : translated(key));
    fitWidth(tipText_, kTipWidth);
}

// Redraws the whole board. isFinal switches from the running view, with its warning and waiting
// tip, to the view with coins, and it is what permits the payout.
void BattleEnd::setPlayerInfo(std::vector<BattlePoint> points, bool isFinal)
{
    if (isFinal && paid_) {
        // One payment per battle: a repeated final result shows the one paid.
        points = paidPoints_;
    }
    if (!isFinal) {
        setTip("Update Score...");
    }
    const BattleGameInfo game = Manager::getBattleGameInfo();
    // Stored before the frames are drawn, because initPlayerInfo copies currentPoints_ into
    // paidPoints_ when it pays.
    currentPoints_ = points;
    ranks_ = rankBattlePoints(points, game.players);
    warningText_->setVisible(!isFinal);
    if (isFinal) {
        // Tells onConnectionLost that nothing more is awaited.
        finalShown_ = true;
    }
    Node* playerNode = root_->getChildByName("playerNode");
    // The rank decides the frame: ranks_[0] goes to frame1. With two ranked players, frame3 and
    // frame4 get an empty player, which hides their contents.
    for (size_t j = 0; j < 4; ++j) {
        Node* frame = playerNode->getChildByName("frame" + std::to_string(j + 1));
        if (j < ranks_.size()) {
            initPlayerInfo(frame, ranks_[j].player, ranks_[j].point, isFinal, isFinal ? ranks_[j].coins : 0);
        } else {
            initPlayerInfo(frame, PlayerInfo(), BattlePoint(), false, 0);
        }
    }
}

// More than a display method: drawing the own player with a final result also books the coins.
// amount is that player's change in coins and is ignored while isFinal is false.
void BattleEnd::initPlayerInfo(Node* frame, PlayerInfo player, BattlePoint point, bool isFinal, int amount)
{
    if (!frame) {
        return;
    }
    auto* name = frame->getChildByName<Text>("nameText");
    auto* score = frame->getChildByName<Text>("scoreNumText");
    Node* coinIcon = frame->getChildByName("coinIcon");
    auto* coinText = frame->getChildByName<Text>("coinNumText");
    Node* slot = frame->getChildByName("slot");
    Node* country = frame->getChildByName("countryNode");
    if (player.id.empty()) {
        for (Node* node : {static_cast<Node*>(name), static_cast<Node*>(score), coinIcon,
                           static_cast<Node*>(coinText), slot, country}) {
            if (node) {
                node->setVisible(false);
            }
        }
        return;
    }
    for (Node* node : {static_cast<Node*>(name), static_cast<Node*>(score), slot}) {
        if (node) {
            node->setVisible(true);
        }
    }
    showAvatar(slot ? dynamic_cast<Sprite*>(slot->getChildByName("avatar")) : nullptr, player.avatar,
               kAvatarSize);
    const bool own = player.id == Manager::getMyPlayerInfo().id;
    if (name) {
        name->setString(own ? translated("You") : player.name);
        const float width = name->getContentSize().width;
        // Names up to 370 wide keep their size, and a wider one is squeezed to 300: a width of 400
        // gives a scale of 0.75.
        name->setScaleX(width > kNameLimit ? kNameSqueezed / width : 1.0f);
    }
    if (score) {
        score->setString(std::to_string(point.point));
    }
    showCountryFlag(country, player.country, kFlagSize);
    // While the battle goes on the coins stay hidden, and a red slot marks a player whose isOver
    // is set.
    if (!isFinal) {
        if (coinIcon) {
            coinIcon->setVisible(false);
        }
        if (coinText) {
            coinText->setVisible(false);
        }
        if (slot) {
            slot->setColor(point.isOver ? kFinishedRed : kWhite);
        }
        return;
    }
    if (coinIcon) {
        coinIcon->setVisible(true);
    }
    if (coinText) {
        coinText->setVisible(true);
        // to_string writes the minus itself, so only zero and gains need a sign: 60 shows as +60,
        // -20 as -20.
        coinText->setString((amount >= 0 ? "+" : "") + std::to_string(amount));
    }
    if (slot) {
        slot->setColor(kWhite);
    }
    if (!own) {
        return;
    }
    if (!paid_) {
        // Paid also after a leave penalty: the final result is what was played for.
        paid_ = true;
        settled_ = true;
        paidPoints_ = currentPoints_;
        // A loss goes through the same call as a negative amount; the achievements count only from
        // a gain of 1.
        Manager::addCoinNumber(amount);
        if (amount >= 1) {
            Manager::addAchievementCollectNumber(AchievementType::BATTLE_WIN_TIMES, 1);
            Manager::addAchievementCollectNumber(AchievementType::BATTLE_WIN_COIN, amount);
        }
    }
    setTip(amount >= 1 ? "You win, please keep it." : "Do not be discouraged, try next time.");
}

void BattleEnd::onConnectionLost()
{
    if (finalShown_ || leaving_ || !getDialogStack().empty()) {
        return; // nothing left to wait for, or on the way out already
    }
    AlertDialogLayer* alert = AlertDialogLayer::create("Please check your network connection.");
    // Without an alert there is no OK to press, so the player leaves at once, on the same terms.
    if (!alert) {
        backClick();
        return;
    }
    initDialogLayer(alert);
    // A lost link is no free way out of a lost battle: the leave penalty holds.
    alert->okCallback = [this] { backClick(); };
}

void BattleEnd::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) {
        return;
    }
    if (type == Widget::TouchEventType::BEGAN) {
        button->runAction(FadeTo::create(0.05f, 150));
        Manager::playButtonClickSoundEffect();
        return;
    }
    if (type == Widget::TouchEventType::ENDED || type == Widget::TouchEventType::CANCELED) {
        button->runAction(FadeTo::create(0.3f, 255));
    }
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    if (button == exitButton_) {
        backClick();
    } else if (button == continueButton_) {
        continueClick();
    }
}

// Charges at most once. The payout sets settled_ too, so a player who has been paid owes nothing.
void BattleEnd::chargeLeavePenalty()
{
    if (!settled_) {
        settled_ = true;
        Manager::addCoinNumber(-kLeavePenalty);
    }
}

void BattleEnd::continueClick()
{
    if (leaving_) {
        return;
    }
    chargeLeavePenalty();
    // Checked after the penalty, so what counts is the coins really left. Below the limit the
    // player stays on this screen; pressing again shows the message again but takes no second
    // penalty.
    if (Manager::getCoinNumber() < kContinueCoins) {
        Manager::displayMessage(
            Manager::formatWithNumber(translated("Lack of coins, not less than %d coins."), kContinueCoins));
        return;
    }
    leaveTo(QzSceneManage::BATTLE);
}

void BattleEnd::backClick()
{
    if (leaving_) {
        return;
    }
    chargeLeavePenalty();
    leaveTo(QzSceneManage::MAIN_SCENE);
}

void BattleEnd::leaveTo(QzSceneManage scene)
{
    // Blocks further presses of both buttons and the connection alert while the leave request is
    // under way.
    leaving_ = true;
    stopNetwork();
    // Shared by the answer to the leave request and the timer below; gone_ lets only the first of
    // them change the scene.
    auto go = [this, scene] {
        if (!gone_) {
            gone_ = true;
            Manager::goScene(scene);
        }
    };
    Network* network = Network::getInstance();
    // Without a login no leave request is made, and the scene changes at once.
    if (!network->isLogin()) {
        go();
        return;
    }
    // go uses a plain this, so the reference keeps the layer alive until the answer comes.
    // isRunning then skips the change if the scene has already been left.
    RefPtr<BattleEnd> self(this);
    network->leaveGameRoom(
        [self, go](bool) {
            if (self->isRunning()) {
                go();
            }
        },
        2);
    // A missing answer must not hold the player here, so the change happens after kLeaveFallback
    // at the latest.
    runAction(Sequence::create(DelayTime::create(kLeaveFallback), CallFunc::create(go)));
}
