// Set-up, the tile generator, the per-frame step and the score bar.
#include "gameplay/BaseGame.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "gameplay/CoinTile.h"
#include "gameplay/FunctionLayer.h"
#include "gameplay/NoteTile.h"
#include "platform/AppsManager.h"
#include "state/Manager.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
const char* const kBackgroundFiles[3] = {"main_ui_backgroubd_1_1.png", "main_ui_backgroubd_1_2.png",
                                         "main_ui_backgroubd_1_3.png"};
constexpr float kLookAhead = 1.5f; // screens of tiles kept ahead
// Below this number of tiles the generator goes on, however far ahead the next row already lies.
constexpr size_t kMinUnhitTiles = 3;
// World height under which the oldest tile counts as missed and ends the game.
constexpr float kFallenBelow = -320.0f;
constexpr int kRandomCoinPercent = 5;
// Segment s of the bar runs from entry s to entry s + 1: 0 to 16, 16 to 50 and 50 to 100 percent.
const double kScoreBarPoints[4] = {0.0, 16.0, 50.0, 100.0};

// Game layers alive and holding the background textures; a leaving game
// drops them from the cache only when no other game (its successor) uses them.
int liveGamesHoldingTextures = 0;

// createNextTile divides by this value. The comparison turns away zero, negatives and NaN, and
// isfinite turns away infinity.
bool usableBaseBeats(const PianoScoreOrganization& part)
{
    return part.baseBeats > 0.0f && std::isfinite(part.baseBeats);
}

// Draws until the column differs from both arguments; pass -1 to exclude nothing. At least one
// column must stay free or the loop would not end.
int randomColumnExcept(int avoid1, int avoid2)
{
    int c = 0;
    do {
        c = randomInt(0, kColumnCount - 1);
    } while (c == avoid1 || c == avoid2);
    return c;
}
} // namespace

BaseGame::~BaseGame()
{
    // Covers a game that is destroyed without onExit, for instance after a failed init. If onExit
    // has already released the textures, the flag makes this call do nothing.
    releaseBackgroundTextures();
}

bool BaseGame::init()
{
    if (!Base::init()) {
        return false;
    }
    isTouchEnabled = true;
    groupIndex = 0;
    isPaused = false;
    // -1 means that the start tile is still to be made; from 0 on it is an index into the sounds
    // of the current part.
    soundIndex = -1;
    barTaps = 0;
    barSegment = 0;
    barStage = 1;
    speed = 0.0f;
    isGameOver = false;
    state = GameState::READY;
    gameModel = Manager::getGameModel();

    TextureCache& textures = TextureCache::getInstance();
    for (size_t i = 0; i < backgroundTextures_.size(); ++i) {
        backgroundTextures_[i] = textures.addImage(kBackgroundFiles[i]);
    }
    // Counted before the early returns below, so a failed init is still balanced by the release in
    // the destructor.
    countsAsLiveGame_ = true;
    ++liveGamesHoldingTextures;

    rootNode = LayoutReader::createNode("gameScene.csb");
    addChild(rootNode);
    gameNode = rootNode->getChildByName("gameNode");
    Node* functionNode = rootNode->getChildByName("functionNode");
    Node* battleFunctionNode = rootNode->getChildByName("battleFunctionNode");
    if (!gameNode || !functionNode || !battleFunctionNode) {
        log("BaseGame: \"gameScene.csb\" lacks gameNode, functionNode or battleFunctionNode; no game");
        return false;
    }
    bgSprite = rootNode->getChildByName<Sprite>("bg");
    if (bgSprite) {
        bgSprite->setLocalZOrder(0);
    } else {
        // The effects need a background to draw on.
        bgSprite = Sprite::create(kBackgroundFiles[0]);
        bgSprite->setPosition(Director::getInstance().getWinSize().width / 2.0f, windowHeight() / 2.0f);
        rootNode->addChild(bgSprite, 0);
    }
    eyeNode = rootNode->getChildByName("Node_eye");
    if (eyeNode) {
        eyeNode->setLocalZOrder(1);
    }
    if (Node* lineNode = rootNode->getChildByName("lineNode")) {
        lineNode->setLocalZOrder(2);
    }
    gameNode->setLocalZOrder(3);
    functionNode->setLocalZOrder(4);
    battleFunctionNode->setLocalZOrder(4);

    functionLayer = FunctionLayer::create(functionNode, battleFunctionNode);
    if (!functionLayer) {
        log("BaseGame: the HUD could not be set up; no game");
        return false;
    }
    addChild(functionLayer, 4);
    functionLayer->pauseCallback = [this](bool immediately) { onPauseButton(immediately); };
    functionLayer->sceneEffectCallback = [this](int effect) { showSceneEffect(effect); };
    functionLayer->startCallback = [this]() {
        isTouchEnabled = true;
        onStartTouched();
    };

    if (gameModel == GameModel::BATTLE) {
        nextTileY = 2.0f * kRowHeight;
    } else {
        AppsManager::getInstance()->startDownload();
        nextTileY = kRowHeight;
    }
    eyesBallAction();
    eyesLidAction();
    scheduleUpdate();
    return true;
}

