/*
 * Drives the in-game display over the shipped layout and checks what it shows and when, with its
 * calls to the game replaced by recorders. build() sets the mode, creates the display and hooks up
 * the recorders before the scene runs; a test then calls the display as the game would, advances
 * the clock and reads the node tree. What the display reads while it is created, such as the mode,
 * the song's name and the first-game flag, has to be set before build(). Many checks come in pairs
 * just before and just after a mark, so the order and length of the steps matter. The battle tests
 * reuse the same fixture with a room of two players.
 */
#include "gameplay/FunctionLayer.h"

#include "engine/core/Scene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"
#include "state/ManagerState.h"
#include "support/ShippedGameTest.h"
#include "ui/Base.h"

#include <utility>
#include <vector>

namespace {

using engine::Node;
using engine::Sprite;
using engine::Text;

// The recorded sounds are searched by this file name to tell whether Bonus Time was started.
constexpr const char* kBonusSound = "game_bonus_time.mp3";

// A HUD over the real game layout, as the game layer builds it.
struct FunctionLayerTest : gametest::ShippedGameTest {
    // Both point into the running scene, which owns the nodes. Each build() replaces them, so a
    // pointer taken from an earlier build must not be used afterwards.
    Base* layer = nullptr;
    FunctionLayer* hud = nullptr;
    // Each entry holds the part index and the step factor in the order the display asked for them,
    // so a test can compare the whole sequence at once.
    std::vector<std::pair<int, float>> speedUps;
    std::vector<int> sceneEffects;
    int bonusCalls = 0;
    int rushCalls = 0;
    int startCalls = 0;
    // Keeps the argument of each pause request: false for an ordinary pause, true for an immediate
    // one.
    std::vector<bool> pauses;

    void SetUp() override
    {
        ShippedGameTest::SetUp();
        loadGameData();
        loadSpriteSheets();
        // In the very first game the pause button is hidden and pausing is ignored. The flag is
        // cleared here, so a test that wants the first game has to set it again before build().
        Manager::setIsNotFirstStartGame();
    }

    // Returns nothing because the ASSERT checks inside can only leave a void function. It may be
    // called several times in one test; the recorders then keep their old entries unless the test
    // clears them.
    void build(GameModel mode)
    {
        manager_detail::state().currentGameModel = mode;
        engine::Scene* scene = engine::Scene::create();
        layer = Base::create();
        scene->addChild(layer);
        Node* root = engine::LayoutReader::createNode("gameScene.csb");
        ASSERT_NE(root, nullptr);
        layer->addChild(root);
        // Both trees of the layout are handed over. The display keeps the one for the current mode
        // as its root and removes the other, so the mode has to be set first.
        hud = FunctionLayer::create(root->getChildByName("functionNode"),
                                    root->getChildByName("battleFunctionNode"));
        ASSERT_NE(hud, nullptr);
        layer->addChild(hud, 4);
        hud->speedUpCallback = [this](int part, float factor) { speedUps.emplace_back(part, factor); };
        hud->sceneEffectCallback = [this](int effect) { sceneEffects.push_back(effect); };
        hud->bonusTimeCallback = [this] { ++bonusCalls; };
        hud->endlessRushCallback = [this] { ++rushCalls; };
        hud->startCallback = [this] { ++startCalls; };
        hud->pauseCallback = [this](bool immediately) { pauses.push_back(immediately); };
        driver.runScene(scene);
    }

