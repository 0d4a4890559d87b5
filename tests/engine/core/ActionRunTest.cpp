/*
 * Runs actions on nodes under a headless driver and checks the nodes after an exact number of
 * frames. The fixture puts a fresh scene on screen for each test. A node's actions move on only
 * while it is in the running scene, so a test adds the node, starts the action, steps the driver
 * and then reads the node. The expected numbers take a frame as 1/60 second, so 30 frames are half
 * a second.
 */
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

struct ActionRunTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = nullptr;
    void SetUp() override
    {
        scene = Scene::create();
        driver.runScene(scene);
    }
};

TEST_F(ActionRunTest, ActionRunBeforeTheNodeIsOnScreenStartsWhenItEnters)
{
    RefPtr<Node> node(Node::create());
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    driver.step(30);
    EXPECT_EQ(node->getPositionX(), 0.0f) << "off screen: frozen";

    scene->addChild(node.get());
    // The 30 frames spent off screen don't count. Half of the one-second move gives 30 of the 60
    // units here, and the next 30 frames bring the rest.
    driver.step(30);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 0.5f);
    driver.step(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionRunTest, TinyDelayEndsOnTheNextFrameAndARerunGivesOneStepPerFrame)
{
    Node* lid = Node::create();
    scene->addChild(lid);
    int steps = 0;
    // The callback starts the next sequence while the one that called it is still ending. It
    // refers to itself and to the counter by reference, so these locals must outlive the chain;
    // the 30th call starts nothing more, which ends it in time.
    std::function<void()> stepOnce = [&] {
        ++steps;
        if (steps < 30) {
            lid->runAction(Sequence::create(DelayTime::create(0.0001f), CallFunc::create(stepOnce)));
        }
    };
    lid->runAction(Sequence::create(DelayTime::create(0.0001f), CallFunc::create(stepOnce)));
    EXPECT_EQ(steps, 0) << "never at once";
    for (int frame = 1; frame <= 30; ++frame) {
        driver.step();
        // A sequence started during a frame has to wait for the next one, though its delay of 0.1
        // ms is far shorter than a frame. If it ran in the same frame, steps would get ahead of
        // frame.
        ASSERT_EQ(steps, frame);
    }
    driver.step(3);
    EXPECT_EQ(steps, 30);
}

TEST_F(ActionRunTest, StopByTagStopsOneActionAndGetByTagFindsTheRest)
{
    Node* node = Node::create();
    scene->addChild(node);
    for (int i = 0; i < 2; ++i) {
        Action* wait = DelayTime::create(10.0f);
        wait->setTag(666666);
        node->runAction(wait);
    }
    Action* other = node->runAction(DelayTime::create(10.0f));
    driver.step();
    // Two of the three actions carry the tag. One call stops a single match, so three running
    // actions become two and the tag is still found; the second call takes the other match and
    // leaves only the untagged one.
    node->stopActionByTag(666666);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    ASSERT_NE(node->getActionByTag(666666), nullptr);
    EXPECT_FALSE(node->getActionByTag(666666)->isDone());
    node->stopActionByTag(666666);
    EXPECT_EQ(node->getActionByTag(666666), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    (void)other;
}

TEST_F(ActionRunTest, StoppingANodesActionsLeavesItsChildrenRunning)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    parent->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    child->runAction(MoveBy::create(1.0f, Vec2(0, 100)));
    driver.step();
    parent->stopAllActions();
    // The parent got a single frame of its move, about 100 / 60 = 1.7 units, and must stay there.
    // The child gets 61 frames in all, enough to finish its second.
    driver.step(60);
    EXPECT_LT(parent->getPositionX(), 5.0f);
    EXPECT_FLOAT_EQ(child->getPositionY(), 100.0f);
}

TEST_F(ActionRunTest, RemoveSelfInsideASequenceFreesTheNodeSafely)
{
    // Taken before the node exists, so the same count at the end means that the node and its
    // actions have all been freed.
    const long before = Ref::liveObjectCount();
    Node* node = Node::create();
    scene->addChild(node);
    bool after = false;
    node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create()));
    node->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { after = true; })));
    // The removal is due after 0.1 s, or 6 frames, within these ten. The other sequence would fire
    // after 12 frames, within the next ten, if it were still running. The node pointer must not be
    // used after this step, since nothing here holds a reference to it.
    driver.step(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    driver.step(10);
    EXPECT_FALSE(after) << "clean-up stops the node's other actions";
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(ActionRunTest, PausedNodeHoldsItsDelayAndResumesWhereItStood)
{
    Node* timer = Node::create();
    scene->addChild(timer);
    bool fired = false;
    timer->runAction(Sequence::create(DelayTime::create(6.0f), CallFunc::create([&] { fired = true; })));
    driver.stepSeconds(5.0f);
    timer->pause();
    driver.stepSeconds(10.0f);
    EXPECT_FALSE(fired);
    timer->resume();
    // Five of the six seconds had passed before the pause, and the ten paused seconds don't count.
    // At 5.9 s the call is still to come; at 6.1 s it has fired.
    driver.stepSeconds(0.9f);
    EXPECT_FALSE(fired);
    driver.stepSeconds(0.2f);
    EXPECT_TRUE(fired);
}

TEST_F(ActionRunTest, LeavingTheScreenStopsAPendingDelayedCall)
{
    Layer* layer = Layer::create();
    scene->addChild(layer);
    bool fired = false;
    layer->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { fired = true; })));
    driver.step(10);
    // Ten frames are about 0.17 s, so the one-second delay is still pending when its layer leaves
    // with the old scene. The two seconds that follow would be ample for it to fire.
    Director::getInstance().replaceScene(Scene::create());
    driver.stepSeconds(2.0f);
    EXPECT_FALSE(fired);
}

