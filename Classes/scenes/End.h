#pragma once

#include "engine/ui/Widget.h"
#include "records/GameOverInfo.h"
#include "records/GameTypes.h"
#include "records/PlayerInfo.h"
#include "scenes/BaseFunction.h"

#include <memory>
#include <vector>

namespace engine {
class Button;
class Scene;
class Sprite;
class Text;
} // namespace engine

// The result scene after a normal game or a speed challenge: counts the
// result up, stores the record or best speed, pays EXP, level-ups and
// coins, starts the uploads, shows the friends and global ranks, and leads
// on to the next song, a restart or the last menu scene.
class End : public BaseFunction {
public:
    static constexpr float kCountSeconds = 1.5f;

    static engine::Scene* createScene();
    static End* create();
    bool init() override;
    ~End() override;

    void update(float dt) override;
    void onExit() override;
    void backClick() override;

    void showNormalModel();
    void showChallengeModel();
    void getAddEXPAndAwardCoin(bool firstThreeStars, int& exp);
    void showStarLight(engine::Node* icon);
    void openLevelUpDialog();
    void openChallengeLevelUpDialog();

    // The rank panel.
    void showRank(GameModel model, RankAreaType area);
    void refreshRank(std::vector<PlayerInfo> list);
    void refreshPersonInfo(const PlayerInfo& player, int row);
    void loginFB(RankAreaType area);

    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void rankTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);
    void textTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);
    void fbTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);
    void shareTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);
    void inviteTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);

    void onRankReceived(RankAreaType area, bool ok, std::vector<PlayerInfo> list);
    void onFacebookLoginDone(RankAreaType area);
    void openGlobalRankTab(bool ok);
    void onVideoAdLoaded(bool loaded);

    // What tests and tools read back.
    int getNextSongIndex() const { return nextSongIndex; }
    bool getIsLeaving() const { return isLeaving; }
    bool isRankCached(RankAreaType area) const;
    engine::Node* getRootNode() const { return rootNode; }

private:
    // Runs `action` after `delay` seconds on this layer.
    void after(float delay, std::function<void()> action);
    void showNewRecordBadge(engine::Node* badge, float delay);
    // Pays a level-up the EXP completes and opens its dialog after `delay`;
    // the EXP to add, its spill into the next level capped.
    int applyLevelUp(int exp, float delay, bool challenge);
    void stopCountSound();
    // Tint feedback of the rank panel's widgets; true when the touch ended.
    bool panelTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    GameModel resultModel() const;
    // Callbacks that outlive this scene in the singletons reach nothing once it left.
    template <typename... Args> std::function<void(Args...)> guarded(void (End::*method)(Args...));
    // A scene switch of this result; false when one was asked for already.
    bool beginSwitch();
    // Whether a game of `song` would start; if not, the player is told and
    // the result stays live, its buttons unspent.
    static bool canStart(int song);

    engine::Node* rootNode = nullptr;
    engine::Text* countText = nullptr;
    engine::Button* backButton = nullptr;
    engine::Button* restartButton = nullptr;
    engine::Button* nextButton = nullptr;
    engine::Button* videoButton = nullptr;
    engine::Button* friendButton = nullptr;
    engine::Button* globalButton = nullptr;
    engine::Button* shareButton = nullptr;
    engine::Button* fbButton = nullptr;
    engine::Sprite* loadingIcon = nullptr;
    int nextSongIndex = -1;
    int targetScore = 0;
    float shownScore = 0.0f;
    int targetSpeed = 0;
    int countSoundId = -1;
    float shownSpeed = 0.0f;
    bool isLeaving = false;
    bool globalRankValid = false;
    bool friendRankValid = false;
    std::vector<PlayerInfo> friendRanks;
    std::vector<PlayerInfo> globalRanks;

    GameModel model_ = GameModel::NORMAL;
    bool switchAsked_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
