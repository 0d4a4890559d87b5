/*
 * Checks the bar at the top of a menu scene: how EXP and coins change what is stored and shown,
 * how a requested game start is delayed, and what its buttons do. The fixture runs a probe scene
 * and works on the bar that scene owns, finding widgets by their path under "root/". Tests change
 * the state through Manager or the bar, step the driver's time, then read labels, the dialog stack
 * or the count of opened scenes. Time passes only when the driver is stepped, so the waits are
 * exact and their order matters.
 */
#include "MenuSceneFixture.h"

#include "dialogs/LevelInfoDialogLayer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/CountingText.h"
#include "engine/ui/Text.h"
#include "scenes/TopLayer.h"
#include "state/PlayerProgress.h"

#include <cmath>
#include <limits>

namespace {

using gametest::MenuSceneFixture;

struct TopLayerTest : MenuSceneFixture {
    TopLayer* bar = nullptr;
    gametest::ProbeMenuScene* scene = nullptr;
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        scene = runMenuScene();
        bar = scene->getTopLayer();
        ASSERT_NE(bar, nullptr);
    }
    // An absent node or one that is no Text gives "<missing>", so a wrong path shows up as a
    // failed comparison and not as a null access.
    std::string text(const std::string& path) const
    {
        auto* label = dynamic_cast<engine::Text*>(bar->getChildByPath("root/" + path));
        return label ? label->getString() : "<missing>";
    }
};

TEST_F(TopLayerTest, AddExpRaisesAtMostOneLevelPerCallAndKeepsTheRest)
{
    // Level 1 needs 50, level 2 needs 80 (shipped table).
    struct Case {
        int level, have;
        float exp;
        int wantLevel, wantExp;
    };
    // The third row takes 0 + 500, pays the 50 of level 1 and keeps 450, although that is more
    // than the 80 level 2 needs. The second reaches 49.9, which is cut to 49 and stays below 50.
    const Case cases[] = {
        {1, 20, 30.0f, 2, 0},   // exactly the missing EXP
        {1, 20, 29.9f, 1, 49},  // short of it: the integer part is added
        {1, 0, 500.0f, 2, 450}, // far past: still one level, the rest kept
        {0, 0, 50.0f, 2, 0},    // a damaged level reads as level 1
        {-3, -7, 10.0f, 1, 10}, // ... and a damaged EXP as none
    };
    for (const Case& c : cases) {
        Manager::setPlayerLevel(c.level);
        Manager::setPlayerExp(c.have);
        bar->addExp(c.exp);
        EXPECT_EQ(playerprogress::currentLevel(), c.wantLevel) << c.level << "/" << c.have << "+" << c.exp;
        EXPECT_EQ(Manager::getPlayerExp(), c.wantExp) << c.level << "/" << c.have << "+" << c.exp;
    }
    // From level 6 a gain of 1000 must show 7 on the label: the text follows the new level within
    // the same call.
    Manager::setPlayerLevel(6);
    Manager::setPlayerExp(0);
    bar->addExp(1000.0f);
    EXPECT_EQ(text("Button_lv/Text_lv2"), "7");
}

TEST_F(TopLayerTest, AnEXPThatIsNoNumberOrNegativeIsNeverStored)
{
    Manager::setPlayerLevel(3);
    Manager::setPlayerExp(12);
    // A comparison with NaN is false and turning NaN or infinity into an int is undefined, so such
    // values have to be turned away before the sum is stored.
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f}) {
        bar->addExp(bad);
    }
    EXPECT_EQ(Manager::getPlayerLevel(), 3);
    EXPECT_EQ(Manager::getPlayerExp(), 12);
}

