// The result scene's rank panel, social buttons, navigation and leaving.
#include "scenes/End.h"

#include "dialogs/BaseFacebookLogin.h"
#include "dialogs/RankingLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "gameplay/Game.h"
#include "gameplay/GameCannotStart.h"
#include "network/Facebook.h"
#include "network/HttpAvatar.h"
#include "network/Network.h"
#include "parsers/StringReplace.h"
#include "platform/AdMobManager.h"
#include "scenes/TopLayer.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

#include <cstdio>
#include <string>

using namespace engine;

namespace {

// Serves both as the width the placeholder is scaled to and as the side of the square asked for a
// downloaded picture.
constexpr float kAvatarWidth = 108.0f;
const Color3B kPressedTint(200, 200, 200);

// The frame is set before the width is read, because the scale has to come from the new picture: a
// frame 216 wide gets 108 / 216 = 0.5. A zero width is skipped to avoid dividing by it.
void showDefaultAvatar(Sprite* avatar)
{
    if (!avatar) {
        return;
    }
    avatar->setSpriteFrame("avatar_1.png");
    const float width = avatar->getContentSize().width;
    if (width > 0.0f) {
        avatar->setScale(kAvatarWidth / width);
    }
}

void setShown(Node* node, bool shown)
{
    if (node) {
        node->setVisible(shown);
    }
}

// A tab's picture and its slide to the selected or the resting height; its
// label takes the colour that reads on that picture.
void showTab(Button* tab, bool selected)
{
    // The look of a tab sits in its "icon" child. A null tab or a missing icon leaves everything
    // as it was.
    auto* icon = tab ? tab->getChildByName<ImageView>("icon") : nullptr;
    if (!icon) {
        return;
    }
    icon->loadTexture(selected ? "ending_ui_button_1.png" : "ending_ui_button_2.png", TextureResType::PLIST);
    // The target is absolute, so selecting a tab that is already selected moves it nowhere instead
    // of pushing it higher.
    icon->runAction(MoveTo::create(0.1f, Vec2(93.5f, selected ? 10.0f : 0.0f)));
    if (auto* label = icon->getChildByName<Text>("Text_name")) {
        label->setTextColor(selected ? Color4B(255, 255, 255, 255) : Color4B(93, 92, 101, 255));
    }
}

} // namespace

// The flags are raised by onRankReceived on a successful answer with entries and cleared by
// onFacebookLoginDone. Until then showRank has to ask the network.
bool End::isRankCached(RankAreaType area) const
{
    return area == RankAreaType::GLOBAL ? globalRankValid : friendRankValid;
}

// --- the rank panel ---

void End::showRank(GameModel model, RankAreaType area)
{
    // Without the panel nothing is switched and no request goes out.
    Node* rankBg = rootNode->getChildByName("rankbg");
    if (!rankBg) {
        return;
    }
    // The type goes into the request alone; the two caches are told apart by area only.
    const RankSongType type = model == GameModel::CHALLENGE ? RankSongType::SPEED : RankSongType::SONG;
    const bool signedIn = Facebook::getInstance()->isLoggedIn();
    // Frame names count from 1, while refreshPersonInfo takes rows from 0. Frames the layout lacks
    // are skipped by setShown.
    const auto showFrames = [rankBg](int last, bool shown) {
        for (int i = 1; i <= last; ++i) {
            setShown(rankBg->getChildByName("playerFrame" + std::to_string(i)), shown);
        }
    };
    if (area == RankAreaType::FRIENDS) {
        showTab(friendButton, true);
        showTab(globalButton, false);
        // The friends tab depends on the login: signed out, the login button replaces the share
        // button and the frames are hidden.
        setShown(fbButton, !signedIn);
        setShown(shareButton, signedIn);
        showFrames(signedIn ? 5 : 4, signedIn);
        // A cached list is drawn at once and ends the call, so going back and forth between the
        // tabs costs one successful request for each area.
        if (friendRankValid) {
            refreshRank(friendRanks);
            setShown(loadingIcon, false);
            return;
        }
    } else {
        setShown(fbButton, false);
        if (signedIn) {
            setShown(shareButton, true);
        }
        showFrames(4, true);
        showTab(friendButton, false);
        showTab(globalButton, true);
        if (globalRankValid) {
            refreshRank(globalRanks);
            setShown(loadingIcon, false);
            return;
        }
    }
    setShown(loadingIcon, true);
    // The request may outlast the scene, so the callback holds the token weakly. An expired token
    // means the scene is destroyed, a false one that it has left or begun a switch; in both cases
    // `this` must not be used.
    std::weak_ptr<bool> alive = alive_;
    Network::getInstance()->getRank(
        0, 3, area, type,
        [this, alive, area](bool ok, std::vector<PlayerInfo> list) {
            const auto token = alive.lock();
            if (token && *token) {
                onRankReceived(area, ok, std::move(list));
            }
        },
        2);
}