    // Paths start at the tree the display kept. A missing node gives null, which the tests also
    // use to show that something has been removed.
    Node* tree(const std::string& path) const { return hud->getRootNode()->getChildByPath(path); }
    Text* scoreText() const { return dynamic_cast<Text*>(tree("scoreNumText")); }
    Node* starNode() const { return tree("starNode"); }
    // The name of the frame a sprite shows, among the HUD's images.
    static std::string frameName(const Sprite* sprite)
    {
        for (const char* name :
             {"main_ui_icon_star1.png", "main_ui_icon_star2.png", "main_ui_icon_crown1.png",
              "main_ui_icon_crown2.png", "ending_ui_icon_star1.png", "ending_ui_icon_crown1.png"}) {
            if (sprite && sprite->getSpriteFrame() ==
                              engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name)) {
                return name;
            }
        }
        return "";
    }
    // Slots are numbered from 1 to 3, as in the layout. The same three serve for stars first and
    // for crowns later.
    std::string slotFrame(int i) const
    {
        return frameName(dynamic_cast<Sprite*>(tree("star" + std::to_string(i))));
    }
    // Finishes parts until `level` is reached, letting each badge land.
    void finishParts(int parts)
    {
        for (int i = 0; i < parts; ++i) {
            hud->finishGroup();
            // 2.5 s is longer than a badge's whole way, including lighting the slot and removing
            // itself, so the next part starts with nothing in flight.
            driver.stepSeconds(2.5f);
        }
    }
    // Stored under the song that is current at the time of the call, because the display compares
    // against that song's record at the third star.
    void storeRecordStars(int stars)
    {
        Record record;
        record.score = 100;
        record.stars = stars;
        Manager::setGameRecrod(Manager::getCurGameSongIndex(), record);
    }
    // Only labels directly under the display count. A flying badge is a sprite below starNode and
    // so never shows up here.
    std::vector<engine::Label*> banners() const
    {
        std::vector<engine::Label*> found;
        for (Node* child : hud->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) {
                found.push_back(label);
            }
        }
        return found;
    }
};

// Before the start only the name and the pause button are meant to be seen; the score and coins
// are prepared but hidden. startGame() then swaps the name for the score.
TEST_F(FunctionLayerTest, NormalSetUpKeepsTheNormalTreeAndWaitsForTheStart)
{
    build(GameModel::NORMAL);
    EXPECT_EQ(hud->getRootNode()->getName(), "functionNode");
    EXPECT_EQ(layer->getChildByPath("root/battleFunctionNode"), nullptr) << "the battle tree is removed";
    EXPECT_FALSE(scoreText()->isVisible());
    EXPECT_EQ(scoreText()->getString(), "0");
    EXPECT_FALSE(starNode()->isVisible());
    EXPECT_FALSE(tree("coinNode")->isVisible());
    EXPECT_EQ(dynamic_cast<Text*>(tree("coinNode/numText"))->getString(), "x0");
    EXPECT_EQ(dynamic_cast<Text*>(tree("nameText"))->getString(), Manager::getSongInfo(0).name);
    EXPECT_TRUE(tree("pauseButton")->isVisible());
    const float turn = tree("coinNode/light")->getRotation();
    // A quarter of the 5 s turn, so the light should have moved by 90 degrees.
    driver.stepSeconds(1.25f);
    EXPECT_NEAR(tree("coinNode/light")->getRotation() - turn, 90.0f, 1.0f) << "360 degrees every 5 s";

    hud->startGame();
    // Caught in the middle of the fade: the score is already visible but not yet opaque. At 0.35 s
    // the fade has to be complete.
    driver.stepSeconds(0.15f);
    EXPECT_TRUE(scoreText()->isVisible());
    EXPECT_GT(scoreText()->getOpacity(), 0);
    EXPECT_LT(scoreText()->getOpacity(), 255) << "fading in";
    driver.stepSeconds(0.2f);
    EXPECT_EQ(scoreText()->getOpacity(), 255);
    EXPECT_EQ(tree("nameText"), nullptr) << "the name fades out and goes";
}

TEST_F(FunctionLayerTest, LongSongNameIsSqueezedToNineTenthsOfTheWindow)
{
    manager_detail::state().songBasicInfos[0].name =
        "A very long song title that runs far wider than the whole screen of the game";
    build(GameModel::NORMAL);
    auto* name = dynamic_cast<Text*>(tree("nameText"));
    const float width = name->getContentSize().width;
    // 648 is nine tenths of the 720 wide window. A name drawn at the usual scale of 0.85 must
    // still be wider than that, or the squeeze would not apply.
    ASSERT_GT(width * 0.85f, 648.0f) << "wide enough to need the second rule too";
    EXPECT_NEAR(name->getScaleX(), 648.0f / width, 1e-4);
    // The height gives way by the same amount the width lost against 0.85. A name 1000 wide gets
    // 0.648 across, which is 0.202 less, and so 1 - 0.202 = 0.798 in height.
    EXPECT_NEAR(name->getScaleY(), 1.0f - (0.85f - name->getScaleX()), 1e-4);
}

