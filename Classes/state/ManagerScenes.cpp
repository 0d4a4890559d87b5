// Scene switching, hand-over records, home click, spinner and login state.
#include "state/ManagerState.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Sprite.h"
#include "state/ManagerSeams.h"
#include "state/SceneTable.h"

using manager_detail::state;

namespace manager_detail {
// The one RunState is built on the first call and lives until the program ends. The reference is
// to that same object, so a write made here is seen by the sound and other units of Manager at
// once.
RunState& state()
{
    static RunState runState;
    return runState;
}
} // namespace manager_detail

namespace {
engine::UserDefault& store()
{
    return engine::UserDefault::getInstance();
}

// The user id is part of the key, so the lists of several accounts stay side by side: id "42"
// reads and writes "__facebook__userid__42__friends__list__key__".
std::string friendsKey(const std::string& userId)
{
    return "__facebook__userid__" + userId + "__friends__list__key__";
}
} // namespace

void Manager::goScene(QzSceneManage id)
{
    // Notes still queued by the old scene are dropped before the new layer exists. Done after
    // create, this would also drop notes the layer queues while it sets itself up.
    clearPianoSounds();
    // The new layer sets itself up now, while the old scene still runs; the
    // engine swaps them at the end of this frame.
    engine::Layer* layer = SceneTable::create(id);
    // The running scene stays, and lastFunctionScene keeps its value. SceneTable::create has
    // already logged the reason.
    if (!layer) {
        return;
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    // Only these three ids are remembered. Going from MAIN_SCENE to GAME and then END leaves
    // MAIN_SCENE as the last function scene.
    if (id == QzSceneManage::MAIN_SCENE || id == QzSceneManage::REWARD || id == QzSceneManage::SETTINGS) {
        state().lastFunctionScene = static_cast<int>(id);
    }
    engine::Director::getInstance().replaceScene(scene);
}

// The mode and song are written before goScene, because goScene creates the layer at once and its
// set-up may already read them.
void Manager::goGameScene(int song)
{
    state().currentGameModel = GameModel::NORMAL;
    setLastPlaySoundIndex(song);
    state().curGameSongIndex = song;
    state().curRankSongIndex = song;
    goScene(QzSceneManage::GAME);
}

void Manager::goChallengeGameScene()
{
    state().currentGameModel = GameModel::CHALLENGE;
    goScene(QzSceneManage::CHALLENGE_GAME);
}

void Manager::goBattleGameScene(BattleGameInfo info)
{
    state().currentGameModel = GameModel::BATTLE;
    state().battleGameInfo = std::move(info);
    goScene(QzSceneManage::BATTLE_GAME);
}

// The game mode is left alone, so getGameModel still tells the end scene which kind of game has
// just finished.
void Manager::goEndScene(GameOverInfo info)
{
    state().endGameInfo = info;
    goScene(QzSceneManage::END);
}

// Takes no record itself: setBattleEndInfo has to come first, or getBattleEndInfo still returns
// the previous battle's record.
void Manager::goBattleEndScene()
{
    goScene(QzSceneManage::BATTLE_END);
}

int Manager::getLastFunctionScene()
{
    return state().lastFunctionScene;
}
GameModel Manager::getGameModel()
{
    return state().currentGameModel;
}
int Manager::getCurGameSongIndex()
{
    return state().curGameSongIndex;
}
int Manager::getCurRankSongIndex()
{
    return state().curRankSongIndex;
}
void Manager::setCurRankSongIndex(int song)
{
    state().curRankSongIndex = song;
}
GameOverInfo Manager::getEndGameInfo()
{
    return state().endGameInfo;
}
BattleGameInfo Manager::getBattleGameInfo()
{
    return state().battleGameInfo;
}
void Manager::setBattleEndInfo(BattleEndInfo info)
{
    state().battleEndInfo = std::move(info);
}
BattleEndInfo Manager::getBattleEndInfo()
{
    return state().battleEndInfo;
}

// There is one slot, so a new listener replaces the old one. The owner is only compared as an
// address and never used as an object.
void Manager::addHomeClickListener(std::function<void()> listener, const void* owner)
{
    state().homeClickListener = std::move(listener);
    state().homeClickOwner = owner;
}

void Manager::removeHomeClickListener(const void* owner)
{
    // If screen A registers, then B, a late removal by A does not match and B keeps the slot. A
    // null owner skips the check and clears the slot whoever holds it.
    if (owner && owner != state().homeClickOwner) {
        return; // a newer screen holds the slot now
    }
    state().homeClickListener = nullptr;
    state().homeClickOwner = nullptr;
}

void Manager::homeClick()
{
    if (state().homeClickListener) {
        // The copy keeps the function alive during the call: a listener that switches scenes or
        // removes itself would otherwise destroy the function object that is running.
        const auto listener = state().homeClickListener;
        listener();
    }
}

void Manager::displayMessage(const std::string& key)
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) {
        engine::log("Manager::displayMessage: no scene for \"%s\"", key.c_str());
        return;
    }
    engine::Node* toast = manager_detail::seams().makeToast(getLanguageText(key, {}));
    if (toast) {
        toast->setPosition(0, 0);
        scene->addChild(toast, 999);
    }
}

