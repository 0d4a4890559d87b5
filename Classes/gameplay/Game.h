#pragma once

#include "gameplay/BaseGame.h"
#include "gameplay/SpeedRamp.h"
#include "records/GameOverInfo.h"

#include <array>

// Normal song play: the start speed from the song's tempo, the speed ramp
// after each star and crown, Bonus Time and Endless Rush, the continue
// offer after a miss and the result for the result scene.
class Game : public BaseGame {
public:
    static Game* create();
    // Whether a game of `song` can start: the song is in the table and its score makes tiles.
    static bool canPlay(int song);
    ~Game() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void initPianoInfo() override;
    void initTilePianoSounds() override;
    void gameOver(bool fell) override;
    void goEndGameScene() override;
    void pauseGame(bool paused) override;

    void continueGame();
    void enterBounsTime();
    void enterEndlessRush();
    void onSpeedUp(int partIndex, float factor);

    int getContinueCount() const { return continueCount; }
    float getTargetSpeed() const { return ramp.getTargetSpeed(); }
    float getAcceleration() const { return ramp.getAcceleration(); }
    const std::array<float, 3>& getPartBeats() const { return ramp.getPartBeats(); }
    engine::Node* getTimerNode() const { return timerNode; }
    // The result as the result scene would get it now.
    GameOverInfo makeGameOverInfo() const;

    // A song of 100 beats a minute, one beat a row: used when a score's tempo is unusable.
    static constexpr float kFallbackSpeed = 320.0f / 0.6f;

private:
    void onHomeKeyPause();
    void offerContinue();
    void onContinueChosen(bool paid);
    void onBonusTimeOver();

    engine::Node* timerNode = nullptr;
    int continueCount = 0;
    SpeedRamp ramp;
    int songIndex = 0;
    bool hasEnded = false;
};
