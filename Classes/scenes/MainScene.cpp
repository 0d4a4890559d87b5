/*
 * Runs the main menu, one layout with two tabs: the home cards (mode 0) and the song list (mode
 * 1). init binds the widgets, hooks up the listeners, starts a login if none has gone through and
 * queues the first showMode, which also redraws the screen after a tab change or a login. The
 * current tab, the comment prompt and the owner of the rank request are kept at file level, so
 * they outlast a single scene. Answers from the network and the ads come back through alive_;
 * onExit resets it and gives up what the singletons hold for this scene.
 */
#include "scenes/MainScene.h"

#include "dialogs/BaseFacebookLogin.h"
#include "dialogs/CommentDialogLayer.h"
#include "dialogs/DailyRewardDialogLayer.h"
#include "dialogs/RankingLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "network/HttpAvatar.h"
#include "network/Network.h"
#include "platform/AdMobManager.h"
#include "scenes/Loading.h"
#include "scenes/SongsLayer.h"
#include "scenes/TopLayer.h"
#include "state/BgMusicManager.h"
#include "state/Manager.h"
#include "ui/LanguageText.h"

#include <cstdio>
#include <string>

using namespace engine;

namespace {
// 1 shows the song list, 0 the home cards. Kept outside the class so that a newly built main scene
// opens on the tab used last.
int mainSceneMode = 1;
// Limits the comment dialog to one showing per run; backClick reads and sets it.
bool commentShownThisRun = false;
// The one rank request the score-server facade holds belongs to the main
// scene that asked last; only that one may drop it when it leaves.
const void* rankRequester = nullptr;

std::string tr(const std::string& key)
{
    return Manager::getLanguageText(key, {});
}

// The speed is expected in whole units, already divided by 1000 by the caller: 5.234 comes out as
// "5.234" between the two texts.
std::string speedText(const std::string& before, double speed, const std::string& after)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", speed);
    return before + buffer + " " + after; // the unit's text has no space of its own
}

// A missing parent or label is skipped, so the callers need not test the layout themselves.
void translate(Node* parent, const std::string& path, float maxWidth)
{
    if (auto* label = parent ? parent->getChildByPath<Text>(path) : nullptr) {
        SetLanguageText(label, "", maxWidth);
    }
}

void setShown(Node* node, bool shown)
{
    if (node) {
        node->setVisible(shown);
    }
}

FiniteTimeAction* easeIn(ActionInterval* action)
{
    return EaseIn::create(action, 1.0f);
}
FiniteTimeAction* easeOut(ActionInterval* action)
{
    return EaseOut::create(action, 1.0f);
}
} // namespace

int MainScene::getMainSceneMode()
{
    return mainSceneMode;
}
// Only stores the mode. A scene already on screen changes at its next showMode.
void MainScene::setMainSceneMode(int mode)
{
    mainSceneMode = mode;
}
bool MainScene::getCommentShownThisRun()
{
    return commentShownThisRun;
}
// Puts the file-level state back to its starting values, which destroying a scene does not do.
void MainScene::resetRunState()
{
    mainSceneMode = 1;
    commentShownThisRun = false;
    rankRequester = nullptr;
}

Scene* MainScene::createScene()
{
    Scene* scene = Scene::create();
    if (MainScene* layer = create()) {
        // A layer that fails to build leaves an empty scene instead of a null one.
        scene->addChild(layer);
    }
    return scene;
}

MainScene* MainScene::create()
{
    return createRef<MainScene>();
}

MainScene::~MainScene()
{
    // A main scene built but replaced before it entered the screen never
    // leaves it: the music must not keep it as its host.
    BgMusicManager::getInstance()->stopBgMusic(this);
}