void BaseGame::onEnter()
{
    Base::onEnter();
    touchListener_ = EventListenerTouchAllAtOnce::create();
    touchListener_->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
        touchesBegan(touches, event);
    };
    touchListener_->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
        touchesMoved(touches, event);
    };
    touchListener_->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
        touchesEnded(touches, event);
    };
    // A cancelled touch ends like a lifted finger, through the same handler.
    touchListener_->onTouchesCancelled = touchListener_->onTouchesEnded;
    getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void BaseGame::onExit()
{
    Base::onExit();
    if (touchListener_) {
        getEventDispatcher().removeEventListener(touchListener_.get());
        touchListener_.reset();
    }
    // Only our own registration: the game that replaces this one has already set its own.
    Manager::removeHomeClickListener(this);
    releaseBackgroundTextures();
}

void BaseGame::releaseBackgroundTextures()
{
    if (!countsAsLiveGame_) {
        return;
    }
    countsAsLiveGame_ = false;
    // Lowered before the loop so that the last game sees zero. If a successor has already run
    // init, the count goes from 2 to 1 and the textures stay in the cache for it.
    --liveGamesHoldingTextures;
    TextureCache& textures = TextureCache::getInstance();
    for (RefPtr<Texture2D>& texture : backgroundTextures_) {
        if (texture && liveGamesHoldingTextures == 0) {
            textures.removeTexture(texture.get());
        }
        texture.reset();
    }
}

float BaseGame::windowHeight() const
{
    return Director::getInstance().getWinSize().height;
}

// Tiles keep a fixed y inside gameNode while the node itself scrolls down, so every comparison
// with the screen has to go through this conversion.
float BaseGame::worldYOf(float gameNodeY) const
{
    return gameNode->convertToWorldSpace(Vec2(0.0f, gameNodeY)).y;
}

std::vector<SinglePianoSound> BaseGame::initTilePianoSoundsCallfunc(const PianoScoreOrganization& part)
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::initTilePianoSoundsCallfunc(part);
}

void BaseGame::initObject()
{
    initPianoInfo();
    initTilePianoSounds();
    // Stops when enough tiles lie ahead, but also at the end of a part. update then goes on with
    // one step per frame.
    while (createNextTile()) {
    }
}

BaseGame::TileSounds BaseGame::tileSoundsOf(const PianoScoreIndividuality& score)
{
    TileSounds sounds;
    for (size_t k = 0; k < sounds.size(); ++k) {
        // Without beats per row nothing can be measured: the part is skipped.
        if (usableBaseBeats(score.organizations[k])) {
            sounds[k] = initTilePianoSoundsCallfunc(score.organizations[k]);
        }
    }
    return sounds;
}

// Rests do not count: a score made only of empty sounds has nothing to play.
bool BaseGame::hasPlayableTiles(const TileSounds& sounds)
{
    for (const std::vector<SinglePianoSound>& part : sounds) {
        for (const SinglePianoSound& sound : part) {
            if (!sound.getIsEmpty()) {
                return true;
            }
        }
    }
    return false;
}

