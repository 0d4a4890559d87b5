/*
 * Plays one song as a battle: the board runs as in BaseGame while scores go out and come in
 * through Network. init takes the song from the battle info, registers the listeners and builds
 * the board; update then ramps the speed, scrolls and uploads the score at intervals. A miss of
 * one's own, a fail push and an end push each store the result record and lead to openResult,
 * which opens the result scene at most once. A lost connection can hold that result back until the
 * reconnect is settled, or replace it with an alert that leads to the main scene.
 */
#include "gameplay/BattleGame.h"

#include "dialogs/AlertDialogLayer.h"
#include "dialogs/BattleWinDialogLayer.h"
#include "gameplay/FunctionLayer.h"
#include "network/Network.h"
#include "network/PomeloOnline.h"
#include "state/BattlePayout.h"
#include "state/Manager.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
// Scheduling and unscheduling must use the same key, or the guard would still fire after a
// successful reconnect.
const char* kDisconnectGuardKey = "BattleGame::disconnectUpdate";

// Turns down zero, negative, infinite and NaN values, since the tempo and tile beats end up in
// divisions.
bool usable(float value)
{
    return std::isfinite(value) && value > 0.0f;
}
} // namespace

BattleGame* BattleGame::create()
{
    return createRef<BattleGame>();
}

Scene* BattleGame::createScene()
{
    Scene* scene = Scene::create();
    if (BattleGame* game = create()) {
        scene->addChild(game);
    }
    return scene;
}

bool BattleGame::init()
{
    songIndex = Manager::getBattleGameInfo().songIndex;
    if (songIndex < 0 || songIndex >= Manager::getSongCount()) {
        log("BattleGame: song %d is not in the song table; no battle", songIndex);
        return false;
    }
    if (!BaseGame::init()) {
        return false;
    }
    ramp.reset();
    // Starting with a full interval makes the first running update upload at once.
    uploadTimer = kUploadInterval;
    handedOver = false;
    isTouchEnabled = false; // until the HUD's countdown ends
    functionLayer->speedUpCallback = [this](int partIndex, float factor) { onSpeedUp(partIndex, factor); };
    // At once rather than on the next frame: a push in between would be lost.
    addNetworkListener();
    initObject();
    return true;
}

void BattleGame::onExit()
{
    BaseGame::onExit();
    stopNetwork();
}

void BattleGame::initPianoInfo()
{
    pianoScore = Manager::getPianoScoreIndividuality(songIndex);
    const float bpm = static_cast<float>(pianoScore.baseBpm);
    const float tileBeats = Manager::getSongInfo(songIndex).tileBeats;
    if (!usable(bpm) || !usable(tileBeats)) {
        log("BattleGame: song %d has no usable tempo (%d) or tile beats (%g); playing at the default speed",
            songIndex, pianoScore.baseBpm, static_cast<double>(tileBeats));
        speed = kRowHeight / 0.6f;
        return;
    }
    // Seconds per row are seconds per beat times beats per tile: at 120 bpm and 0.5 beats a row
    // takes 0.25 seconds, so the board moves four rows a second.
    speed = kRowHeight / ((60.0f / bpm) * tileBeats);
}

void BattleGame::initTilePianoSounds()
{
    BaseGame::initTilePianoSounds();
    // The ramp counts beats from tileSounds, so the base class has to fill them first.
    ramp.countPartBeats(tileSounds);
}

void BattleGame::onSpeedUp(int partIndex, float factor)
{
    ramp.speedUp(speed, partIndex, factor, Manager::getSongInfo(songIndex).speedStep, pianoScore);
}

void BattleGame::update(float dt)
{
    if (state == GameState::READY || isPaused) {
        return;
    }
    // Caps the step after a stall, so that the board does not jump by the whole lost time; a
    // negative step becomes zero.
    dt = std::clamp(dt, 0.0f, kMaxFrame);
    if (state == GameState::PLAYING) {
        // The ramp changes speed before the base step, so this frame already scrolls at the new
        // value.
        ramp.advance(speed, dt);
    }
    BaseGame::update(dt);
    // The base step can end the game. gameOver has then sent the final score, and a periodic
    // upload must not follow it.
    if (isGameOver) {
        return;
    }
    uploadTimer += dt;
    if (uploadTimer >= kUploadInterval) {
        uploadTimer = 0.0f;
        networkUploadScore(false);
    }
}

void BattleGame::networkUploadScore(bool isOver)
{
    Network::getInstance()->uploadScore(
        functionLayer->getScore(), isOver, [](bool ok) { log(ok ? "上传成功！" : "上传失败！"); }, 2);
}

// ---------------------------------------------------------------- network

void BattleGame::addNetworkListener()
{
    // Every listener is registered under this object, which is how stopNetwork finds them again.
    // Also called after a reconnect.
    Network* network = Network::getInstance();
    network->addScoreChangeListener([this](std::vector<BattlePoint> list) { onPoint(std::move(list)); },
                                    this);
    network->addNetworkDisconnectionListener([this](QzInternetState s) { onConnectionLost(s); }, this);
    network->addGameFailListener([this] { onFail(); }, this);
    network->addGameEndListener([this](std::vector<BattlePoint> list) { onEnd(std::move(list)); }, this);
}

// The listeners capture this object, so they must be gone before it is. Any reconnect or upload
// still under way is stopped too.
void BattleGame::stopNetwork()
{
    Network* network = Network::getInstance();
    network->removeScoreChangeListener(this);
    network->removeNetworkDisconnectionListener(this);
    network->removeGameFailListener(this);
    network->removeGameEndListener(this);
    network->stopReconnect();
    network->stopUploadScore();
}