void Manager::showLoading(engine::Node* parent)
{
    // loadingLayer tracks a single spinner. Without this call an earlier one would stay in its
    // parent with nothing left to remove it.
    hideLoading();
    engine::Node* holder = engine::Node::create();
    holder->setPosition(0, 0);
    const engine::Size win = engine::Director::getInstance().getWinSize();
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("common_ui_icon_loading.png");
    icon->setPosition(win.width / 2.0f, win.height / 2.0f);
    holder->addChild(icon);
    // The icon jumps 30 degrees in no time, then waits 0.3 s, so a full turn takes 12 steps or 3.6
    // s.
    icon->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::RotateBy::create(0.0f, 30.0f), engine::DelayTime::create(0.3f))));
    engine::Node* target = parent ? parent : engine::Director::getInstance().getRunningScene();
    if (!target) {
        engine::log("Manager::showLoading: no scene to show the spinner on");
        return;
    }
    target->addChild(holder, 999);
    // The RefPtr holds its own reference, so the holder outlives a parent that is destroyed first
    // and hideLoading can still call it.
    state().loadingLayer = holder;
}

void Manager::hideLoading()
{
    // With no spinner up this does nothing, so callers need not pair it with showLoading. The
    // reference is released only after the node has left its parent.
    if (state().loadingLayer) {
        state().loadingLayer->removeFromParent();
        state().loadingLayer.reset();
    }
}

LoginStatus Manager::getLoginStatus()
{
    return state().loginStatus;
}
// The status lives in RunState alone and is back to NONE at each start, unlike the Facebook fields
// below, which go to UserDefault.
void Manager::setLoginStatus(LoginStatus status)
{
    state().loginStatus = status;
}

FacebookInfo Manager::getLoginFacebook()
{
    FacebookInfo info;
    info.userId = store().getString("__login__facebook__userid__key__", "");
    info.userName = store().getString("__login__facebook__username__key__", "");
    info.avatar = store().getString("__login__facebook__avatar__key__", "");
    return info;
}

// The three keys must stay the same as in getLoginFacebook. Storing empty fields reads back just
// like a login that was never stored.
void Manager::setLoginFacebook(FacebookInfo info)
{
    store().setString("__login__facebook__userid__key__", info.userId);
    store().setString("__login__facebook__username__key__", info.userName);
    store().setString("__login__facebook__avatar__key__", info.avatar);
}

// Without a stored list the result is "{}", an empty JSON object, so a caller can parse it without
// a special case.
std::string Manager::getFacebookFriendsList(std::string userId)
{
    return store().getString(friendsKey(userId), "{}");
}

void Manager::setFacebookFriendsList(std::string userId, std::string json)
{
    store().setString(friendsKey(userId), json);
}