// One row of the table below: make builds the action, frames is its length in frames, and read
// fetches the node value that must end up at expected. The name shows in the message when a row
// fails.
struct Value {
    const char* name;
    std::function<FiniteTimeAction*()> make;
    int frames;
    std::function<float(Node*)> read;
    float expected;
};

TEST_F(ActionRunTest, IntervalActionsReachTheirValues)
{
    // The frame counts are the durations times 60: 0.5 s is 30 frames and 0.05 s is 3. Actions
    // without a duration are given one frame.
    const std::vector<Value> cases = {
        {"MoveTo", [] { return MoveTo::create(0.5f, Vec2(90, 30)); }, 30,
         [](Node* n) { return n->getPositionX(); }, 90},
        {"ScaleTo y only", [] { return ScaleTo::create(0.2f, 1.0f, 1.2f); }, 12,
         [](Node* n) { return n->getScaleY(); }, 1.2f},
        {"ScaleBy", [] { return ScaleBy::create(0.2f, 2.0f); }, 12, [](Node* n) { return n->getScaleX(); },
         2.0f},
        {"RotateBy zero duration", [] { return RotateBy::create(0.0f, 30.0f); }, 1,
         [](Node* n) { return n->getRotation(); }, 30},
        {"FadeTo", [] { return FadeTo::create(0.05f, 150); }, 3,
         [](Node* n) { return float(n->getOpacity()); }, 150},
        {"FadeOut", [] { return FadeOut::create(0.2f); }, 12, [](Node* n) { return float(n->getOpacity()); },
         0},
        {"TintTo", [] { return TintTo::create(0.1f, 200, 200, 200); }, 6,
         [](Node* n) { return float(n->getColor().g); }, 200},
        {"JumpBy lands on its spot", [] { return JumpBy::create(0.2f, Vec2(), 15, 1); }, 12,
         [](Node* n) { return n->getPositionY(); }, 0},
        {"Blink restores visibility", [] { return Blink::create(1.0f, 3); }, 60,
         [](Node* n) { return float(n->isVisible()); }, 1},
        {"Hide", [] { return Hide::create(); }, 1, [](Node* n) { return float(n->isVisible()); }, 0},
        {"EaseExponentialOut ends at target",
         [] { return EaseExponentialOut::create(MoveBy::create(0.5f, Vec2(10, 0))); }, 30,
         [](Node* n) { return n->getPositionX(); }, 10},
        {"EaseSineOut of a Spawn",
         [] {
             // A spawn lasts as long as its longest member, here the 0.3 s move, so the row needs
             // 18 frames although the fade is over after 6.
             return EaseSineOut::create(
                 Spawn::create(MoveBy::create(0.3f, Vec2(5, 0)), FadeTo::create(0.1f, 0)));
         },
         18, [](Node* n) { return n->getPositionX(); }, 5},
        {"Spawn with a sequence",
         [] {
             // Both branches last 0.5 s, the second as 0.2 + 0.3. The scale rises to 1.4 and must
             // be back at 1 when the sequence ends.
             return Spawn::create(FadeOut::create(0.5f),
                                  Sequence::create(ScaleTo::create(0.2f, 1.4f), ScaleTo::create(0.3f, 1.0f)));
         },
         30, [](Node* n) { return n->getScale(); }, 1.0f},
        {"Repeat of a move", [] { return Repeat::create(MoveBy::create(0.1f, Vec2(1, 0)), 5); }, 30,
         [](Node* n) { return n->getPositionX(); }, 5},
    };
    for (const Value& c : cases) {
        Node* node = Node::create();
        scene->addChild(node);
        node->runAction(c.make());
        // One frame more than the duration, so that frame times which add up to slightly less than
        // it still finish the action before the checks.
        driver.step(c.frames + 1);
        EXPECT_NEAR(c.read(node), c.expected, 1e-3) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionRunTest, EaseInHalfwayFollowsItsRate)
{
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(EaseIn::create(MoveBy::create(1.0f, Vec2(100, 0)), 2.0f));
    driver.step(30);
    // Easing in raises the elapsed fraction to the rate: 0.5 to the power of 2 is 0.25, so half
    // the time gives 25 of the 100 units.
    EXPECT_NEAR(node->getPositionX(), 25.0f, 1.0f);
}

TEST_F(ActionRunTest, RepeatForeverSpinnerTurnsThirtyDegreesEveryThreeTenths)
{
    Node* spinner = Node::create();
    scene->addChild(spinner);
    spinner->runAction(
        RepeatForever::create(Sequence::create(RotateBy::create(0.0f, 30.0f), DelayTime::create(0.3f))));
    // The turn takes no time, so the first frame already shows 30 degrees. The next 0.9 s holds
    // three waits of 0.3 s, each followed by another turn: 30 + 3 * 30 = 120.
    driver.step(1);
    EXPECT_FLOAT_EQ(spinner->getRotation(), 30.0f);
    driver.stepSeconds(0.9f);
    EXPECT_FLOAT_EQ(spinner->getRotation(), 120.0f);
}

} // namespace