void BaseGame::initTilePianoSounds()
{
    for (size_t k = 0; k < tileSounds.size(); ++k) {
        const PianoScoreOrganization& part = pianoScore.organizations[k];
        if (!usableBaseBeats(part) && !part.meanCells.empty()) {
            log("BaseGame: part %zu has no usable baseBeats; it is skipped", k + 1);
        }
    }
    tileSounds = tileSoundsOf(pianoScore);
    judgeSoundsNum();
}

// Adds up the sounds belonging to each bar entry; i % 3 maps a running part number to one of the
// three parts. With 10, 20 and 30 sounds the entries are 10, 20, 30, 10, then 50 for parts two and
// three together, then 60 for all three.
void BaseGame::judgeSoundsNum()
{
    static const int kStageEnds[6] = {1, 2, 3, 4, 6, 8};
    for (int k = 0; k < 6; ++k) {
        int total = 0;
        for (int i = k; i < kStageEnds[k]; ++i) {
            total += static_cast<int>(tileSounds[static_cast<size_t>(i % 3)].size());
        }
        stageTapCounts[static_cast<size_t>(k)] = total;
    }
}

// Appends the tile to noteTiles, which thereby keeps the order of creation: update takes the front
// as the oldest and finishCreateOrganization the back as the newest. The caller still has to set
// position, sound and column.
NoteTile* BaseGame::createTile(float baseBeats)
{
    NoteTile* tile = NoteTile::create();
    tile->setBaseBeats(baseBeats);
    tile->removeCallback = [this](NoteTile* t) { onTileRemoved(t); };
    tile->scoreCallback = [this](int points) { onTileScored(points); };
    tile->startKeyCallback = [this]() { onStartTouched(); };
    noteTiles.emplace_back(tile);
    gameNode->addChild(tile);
    return tile;
}

CoinTile* BaseGame::createCoinTile(int col, float y, float clickHeight)
{
    CoinTile* coin = CoinTile::create();
    coin->finishCallback = [this](CoinTile* c, bool collected) { onCoinTileFinished(c, collected); };
    coin->setCol(col);
    coin->setPositionY(y);
    coin->setClickContentSizeHeight(clickHeight);
    coinTiles.emplace_back(coin);
    gameNode->addChild(coin);
    return coin;
}