bool MainScene::init()
{
    if (!BaseFunction::init()) {
        return false;
    }
    // The sound effect setting decides about the music as well. The scene is registered as its
    // host, which onExit and the destructor undo.
    if (Manager::getIsOpenSoundEffect()) {
        BgMusicManager::getInstance()->playBgMusic(this, Manager::getLastPlaySoundIndex(), true);
    }
    rootNode = LayoutReader::createNode("mainScene.csb");
    addChild(rootNode);
    addTopLayer();
    addTouchEff(true);

    nodeButtom = rootNode->getChildByName("Node_buttom");
    musicTab = rootNode->getChildByPath<Button>("Node_buttom/Button_music");
    homeTab = rootNode->getChildByPath<Button>("Node_buttom/Button_home");
    nodeSonglist = rootNode->getChildByName("Node_songlist");
    listView = rootNode->getChildByName<ListView>("ListView");
    // These four are used without a null test in showMode and the set-up below, so a layout
    // lacking one fails init. The widgets looked up later are optional and tested where they are
    // used.
    if (!musicTab || !homeTab || !nodeSonglist || !listView) {
        log("MainScene: mainScene.csb lacks its tabs, Node_songlist or ListView");
        return false;
    }
    for (Button* tab : {musicTab, homeTab}) {
        tab->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { mainTouchListener(sender, type); });
    }
    setUpPlayerPanel();
    listView->setScrollBarWidth(8.0f);
    // The inset is relative to the corner just read: 10 further in x, with y unchanged.
    const Vec2 corner = listView->getScrollBarPositionFromCornerForVertical();
    listView->setScrollBarPositionFromCornerForVertical(Vec2(corner.x - 10.0f, corner.y));
    initListView();

    SongsLayer* songs = SongsLayer::create();
    songsLayer = songs;
    // Without a song list layer the rest of the menu still works; showMode tests songsLayer before
    // using it.
    if (songs) {
        songs->setName("songsLayer");
        nodeSonglist->addChild(songs);
        // The song list has no dialogs or navigation of its own for these cases; it reports to
        // this scene, which opens them. The callbacks can capture `this` plainly because the song
        // layer hangs in this scene's own tree.
        songs->auditionCallback = [this](int song, std::function<void()> refresh) {
            showAuditionDialog(song, std::move(refresh));
        };
        songs->notEnoughLifeCallback = [this] { showBuyLifeDialog(); };
        songs->notEnoughCoinsCallback = [this] { showBuyCoinDialog(); };
        songs->playCallback = [this](int song) {
            if (topLayer) {
                topLayer->goGameScene(song);
            }
        };
    }

    loginSever();
    // Queued as an action instead of called directly, so the first draw happens after init has
    // returned and its remaining set-up is done.
    runAction(CallFunc::create([this] { showMode(); }));

    // A day count of zero or less means there is no daily reward to show.
    if (Manager::getCurContinuousDailyRewardDay() > 0) {
        if (BaseDialogLayer* daily = DailyRewardDialogLayer::create()) {
            initDialogLayer(daily);
        }
    }
    // Without a loaded video the button is only tinted grey and still takes touches. The second
    // argument is the key under which onExit removes the listener.
    AdMobManager::getInstance()->setVideoAdIsLoadedListener(alive_.guard([this](bool loaded) {
        if (freeCoinsGoButton) {
            freeCoinsGoButton->setColor(loaded ? Color3B(255, 255, 255) : Color3B(200, 200, 200));
        }
    }),
                                                            this);
    return true;
}

