/*
 * Sends made-up taps, drags and key presses through the headless driver into the director's event
 * dispatcher, and checks which listeners hear them and in what order. Listeners built by the
 * fixture's helpers append their name and the phase to one shared list, such as "above:began". A
 * test attaches listeners to nodes of the running scene or gives them a fixed priority, sends
 * input, and compares the whole list, so an unwanted extra call fails just as a missing one does.
 */
#include "engine/input/EventDispatcher.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/EventListener.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// GoogleTest builds a new fixture for each test, so the call list starts empty. The listeners
// capture the fixture itself and must not be called after it is gone.
struct EventDispatcherTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = nullptr;
    std::vector<std::string> calls;

    void SetUp() override
    {
        scene = Scene::create();
        driver.runScene(scene);
    }
    EventDispatcher& dispatcher() { return Director::getInstance().getEventDispatcher(); }

    // The claim value is what the began callback returns: with true the listener also gets the
    // later phases of that touch, with false it hears only began. Swallowing keeps a claimed touch
    // from listeners further down. The name is captured by copy because the callbacks run after
    // this method has returned.
    EventListenerTouchOneByOne* oneByOne(const std::string& name, bool claim, bool swallow)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            calls.push_back(name + ":began");
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { calls.push_back(name + ":cancelled"); };
        return listener;
    }
    // Adds the number of touches to each entry, so one finger gives "game:began1" and the tests
    // can see how many touches were delivered together.
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& name)
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this, name](const std::vector<Touch*>& t, Event*) {
            calls.push_back(name + ":began" + std::to_string(t.size()));
        };
        listener->onTouchesEnded = [this, name](const std::vector<Touch*>& t, Event*) {
            calls.push_back(name + ":ended" + std::to_string(t.size()));
        };
        return listener;
    }
};

TEST_F(EventDispatcherTest, SwallowedTouchNeverReachesAMultiTouchListenerBelow)
{
    Layer* game = Layer::create();
    Layer* dialog = Layer::create();
    scene->addChild(game, 0);
    scene->addChild(dialog, 999);
    // The game listener is registered first, but the dialog lies above it at order 999 and must be
    // asked first.
    dispatcher().addEventListenerWithSceneGraphPriority(allAtOnce("game"), game);
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("shelter", true, true), dialog);

    // The swallowed touch was the only one, so the game must get no call at all, not even one with
    // an empty list.
    driver.tap(Vec2(100, 100));
    EXPECT_EQ(calls, (std::vector<std::string>{"shelter:began", "shelter:ended"}));

    // A second finger on the game while the dialog is gone reaches the game.
    calls.clear();
    // Taking the node out of the scene is enough to silence its listener; nothing unregisters it
    // here.
    dialog->removeFromParent();
    driver.tap(Vec2(100, 100), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"game:began1", "game:ended1"}));
}

TEST_F(EventDispatcherTest, FixedNegativeRunsFirstWithoutBlockingThenTopmostNodeFirst)
{
    Node* below = Node::create();
    Node* above = Node::create();
    scene->addChild(below, 1);
    scene->addChild(above, 2);
    Node* behindAbove = Node::create();
    above->addChild(behindAbove, -1); // drawn behind `above`, so touched after it
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("below", false, false), below);
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("above", false, false), above);
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("behind", false, false), behindAbove);
    // It claims the touch without swallowing it, so the other listeners are still offered the
    // touch, and it alone gets the ended call because the others return false.
    dispatcher().addEventListenerWithFixedPriority(oneByOne("sparkle", true, false), -1);
    dispatcher().addEventListenerWithFixedPriority(oneByOne("late", false, false), 1);

    driver.tap(Vec2(10, 10));
    // Negative fixed priority comes first, then the scene graph from front to back, then positive
    // fixed priority. The whole subtree of the node at order 2 is in front of the node at order 1,
    // so its child at -1 is still asked before "below".
    const std::vector<std::string> expected = {"sparkle:began", "above:began", "behind:began",
                                               "below:began",   "late:began",  "sparkle:ended"};
    EXPECT_EQ(calls, expected);
}