TEST_F(FunctionLayerTest, ScoreCountsAndPulses)
{
    build(GameModel::NORMAL);
    hud->startGame();
    hud->addScore(1);
    hud->addScore(2);
    EXPECT_EQ(hud->getScore(), 3);
    EXPECT_EQ(hud->getGroupScore(), 3);
    EXPECT_EQ(scoreText()->getString(), "3");
    // The second point arrives while the first one's pulse has not run yet. The scale is 0.95 and
    // not something smaller, so each point restarts the pulse from the same size.
    EXPECT_FLOAT_EQ(scoreText()->getScale(), 0.95f);
    driver.step(3);
    EXPECT_GT(scoreText()->getScale(), 1.0f) << "growing towards 1.15";
    // By now the pulse is over, and the scale has to be exactly 1 again, or the text would drift
    // in size over many points.
    driver.stepSeconds(0.1f);
    EXPECT_FLOAT_EQ(scoreText()->getScale(), 1.0f);
}

TEST_F(FunctionLayerTest, LevelsComeOnlyAtPartsOneTwoThreeFourSixAndNine)
{
    build(GameModel::NORMAL);
    storeRecordStars(3);
    std::vector<int> levels;
    for (int part = 1; part <= 12; ++part) {
        // A finished part does not say whether it brought a level; the star number going up does.
        // Parts 5, 7, 8 and 10 to 12 must leave it as it was.
        const int before = hud->getStarNumber();
        hud->finishGroup();
        if (hud->getStarNumber() != before) {
            levels.push_back(part);
        }
        driver.stepSeconds(2.5f);
    }
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 4, 6, 9}));
    EXPECT_EQ(hud->getStarNumber(), 6);
    // The six levels give the part indexes 1, 2, 0, 1, 2, 0. Only the first two carry the factor
    // 0.5, so the speed rises gently until the third star.
    const std::vector<std::pair<int, float>> expected = {{1, 0.5f}, {2, 0.5f}, {0, 1.0f},
                                                         {1, 1.0f}, {2, 1.0f}, {0, 1.0f}};
    EXPECT_EQ(speedUps, expected) << "part index level mod 3; half steps before the third star";
    EXPECT_EQ(sceneEffects, (std::vector<int>{1, 2})) << "effect 1 at the first part, 2 at the third";
}

