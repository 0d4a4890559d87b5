#pragma once

#include "engine/core/Node.h"
#include "engine/ui/Widget.h"
#include "records/BattleInfo.h"
#include "records/PlayerInfo.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class LoadingBar;
class Sprite;
class Text;
} // namespace engine

// The heads-up display of every tile game: score, star and crown badges,
// the score bar, the coin counter, the mode banners, the challenge speed,
// the pause button, and in a battle the start countdown and player slots.
// It keeps the layout tree that fits the game mode and drops the other.
class FunctionLayer : public engine::Node {
public:
    // Levels are reached when this many parts are finished.
    static constexpr int kLevelGroupTable[6] = {1, 2, 3, 4, 6, 9};

    static FunctionLayer* create(engine::Node* functionNode, engine::Node* battleFunctionNode);
    using engine::Node::init;
    virtual bool init(engine::Node* functionNode, engine::Node* battleFunctionNode);

    // Installed by the game layers; each is skipped while empty.
    std::function<void(int partIndex, float factor)> speedUpCallback;
    std::function<void(bool immediately)> pauseCallback;
    std::function<void(int effect)> sceneEffectCallback;
    std::function<void()> bonusTimeCallback;
    std::function<void()> endlessRushCallback;
    std::function<void()> startCallback;

    void addScore(int n);
    void finishGroup();
    int getScore() const { return score; }
    int getStarNumber() const { return level; }
    int getGroupScore() const { return groupScore; }
    int getCoinNumber() const { return coinNumber; }
    int getDisplayCoinNumber() const { return displayCoinNumber; }
    int getGroupCount() const { return groupCount; }

    void addCoinNumber(int n);
    engine::Vec2 getCoinPosition() const;
    void addDisplayCoinNumber(int n);

    void showScoreBar(bool show);
    void setScoreBar(float percent);
    void showSpeed(float tilesPerSecond);

    void startGame();
    void enterBonusTime();
    void enterEndlessRush();
    void pauseButtonClick(bool immediately);

    void setBattleScores(std::vector<BattlePoint> points);
    void initBattlePlayer(engine::Node* slot, PlayerInfo player, BattlePoint point);

    void reachLevel();
    void showText(std::string key);
    void buttonTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);

    engine::Node* getRootNode() const { return rootNode; }

private:
    void initNormal();
    void initBattle();
    void fitNameText();
    void runBattleCountdown(engine::Text* label);
    void afterLevelBadge(int reached);
    void setLevelSlotIcon(int slot, const std::string& frame);
    void switchToCrownIcons();

    int score = 0;
    int groupCount = 0;
    int level = 0;
    int groupScore = 0;
    int coinNumber = 0;
    int displayCoinNumber = 0;
    int bonusSoundId = -1;
    int gameModel = 0;
    // Badges whose landing is still to come; the last one hides the badge
    // node and brings the score back.
    int badgesInFlight = 0;

    engine::Node* rootNode = nullptr;
    engine::Button* pauseButton = nullptr;
    engine::Text* scoreNumText = nullptr;
    engine::Text* nameText = nullptr;
    engine::Node* starNode = nullptr;
    engine::Node* coinNode = nullptr;
    engine::Text* coinNumText = nullptr;
    engine::LoadingBar* scoreBar = nullptr;
    engine::Sprite* starSlots[3] = {nullptr, nullptr, nullptr};
    engine::Text* myBattleScoreText = nullptr;
};
