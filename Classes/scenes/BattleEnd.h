#pragma once

#include "scenes/BattleBase.h"
#include "scenes/BattlePayout.h"

#include "state/BattleInfo.h"
#include "state/GameTypes.h"
#include "state/PlayerInfo.h"

#include "engine/ui/Widget.h"

#include <vector>

namespace engine {
class Scene;
class Text;
} // namespace engine

// The battle result: ranks the room's points, provisional until the
// server's final result, then settles the own coins once.
class BattleEnd : public BattleBase {
public:
    static constexpr int kContinueCoins = 20;
    static constexpr int kLeavePenalty = 20;
    static constexpr float kLeaveFallback = 5.0f;

    static engine::Scene* createScene();
    static BattleEnd* create();
    bool init() override;
    void onExit() override;
    void backClick() override;

    void addNetworkListener();
    void stopNetwork();
    void setPlayerInfo(std::vector<BattlePoint> points, bool isFinal);
    void initPlayerInfo(engine::Node* frame, PlayerInfo player, BattlePoint point, bool isFinal, int amount);
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    // The server called the battle off: no final result will come.
    void onBattleAborted();
    // The link is gone before the final result: called off, and home.
    void onConnectionLost();

    bool isSettled() const { return settled_; }
    bool isFinalShown() const { return finalShown_; }
    bool isAborted() const { return aborted_; }
    const std::vector<BattleRank>& getRanks() const { return ranks_; }

private:
    void continueClick();
    void leaveTo(QzSceneManage scene);
    void chargeLeavePenalty();
    void setTip(const std::string& key);

    engine::Node* root_ = nullptr;
    engine::Text* tipText_ = nullptr;
    engine::Text* warningText_ = nullptr;
    engine::Widget* exitButton_ = nullptr;
    engine::Widget* continueButton_ = nullptr;
    bool settled_ = false;
    bool finalShown_ = false;
    bool aborted_ = false;
    bool leaving_ = false;
    bool gone_ = false;
    std::vector<BattleRank> ranks_;
};