// Follows one badge from its start to its removal. The score gives way to it at once, comes back
// when the badge lands at about 1.5 s, and the slot lights a tenth of a second later.
TEST_F(FunctionLayerTest, BadgeFliesToItsSlotAndTheScoreReturnsAfterOnePointFiveSeconds)
{
    build(GameModel::NORMAL);
    hud->startGame();
    driver.stepSeconds(0.5f);
    hud->addScore(5);
    hud->finishGroup();
    EXPECT_EQ(hud->getGroupScore(), 0) << "a level restarts the part score";
    EXPECT_FALSE(scoreText()->isVisible());
    ASSERT_TRUE(starNode()->isVisible());
    ASSERT_EQ(starNode()->getChildrenCount(), 1u);
    auto* badge = dynamic_cast<Sprite*>(starNode()->getChildren()[0]);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(frameName(badge), "ending_ui_icon_star1.png");
    // The badge starts invisible and oversized, because it first fades in and shrinks in place
    // before it flies.
    EXPECT_EQ(badge->getOpacity(), 0);
    EXPECT_FLOAT_EQ(badge->getScale(), 1.5f);

    driver.stepSeconds(0.75f); // waited, faded in, shrunk at the node's origin
    EXPECT_EQ(badge->getOpacity(), 255);
    EXPECT_NEAR(badge->getScale(), 0.52f, 1e-3);
    EXPECT_NEAR(badge->getPosition().x, 0.0f, 1e-3);
    EXPECT_EQ(slotFrame(1), "main_ui_icon_star1.png");

    driver.stepSeconds(0.7f); // 1.45 s: nearly at the first slot
    EXPECT_TRUE(starNode()->isVisible());
    EXPECT_FALSE(scoreText()->isVisible());

    driver.stepSeconds(0.1f); // 1.55 s: landed
    // The badge lives in starNode while the slot hangs under another parent, so their positions
    // cannot be compared directly. The slot's position goes to world space first and from there
    // into the badge's space.
    const engine::Vec2 slotInBadgeSpace = starNode()->convertToNodeSpace(
        tree("star1")->getParent()->convertToWorldSpace(tree("star1")->getPosition()));
    EXPECT_NEAR(badge->getPosition().distance(slotInBadgeSpace), 0.0f, 0.5f);
    EXPECT_FALSE(starNode()->isVisible());
    EXPECT_TRUE(scoreText()->isVisible());
    EXPECT_EQ(slotFrame(1), "main_ui_icon_star1.png") << "the slot lights at 1.6 s, not before";
    driver.stepSeconds(0.1f);
    EXPECT_EQ(slotFrame(1), "main_ui_icon_star2.png");
    EXPECT_EQ(slotFrame(2), "main_ui_icon_star1.png");
    // 1.95 s after the level the badge has to be gone from its node, otherwise one would pile up
    // for each level.
    driver.stepSeconds(0.3f);
    EXPECT_EQ(starNode()->getChildrenCount(), 0u) << "the badge removes itself";
}

// Fewer than three stars stored for the song mean Bonus Time at the third star; three or more mean
// Endless Rush. The values 2 and 3 test both sides of that border, 0 and 6 the far ends.
TEST_F(FunctionLayerTest, ThirdStarStartsBonusTimeOrEndlessRushByTheStoredStars)
{
    struct Case {
        int storedStars;
        bool bonus;
    };
    for (const Case& c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{6, false}}) {
        SCOPED_TRACE(c.storedStars);
        // Every case builds a fresh display inside the same fixture, so the counters and the
        // recorded sounds of the case before have to be cleared.
        bonusCalls = rushCalls = 0;
        driver.sounds().clear();
        storeRecordStars(c.storedStars);
        build(GameModel::NORMAL);
        hud->startGame();
        finishParts(2);
        // Filled up beforehand, so that the zero at the end shows that the third star really
        // empties the bar.
        hud->getRootNode()->getChildByPath<engine::LoadingBar>("barbg/LoadingBar")->setPercent(100.0f);
        hud->finishGroup();
        driver.stepSeconds(1.45f);
        EXPECT_EQ(bonusCalls + rushCalls, 0) << "nothing before the badge lands";
        driver.stepSeconds(0.1f);
        EXPECT_EQ(bonusCalls, c.bonus ? 1 : 0);
        EXPECT_EQ(rushCalls, c.bonus ? 0 : 1);
        EXPECT_EQ(driver.sounds().playCount(kBonusSound), c.bonus ? 1u : 0u);
        EXPECT_EQ(banners().size(), c.bonus ? 1u : 0u) << "Endless Rush's banner is the game's to show";
        driver.stepSeconds(0.1f); // 1.65 s
        // For a moment all three stars are lit together. At 2.05 s the same slots turn into dark
        // crowns, ready for the next three levels.
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(slotFrame(i), "main_ui_icon_star2.png");
        }
        driver.stepSeconds(0.4f); // 2.05 s
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(slotFrame(i), "main_ui_icon_crown1.png");
        }
        EXPECT_FLOAT_EQ(
            hud->getRootNode()->getChildByPath<engine::LoadingBar>("barbg/LoadingBar")->getPercent(), 0.0f);
    }
}