void MainScene::setUpPlayerPanel()
{
    // If the panel is missing, its members stay null. refreshMyInfo, showLoginState and onMyRank
    // test for that, so the scene runs on without it.
    Node* panel = listView->getChildByPath("Panel/Image_personbg");
    if (!panel) {
        log("MainScene: mainScene.csb lacks ListView/Panel/Image_personbg");
        return;
    }
    avatarSprite = panel->getChildByName<Sprite>("Sprite_avatar");
    crownIcon = panel->getChildByName<Sprite>("star_king");
    starIcon = panel->getChildByName<Sprite>("star_star");
    nameText = panel->getChildByName<Text>("Text_name");
    loginText = panel->getChildByName<Text>("Text_login");
    facebookToText = panel->getChildByName<Text>("Text_facebookto");
    facebookTipText = panel->getChildByName<Text>("Text_facebooktip");
    crownText = panel->getChildByName<Text>("Text_starking");
    starText = panel->getChildByName<Text>("Text_star");
    rankText = panel->getChildByName<Text>("Text_rank");
    expText = panel->getChildByPath<Text>("loadingBar_bg/Text_exp");
    facebookButton = panel->getChildByName<Button>("Button_facebook");
    editNameButton = panel->getChildByName<Button>("Button_editname");
    panelRankButton = panel->getChildByName<Button>("Button_rank");
    expBar = panel->getChildByPath<LoadingBar>("loadingBar_bg/LoadingBar");
    expBarBg = panel->getChildByName<Widget>("loadingBar_bg");
    // The three buttons share one listener, which tells them apart by pointer.
    for (Button* button : {facebookButton, editNameButton, panelRankButton}) {
        if (button) {
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouchListener(sender, type); });
        }
    }
    if (nameText) {
        // The name is the player's own text, never a translation key.
        nameText->setString(Manager::getMyPlayerInfo().name);
        SetLanguageTextNoChangeStr(nameText, "", 300);
    }
    if (facebookToText) {
        SetLanguageText(facebookToText, "", -1);
    }
    if (facebookTipText) {
        // The translated tip carries a "%s" where the line should break: "one%stwo" is shown on
        // two lines. Only the first one is replaced, and a text without it is used unchanged.
        std::string tip = tr("-Play with friends tip");
        const size_t at = tip.find("%s");
        if (at != std::string::npos) {
            tip.replace(at, 2, "\n");
        }
        SetLanguageTextNoChangeStr(facebookTipText, tip, -1);
    }
}

void MainScene::initListView()
{
    Node* battle = listView->getChildByName("Panel_0");
    Node* challenge = listView->getChildByName("Panel_1");
    Node* coinsAndSettings = listView->getChildByName("Panel_3");
    Node* leaderboard = listView->getChildByName("Panel_4");
    Node* rewards = listView->getChildByName("Panel_5");
    // The cards are set up together or not at all: if one is missing, none gets its listeners,
    // texts or icon animations.
    if (!battle || !challenge || !coinsAndSettings || !leaderboard || !rewards) {
        log("MainScene: mainScene.csb lacks one of its five cards");
        return;
    }
    // Returns its argument so a button can be looked up, hooked and stored in one expression. A
    // missing button passes through as null.
    auto listen = [this](Button* button) {
        if (button) {
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouchListener(sender, type); });
        }
        return button;
    };

    battleGoButton = listen(battle->getChildByName<Button>("Button_go"));
    translate(battle, "Text_title", -1);
    for (const char* tip : {"Text_tip_0", "Text_tip_1", "Text_tip_2"}) {
        translate(battle, tip, 258);
    }
    translate(battle, "Button_go/Text_go", -1);

    challengeGoButton = listen(challenge->getChildByName<Button>("Button_go"));
    challengeRankButton = listen(challenge->getChildByName<Button>("Button_rank"));
    // The world's best is asked for in onEnter: until then the scene before
    // this one still runs and may make a rank request of its own, which
    // would supersede this one.
    if (auto* best = challenge->getChildByName<Text>("Text_tip_2")) {
        // The stored speed is in thousandths, hence the division: 5234 becomes 5.234.
        best->setString(speedText(tr("-YouBest:"), Manager::getGameChallengeSpeed() / 1000.0, tr("tiles/s")));
    }
    translate(challenge, "Text_title", -1);
    for (const char* tip : {"Text_tip_0", "Text_tip_1", "Text_tip_2"}) {
        translate(challenge, tip, 258);
    }
    translate(challenge, "Button_go/Text_go", 102);

    freeCoinsHalf = coinsAndSettings->getChildByName<Widget>("Image_bg_1");
    settingsHalf = coinsAndSettings->getChildByName<Widget>("Image_bg");
    if (freeCoinsHalf) {
        freeCoinsGoButton = freeCoinsHalf->getChildByName<Button>("Button_go");
        // The whole half and its button get the same listener, so a touch on either starts the
        // video. The cast is needed because the elements of the list must share one type.
        for (Widget* target : {freeCoinsHalf, static_cast<Widget*>(freeCoinsGoButton)}) {
            if (target) {
                // Touch is switched on explicitly, since a plain image widget does not react to
                // touches by default.
                target->setTouchEnabled(true);
                target->addTouchEventListener([this](Ref* sender, Widget::TouchEventType type) {
                    freecoinTouchListener(sender, type);
                });
            }
        }
        translate(freeCoinsHalf, "Text_title", 330);
        if (auto* tip = freeCoinsHalf->getChildByName<Text>("Text_tip_0")) {
            // The label's own text from the layout is the translation key; the number of coins is
            // then put into the translated format.
            const std::string format = tr(tip->getString());
            SetLanguageTextNoChangeStr(tip, Manager::formatWithNumber(format, kVideoCoins), 330);
        }
        translate(freeCoinsHalf, "Button_go/Text_go", 150);
    }
    if (settingsHalf) {
        settingsHalf->setTouchEnabled(true);
        settingsHalf->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { settingsTouchListener(sender, type); });
        translate(settingsHalf, "Text_title", 330);
    }

    leaderboardGoButton = listen(leaderboard->getChildByName<Button>("Button_go"));
    translate(leaderboard, "Text_title", -1);
    translate(leaderboard, "Text_tip_0", 428);
    translate(leaderboard, "Text_tip_1", 428);
    translate(leaderboard, "Button_go/Text_go", 102);

    rewardsGoButton = listen(rewards->getChildByName<Button>("Button_go"));
    translate(rewards, "Text_title", -1);
    translate(rewards, "Text_tip_0", 428);
    translate(rewards, "Button_go/Text_go", 102);

    // Started once per scene. The first animation restarts itself and the other two repeat
    // forever, so another call would run a second set on the same nodes.
    onlineIconAction();
    challeIconAction();
    leaderIconAction();
}

