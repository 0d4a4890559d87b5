/*
 * Drives a menu scene through the headless driver and checks what it shares with the dialogs and
 * the game: the background bubbles, the stack of open dialogs and the start of a song. Results are
 * read from the scene's nodes, from Manager's current song and mode, and from the fixture's count
 * of opened scenes. A song start is checked after a driver step, which lets the scene change
 * happen.
 */
#include "MenuSceneFixture.h"

#include "dialogs/AuditionDialogLayer.h"
#include "dialogs/BuyCoinDialogLayer.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Sprite.h"
#include "scenes/TopLayer.h"

namespace {

using gametest::MenuSceneFixture;

struct BaseFunctionTest : MenuSceneFixture {};

// Counts direct children that are sprites; other nodes and deeper levels are left out.
size_t bubbleCount(const engine::Node* node)
{
    size_t count = 0;
    for (const engine::Node* child : node->getChildren()) {
        count += dynamic_cast<const engine::Sprite*>(child) != nullptr ? 1 : 0;
    }
    return count;
}

TEST_F(BaseFunctionTest, FiveBubblesAtOnceThenOneASecondEachGoneWithinTwelveSeconds)
{
    gametest::ProbeMenuScene* scene = runMenuScene(false);
    scene->addBgEffect();
    engine::Node* bg = scene->getEffectNode();
    EXPECT_EQ(bubbleCount(bg), 5u);
    for (const engine::Node* bubble : bg->getChildren()) {
        EXPECT_EQ(bubble->getOpacity(), 0);
        EXPECT_EQ(bubble->getLocalZOrder(), 1);
    }
    // Five at the start and one for each of the five full seconds make 10.
    driver.stepSeconds(5.5f); // none can have gone yet: every life is at least 6 s
    EXPECT_EQ(bubbleCount(bg), 10u);
    int peak = 0;
    for (const engine::Node* bubble : bg->getChildren()) {
        peak = std::max(peak, static_cast<int>(bubble->getOpacity()));
    }
    // 30 % of 255 is 76.5, so 77 leaves room for rounding up.
    EXPECT_LE(peak, 77) << "at most 30 % of full opacity";
    // Over 30 s the count settles between the shortest and longest lives.
    driver.stepSeconds(30.0f);
    // One new bubble a second with lives of 6 to 12 seconds keeps roughly 6 to 12 alive; the
    // bounds allow one more on either side.
    EXPECT_GE(bubbleCount(bg), 5u);
    EXPECT_LE(bubbleCount(bg), 13u);
}

TEST_F(BaseFunctionTest, TheLivesOpenerOpensNothingAndThePreviewPlayStartsTheSongAtOnce)
{
    gametest::ProbeMenuScene* scene = runMenuScene();
    scene->showBuyLifeDialog();
    EXPECT_TRUE(scene->getDialogStack().empty());
    scene->onAuditionPlay(nullptr, 17);
    driver.step();
    EXPECT_EQ(opened[QzSceneManage::GAME], 1);
    EXPECT_EQ(Manager::getCurGameSongIndex(), 17);
    EXPECT_EQ(Manager::getGameModel(), GameModel::NORMAL);
}

TEST_F(BaseFunctionTest, TheCoinsButtonOpensTheCoinsDialogOnTopAndTheBackKeyClosesIt)
{
    gametest::ProbeMenuScene* scene = runMenuScene();
    engine::Node* coins = scene->getTopLayer()->getChildByPath("root/Button_coin");
    ASSERT_NE(coins, nullptr);
    driver.tap(engine::HeadlessDriver::worldCentre(*coins));
    ASSERT_EQ(scene->getDialogStack().size(), 1u);
    // A plain pointer into the stack, not to be used after the back key has removed the dialog.
    BaseDialogLayer* dialog = scene->getDialogStack().back().get();
    EXPECT_NE(dynamic_cast<BuyCoinDialogLayer*>(dialog), nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 999);
    EXPECT_GT(dialog->getLocalZOrder(), scene->getTopLayer()->getLocalZOrder());
    driver.backKey();
    EXPECT_TRUE(scene->getDialogStack().empty());
}

TEST_F(BaseFunctionTest, ThePreviewsPlayButtonStartsItsSongWithoutTheBarsEffect)
{
    gametest::ProbeMenuScene* scene = runMenuScene();
    const engine::RefPtr<engine::Node> held(scene); // the game scene replaces it; the checks below read it
    int refreshed = 0;
    scene->showAuditionDialog(33, [&refreshed] { ++refreshed; });
    ASSERT_EQ(scene->getDialogStack().size(), 1u);
    auto* preview = dynamic_cast<AuditionDialogLayer*>(scene->getDialogStack().back().get());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->unlockCallback);
    // Calls the callback directly instead of tapping the button, so the test does not depend on
    // the preview's layout.
    preview->unlockCallback(preview, 33);
    driver.step();
    EXPECT_EQ(opened[QzSceneManage::GAME], 1);
    EXPECT_EQ(Manager::getCurGameSongIndex(), 33);
    EXPECT_FALSE(scene->getTopLayer()->isGameStartPending());
    // Playing must not run the callback that was handed to showAuditionDialog.
    EXPECT_EQ(refreshed, 0);
}

} // namespace
