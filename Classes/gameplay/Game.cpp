/*
 * Runs one song from its first tiles to its result. init() loads the score, derives the start
 * speed and cuts the tile sounds in that order, then creates tiles until no more are wanted. From
 * then on the function layer's callbacks drive the stages: speed steps, then bonus time, whose
 * timer ends the coin rows, then endless rush once the last coin has gone. A miss leads through
 * gameOver() to the continue offer, and from there either back into play or to goEndGameScene().
 */
#include "gameplay/Game.h"

#include "dialogs/BuyCoinDialogLayer.h"
#include "dialogs/ContinueGameDialogLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "gameplay/CoinTile.h"
#include "gameplay/FunctionLayer.h"
#include "gameplay/NoteTile.h"
#include "state/Manager.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
// A longer frame counts as this much, so a stall slows the game down instead of making it leap
// ahead.
constexpr float kMaxFrame = 0.05f;
constexpr float kBonusSeconds = 6.0f;
constexpr float kContinueDelay = 1.0f;

bool usable(float value)
{
    return std::isfinite(value) && value > 0.0f;
}
} // namespace

Game* Game::create()
{
    return createRef<Game>();
}

Game::~Game() = default;

bool Game::init()
{
    songIndex = Manager::getCurGameSongIndex();
    // The index is checked first because the steps below look up the song's record with it.
    if (songIndex < 0 || songIndex >= Manager::getSongCount()) {
        log("Game: song %d is not in the song table; no game", songIndex);
        return false;
    }
    if (!BaseGame::init()) {
        return false;
    }
    continueCount = 0;
    ramp.reset();
    timerNode = Node::create();
    addChild(timerNode);
    functionLayer->speedUpCallback = [this](int partIndex, float factor) { onSpeedUp(partIndex, factor); };
    functionLayer->bonusTimeCallback = [this]() { enterBounsTime(); };
    functionLayer->endlessRushCallback = [this]() { enterEndlessRush(); };

    initPianoInfo();
    initTilePianoSounds();
    if (!hasPlayableTiles(tileSounds)) {
        log("Game: the score of song %d (\"%s\") has no playable notes; no game", songIndex,
            Manager::getSongInfo(songIndex).scoreFile.c_str());
        return false;
    }
    Manager::addHomeClickListener([this]() { onHomeKeyPause(); }, this);
    while (createNextTile()) {
    }
    return true;
}

bool Game::canPlay(int song)
{
    // The range test stands first, so the score is looked up only for a song in the table.
    return song >= 0 && song < Manager::getSongCount() &&
           hasPlayableTiles(tileSoundsOf(Manager::getPianoScoreIndividuality(song)));
}

void Game::onEnter()
{
    BaseGame::onEnter();
}

void Game::onExit()
{
    BaseGame::onExit();
}

void Game::initPianoInfo()
{
    pianoScore = Manager::getPianoScoreIndividuality(songIndex);
    const float bpm = static_cast<float>(pianoScore.baseBpm);
    const float tileBeats = Manager::getSongInfo(songIndex).tileBeats;
    const bool hasCells =
        std::any_of(pianoScore.organizations.begin(), pianoScore.organizations.end(),
                    [](const PianoScoreOrganization& part) { return !part.meanCells.empty(); });
    if (hasCells && (!usable(bpm) || !usable(tileBeats))) {
        log("Game: song %d has no usable tempo (%d) or tile beats (%g); playing at the default speed",
            songIndex, pianoScore.baseBpm, static_cast<double>(tileBeats));
        speed = kFallbackSpeed;
        return;
    }
    // One row height per row time: 120 beats a minute and 0.5 beats a row give 0.25 s a row, so
    // 1280 units a second.
    speed = kRowHeight / ((60.0f / bpm) * tileBeats);
}

void Game::initTilePianoSounds()
{
    BaseGame::initTilePianoSounds();
    ramp.countPartBeats(tileSounds);
}

void Game::onSpeedUp(int partIndex, float factor)
{
    ramp.speedUp(speed, partIndex, factor, Manager::getSongInfo(songIndex).speedStep, pianoScore);
}

void Game::update(float dt)
{
    if (state == GameState::READY || isPaused) {
        return;
    }
    dt = std::clamp(dt, 0.0f, kMaxFrame);
    if (state == GameState::PLAYING || state == GameState::ENDLESS_RUSH) {
        // The ramp stands still during the two coin stages and goes on in endless rush.
        ramp.advance(speed, dt);
    }
    BaseGame::update(dt);
    if (state == GameState::BONUS_ENDING && coinTiles.empty()) {
        enterEndlessRush();
    }
}