// Does one step of the score: the start tile, a rest, a single tile or a pair. True means that
// another call may go on at once; false means that the state forbids it, that enough lies ahead,
// or that a part has just ended.
bool BaseGame::createNextTile()
{
    if (state != GameState::READY && state != GameState::PLAYING && state != GameState::ENDLESS_RUSH) {
        return false;
    }
    // In the normal mode generation halts after three parts and resumes only once the state is no
    // longer PLAYING.
    if (gameModel == GameModel::NORMAL && groupIndex == 3 && state == GameState::PLAYING) {
        return false;
    }
    if (noteTiles.size() >= kMinUnhitTiles && worldYOf(nextTileY) > kLookAhead * windowHeight()) {
        return false;
    }
    const size_t part = static_cast<size_t>(groupIndex % 3);
    const float bb = pianoScore.organizations[part].baseBeats;
    const std::vector<SinglePianoSound>& sounds = tileSounds[part];

    if (soundIndex == -1) {
        NoteTile* start = createTile(bb);
        SinglePianoSound blank;
        blank.setDelayBeats(bb);
        start->setPianoInfo(blank);
        curRowCol = RowCol{1, randomInt(0, kColumnCount - 1)};
        start->setRowCol(curRowCol);
        start->setPositionY(nextTileY);
        if (gameModel != GameModel::BATTLE) {
            start->setIsStartKey(true);
        }
        nextTileY += kRowHeight;
        soundIndex = 0;
        return true;
    }
    // Reached by a part with no sounds at all, and by one whose last step was a rest or a pair,
    // since those return without checking for the end.
    if (soundIndex >= static_cast<int>(sounds.size())) {
        finishCreateOrganization();
        return false;
    }
    const SinglePianoSound& sound = sounds[static_cast<size_t>(soundIndex)];
    if (sound.getIsEmpty()) {
        // Beatless parts were skipped, so bb is above zero here.
        nextTileY += sound.getDelayBeats() / bb * kRowHeight;
        ++soundIndex;
        return true;
    }

    NoteTile* tile = createTile(bb);
    tile->setPositionY(nextTileY);
    tile->setPianoInfo(sound);
    nextTileY += tile->getContentSize().height;
    const int prev = curRowCol.col;
    // If the row before was a pair, its second column is barred as well. After a pair in columns 1
    // and 3 the new tile can only go to 0 or 2.
    const int blocked = curRowCol.row == pairRowCol.row ? pairRowCol.col : -1;
    const int c = randomColumnExcept(prev, blocked);
    curRowCol = RowCol{curRowCol.row + 1, c};
    tile->setRowCol(curRowCol);
    ++soundIndex;

    if (soundIndex >= static_cast<int>(sounds.size())) {
        finishCreateOrganization();
        return false;
    }

    const SinglePianoSound& next = sounds[static_cast<size_t>(soundIndex)];
    // The next sound belongs beside this one, so its tile shares the same y and row, and nextTileY
    // is not moved a second time. The partner stands two columns away from the main tile.
    if (next.getIsAloneMeanCells()) {
        NoteTile* partner = createTile(bb);
        partner->setPositionY(tile->getPositionY());
        partner->setPianoInfo(next);
        int p = c <= 1 ? c + 2 : c - 2;
        int m = c;
        // The partner would land in the column of the row before, so both tiles move to the other
        // two columns. With prev 0 and c 2, p would be 0; the tables give partner 1 and main 3
        // instead.
        if (p == prev) {
            static const int kPairFromPrev[4] = {1, 0, 3, 2}; // pair column by prev
            static const int kMainFromPrev[4] = {3, 2, 1, 0};
            p = kPairFromPrev[prev];
            m = kMainFromPrev[prev];
        }
        pairRowCol = RowCol{curRowCol.row, p};
        curRowCol = RowCol{curRowCol.row, m};
        partner->setRowCol(pairRowCol);
        tile->setRowCol(curRowCol);
        ++soundIndex;
        return true;
    }

    // A coin beside a single tile, with a chance of 5 in 100, in the normal mode once the first
    // three parts are generated. It starts out at least two columns away from the tile.
    if (gameModel == GameModel::NORMAL && groupIndex > 2 && randomInt(1, 100) <= kRandomCoinPercent) {
        int k = 0;
        switch (c) {
        case 0:
            k = randomInt(2, 3);
            break;
        case 1:
            k = 3;
            break;
        case 2:
            k = 0;
            break;
        default:
            k = randomInt(0, 1);
            break;
        }
        // Keeps the coin out of the previous tile's column without putting it on the current one:
        // with c 2 and prev 0, column 0 is changed to 1.
        if (k == prev) {
            static const int kCoinFromPrev[4] = {1, 0, 3, 2};
            k = kCoinFromPrev[prev];
        }
        createCoinTile(k, tile->getPositionY(), tile->getContentSize().height);
    }
    return true;
}

// Moves on to the next part and records the end of this one on the newest tile still listed, so
// that the end takes effect when the player gets there and not when the tiles are generated.
void BaseGame::finishCreateOrganization()
{
    ++groupIndex;
    soundIndex = 0;
    if (noteTiles.empty()) {
        // Every tile made so far is hit: nothing is left to carry this end.
        finishGroupWithoutTile();
        return;
    }
    const RefPtr<NoteTile>& last = noteTiles.back();
    if (!last->getIsLastKey()) {
        last->setIsLastKey(true);
        return;
    }
    // This part made no tile and the last one still ends the part before:
    // its end comes with that tile's, so the player still meets them in order.
    auto carried = std::find_if(carriedPartEnds_.begin(), carriedPartEnds_.end(),
                                [&last](const CarriedPartEnds& c) { return c.tile == last; });
    // The entry holds a reference to its tile, so the tile stays alive while it is listed and its
    // address cannot pass to another one.
    if (carried == carriedPartEnds_.end()) {
        carriedPartEnds_.push_back(CarriedPartEnds{last, 1});
    } else {
        ++carried->count;
    }
}