void BattleGame::onPoint(std::vector<BattlePoint> list)
{
    if (finalReceived_) {
        return; // a score push after the final result must not replace it
    }
    points = std::move(list);
    functionLayer->setBattleScores(points);
    // Once the own game or the battle is over, the result opens with the latest points.
    if (handedOver || isGameOver) {
        storeEndInfo(lastIsFail_);
    }
}

void BattleGame::onFail()
{
    goEndGameScene(true);
}

void BattleGame::onEnd(std::vector<BattlePoint> list)
{
    points = std::move(list);
    functionLayer->setBattleScores(points);
    finalReceived_ = true;
    goEndGameScene(false);
}

void BattleGame::storeEndInfo(bool isFail)
{
    lastIsFail_ = isFail;
    BattleEndInfo info;
    info.isFail = isFail;
    info.points = points;
    Manager::setBattleEndInfo(info);
}

// The guard keeps the final score from being uploaded twice. The listeners stay on during the
// wait, so points arriving before the result opens still reach the stored record.
void BattleGame::gameOver(bool fell)
{
    if (isGameOver) {
        return;
    }
    BaseGame::gameOver(fell);
    storeEndInfo(true);
    networkUploadScore(true);
    unscheduleUpdate();
    runAction(Sequence::create(DelayTime::create(kOwnOverWait), CallFunc::create([this] { openResult(); })));
}

void BattleGame::goEndGameScene(bool isFail)
{
    unscheduleUpdate();
    storeEndInfo(isFail);
    // The overlay exists only if an earlier end push opened it; a later one may change the
    // ranking, so its verdict is refreshed.
    if (winOverlay_ && !isFail) {
        winOverlay_->showOutcome(ownPlayerWins());
    }
    if (handedOver) {
        return; // a later push only refreshes the stored record and the HUD
    }
    handedOver = true;
    if (isFail) {
        runAction(Sequence::create(DelayTime::create(kFailWait), CallFunc::create([this] { openResult(); })));
        return;
    }
    BattleWinDialogLayer* overlay = BattleWinDialogLayer::create();
    if (!overlay) {
        // Without an overlay there is no callback to open the result, so it opens directly.
        openResult();
        return;
    }
    winOverlay_ = overlay;
    overlay->showOutcome(ownPlayerWins());
    initDialogLayer(overlay);
    overlay->callback = [this] { openResult(); };
}

// Coming first is not enough: the top rank also needs at least one coin, so a battle where
// everybody has 0 has no winner.
bool BattleGame::ownPlayerWins() const
{
    const std::string ownId = Manager::getMyPlayerInfo().id;
    const std::vector<BattleRank> ranks = rankBattlePoints(points, Manager::getBattleGameInfo().players);
    return !ownId.empty() && !ranks.empty() && ranks.front().player.id == ownId && ranks.front().coins >= 1;
}

// Several timers and callbacks can end up here, so resultOpened_ lets only one change the scene. A
// final result comes before the connection checks; after a disconnect the alert leads out instead.
void BattleGame::openResult()
{
    if (resultOpened_) {
        return;
    }
    if (finalReceived_) {
        // The final result is in hand: the link no longer matters.
        resultOpened_ = true;
        Manager::goBattleEndScene();
        return;
    }
    if (disconnected_) {
        return;
    }
    if (reconnecting_) {
        // The result would wait for a final push on a dead link and never
        // end: the reconnect's outcome opens it or the lost-connection alert.
        resultWaiting_ = true;
        return;
    }
    resultOpened_ = true;
    Manager::goBattleEndScene();
}

void BattleGame::onConnectionLost(QzInternetState s)
{
    if (finalReceived_) {
        return; // the result opens on time and settles without the link
    }
    // With no network, or after a kick, no reconnect is tried.
    if (s == QzInternetState::NO_NETWORK || PomeloOnline::getInstance()->wasLastLossKick()) {
        showDisconnectDialog();
        return;
    }
    // The guard runs alongside the reconnect, and whichever finishes first decides. If the guard
    // wins, stopNetwork also stops the attempt.
    scheduleOnce([this](float dt) { disconnectUpdate(dt); }, kReconnectGuard, kDisconnectGuardKey);
    reconnecting_ = true;
    Network::getInstance()->reconnect(
        [this](bool ok, GameRoom room) {
            unschedule(kDisconnectGuardKey);
            reconnecting_ = false;
            // A reconnect that returns a room without players counts as failed, because there is
            // no battle to go back to.
            if (ok && !room.players.empty()) {
                addNetworkListener();
                if (resultWaiting_) {
                    openResult();
                }
            } else {
                showDisconnectDialog();
            }
        },
        2);
}

void BattleGame::disconnectUpdate(float)
{
    showDisconnectDialog();
}

// Shown at most once, and not when a result is open or final. Setting disconnected_ also keeps a
// pending timer from opening the result over the alert.
void BattleGame::showDisconnectDialog()
{
    if (disconnected_ || resultOpened_ || finalReceived_) {
        return;
    }
    disconnected_ = true;
    unschedule(kDisconnectGuardKey);
    stopNetwork();
    pauseGame(true);
    AlertDialogLayer* alert = AlertDialogLayer::create("Please check your network connection.");
    if (!alert) {
        Manager::goScene(QzSceneManage::MAIN_SCENE);
        return;
    }
    initDialogLayer(alert);
    alert->okCallback = [] { Manager::goScene(QzSceneManage::MAIN_SCENE); };
}