void MainScene::askRank(RankSongType type)
{
    // Noted before the request goes out, so that an older main scene leaving afterwards does not
    // cancel the request of this one.
    rankRequester = this;
    // The type travels with the handler, because the answer itself does not say which ranking it
    // belongs to.
    auto handler = alive_.guard([this, type](bool ok, std::vector<PlayerInfo> list) {
        if (type == RankSongType::SPEED) {
            onWorldBest(ok, list);
        } else {
            onMyRank(ok, list);
        }
    });
    Network::getInstance()->getRank(0, 1, RankAreaType::GLOBAL, type, handler, 2);
}

void MainScene::onWorldBest(bool ok, const std::vector<PlayerInfo>& list)
{
    // On a failed or empty answer the card keeps the texts it has.
    if (!ok || list.empty()) {
        return;
    }
    Node* challenge = listView->getChildByName("Panel_1");
    if (auto* tip = challenge ? challenge->getChildByName<Text>("Text_tip_0") : nullptr) {
        // The first entry is taken as the world's best, its speed again in thousandths.
        tip->setString(speedText(tr("-World's Best:"), list.front().speed / 1000.0, tr("tiles/s")));
    }
    if (auto* tip = challenge ? challenge->getChildByName<Text>("Text_tip_1") : nullptr) {
        tip->setString(tr("-The winner:") + list.front().name);
    }
}

void MainScene::onMyRank(bool ok, const std::vector<PlayerInfo>& list)
{
    // The player's own rank is read from the last entry of the list, not the first. On failure the
    // old text stays.
    if (ok && !list.empty() && rankText) {
        rankText->setString(std::to_string(list.back().rank));
    }
}