// Level 4 starts again at slot 1, now with crown images. With three stars already stored the song
// goes into Endless Rush, so no Bonus Time gets in between.
TEST_F(FunctionLayerTest, CrownsUseCrownImagesAndLightOneSlotPerCrown)
{
    storeRecordStars(3);
    build(GameModel::NORMAL);
    finishParts(3);
    hud->finishGroup(); // part 4, first crown
    // at(0) throws when no badge was created, which fails the test cleanly where [0] would read
    // outside the list.
    auto* badge = dynamic_cast<Sprite*>(starNode()->getChildren().at(0));
    EXPECT_EQ(frameName(badge), "ending_ui_icon_crown1.png");
    driver.stepSeconds(1.7f);
    EXPECT_EQ(slotFrame(1), "main_ui_icon_crown2.png");
    EXPECT_EQ(slotFrame(2), "main_ui_icon_crown1.png");
    // Of these five parts only 6 and 9 bring a level, which takes the four levels so far to six
    // and lights the other two crowns.
    finishParts(5); // parts 5..9
    EXPECT_EQ(hud->getStarNumber(), 6);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(slotFrame(i), "main_ui_icon_crown2.png");
    }
}

// Two badges overlap: the second star starts at 0 s and the third at 0.5 s. Only the newer badge
// may be seen, yet the second star's slot still lights at its own 1.6 s, and the third star's
// landing at 2.0 s must still start Bonus Time.
TEST_F(FunctionLayerTest, ALevelReachedWhileABadgeFliesShowsOneBadgeAndKeepsTheBonus)
{
    storeRecordStars(0);
    build(GameModel::NORMAL);
    hud->startGame();
    finishParts(1);
    hud->finishGroup(); // second star
    driver.stepSeconds(0.5f);
    hud->finishGroup(); // third star while the second flies
    driver.stepSeconds(0.15f);
    EXPECT_EQ(starNode()->getChildrenCount(), 1u) << "the earlier badge made way";
    driver.stepSeconds(0.9f); // 1.55 s after the second star: its landing
    // The second star's landing time has passed, but its handler must not hide the node or bring
    // back the score, because that would cut off the badge that is flying now.
    EXPECT_TRUE(starNode()->isVisible()) << "the third star's badge is still on its way";
    EXPECT_FALSE(scoreText()->isVisible());
    driver.stepSeconds(0.1f);
    EXPECT_EQ(slotFrame(2), "main_ui_icon_star2.png") << "the second star's slot still lights on time";
    driver.stepSeconds(0.4f);
    EXPECT_EQ(bonusCalls, 1) << "the third star's landing starts Bonus Time";
    EXPECT_FALSE(starNode()->isVisible());
}

// The banner takes the score's place, and exactly one of the two is meant to be seen. The score
// returns at 1.3 s, between the checks at 1.25 and 1.35 s, and the banner is removed shortly
// after.
TEST_F(FunctionLayerTest, BannerHidesTheScoreForOnePointThreeSeconds)
{
    build(GameModel::NORMAL);
    hud->startGame();
    driver.stepSeconds(0.5f);
    hud->enterEndlessRush();
    EXPECT_TRUE(driver.sounds().records().empty()) << "no Bonus Time sound to stop";
    ASSERT_EQ(banners().size(), 1u);
    engine::Label* banner = banners()[0];
    EXPECT_EQ(banner->getString(), "Endless Rush");
    EXPECT_EQ(banner->getLocalZOrder(), 2);
    EXPECT_EQ(banner->getTextColor(), engine::Color4B(221, 43, 43, 255));
    // The banner stands exactly where the hidden score was, so the score must not move while it is
    // away.
    EXPECT_EQ(banner->getPosition(), scoreText()->getPosition());
    EXPECT_FALSE(scoreText()->isVisible());
    driver.stepSeconds(0.25f);
    EXPECT_FLOAT_EQ(banner->getScale(), 1.0f);
    EXPECT_EQ(banner->getOpacity(), 255);
    driver.stepSeconds(1.0f); // 1.25 s
    EXPECT_FALSE(scoreText()->isVisible());
    driver.stepSeconds(0.1f); // 1.35 s
    EXPECT_TRUE(scoreText()->isVisible());
    driver.stepSeconds(0.1f);
    EXPECT_TRUE(banners().empty());
}