TEST_F(TopLayerTest, CoinsRollToEachNewCountWithinASecondFromTheNumberShown)
{
    auto* coins = dynamic_cast<engine::CountingText*>(bar->getChildByPath("root/Button_coin/Text_coin"));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getString(), "200");
    Manager::setCoinNumber(300);
    driver.stepSeconds(0.5f);
    // Half a second into the roll the label must stand strictly between 200 and 300, which shows
    // that it counts and does not jump.
    const int halfway = std::stoi(coins->getString());
    EXPECT_GT(halfway, 200);
    EXPECT_LT(halfway, 300);
    Manager::setCoinNumber(100); // a loss mid-roll counts down from the shown number
    driver.step();
    EXPECT_LE(std::stoi(coins->getString()), halfway);
    // Slightly more than the one second a roll may take, counted from the change to 100.
    driver.stepSeconds(1.1f);
    EXPECT_EQ(coins->getString(), "100");
    EXPECT_EQ(text("Button_lift/Text_lift"), "Max");
}

TEST_F(TopLayerTest, AGameStartsOneSecondAfterTheRequestAndOnlyOnceUnderRepeatedRequests)
{
    bar->goGameScene(4);
    bar->goGameScene(5); // a second tap during the effect
    const engine::Sprite* copy = nullptr;
    // The effect is found by its z-order, 999, among the bar's children. It has to be there at
    // once, before a frame is stepped.
    for (engine::Node* child : bar->getChildren()) {
        if (child->getLocalZOrder() == 999) {
            copy = dynamic_cast<engine::Sprite*>(child);
        }
    }
    ASSERT_NE(copy, nullptr);
    driver.stepSeconds(0.45f);
    EXPECT_GT(copy->getScale(), 1.7f);
    EXPECT_LT(copy->getOpacity(), 40);
    // The steps add up to 0.90 s, still before the start, and the next one brings them to 1.05 s,
    // just after it. Song 4 must win, as it was asked for first.
    driver.stepSeconds(0.45f);
    EXPECT_EQ(opened[QzSceneManage::GAME], 0);
    driver.stepSeconds(0.15f);
    EXPECT_EQ(opened[QzSceneManage::GAME], 1);
    EXPECT_EQ(Manager::getCurGameSongIndex(), 4);
    // Had the second request been queued behind the first, its game would have opened during this
    // extra second.
    driver.stepSeconds(1.0f);
    EXPECT_EQ(opened[QzSceneManage::GAME], 1);
}

TEST_F(TopLayerTest, ThePendingStartDiesWithTheSceneThatAskedForIt)
{
    bar->goChallengeGameScene();
    // The change of scene comes while the start is pending. The 1.5 s that follow are longer than
    // the one-second delay, so a start that outlived its scene would be counted.
    Manager::goScene(QzSceneManage::SETTINGS);
    driver.stepSeconds(1.5f);
    EXPECT_EQ(opened[QzSceneManage::CHALLENGE_GAME], 0);
}

TEST_F(TopLayerTest, TheLevelButtonOpensTheLevelInformationAndTheLivesButtonOnlyClicks)
{
    // ASSERT_NE returns from the lambda alone, not from the test. It keeps a missing button from
    // being dereferenced.
    const auto tapBar = [this](const std::string& button) {
        engine::Node* node = bar->getChildByPath("root/" + button);
        ASSERT_NE(node, nullptr) << button;
        driver.tap(engine::HeadlessDriver::worldCentre(*node));
    };
    // The number of notes before the tap, so that sounds played earlier do not count as the click.
    const size_t notes = driver.sounds().plays().size();
    tapBar("Button_lift");
    EXPECT_TRUE(scene->getDialogStack().empty());
    EXPECT_GT(driver.sounds().plays().size(), notes) << "the press still plays its click note";

    tapBar("Button_lv");
    ASSERT_EQ(scene->getDialogStack().size(), 1u);
    EXPECT_NE(dynamic_cast<LevelInfoDialogLayer*>(scene->getDialogStack().back().get()), nullptr);
    driver.backKey();
    EXPECT_TRUE(scene->getDialogStack().empty());
}

TEST_F(TopLayerTest, AButtonWithoutAnActionDoesNothingOnRelease)
{
    // The same button opens a dialog while its callback is set, so an empty stack here is due to
    // the missing callback.
    bar->levelClickCallback = nullptr;
    engine::Node* node = bar->getChildByPath("root/Button_lv");
    ASSERT_NE(node, nullptr);
    driver.tap(engine::HeadlessDriver::worldCentre(*node));
    EXPECT_TRUE(scene->getDialogStack().empty());
}

} // namespace