void MainScene::onlineIconAction()
{
    auto* icon1 = listView->getChildByPath<Sprite>("Panel_0/icon/icon_1");
    Node* icon2 = icon1 ? icon1->getChildByName("icon_2") : nullptr;
    if (!icon1 || !icon2) {
        return;
    }
    // Each ripple is a new sprite that grows to 1.6 times its size while fading out over half a
    // second. It then removes itself, or one more would be left on the icon in each round.
    auto ripple = CallFunc::create([icon1, icon2] {
        Sprite* wave = Sprite::createWithSpriteFrameName("home_ui_buttom_online_2.png");
        wave->setPosition(icon2->getPosition());
        wave->setScale(icon1->getScale());
        icon1->addChild(wave);
        wave->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.5f, 1.6f), FadeTo::create(0.5f, 0)),
                                         RemoveSelf::create()));
    });
    // Stretches to 1.2, squashes to 0.8 and settles at 1.0 in 0.75 seconds, lets the ripple go,
    // waits 6 seconds and calls this method again. One round takes 6.75 seconds.
    icon1->runAction(
        Sequence::create(easeIn(ScaleTo::create(0.2f, 1.0f, 1.2f)), easeIn(ScaleTo::create(0.2f, 1.0f, 0.8f)),
                         easeOut(ScaleTo::create(0.35f, 1.0f, 1.0f)), ripple, DelayTime::create(6.0f),
                         CallFunc::create([this] { onlineIconAction(); })));
}

void MainScene::challeIconAction()
{
    auto* body = listView->getChildByPath<Sprite>("Panel_1/icon/Sprite_4");
    if (!body) {
        return;
    }
    for (int k = 1; k <= 3; ++k) {
        Node* star = body->getChildByName("star_" + std::to_string(k));
        if (!star) {
            continue;
        }
        // The lead staggers the stars and is taken off the closing wait again: star 1 waits 0.5
        // and 5.5 seconds, star 3 waits 1.5 and 4.5. Each loop therefore lasts 6.75 seconds and
        // the stars keep their distance. Changing one wait alone would make them drift apart.
        const float lead = static_cast<float>(k) * 0.5f;
        star->runAction(RepeatForever::create(Sequence::create(
            DelayTime::create(lead), easeIn(ScaleTo::create(0.2f, 1.3f)), easeIn(ScaleTo::create(0.2f, 0.7f)),
            easeOut(ScaleTo::create(0.35f, 1.0f)), DelayTime::create(6.0f - lead))));
    }
    // The body hops by 15 while it stretches, then squashes and settles. Its loop takes 2.0 + 0.2
    // + 0.2 + 0.35 + 4.8 = 7.55 seconds, longer than that of the stars, so the two shift against
    // each other.
    body->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(2.0f),
                         Spawn::create(easeIn(ScaleTo::create(0.2f, 1.0f, 1.15f)),
                                       easeIn(JumpBy::create(0.2f, Vec2(0, 0), 15.0f, 1))),
                         easeIn(ScaleTo::create(0.2f, 1.0f, 0.8f)),
                         easeOut(ScaleTo::create(0.35f, 1.0f, 1.0f)), DelayTime::create(4.8f))));
}

void MainScene::leaderIconAction()
{
    Node* bars = listView->getChildByPath("Panel_4/icon/Panel_6");
    if (!bars) {
        return;
    }
    for (int k = 1; k <= 3; ++k) {
        Node* bar = bars->getChildByName("Sprite_" + std::to_string(k));
        if (!bar) {
            continue;
        }
        // Read once before the loop starts, as the bar's own height decides how far it sinks.
        const float x = bar->getPositionX();
        const float h = bar->getContentSize().height;
        const float lead = static_cast<float>(k) * 0.5f;
        // The bar rises to y 0, bounces, waits and sinks by its full height, which is where the
        // next round lifts it from. The two waits add up to 6 seconds whatever the lead, so the
        // three bars share a loop of 7.15 seconds and stay staggered.
        bar->runAction(RepeatForever::create(Sequence::create(
            DelayTime::create(lead), easeIn(MoveTo::create(0.2f, Vec2(x, 0))),
            easeIn(ScaleTo::create(0.2f, 1.0f, 1.05f)), easeIn(ScaleTo::create(0.2f, 1.0f, 0.85f)),
            easeOut(ScaleTo::create(0.35f, 1.0f, 1.0f)), DelayTime::create(6.0f - lead),
            easeIn(MoveTo::create(0.2f, Vec2(x, -h))))));
    }
}

