#pragma once

#include "engine/ui/Widget.h"
#include "records/GameTypes.h"
#include "records/PlayerInfo.h"
#include "scenes/BaseFunction.h"
#include "ui/AliveToken.h"

#include <vector>

class SongsLayer;

namespace engine {
class Button;
class ListView;
class LoadingBar;
class Scene;
class Sprite;
class Text;
} // namespace engine

// The main menu: the song page and the card list (player panel, battle,
// challenge, free coins and settings, leaderboard, rewards) under the top
// bar, with the menu piano playing. Back asks for a rating once per run,
// then ends the application.
class MainScene : public BaseFunction {
public:
    static constexpr int kBattleCoins = 20;
    static constexpr int kVideoCoins = 100;

    static engine::Scene* createScene();
    static MainScene* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void backClick() override;
    ~MainScene() override;

    void showMode();
    void initListView();
    void onlineIconAction();
    void challeIconAction();
    void leaderIconAction();
    void refreshMyInfo();
    void loginSever();

    void mainTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);
    void buttonTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);
    void freecoinTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);
    void settingsTouchListener(engine::Ref* sender, engine::Widget::TouchEventType type);

    // The mode shown (1 song page, 0 card list) and whether the rating was
    // asked for; both last for the process.
    static int getMainSceneMode();
    static void setMainSceneMode(int mode);
    static bool getCommentShownThisRun();
    static void resetRunState();

private:
    void setUpPlayerPanel();
    void showLoginState();
    void startQuickLogin();
    void onMainLoginDone(bool ok, bool social);
    void onWorldBest(bool ok, const std::vector<PlayerInfo>& list);
    void onMyRank(bool ok, const std::vector<PlayerInfo>& list);
    void askRank(RankSongType type);
    void openRanking(RankSongType type);
    void pressFeedback(engine::Widget* widget, engine::Widget::TouchEventType type,
                       const std::function<void()>& action);

    engine::Node* rootNode = nullptr;
    engine::Node* nodeButtom = nullptr;
    engine::Button* musicTab = nullptr;
    engine::Button* homeTab = nullptr;
    // Player panel.
    engine::Sprite* avatarSprite = nullptr;
    engine::Sprite* crownIcon = nullptr;
    engine::Sprite* starIcon = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* loginText = nullptr;
    engine::Text* facebookToText = nullptr;
    engine::Text* facebookTipText = nullptr;
    engine::Text* crownText = nullptr;
    engine::Text* starText = nullptr;
    engine::Text* rankText = nullptr;
    engine::Text* expText = nullptr;
    engine::Button* facebookButton = nullptr;
    engine::Button* editNameButton = nullptr;
    engine::Button* panelRankButton = nullptr;
    engine::LoadingBar* expBar = nullptr;
    engine::Widget* expBarBg = nullptr;
    engine::ListView* listView = nullptr;
    // Card buttons.
    engine::Button* battleGoButton = nullptr;
    engine::Button* challengeGoButton = nullptr;
    engine::Button* challengeRankButton = nullptr;
    engine::Button* freeCoinsGoButton = nullptr;
    engine::Button* leaderboardGoButton = nullptr;
    engine::Button* rewardsGoButton = nullptr;
    engine::Widget* freeCoinsHalf = nullptr;
    engine::Widget* settingsHalf = nullptr;
    engine::Node* nodeSonglist = nullptr;
    SongsLayer* songsLayer = nullptr; // named "songsLayer" in Node_songlist
    AliveToken alive_;
};
