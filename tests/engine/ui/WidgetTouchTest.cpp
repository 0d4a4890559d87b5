/*
 * Plays scripted touches against a 200 by 100 button in a headless scene and compares the events
 * its listener recorded with the expected sequence. SetUp builds scene, holder and button, and the
 * listener appends to a shared list, so a test with several phases has to clear that list between
 * them. The holder node sits between scene and button so that a parent can be hidden without
 * touching the button itself. The tests cover releases inside and outside, widgets that are off or
 * hidden, clipping, removal from within the listener, and presses cut short midway.
 */
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace engine;
using Type = Widget::TouchEventType;

struct WidgetTouchTest : ::testing::Test {
    // Members are initialised in declaration order, so the driver exists before the create() calls
    // below run.
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Node* holder = Node::create();
    Button* button = Button::create();
    std::vector<Type> events;

    void SetUp() override
    {
        button->setContentSize(Size(200, 100));
        button->setPosition(Vec2(360, 640)); // centred: x 260..460, y 590..690
        button->addTouchEventListener([this](Ref* sender, Type type) {
            EXPECT_EQ(sender, button);
            events.push_back(type);
        });
        holder->addChild(button);
        scene->addChild(holder);
        driver.runScene(scene);
    }
};

TEST_F(WidgetTouchTest, ReleaseInsideEndsAndReleaseOutsideCancels)
{
    // Both points lie on the button (x 300 and 420 within 260..460, y 600 and 680 within
    // 590..690), so the release counts as ENDED.
    driver.drag(Vec2(300, 600), Vec2(420, 680), 2);
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED}));
    EXPECT_EQ(button->getTouchBeganPosition(), Vec2(300, 600));
    EXPECT_EQ(button->getTouchEndPosition(), Vec2(420, 680));

    events.clear();
    driver.drag(Vec2(300, 600), Vec2(600, 900), 2);
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::MOVED, Type::MOVED, Type::CANCELED}));
    EXPECT_FALSE(button->isHighlighted());

    // Sliding off and back on still counts as a release inside.
    events.clear();
    driver.press(Vec2(300, 600));
    driver.step();
    // x 600 is past the right edge at 460 while y stays in range, which is enough to drop the
    // highlight.
    driver.move(Vec2(600, 600));
    driver.step();
    EXPECT_FALSE(button->isHighlighted());
    driver.move(Vec2(310, 610));
    driver.step();
    EXPECT_TRUE(button->isHighlighted());
    driver.release(Vec2(310, 610));
    driver.step();
    EXPECT_EQ(events.back(), Type::ENDED);
}

TEST_F(WidgetTouchTest, DisabledOrHiddenWidgetsGetNothingAndLetTheTouchThrough)
{
    // What lies behind the button sees the touch whenever the button does not take it.
    Layout* behind = Layout::create();
    behind->setContentSize(Size(720, 1280));
    behind->setTouchEnabled(true);
    int behindTouches = 0;
    // Adds 1 for BEGAN and 0 for other types, so one tap counts once.
    behind->addTouchEventListener([&](Ref*, Type type) { behindTouches += type == Type::BEGAN; });
    scene->addChild(behind, -1);

    struct Case {
        const char* name;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    // Every undo must fully reverse its apply, because the next case starts from the same button
    // and holder.
    const std::vector<Case> cases = {
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"touch off", [&] { button->setTouchEnabled(false); }, [&] { button->setTouchEnabled(true); }},
        {"hidden", [&] { button->setVisible(false); }, [&] { button->setVisible(true); }},
        {"hidden parent", [&] { holder->setVisible(false); }, [&] { holder->setVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        behindTouches = 0;
        c.apply();
        driver.tap(Vec2(360, 640));
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(behindTouches, 1);
        c.undo();
        driver.tap(Vec2(360, 640));
        EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
        // Still 1 from the first tap: the counter is not reset after the undo, so a second touch
        // reaching the panel would make it 2.
        EXPECT_EQ(behindTouches, 1) << "an enabled button swallows";
    }
}

TEST_F(WidgetTouchTest, DisablingDuringAPressCancelsTheRelease)
{
    driver.press(Vec2(360, 640));
    driver.step();
    button->setEnabled(false);
    driver.release(Vec2(360, 640));
    driver.step();
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::CANCELED}));
}

TEST_F(WidgetTouchTest, AClippingPanelLimitsWhereChildrenAreHit)
{
    Layout* clip = Layout::create();
    clip->setContentSize(Size(720, 650)); // world y 0..650
    clip->setClippingEnabled(true);
    // Keeps the button alive between parents, since leaving the holder gives up the holder's
    // reference; the release follows once the panel has taken the button.
    button->retain();
    button->removeFromParentAndCleanup(false);
    clip->addChild(button);
    button->release();
    scene->addChild(clip);

    // y 670 is within the button's 590..690 but above the panel's top at 650; the later tap at y
    // 620 is within both.
    driver.tap(Vec2(360, 670)); // on the button, outside the panel
    EXPECT_TRUE(events.empty());
    driver.tap(Vec2(360, 620));
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
}

TEST_F(WidgetTouchTest, AListenerMayRemoveItsWidget)
{
    // Takes the place of the listener from SetUp; if both ran, BEGAN would be recorded twice and
    // the comparison would fail.
    button->addTouchEventListener([this](Ref*, Type type) {
        events.push_back(type);
        if (type == Type::ENDED) {
            button->removeFromParent();
        }
    });
    driver.tap(Vec2(360, 640));
    driver.step();
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}

} // namespace

namespace {

TEST_F(WidgetTouchTest, APressEndsWhenTheWidgetIsHiddenOrTurnedOffMidway)
{
    driver.press(Vec2(300, 600));
    driver.step();
    button->setVisible(false);
    driver.release(Vec2(300, 600));
    driver.step();
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::CANCELED}))
        << "a hidden widget hears its press end";
    EXPECT_FALSE(button->isHighlighted());

    button->setVisible(true);
    events.clear();
    driver.press(Vec2(300, 600));
    driver.step();
    button->setTouchEnabled(false);
    // Checked before any further step or release: turning touch off cancels the press at once, and
    // the release afterwards adds no third event.
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::CANCELED}));
    EXPECT_FALSE(button->isHighlighted());
    driver.release(Vec2(300, 600));
    driver.step();
    EXPECT_EQ(events.size(), 2u);
}

} // namespace