void MainScene::refreshMyInfo()
{
    const PlayerInfo me = Manager::getMyPlayerInfo();
    if (avatarSprite) {
        const float width = avatarSprite->getContentSize().width;
        if (width > 0.0f) {
            // Fits the picture to a width of 166: one 83 wide is scaled by 2. A zero width is left
            // alone to avoid dividing by it.
            avatarSprite->setScale(166.0f / width);
        }
        std::string fileName = me.avatar;
        // Keeps the file name flat, since a slash would be read as a directory.
        for (char& c : fileName) {
            if (c == '/') {
                c = '-';
            }
        }
        // HttpAvatar now holds the sprite for a picture that may arrive later, which is why onExit
        // has to withdraw it.
        HttpAvatar::getInstance()->pushBack(me.avatar, avatarSprite, fileName, Size(166, 166),
                                            HttpAvatar::AvatarInfo::JPG);
    }
    if (nameText) {
        nameText->setString(me.name);
        SetLanguageTextNoChangeStr(nameText, "", 300);
    }
    if (crownText) {
        crownText->setString("x" + std::to_string(me.crown));
    }
    if (starText) {
        starText->setString("x" + std::to_string(me.star));
    }
    // The need belongs to the player's current level: 30 of 120 EXP fills a quarter of the bar and
    // reads "30/120".
    const int need = Manager::getPlayerLevelInfo(Manager::getPlayerLevel()).needExp;
    const int exp = Manager::getPlayerExp();
    if (expBar) {
        // A level row without a need (damaged table) shows an empty bar, not a division by zero.
        expBar->setPercent(need > 0 ? static_cast<float>(exp) / static_cast<float>(need) * 100.0f : 0.0f);
    }
    if (expText) {
        expText->setString(std::to_string(exp) + "/" + std::to_string(need));
    }
}

void MainScene::showLoginState()
{
    // Two groups of widgets swap places: the progress and rank of a social login, or the
    // invitation to log in. A quick login counts as not social here.
    const bool social = Manager::getLoginStatus() == LoginStatus::THIRD;
    for (Node* node : std::initializer_list<Node*>{crownIcon, starIcon, crownText, starText, rankText,
                                                   expText, panelRankButton, expBarBg}) {
        setShown(node, social);
    }
    for (Node* node :
         std::initializer_list<Node*>{loginText, facebookToText, facebookTipText, facebookButton}) {
        setShown(node, !social);
    }
    // Hidden in both states.
    setShown(editNameButton, false);
    // The own rank is asked for only when its text is on screen.
    if (social) {
        askRank(RankSongType::CROWN_AND_STAR);
    }
}

void MainScene::showMode()
{
    // Done for either tab, so the player's data is current when the home cards are next shown.
    refreshMyInfo();
    Node* musicBg = musicTab->getChildByName("bg");
    Node* homeBg = homeTab->getChildByName("bg");
    auto raise = [](Node* bg, bool current) {
        if (auto* sprite = dynamic_cast<Sprite*>(bg)) {
            sprite->setSpriteFrame(current ? "home_ui_button_4.png" : "home_ui_button_3.png");
            // The heights are absolute, 20 for the current tab and 0 for the other, so repeated
            // calls do not move the pictures further.
            sprite->runAction(MoveTo::create(0.1f, Vec2(180, current ? 20 : 0)));
        }
    };
    // A mode other than 0 is treated as the song list.
    if (mainSceneMode == 0) {
        showLoginState();
        nodeSonglist->setVisible(false);
        listView->setVisible(true);
        raise(musicBg, false);
        raise(homeBg, true);
        const float windowHeight = Director::getInstance().getWinSize().height;
        for (int i = 0; i <= 5; ++i) {
            Node* card = listView->getChildByName("Panel_" + std::to_string(i));
            if (!card) {
                log("---------");
                continue;
            }
            // The card's place in the list is turned into a screen position. Cards whose origin is
            // above or below the window skip the slide and stay where they are, as nobody would
            // see it.
            const Vec2 onScreen = convertToWorldSpace(listView->getPosition() + card->getPosition());
            if (onScreen.y < 0.0f || onScreen.y > windowHeight) {
                continue;
            }
            const float y = card->getPositionY();
            // The card is put one width to the right at once and slides back to x 0 at its own
            // height. The delays grow by 0.15 seconds a card, 0.15 for Panel_0 and 0.6 for
            // Panel_3, so they arrive one after the other.
            card->setPositionX(card->getContentSize().width);
            card->runAction(Sequence::create(DelayTime::create(static_cast<float>(i + 1) * 0.15f),
                                             EaseExponentialOut::create(MoveTo::create(0.5f, Vec2(0, y)))));
        }
    } else {
        nodeSonglist->setVisible(true);
        listView->setVisible(false);
        if (songsLayer) {
            songsLayer->showAction(true);
        }
        raise(musicBg, true);
        raise(homeBg, false);
    }
}