TEST_F(FunctionLayerTest, EndlessRushStopsTheBonusTimeSound)
{
    build(GameModel::NORMAL);
    hud->enterBonusTime();
    EXPECT_EQ(bonusCalls, 1);
    ASSERT_EQ(driver.sounds().playCount(kBonusSound), 1u);
    // The id is copied from the first play, so that the stop below can be matched to this very
    // sound and not just to any sound.
    const auto bonusId = driver.sounds().plays()[0].id;
    driver.stepSeconds(2.0f);
    hud->enterEndlessRush();
    // The last recorded call is checked, so nothing may be played after the stop when Endless Rush
    // begins.
    const auto& last = driver.sounds().records().back();
    EXPECT_EQ(last.call, engine::RecordingAudioPlayer::Call::Stop);
    EXPECT_EQ(last.id, bonusId);
}

// Counting a coin and showing it are two steps: addCoinNumber() counts it when it is taken, and
// addDisplayCoinNumber() updates the counter when the coin's icon gets there.
TEST_F(FunctionLayerTest, CoinCounterStaysUpWhileCoinsKeepArriving)
{
    build(GameModel::NORMAL);
    Node* coins = tree("coinNode");
    auto* count = dynamic_cast<Text*>(tree("coinNode/numText"));
    hud->addCoinNumber(1);
    EXPECT_EQ(hud->getCoinNumber(), 1);
    EXPECT_FALSE(coins->isVisible()) << "a taken coin shows when its icon arrives";
    // This is the place a flying coin icon has to aim at, so it must follow the counter's node
    // even while that is hidden.
    EXPECT_EQ(hud->getCoinPosition(), coins->getPosition());
    hud->addDisplayCoinNumber(1);
    EXPECT_TRUE(coins->isVisible());
    EXPECT_EQ(count->getString(), "x1");
    driver.stepSeconds(0.1f);
    EXPECT_NEAR(count->getScale(), 1.5f, 0.05f);
    driver.stepSeconds(0.6f);
    hud->addCoinNumber(1);
    hud->addDisplayCoinNumber(1);
    EXPECT_EQ(count->getString(), "x2");
    // The second coin came at 0.7 s and restarted the waiting time, so only 0.85 s have passed
    // since then. Without the restart the counter would have been gone by now.
    driver.stepSeconds(0.85f); // 1.55 s after the first coin
    EXPECT_TRUE(coins->isVisible());
    EXPECT_LT(coins->getOpacity(), 255) << "fading after 0.8 s without a coin";
    driver.stepSeconds(0.2f);
    EXPECT_FALSE(coins->isVisible());
    EXPECT_EQ(hud->getCoinNumber(), 2);
}

TEST_F(FunctionLayerTest, ScoreBarFollowsItsPercentWhileShown)
{
    build(GameModel::NORMAL);
    auto* bar = hud->getRootNode()->getChildByPath<engine::LoadingBar>("barbg/LoadingBar");
    EXPECT_FLOAT_EQ(bar->getPercent(), 0.0f);
    hud->setScoreBar(16.0f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 16.0f);
    hud->showScoreBar(false);
    EXPECT_FALSE(tree("barbg")->isVisible());
    hud->showScoreBar(true);
    // The frame around the bar is shown again first, so it is the bar's own visibility that makes
    // the next percent be ignored.
    bar->setVisible(false);
    hud->setScoreBar(50.0f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 16.0f) << "an invisible bar is left alone";
}

