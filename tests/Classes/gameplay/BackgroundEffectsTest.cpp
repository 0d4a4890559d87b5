// The background behind the board: blinking lids, and the level effects
// that exchange the picture and run the diamond stream.
#include "BoardFixture.h"

#include "engine/core/Action.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"

namespace {

using gametest::BoardTest;
using gametest::scoreOf;
using gametest::TestBoard;

struct BackgroundEffectsTest : BoardTest {};

// Runs one blink on a lid with a known size. The loop counter starts at 1, so 30 at the end means
// that 29 driver steps emptied the action list; the limit of 60 ends the loop if the blink never
// finishes.
TEST_F(BackgroundEffectsTest, ABlinkClosesTheLidAndLeavesItAtTwentyAfterThirtySteps)
{
    TestBoard* board = openBoard(scoreOf("1 1", "1", "1"));
    ASSERT_NE(board, nullptr);
    engine::Node* lid = driver.find("root/Node_eye/Panel_yanpi");
    ASSERT_NE(lid, nullptr);
    lid->stopAllActions(); // the blink the set-up started
    lid->setContentSize(engine::Size(45.0f, 20.0f));
    board->eyesClose(lid, 1);
    float highest = 0.0f;
    int steps = 1;
    for (; steps < 60 && lid->getNumberOfRunningActions() > 0; ++steps) {
        driver.step();
        // The lid ends at the height it began with, so the final size alone could not show that it
        // moved. The peak proves that it reached at least 41.
        highest = std::max(highest, lid->getContentSize().height);
    }
    EXPECT_EQ(steps, 30);
    EXPECT_GE(highest, 41.0f);
    EXPECT_FLOAT_EQ(lid->getContentSize().height, 20.0f);
    EXPECT_FLOAT_EQ(lid->getContentSize().width, 45.0f);
}

TEST_F(BackgroundEffectsTest, LevelEffectsKeepOnlyTheNewestPictureAndSwapTheDiamondStream)
{
    TestBoard* board = openBoard(scoreOf("1 1", "1", "1"));
    ASSERT_NE(board, nullptr);
    engine::Node* root = driver.find("root");
    ASSERT_NE(root, nullptr);
    engine::Sprite* first = board->getBgSprite();
    board->showSceneEffect(1);
    engine::Sprite* second = board->getBgSprite();
    ASSERT_NE(second, first);
    EXPECT_NE(board->getActionByTag(BaseGame::kDiamondActionTag), nullptr) << "a dense stream";
    driver.stepSeconds(0.5f);
    board->showSceneEffect(2);
    engine::Sprite* third = board->getBgSprite();
    // The second exchange is now 1.1 s old and the first 1.6 s, so both older pictures are past
    // their 1 s and only the third may still hang under the root.
    driver.stepSeconds(1.1f);
    int pictures = 0;
    for (engine::Node* child : root->getChildren()) {
        pictures += dynamic_cast<engine::Sprite*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(pictures, 1) << "the older pictures leave 1 s after each exchange";
    EXPECT_EQ(third->getParent(), root);
    EXPECT_EQ(third->getOpacity(), 255);
    bool particles = false;
    for (engine::Node* child : third->getChildren()) {
        particles |= dynamic_cast<engine::ParticleSystem*>(child) != nullptr;
    }
    EXPECT_TRUE(particles);

    // One stream runs: a diamond every 1.2 s now, not every 0.8 s.
    const size_t before = third->getChildrenCount();
    // Two periods of 1.2 s bring exactly two diamonds. If the first effect's 0.8 s stream were
    // still running beside the new one, about three more would arrive.
    driver.stepSeconds(2.4f);
    EXPECT_EQ(third->getChildrenCount() - before, 2u);
}

} // namespace