void MainScene::loginSever()
{
    // A player id shows that a login has already gone through, for instance on the loading scene;
    // a second one is not started.
    if (!Manager::getMyPlayerInfo().id.empty()) {
        return;
    }
    switch (Manager::getLastLoginStatus()) {
    case LoginStatus::NONE:
    case LoginStatus::QUICK:
        // As on the loading scene, the quick login waits for the logout's callback.
        Network::getInstance()->logout(false, alive_.guard([this] { startQuickLogin(); }));
        break;
    case LoginStatus::THIRD:
        Network::getInstance()->thirdLogin(
            [this, alive = alive_.watch()](bool ok) {
                applyLoginResult(ok, true);
                if (alive.lock()) {
                    onMainLoginDone(ok, true);
                }
            },
            2, true);
        break;
    }
}

void MainScene::startQuickLogin()
{
    Network::getInstance()->quickLogin(
        [this, alive = alive_.watch()](bool ok) {
            // Runs before the token is tested, for the same reason as in the social login.
            applyLoginResult(ok, false);
            if (alive.lock()) {
                onMainLoginDone(ok, false);
            }
        },
        2);
}

void MainScene::onMainLoginDone(bool ok, bool)
{
    // The first login may bring a new name, picture and login state, so the whole screen is
    // redrawn. After a failure it stays as it is.
    if (ok) {
        showMode();
    }
}

void MainScene::pressFeedback(Widget* widget, Widget::TouchEventType type,
                              const std::function<void()>& action)
{
    if (!widget) {
        return;
    }
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        Manager::playButtonClickSoundEffect();
        widget->setScale(1.02f);
        break;
    case Widget::TouchEventType::ENDED: {
        // The action may switch scenes or otherwise let go of the widget. The extra reference
        // keeps it alive for the setScale that follows.
        RefPtr<Widget> keep(widget);
        action();
        widget->setScale(1.0f);
        break;
    }
    case Widget::TouchEventType::CANCELED:
        // A touch that slides off restores the size without running the action.
        widget->setScale(1.0f);
        break;
    case Widget::TouchEventType::MOVED:
        break;
    }
}

