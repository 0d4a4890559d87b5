#pragma once

#include "scenes/BattleBase.h"
#include "state/BattlePayout.h"

#include "records/BattleInfo.h"
#include "records/GameTypes.h"
#include "records/PlayerInfo.h"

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
    // The link is gone before the final result: the alert, then out as by
    // the exit button.
    void onConnectionLost();

    bool isSettled() const { return settled_; }
    // A final result has come (a later score update may show over it).
    bool isFinalShown() const { return finalShown_; }
    bool isPaid() const { return paid_; }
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
    bool paid_ = false; // the own final amount is paid
    std::vector<BattlePoint> currentPoints_;
    std::vector<BattlePoint> paidPoints_;
    bool leaving_ = false;
    bool gone_ = false;
    std::vector<BattleRank> ranks_;
};