// A failed or empty answer returns before a flag is raised, so the next showRank for that area
// asks again.
void End::onRankReceived(RankAreaType area, bool ok, std::vector<PlayerInfo> list)
{
    if (!ok) {
        return;
    }
    log("获取自己数据成功");
    if (list.empty()) {
        return;
    }
    if (area == RankAreaType::GLOBAL) {
        // Stored as a copy, because refreshRank may drop an entry from the list it receives and
        // the cache has to keep the full answer.
        globalRanks = list;
        globalRankValid = true;
    } else {
        friendRanks = list;
        friendRankValid = true;
    }
    refreshRank(std::move(list));
}

// Fills rows 0 to 2 from the start of the list and row 3 from its last entry. Four entries fill
// the four rows in order; with three, the third appears in row 2 and again in row 3. A list of two
// loses its second entry first, so the remaining one fills rows 0 and 3.
void End::refreshRank(std::vector<PlayerInfo> list)
{
    setShown(loadingIcon, false);
    if (list.size() == 2) {
        list.pop_back();
    }
    if (list.empty()) {
        return;
    }
    Node* rankBg = rootNode->getChildByName("rankbg");
    for (size_t i = 0; i < 3; ++i) {
        if (i < list.size()) {
            refreshPersonInfo(list[i], static_cast<int>(i));
            continue;
        }
        Node* frame = rankBg ? rankBg->getChildByName("playerFrame" + std::to_string(i + 1)) : nullptr;
        if (!frame) {
            continue;
        }
        // A row without an entry keeps its frame but loses its texts, medal and picture, or the
        // values of an earlier, longer list would stay on screen.
        for (const char* name : {"num", "nameText", "Sprite_num", "score"}) {
            setShown(frame->getChildByName(name), false);
        }
        showDefaultAvatar(frame->getChildByPath<Sprite>("slot/avatar"));
    }
    refreshPersonInfo(list.back(), 3);
}

// The row counts from 0, so row 3 is playerFrame4. Each child is tested on its own, and a frame
// lacking one still shows the others.
void End::refreshPersonInfo(const PlayerInfo& player, int row)
{
    Node* rankBg = rootNode->getChildByName("rankbg");
    Node* frame = rankBg ? rankBg->getChildByName("playerFrame" + std::to_string(row + 1)) : nullptr;
    if (!frame) {
        return;
    }
    auto* nameText = frame->getChildByName<Text>("nameText");
    auto* score = frame->getChildByName<Text>("score");
    auto* num = frame->getChildByName<Text>("num");
    auto* medal = frame->getChildByName<Sprite>("Sprite_num");
    setShown(nameText, true);
    setShown(score, true);
    if (score) {
        score->enableOutline(score->getTextColor(), 1);
    }
    auto* avatar = frame->getChildByPath<Sprite>("slot/avatar");
    // The placeholder goes in before the download is queued. A reused row then does not keep the
    // previous player's picture while waiting, and a player without an avatar still gets one.
    showDefaultAvatar(avatar);
    if (avatar && !player.avatar.empty()) {
        std::string fileName = player.avatar;
        // Slashes in the avatar address would be taken for directories in a file name: "a/b.jpg"
        // becomes "a-b.jpg".
        myStringReplace(fileName, "/", "-");
        HttpAvatar::getInstance()->pushBack(player.avatar, avatar, fileName, Size(kAvatarWidth, kAvatarWidth),
                                            HttpAvatar::AvatarInfo::JPG);
    }
    if (nameText) {
        nameText->setTextHorizontalAlignment(TextHAlignment::Center); // under the avatar, like the score
        SetTextLimitWidth(nameText, player.name, 110);
    }
    if (num) {
        num->setString(std::to_string(player.rank));
    }
    // Ranks 1 to 3 have a medal picture named after the rank. The range is tested before the name
    // is built, so rank 4, or 0, is shown as a number and asks for no picture.
    const bool medalled = player.rank >= 1 && player.rank <= 3;
    if (medal && medalled) {
        medal->setSpriteFrame("ending_ui_icon_" + std::to_string(player.rank) + ".png");
    }
    setShown(medal, medalled);
    setShown(num, !medalled);
    if (score) {
        if (resultModel() == GameModel::CHALLENGE) {
            char text[32];
            // The speed is held in thousandths: 5234 is shown as "5.234".
            std::snprintf(text, sizeof text, "%.3f", static_cast<double>(player.speed) / 1000.0);
            score->setString(text);
        } else {
            score->setString(std::to_string(player.point));
        }
    }
}