// Returns how many parts end with this tile: 0 for an ordinary one, 1 for a last key, more if
// empty parts followed. One empty part after it gives 2. The carried entry is consumed, so ask
// once per tile.
int BaseGame::takePartEnds(const NoteTile& tile)
{
    if (!tile.getIsLastKey()) {
        return 0;
    }
    auto carried = std::find_if(carriedPartEnds_.begin(), carriedPartEnds_.end(),
                                [&tile](const CarriedPartEnds& c) { return c.tile.get() == &tile; });
    if (carried == carriedPartEnds_.end()) {
        return 1;
    }
    const int ends = 1 + carried->count;
    carriedPartEnds_.erase(carried);
    return ends;
}

void BaseGame::finishGroupWithoutTile()
{
    advanceBarStage();
    if (functionLayer) {
        functionLayer->finishGroup();
    }
}

void BaseGame::advanceBarStage()
{
    // Stages 1 to 4 fill one segment each, 5 and 6 share one, and 7 to 9 share the next. Within a
    // shared segment the taps go on counting; at its end they start again from zero.
    if (barStage <= 4 || barStage == 6 || barStage >= 10) {
        ++barSegment;
        barTaps = 0;
    }
    ++barStage;
}

void BaseGame::showProgress(int partEnds)
{
    // Read before the stages advance. That still fits afterwards: either the taps were reset to
    // zero, or the new stage shares the same entry, or the bar is full anyway.
    const size_t entry = barStage <= 4 ? static_cast<size_t>(barStage - 1) : (barStage <= 6 ? 4 : 5);
    const int total = stageTapCounts[entry];
    for (int i = 0; i < partEnds; ++i) {
        advanceBarStage();
    }
    const size_t s = static_cast<size_t>(barSegment % 3);
    // A part without sounds has nothing to share out.
    const double share = total > 0 ? static_cast<double>(barTaps) / total : 0.0;
    // In stage 2 with 20 sounds and 10 earlier taps the share is 0.5, which gives 16 + 0.5 * 34 =
    // 33 percent. The current tap is added only afterwards, so a segment's first tap shows its
    // starting point.
    double percent = kScoreBarPoints[s] + share * (kScoreBarPoints[s + 1] - kScoreBarPoints[s]);
    ++barTaps;
    if (barStage > 9) {
        percent = 100.0;
    }
    if (functionLayer) {
        functionLayer->setScoreBar(static_cast<float>(percent));
    }
}

void BaseGame::update(float dt)
{
    gameNode->setPositionY(gameNode->getPositionY() - speed * dt);
    if (state == GameState::BONUS_TIME) {
        dropCoinRow();
    }
    // One step per frame is enough to keep up, as each tile or rest is made well above the visible
    // area.
    createNextTile();
    if (!noteTiles.empty() && worldYOf(noteTiles.front()->getPositionY()) < kFallenBelow) {
        gameOver(true);
    }
    Manager::drainPianoSounds(1.0f);
}

void BaseGame::dropCoinRow()
{
    // Adds at most one row per call, and none while the next one lies more than one and a half
    // screens up.
    if (worldYOf(nextCoinY) > kLookAhead * windowHeight()) {
        return;
    }
    int last = -1;
    // The limit is drawn anew on each pass: the first coin is certain, a second follows in 2 of 3
    // cases and a third in 1 of 3 after that, so a row has one to three coins.
    for (int i = 0; randomInt(1, 3) > i; ++i) {
        int c = 0;
        do {
            c = randomInt(0, kColumnCount - 1);
        } while (c == last);
        last = c;
        createCoinTile(c, nextCoinY, 0.0f);
    }
    nextCoinY += kRowHeight;
}

void BaseGame::onTileRemoved(NoteTile* tile)
{
    // A tile that was not being held is simply not found; noteTiles is left alone here.
    auto it = std::find(holdingTiles.begin(), holdingTiles.end(), tile);
    if (it != holdingTiles.end()) {
        holdingTiles.erase(it);
    }
}

void BaseGame::onTileScored(int points)
{
    if (functionLayer) {
        functionLayer->addScore(points);
    }
}

// Both the start tile and the HUD's start callback end up here. Only the first touch in READY
// starts the HUD; in any other state the touch is handed to pauseGame.
void BaseGame::onStartTouched()
{
    if (state == GameState::READY) {
        state = GameState::PLAYING;
        if (functionLayer) {
            functionLayer->startGame();
        }
    } else {
        pauseGame(false);
    }
}