TEST_F(EventDispatcherTest, HiddenOffScreenAndPausedNodesGetNothing)
{
    Node* hidden = Node::create();
    hidden->setVisible(false);
    scene->addChild(hidden);
    // This node never joins the scene, so no parent holds it and the test keeps its own reference.
    RefPtr<Node> offScreen(Node::create());
    Node* paused = Node::create();
    scene->addChild(paused);
    // All three listeners would claim the touch, so any one that was reached would leave both a
    // began and an ended entry.
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("hidden", true, false), hidden);
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("off", true, false), offScreen.get());
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("paused", true, false), paused);
    paused->pause();
    driver.tap(Vec2(10, 10));
    EXPECT_TRUE(calls.empty());

    // Resuming the node brings the same listener back without registering it again.
    paused->resume();
    driver.tap(Vec2(10, 10));
    EXPECT_EQ(calls, (std::vector<std::string>{"paused:began", "paused:ended"}));
}

TEST_F(EventDispatcherTest, NodeRemovedInsideItsOwnCallbackIsSafeAndGetsNothingMore)
{
    // Taken before the test makes its own objects, so that a node or listener kept too long shows
    // up in the count at the end.
    const long before = Ref::liveObjectCount();
    Node* button = Node::create();
    scene->addChild(button);
    auto* listener = oneByOne("button", true, true);
    // Replaces the helper's ended callback. The node goes away while its listener is still being
    // called, so the dispatcher has to keep what it is using alive until the callback returns.
    listener->onTouchEnded = [this, button](Touch*, Event*) {
        calls.push_back("button:ended");
        button->removeFromParent(); // the last reference goes here
    };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, button);
    Node* other = Node::create();
    scene->addChild(other, -5);
    dispatcher().addEventListenerWithSceneGraphPriority(oneByOne("other", true, false), other);

    // The button swallows the first tap, and it is gone by the second, which therefore reaches the
    // node at order -5.
    driver.tap(Vec2(1, 1));
    driver.tap(Vec2(1, 1), 3);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"button:began", "button:ended", "other:began", "other:ended"}));
    other->removeFromParent();
    // One more step comes before the count, so references dropped only in the course of a step are
    // not taken for leaks.
    driver.step();
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(EventDispatcherTest, ListenerRemovingAnotherMidDispatchStopsItsDelivery)
{
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(b, 1);
    scene->addChild(a, 2);
    // Created before the other listener because that one's callback captures this pointer.
    auto* second = oneByOne("b", true, false);
    auto* first = oneByOne("a", false, false);
    // It returns false and swallows nothing, so the touch would go on to "b" if that listener had
    // not been removed. Node a lies above b, which is why the removal comes in time.
    first->onTouchBegan = [this, second](Touch*, Event*) {
        calls.push_back("a:began");
        dispatcher().removeEventListener(second);
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(first, a);
    dispatcher().addEventListenerWithSceneGraphPriority(second, b);
    driver.tap(Vec2(1, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:began"}));
}

TEST_F(EventDispatcherTest, MovesGoOnlyToTheClaimerWithStartAndCurrentPositions)
{
    Node* node = Node::create();
    scene->addChild(node);
    auto* listener = EventListenerTouchOneByOne::create();
    Vec2 start, last;
    int moves = 0;
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    // Both positions are overwritten at each move, so after the drag they hold what the last of
    // the four moves reported: the start unchanged at (100, 100) and the current point at the end
    // of the drag.
    listener->onTouchMoved = [&](Touch* t, Event*) {
        ++moves;
        start = t->getStartLocation();
        last = t->getLocation();
    };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    driver.drag(Vec2(100, 100), Vec2(100, 300), 4);
    EXPECT_EQ(moves, 4);
    EXPECT_EQ(start, Vec2(100, 100));
    EXPECT_EQ(last, Vec2(100, 300));
}

TEST_F(EventDispatcherTest, KeyboardListenerSeesPressAndReleaseOfTheBackKey)
{
    Layer* layer = Layer::create();
    scene->addChild(layer);
    auto* keys = EventListenerKeyboard::create();
    // The key code is logged as a number; the back key gives 6, hence "down6" and "up6".
    keys->onKeyPressed = [this](KeyCode code, Event*) {
        calls.push_back("down" + std::to_string(int(code)));
    };
    keys->onKeyReleased = [this](KeyCode code, Event*) { calls.push_back("up" + std::to_string(int(code))); };
    dispatcher().addEventListenerWithSceneGraphPriority(keys, layer);
    driver.backKey();
    EXPECT_EQ(calls, (std::vector<std::string>{"down6", "up6"}));
    layer->removeFromParent();
    driver.backKey();
    // The layer took its listener along, so the second press adds nothing to the two entries.
    EXPECT_EQ(calls.size(), 2u);
}

} // namespace