void MainScene::buttonTouchListener(Ref* sender, Widget::TouchEventType type)
{
    pressFeedback(dynamic_cast<Widget*>(sender), type, [this, sender] {
        if (sender == battleGoButton) {
            // Having exactly kBattleCoins is enough. The coins are only compared here, not taken.
            if (Manager::getCoinNumber() >= kBattleCoins) {
                Manager::goScene(QzSceneManage::BATTLE);
            } else {
                Manager::displayMessage(
                    Manager::formatWithNumber(tr("Lack of coins, not less than %d coins."), kBattleCoins));
            }
        } else if (sender == challengeGoButton) {
            // A challenge costs two lives, spent before the switch.
            Manager::useLife(2);
            Manager::playSoundEffect(QzSoundEffect::BUTTON_CLICK, false, 1.0f, 0.0f, 1.0f);
            Manager::goChallengeGameScene();
        } else if (sender == challengeRankButton) {
            openRanking(RankSongType::SPEED);
        } else if (sender == leaderboardGoButton || sender == panelRankButton) {
            // The leaderboard card and the rank button on the player panel open the same ranking.
            openRanking(RankSongType::CROWN_AND_STAR);
        } else if (sender == rewardsGoButton) {
            Manager::goScene(QzSceneManage::REWARD);
        } else if (sender == facebookButton) {
            if (BaseFacebookLogin* login = BaseFacebookLogin::create()) {
                addChild(login, 9999);
                // A login changes the name, picture and visible widgets, so its callback redraws
                // the screen, provided the scene is still there.
                login->facebookLoginRequest(true, alive_.guard([this] { showMode(); }));
            }
        }
    });
}

void MainScene::openRanking(RankSongType type)
{
    if (RankingLayer* ranking = RankingLayer::create()) {
        // The ranking's area and type are chosen before the dialog is handed to initDialogLayer.
        ranking->setRankType(RankAreaType::GLOBAL, type);
        initDialogLayer(ranking);
    }
}

void MainScene::freecoinTouchListener(Ref* sender, Widget::TouchEventType type)
{
    // Shared by the card half and its button; pressFeedback scales whichever of them was touched.
    pressFeedback(dynamic_cast<Widget*>(sender), type, [] { AdMobManager::getInstance()->showVideoAd(); });
}

void MainScene::settingsTouchListener(Ref* sender, Widget::TouchEventType type)
{
    pressFeedback(dynamic_cast<Widget*>(sender), type, [] { Manager::goScene(QzSceneManage::SETTINGS); });
}

void MainScene::mainTouchListener(Ref* sender, Widget::TouchEventType type)
{
    auto* tab = dynamic_cast<Button*>(sender);
    if (!tab) {
        return;
    }
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        Manager::playButtonClickSoundEffect();
        tab->setColor(Color3B(200, 200, 200));
        break;
    case Widget::TouchEventType::CANCELED:
        tab->setColor(Color3B(255, 255, 255));
        break;
    case Widget::TouchEventType::ENDED: {
        tab->setColor(Color3B(255, 255, 255));
        // Two tabs share this listener, so a sender that is not the music tab is the home tab.
        const int wanted = tab == musicTab ? 1 : 0;
        // A press on the current tab does nothing, or the cards would slide in again. The mode is
        // stored before showMode, which reads it.
        if (wanted != mainSceneMode) {
            mainSceneMode = wanted;
            showMode();
        }
        break;
    }
    case Widget::TouchEventType::MOVED:
        break;
    }
}

void MainScene::backClick()
{
    // The first press of back in a run offers the comment dialog, unless the stored setting says
    // it has been dealt with; the next press ends the program.
    if (!Manager::getIsShowComment() && !commentShownThisRun) {
        // Set before the dialog is created, so even if that fails the next press gets through to
        // the exit.
        commentShownThisRun = true;
        if (BaseDialogLayer* comment = CommentDialogLayer::create()) {
            initDialogLayer(comment);
        }
        return;
    }
    Director::getInstance().end();
}

void MainScene::onEnter()
{
    BaseFunction::onEnter();
    askRank(RankSongType::SPEED);
}

void MainScene::onExit()
{
    BaseFunction::onExit();
    alive_.reset();
    BgMusicManager::getInstance()->stopBgMusic(this);
    // A newer main scene may have asked for its ranking already. The pointer comparison makes sure
    // that only this scene's own request is stopped.
    if (rankRequester == this) {
        Network::getInstance()->stopGetRank();
        rankRequester = nullptr;
    }
    AdMobManager::getInstance()->removeVideoAdIsLoadedListener(this);
    if (avatarSprite) {
        // A picture still on its way must not be put into a sprite that goes away with this scene.
        HttpAvatar::getInstance()->eraseSprite(avatarSprite);
    }
}
