#pragma once

#include "dialogs/BattleWinDialogLayer.h"
#include "gameplay/BaseGame.h"
#include "gameplay/SpeedRamp.h"
#include "records/BattleInfo.h"
#include "records/GameTypes.h"

#include "engine/base/RefPtr.h"

#include <array>
#include <vector>

// The tile game of an online battle: the room's song, the score uploaded
// once a second, the room's points in the HUD's player slots, and the
// hand-off to the battle result when the server ends the battle or the
// player's own game ends.
class BattleGame : public BaseGame {
public:
    static constexpr float kUploadInterval = 1.0f;
    static constexpr float kMaxFrame = 0.05f;
    static constexpr float kOwnOverWait = 5.0f;
    static constexpr float kFailWait = 1.5f;
    static constexpr float kReconnectGuard = 10.0f;

    static BattleGame* create();
    static engine::Scene* createScene();
    bool init() override;
    void onExit() override;
    void update(float dt) override;

    void initPianoInfo() override;
    void initTilePianoSounds() override;
    void gameOver(bool fell) override;

    void goEndGameScene(bool isFail);
    void networkUploadScore(bool isOver);
    void addNetworkListener();
    void stopNetwork();
    void showDisconnectDialog();
    void disconnectUpdate(float dt);
    void onSpeedUp(int partIndex, float factor);

    // The battle listeners' handlers.
    void onPoint(std::vector<BattlePoint> points);
    void onFail();
    void onEnd(std::vector<BattlePoint> points);
    void onConnectionLost(QzInternetState state);

    float getTargetSpeed() const { return ramp.getTargetSpeed(); }
    float getAcceleration() const { return ramp.getAcceleration(); }
    float getUploadTimer() const { return uploadTimer; }
    const std::array<float, 3>& getPartBeats() const { return ramp.getPartBeats(); }
    const std::vector<BattlePoint>& getPoints() const { return points; }
    bool isHandedOver() const { return handedOver; }

private:
    void storeEndInfo(bool isFail);
    // Whether the final ranking puts the own player first with a gain.
    bool ownPlayerWins() const;
    // The one switch to the result, whichever timer or overlay asks first.
    void openResult();

    SpeedRamp ramp;
    float uploadTimer = kUploadInterval;
    int songIndex = 0;
    std::vector<BattlePoint> points;
    bool handedOver = false;
    bool resultOpened_ = false;
    bool disconnected_ = false;
    bool reconnecting_ = false;
    bool resultWaiting_ = false;
    bool lastIsFail_ = true;
    bool finalReceived_ = false;
    engine::RefPtr<BattleWinDialogLayer> winOverlay_;
};