TEST_F(FunctionLayerTest, ChallengeShowsSpeedAndCountsNothing)
{
    // The language is read from the stored settings when the game data is loaded. SetUp has loaded
    // it once already, so it has to be loaded again after this change and before build().
    engine::UserDefault::getInstance().setInt("__current__language__key__",
                                              static_cast<int>(MyLanguageType::FRENCH));
    loadGameData();
    build(GameModel::CHALLENGE);
    EXPECT_EQ(dynamic_cast<Text*>(tree("nameText"))->getString(), "Défi");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(tree("star" + std::to_string(i))->isVisible());
    }
    hud->startGame();
    hud->addScore(10);
    // In normal play four finished parts would bring three stars and a crown. The challenge must
    // give none, and must leave speed and background alone, since it controls both itself.
    for (int part = 0; part < 4; ++part) {
        hud->finishGroup();
    }
    EXPECT_EQ(hud->getScore(), 0);
    EXPECT_EQ(hud->getStarNumber(), 0);
    EXPECT_TRUE(speedUps.empty());
    EXPECT_TRUE(sceneEffects.empty());
    hud->showSpeed(320.0f / 320.0f);
    EXPECT_EQ(scoreText()->getString(), "1.000");
    // 533.33 / 320 is 1.66666, shown rounded to three places.
    hud->showSpeed(533.33f / 320.0f);
    EXPECT_EQ(scoreText()->getString(), "1.667");
}

TEST_F(FunctionLayerTest, PauseButtonPausesExceptInTheFirstGame)
{
    build(GameModel::NORMAL);
    // Tapping the node goes through the real touch handling, so this fails too when something lies
    // over the button. The button asks for an ordinary pause, recorded as false.
    ASSERT_TRUE(driver.tapNode("root/functionNode/pauseButton")) << "the pause button is reachable";
    EXPECT_EQ(pauses, std::vector<bool>{false});
    hud->pauseButtonClick(true);
    EXPECT_EQ(pauses, (std::vector<bool>{false, true}));

    // The flag is read while the display is built, so a new one is needed after setting it.
    engine::UserDefault::getInstance().setBool("__is__first__start__game__key__", true);
    pauses.clear();
    // This display hides the button, and the direct calls below show that the request itself is
    // refused as well, not just the tap.
    build(GameModel::NORMAL);
    EXPECT_FALSE(tree("pauseButton")->isVisible());
    hud->pauseButtonClick(false);
    hud->pauseButtonClick(true);
    EXPECT_TRUE(pauses.empty()) << "back key and home key are ignored in the first game too";
}

// Prepares a room with the local player and one rival and builds the battle display right away, so
// a test starts at the beginning of the countdown.
struct BattleHudTest : FunctionLayerTest {
    void SetUp() override
    {
        FunctionLayerTest::SetUp();
        BattleGameInfo battle;
        battle.songIndex = 3;
        // "me" comes first and so holds slot 1 until the first points arrive. Two players also
        // mean that slots 3 and 4 have to stay hidden.
        for (const char* id : {"me", "rival"}) {
            PlayerInfo player;
            player.id = id;
            player.avatar = "1";
            battle.players.push_back(player);
        }
        manager_detail::state().battleGameInfo = battle;
        PlayerInfo me;
        me.id = "me";
        // The battle data and the local player have to be stored before build(), because the
        // display fills its slots and picks out the own one while it is created.
        Manager::setMyPlayerInfo(me);
        build(GameModel::BATTLE);
    }
    // Slots are numbered from 1 to 4, as in the layout.
    Node* slot(int i) const { return tree("playerNode/playerNode" + std::to_string(i)); }
    Text* slotScore(int i) const
    {
        return dynamic_cast<Text*>(tree("playerNode/playerNode" + std::to_string(i) + "/scoreNumText"));
    }
};