// The argument is ignored, so the global tab opens after a failure as well as after a success.
void End::openGlobalRankTab(bool)
{
    if (globalButton) {
        globalButton->setColor(Color3B::white());
    }
    showRank(resultModel(), RankAreaType::GLOBAL);
}

// --- social ---

void End::loginFB(RankAreaType area)
{
    // A player already signed in gets no dialog, and the cached lists stay valid.
    if (Facebook::getInstance()->isLoggedIn()) {
        return;
    }
    BaseFacebookLogin* login = BaseFacebookLogin::create();
    if (!login) {
        return;
    }
    addChild(login, 9999);
    std::weak_ptr<bool> alive = alive_;
    login->facebookLoginRequest(false, [this, alive, area] {
        const auto token = alive.lock();
        if (token && *token) {
            onFacebookLoginDone(area);
        }
    });
}

void End::onFacebookLoginDone(RankAreaType area)
{
    // A newly signed-in player has other friends and another own entry.
    friendRankValid = false;
    globalRankValid = false;
    // With both flags down, showRank has to send a new request instead of drawing the old list.
    showRank(Manager::getGameModel(), area);
}

// Only an ended touch returns true, so a listener acts once for each completed press. A cancelled
// touch just takes the tint back.
bool End::panelTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* widget = dynamic_cast<Node*>(sender);
    if (!widget) {
        return false;
    }
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        Manager::playButtonClickSoundEffect();
        widget->setColor(kPressedTint);
        return false;
    case Widget::TouchEventType::ENDED:
        widget->setColor(Color3B::white());
        return true;
    case Widget::TouchEventType::CANCELED:
        widget->setColor(Color3B::white());
        return false;
    case Widget::TouchEventType::MOVED:
        return false;
    }
    return false;
}

void End::rankTouchListener(Ref* sender, Widget::TouchEventType type)
{
    if (!panelTouch(sender, type)) {
        return;
    }
    const GameModel model = resultModel() == GameModel::CHALLENGE ? GameModel::CHALLENGE : GameModel::NORMAL;
    // A sender other than the friends button opens the global tab.
    showRank(model, sender == friendButton ? RankAreaType::FRIENDS : RankAreaType::GLOBAL);
}

void End::textTouchListener(Ref* sender, Widget::TouchEventType type)
{
    if (!panelTouch(sender, type)) {
        return;
    }
    RankingLayer* ranking = RankingLayer::create();
    if (!ranking) {
        return;
    }
    // The type is set before initDialogLayer receives the dialog.
    ranking->setRankType(RankAreaType::GLOBAL,
                         resultModel() == GameModel::CHALLENGE ? RankSongType::SPEED : RankSongType::SONG);
    initDialogLayer(ranking);
}

void End::fbTouchListener(Ref* sender, Widget::TouchEventType type)
{
    if (panelTouch(sender, type)) {
        loginFB(RankAreaType::FRIENDS);
    }
}