void Game::pauseGame(bool paused)
{
    BaseGame::pauseGame(paused);
    if (paused) {
        // The countdown of bonus time runs on this node, so a pause keeps the seconds that are
        // left.
        timerNode->pause();
    } else {
        timerNode->resume();
    }
}

void Game::onHomeKeyPause()
{
    if (!isPaused && functionLayer) {
        functionLayer->pauseButtonClick(true);
    }
}

void Game::enterBounsTime()
{
    const float line = gameNode->convertToNodeSpace(Vec2(0.0f, 1.5f * windowHeight())).y;
    // Coins start two rows above the next tile position or at 1.5 screen heights, whichever is
    // higher, so the first row begins out of sight: 1500 against a line of 1920 gives 2140.
    nextCoinY = nextTileY + 2.0f * kRowHeight >= line ? nextTileY + 2.0f * kRowHeight : line;
    state = GameState::BONUS_TIME;
    timerNode->runAction(Sequence::create(DelayTime::create(kBonusSeconds),
                                          CallFunc::create([this]() { onBonusTimeOver(); })));
}

void Game::onBonusTimeOver()
{
    state = GameState::BONUS_ENDING;
}

void Game::enterEndlessRush()
{
    const float line = gameNode->convertToNodeSpace(Vec2(0.0f, 1.5f * windowHeight())).y;
    // The same choice with a gap of three rows, so the first new tile also starts above the
    // screen.
    nextTileY = nextTileY + 3.0f * kRowHeight > line ? nextTileY + 3.0f * kRowHeight : line;
    state = GameState::ENDLESS_RUSH;
    if (functionLayer) {
        functionLayer->enterEndlessRush();
    }
}

void Game::gameOver(bool fell)
{
    BaseGame::gameOver(fell);
    // Runs on the game itself, not on timerNode, which pauseGame(true) halts.
    runAction(
        Sequence::create(DelayTime::create(kContinueDelay), CallFunc::create([this]() { offerContinue(); })));
}

void Game::offerContinue()
{
    // Without a star, in a first game or when no dialog can be made, the result follows directly.
    if (functionLayer && functionLayer->getStarNumber() > 0 && !Manager::getIsFirstStartGame()) {
        ContinueGameDialogLayer* dialog = ContinueGameDialogLayer::create(continueCount);
        if (dialog) {
            dialog->continueCallback = [this](bool paid) { onContinueChosen(paid); };
            dialog->cancelCallback = [this]() { goEndGameScene(); };
            initDialogLayer(dialog);
            return;
        }
    }
    goEndGameScene();
}

void Game::onContinueChosen(bool paid)
{
    if (paid) {
        continueGame();
        return;
    }
    // The game stays over while coins are bought; from here only a paid choice leads to
    // continueGame().
    if (BuyCoinDialogLayer* coins = BuyCoinDialogLayer::create()) {
        initDialogLayer(coins);
    }
}

void Game::continueGame()
{
    ++continueCount;
    isGameOver = false;
    if (errorFlash) {
        errorFlash->removeFromParent();
        errorFlash.reset();
    }
    // With no tile left to become the START tile, play resumes at once.
    if (noteTiles.empty()) {
        pauseGame(false);
        return;
    }
    NoteTile* lowest = noteTiles.front().get();
    lowest->setIsStartKey(true);
    const float tileWorldY = gameNode->convertToWorldSpace(lowest->getPosition()).y;
    // Shifts the board until the lowest tile's base stands one row above the bottom of the screen:
    // a tile at -200 moves up by 520 to 320.
    gameNode->setPositionY(gameNode->getPositionY() - tileWorldY + kRowHeight);
}

GameOverInfo Game::makeGameOverInfo() const
{
    GameOverInfo info;
    if (functionLayer) {
        info.score = functionLayer->getScore();
        info.stars = functionLayer->getStarNumber();
        info.coins = functionLayer->getCoinNumber();
        info.groupScore = functionLayer->getGroupScore();
    }
    info.speed = 0;
    for (size_t i = 0; i < tileSounds.size(); ++i) {
        const float bb = pianoScore.organizations[i].baseBeats;
        int tiles = 0;
        for (const SinglePianoSound& sound : tileSounds[i]) {
            if (sound.getIsEmpty()) {
                continue;
            }
            // Whole rows, at least one: 1.25 beats at 0.5 a row count as 2, and 0.25 beats as 1.
            const int rows = usable(bb) ? static_cast<int>(sound.getDelayBeats() / bb) : 1;
            tiles += std::max(1, rows);
        }
        info.partTiles[i] = tiles;
    }
    return info;
}

void Game::goEndGameScene()
{
    if (hasEnded) {
        return; // one result per game
    }
    hasEnded = true;
    BaseGame::goEndGameScene();
    Manager::goEndScene(makeGameOverInfo());
}
