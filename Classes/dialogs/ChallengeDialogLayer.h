#pragma once

#include "engine/ui/Widget.h"
#include "ui/BaseDialogLayer.h"

#include <functional>

namespace engine {
class ListView;
class Node;
class Text;
} // namespace engine

// The entry to the speed challenge: the best speed, players online, the
// leaderboard's ten best (or a sign-in prompt) and a start for two lives.
// The pop animation.
class ChallengeDialogLayer : public BaseDialogLayer {
public:
    std::function<void()> notEnoughLifeCallback;

    static ChallengeDialogLayer* create();
    void onExit() override;
    void update(float dt) override;
    bool init() override;
    void backClick() override;

    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void refreshOnlineText();
    static int getSpeedRankNumber();
    void logined();

    bool isRankingShown() const { return rankingShown_; }

private:
    void startChallenge(engine::Widget* button);

    engine::Node* root_ = nullptr;
    engine::Node* loginNode_ = nullptr;
    engine::Widget* challengeButton_ = nullptr;
    engine::Widget* closeButton_ = nullptr;
    engine::Widget* loginButton_ = nullptr;
    engine::Text* onlineText_ = nullptr;
    engine::ListView* rankingList_ = nullptr;
    bool rankingShown_ = false;
    bool closing_ = false;
    bool started_ = false;
};