// A wait of 0.2 s and three digits of one second each make 3.2 s. The digits therefore change at
// 1.2 and 2.2 s, and the checks at 1.1, 1.3 and 2.3 s lie just beside those marks.
TEST_F(BattleHudTest, CountdownStartsTheGameAfterThreePointTwoSeconds)
{
    EXPECT_EQ(hud->getRootNode()->getName(), "battleFunctionNode");
    EXPECT_EQ(layer->getChildByPath("root/functionNode"), nullptr);
    EXPECT_EQ(dynamic_cast<Text*>(tree("nameText"))->getString(), Manager::getSongInfo(3).name);
    auto* digit = dynamic_cast<Text*>(tree("startNumText"));
    EXPECT_EQ(digit->getString(), "3");
    // "3" is readable from the first frame, through the 0.2 s wait.
    const float layoutScale = digit->getScaleX();
    for (float at : {0.0f, 0.15f}) {
        driver.stepSeconds(at);
        EXPECT_TRUE(digit->isVisible()) << at;
        EXPECT_EQ(digit->getOpacity(), 255) << at;
        EXPECT_GT(digit->getScaleX(), 0.5f) << at;
        // The digit must keep its layout size during the wait, since its shrinking may only begin
        // after it.
        EXPECT_FLOAT_EQ(digit->getScaleX(), layoutScale) << at;
    }
    driver.stepSeconds(0.95f); // 1.1 s
    EXPECT_EQ(digit->getString(), "3");
    driver.stepSeconds(0.2f); // 1.3 s
    EXPECT_EQ(digit->getString(), "2");
    driver.stepSeconds(1.0f); // 2.3 s
    EXPECT_EQ(digit->getString(), "1");
    driver.stepSeconds(0.85f); // 3.15 s
    EXPECT_EQ(startCalls, 0);
    driver.stepSeconds(0.1f);
    EXPECT_EQ(startCalls, 1);
    // Two more seconds show that the countdown does not start the game a second time.
    driver.stepSeconds(2.0f);
    EXPECT_EQ(startCalls, 1);
}

// Slots are filled in the order of the points, not of the room list, so a player can change slots
// with each push. Here the rival moves up to slot 1 and the local player goes down to slot 2.
TEST_F(BattleHudTest, SlotsFollowThePointsAndShowTheLocalScore)
{
    EXPECT_TRUE(slot(1)->isVisible());
    EXPECT_TRUE(slot(2)->isVisible());
    EXPECT_FALSE(slot(3)->isVisible());
    EXPECT_FALSE(slot(4)->isVisible());

    hud->addScore(7);
    EXPECT_EQ(slotScore(1)->getString(), "7") << "the signed-in player's slot shows the local score";

    // The fields are the points, whether the player is already over, and the player's id. The last
    // two entries must not fill a slot: one belongs to nobody in the room, the other repeats the
    // rival.
    BattlePoint rival{40, true, "rival"};
    BattlePoint me{3, false, "me"};
    BattlePoint stranger{99, false, "nobody"};
    BattlePoint again{50, false, "rival"};
    hud->setBattleScores({rival, me, stranger, again});
    EXPECT_EQ(slotScore(1)->getString(), "40");
    EXPECT_EQ(slot(1)->getChildByName("slot")->getColor(), engine::Color3B(255, 0, 0)) << "over";
    EXPECT_EQ(slot(1)->getChildByName("avatar")->getColor(), engine::Color3B(255, 110, 110));
    EXPECT_EQ(slotScore(1)->getTextColor(), engine::Color4B(200, 0, 0, 255));
    EXPECT_EQ(slotScore(2)->getString(), "7") << "own slot: the local score, not the reported 3";
    EXPECT_EQ(slotScore(2)->getTextColor(), engine::Color4B(0, 0, 255, 255));
    EXPECT_FALSE(slot(3)->isVisible()) << "a point of no room member";
    EXPECT_FALSE(slot(4)->isVisible()) << "a player fills one slot only";

    // The local score has to follow its player to slot 2. Writing on into the slot it had before
    // would overwrite the rival's points.
    hud->addScore(1);
    EXPECT_EQ(slotScore(2)->getString(), "8");
    // The local player is missing from this push. The local score is 9 by the end, but slot 1 has
    // to keep the rival's 40.
    hud->setBattleScores({rival});
    hud->addScore(1);
    EXPECT_EQ(slotScore(1)->getString(), "40") << "without the own player, no slot takes the local score";
}

// A battle counts levels and asks for the same half speed step as normal play, but celebrates
// nothing: the display has no banner or other child of its own after 2 s.
TEST_F(BattleHudTest, LevelsOnlyStepTheSpeed)
{
    hud->finishGroup();
    EXPECT_EQ(hud->getStarNumber(), 1);
    EXPECT_EQ(speedUps, (std::vector<std::pair<int, float>>{{1, 0.5f}}));
    driver.stepSeconds(2.0f);
    EXPECT_EQ(hud->getChildrenCount(), 0u);
}

} // namespace
