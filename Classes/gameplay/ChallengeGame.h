#pragma once

#include "gameplay/BaseGame.h"

#include <array>

// The speed challenge: a chain of five songs without end, the speed
// rising by 11 px/s every second, no stars and no continue. The first miss
// ends the run; the result is the speed reached in tiles per second.
class ChallengeGame : public BaseGame {
public:
    static constexpr std::array<int, 5> kChallengeSongTable = {{1, 57, 69, 63, 125}};
    // Pixels per second gained every second of play.
    static constexpr float kSpeedGain = 11.0f;

    static ChallengeGame* create();
    ~ChallengeGame() override;
    void update(float dt) override;
    bool init() override;

    void initPianoInfo() override;
    void gameOver(bool fell) override;
    void goEndGameScene() override;
    void finishCreateOrganization() override;

    int getSongStage() const { return songStage; }

private:
    void onHomeKeyPause();

    int songStage = 0;
    bool hasEnded = false;
};