void End::shareTouchListener(Ref* sender, Widget::TouchEventType type)
{
    if (!panelTouch(sender, type)) {
        return;
    }
    // Signed out, the press starts a login that ends on the global tab. The share is not resumed
    // afterwards; it takes another press.
    if (Facebook::getInstance()->isLoggedIn()) {
        Facebook::getInstance()->share(FacebookShareType::PLAYING, 0);
    } else {
        loginFB(RankAreaType::GLOBAL);
    }
}

void End::inviteTouchListener(Ref* sender, Widget::TouchEventType type)
{
    if (!panelTouch(sender, type)) {
        return;
    }
    // Works like the share button: a login started here does not go on to the invitation.
    if (Facebook::getInstance()->isLoggedIn()) {
        Manager::inviteFriend();
    } else {
        loginFB(RankAreaType::GLOBAL);
    }
}

// --- video ---

void End::onVideoAdLoaded(bool loaded)
{
    if (!videoButton) {
        return;
    }
    // Until a video is loaded the button is both disabled and hidden.
    videoButton->setEnabled(loaded);
    videoButton->setVisible(loaded);
    if (auto* text2 = videoButton->getChildByName<Text>("text2")) {
        // A plain string: the label keeps the language font it was given at build.
        text2->setString(Manager::getLanguageText(loaded ? "Get free coins." : "Loading Video...", {}));
        const float width = text2->getContentSize().width;
        // A text wider than 310 is squeezed to fit: 400 gives a factor of 0.775. The explicit 1.0
        // undoes an earlier squeeze when the new text is shorter.
        text2->setScaleX(width > 310.0f ? 310.0f / width : 1.0f);
    }
}

// --- the bottom buttons and leaving ---

bool End::canStart(int song)
{
    if (Game::canPlay(song)) {
        return true;
    }
    showGameCannotStart();
    return false;
}

bool End::beginSwitch()
{
    // A second request is refused, which keeps backClick from switching scenes twice.
    if (switchAsked_) {
        return false;
    }
    switchAsked_ = true;
    // The next scene is set up now and may already have asked for its ranking; an
    // answer handed over before this frame ends must not make the result ask for
    // its own in its place.
    *alive_ = false;
    return true;
}

void End::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    // Set once a restart or the next song is under way. Later touches are dropped before any
    // feedback, so a second press cannot spend another life.
    if (isLeaving) {
        return;
    }
    auto* button = dynamic_cast<Button*>(sender);
    HandleButtonPress(button, type, [this, button] {
        if (button == backButton) {
            backClick();
        } else if (button == restartButton) {
            // Tested before the life is spent, so a press that cannot lead to a game costs
            // nothing.
            if (!topLayer || switchAsked_) {
                return;
            }
            const bool challenge = resultModel() == GameModel::CHALLENGE;
            // A challenge costs two lives, a normal game one.
            Manager::useLife(challenge ? 2 : 1);
            isLeaving = true;
            challenge ? topLayer->goChallengeGameScene()
                      : topLayer->goGameScene(Manager::getCurGameSongIndex());
        } else if (button == nextButton) {
            // canStart comes last because it may show the player a message; the silent conditions
            // are settled first. A negative index, its initial value, means there is no next song.
            if (!topLayer || switchAsked_ || nextSongIndex < 0 || !canStart(nextSongIndex)) {
                return;
            }
            Manager::useLife(1);
            isLeaving = true;
            topLayer->goGameScene(nextSongIndex);
        } else if (button == videoButton) {
            // Leaves isLeaving alone, so the result scene stays usable after the video.
            AdMobManager::getInstance()->showVideoAd();
        }
    });
}

void End::backClick()
{
    if (beginSwitch()) {
        Manager::goScene(static_cast<QzSceneManage>(Manager::getLastFunctionScene()));
    }
}

void End::onExit()
{
    stopCountSound();
    BaseFunction::onExit();
    *alive_ = false;
    // The listener is registered under this scene's pointer in a singleton that outlives it, so it
    // has to be taken out here.
    AdMobManager::getInstance()->removeVideoAdIsLoadedListener(this);
    // The song record and player uploads go on with their retries; their
    // answers and any rank answer now reach nobody. A rank request is not
    // stopped: the next scene may already have made its own.
}
