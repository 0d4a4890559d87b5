#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "engine/render/Texture2D.h"
#include "gameplay/CoinTile.h"
#include "gameplay/GameBoard.h"
#include "gameplay/NoteTile.h"
#include "records/GameTypes.h"
#include "records/PianoScore.h"
#include "state/SinglePianoSound.h"
#include "ui/Base.h"

#include <array>
#include <vector>

class FunctionLayer;

namespace engine {
class Event;
class Sprite;
class Touch;
} // namespace engine

// The layer every tile game is played on: the board of four columns that
// scrolls down, the tile generator, touch judging, game over and pause,
// the score bar and the background effects. Normal play, the challenge and
// the battle derive from it.
class BaseGame : public Base {
public:
    // What one touch did (touchNoteTile).
    enum TouchResult { TOUCH_NOTHING = 0, TOUCH_HIT = 1, TOUCH_MISS = 2 };

    ~BaseGame() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // The board's step; the subclass calls it from its own per-frame step.
    void update(float dt) override;
    void backClick() override;

    virtual void initPianoInfo() {}
    virtual void initTilePianoSounds();
    virtual void gameOver(bool fell);
    virtual void goEndGameScene() {}
    virtual void finishCreateOrganization();
    virtual void pauseGame(bool paused);

    void initObject();
    bool createNextTile();
    NoteTile* createTile(float baseBeats);
    CoinTile* createCoinTile(int col, float y, float clickHeight);
    void judgeSoundsNum();
    // The score bar after a hit; partEnds is the number of parts the tile
    // ends (takePartEnds), 0 for most tiles.
    void showProgress(int partEnds);
    static std::vector<SinglePianoSound> initTilePianoSoundsCallfunc(const PianoScoreOrganization& part);
    using TileSounds = std::array<std::vector<SinglePianoSound>, 3>;
    // The tile sounds of a score's three parts; a part without usable beats per row has none.
    static TileSounds tileSoundsOf(const PianoScoreIndividuality& score);
    // Whether the sounds make at least one tile: a score of rests only cannot be played.
    static bool hasPlayableTiles(const TileSounds& sounds);

    void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    // The judgement of one touch; on a miss, h and position (game-node
    // space) say where the red flash goes.
    int touchNoteTile(engine::Touch* touch, int& h, engine::Vec2& position);
    void showErrorClick(const engine::Vec2& position, float height);

    // Background effects.
    void eyesBallAction();
    void eyesLidAction();
    void eyesClose(engine::Node* lid, int direction);
    void showSceneEffect(int effect);
    void createDiamondEffectCallfunc(bool dense);

    // Read access for the HUD wiring, tests and tools.
    FunctionLayer* getFunctionLayer() const { return functionLayer; }
    engine::Node* getGameNode() const { return gameNode; }
    engine::Sprite* getBgSprite() const { return bgSprite; }
    engine::Node* getErrorFlash() const { return errorFlash.get(); }
    const std::vector<engine::RefPtr<NoteTile>>& getNoteTiles() const { return noteTiles; }
    const std::vector<engine::RefPtr<NoteTile>>& getHoldingTiles() const { return holdingTiles; }
    const std::vector<engine::RefPtr<CoinTile>>& getCoinTiles() const { return coinTiles; }
    const std::array<std::vector<SinglePianoSound>, 3>& getTileSounds() const { return tileSounds; }
    const std::array<int, 6>& getStageTapCounts() const { return stageTapCounts; }
    GameState getState() const { return state; }
    float getSpeed() const { return speed; }
    float getNextTileY() const { return nextTileY; }
    float getNextCoinY() const { return nextCoinY; }
    int getGroupIndex() const { return groupIndex; }
    int getSoundIndex() const { return soundIndex; }
    int getBarStage() const { return barStage; }
    bool getIsPaused() const { return isPaused; }
    bool getIsGameOver() const { return isGameOver; }
    bool getIsTouchEnabled() const { return isTouchEnabled; }
    GameModel getGameModelOfGame() const { return gameModel; }

    static constexpr int kDiamondActionTag = 101;

protected:
    void onTileRemoved(NoteTile* tile);
    void onTileScored(int points);
    void onStartTouched();
    void onCoinTileFinished(CoinTile* coin, bool collected);
    void onCoinArrived();
    void onPauseButton(bool immediately);
    void onPauseDialogResume();
    // A part ended with no unhit tile left to carry its end.
    void finishGroupWithoutTile();
    // The part ends a hit tile counts: its own part's, and those of the
    // tileless parts generated after it. Forgets the carried ones.
    int takePartEnds(const NoteTile& tile);
    void advanceBarStage();
    void dropCoinRow();
    float worldYOf(float gameNodeY) const;
    float windowHeight() const;

    FunctionLayer* functionLayer = nullptr;
    engine::Node* gameNode = nullptr;
    engine::Node* rootNode = nullptr;
    engine::Node* eyeNode = nullptr;
    engine::Sprite* bgSprite = nullptr;
    engine::RefPtr<engine::Node> errorFlash;
    std::vector<engine::RefPtr<NoteTile>> noteTiles;
    std::vector<engine::RefPtr<NoteTile>> holdingTiles;
    std::vector<engine::RefPtr<CoinTile>> coinTiles;
    std::array<std::vector<SinglePianoSound>, 3> tileSounds;
    RowCol curRowCol;
    RowCol pairRowCol;
    PianoScoreIndividuality pianoScore;
    GameState state = GameState::READY;
    int soundIndex = -1;
    int groupIndex = 0;
    int barTaps = 0;
    int barSegment = 0;
    int barStage = 1;
    float speed = 0.0f;
    float nextTileY = 320.0f;
    float nextCoinY = 0.0f;
    bool isPaused = false;
    bool isGameOver = false;
    bool isTouchEnabled = true;
    GameModel gameModel = GameModel::NORMAL;
    std::array<int, 6> stageTapCounts{{0, 0, 0, 0, 0, 0}};

private:
    void releaseBackgroundTextures();

    // Ends of tileless parts, waiting on the unhit tile that ends the part before them.
    struct CarriedPartEnds {
        engine::RefPtr<NoteTile> tile;
        int count = 0;
    };
    std::vector<CarriedPartEnds> carriedPartEnds_;
    engine::RefPtr<engine::EventListenerTouchAllAtOnce> touchListener_;
    // Held so that an effect never reloads them, and so that a game that
    // replaced this one keeps them in the cache (see releaseBackgroundTextures).
    std::array<engine::RefPtr<engine::Texture2D>, 3> backgroundTextures_;
    bool countsAsLiveGame_ = false;
};
