// The mouse wheel: the list under the pointer moves within its range and
// reports that it rests; a modal panel drawn above it keeps the wheel off.
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// The list covers world x 100..500 and y 100..700. Its content is 2000 high in a view of 600, so
// the vertical offset runs from 600 - 2000 = -1400 at the top to 0 at the bottom.
struct ScrollViewWheelTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = nullptr;
    ScrollView* list = nullptr;
    int rests = 0;

    void SetUp() override
    {
        scene = Scene::create();
        list = ScrollView::create();
        list->setContentSize(Size(400, 600));
        list->setPosition(Vec2(100, 100));
        list->setInnerContainerSize(Size(400, 2000));
        list->decelerationStoppedCallback = [this] { ++rests; };
        scene->addChild(list);
        driver.runScene(scene);
        // Starts the tests from the top, at offset -1400. The rest count of 1 expected after the
        // first wheel move shows that this jump reports no rest.
        list->jumpToTop();
    }
    float offsetY() const { return list->getContentOffset().y; }
};

TEST_F(ScrollViewWheelTest, TheListUnderThePointerMovesWithinItsRange)
{
    const float top = offsetY();
    ASSERT_FLOAT_EQ(top, 600.0f - 2000.0f);
    EXPECT_TRUE(ScrollView::scrollWheelAt(scene, Vec2(300, 400), 100.0f));
    EXPECT_FLOAT_EQ(offsetY(), top + 100.0f) << "further down the content";
    EXPECT_EQ(rests, 1);
    // The offset is -1300 here, so -500 would lead to -1800 and has to stop at -1400.
    EXPECT_TRUE(ScrollView::scrollWheelAt(scene, Vec2(300, 400), -500.0f));
    EXPECT_FLOAT_EQ(offsetY(), top) << "never past the top";
    // Thirty moves of 100 make 3000, more than twice the range of 1400.
    for (int i = 0; i < 30; ++i) {
        ScrollView::scrollWheelAt(scene, Vec2(300, 400), 100.0f);
    }
    EXPECT_FLOAT_EQ(offsetY(), 0.0f) << "never past the bottom";

    EXPECT_FALSE(ScrollView::scrollWheelAt(scene, Vec2(50, 50), -100.0f)) << "outside the list";
    EXPECT_FLOAT_EQ(offsetY(), 0.0f);
    // The pointer is over the list again and the offset could still go down, so only the direction
    // can make this call return false.
    list->setDirection(ScrollView::Direction::HORIZONTAL);
    EXPECT_FALSE(ScrollView::scrollWheelAt(scene, Vec2(300, 400), -100.0f));
}

TEST_F(ScrollViewWheelTest, ASwallowingPanelAboveTheListKeepsTheWheelOff)
{
    Layout* shelter = Layout::create();
    shelter->setContentSize(Size(720, 1280));
    shelter->setTouchEnabled(true);
    scene->addChild(shelter, 5);
    const float top = offsetY();
    EXPECT_FALSE(ScrollView::scrollWheelAt(scene, Vec2(300, 400), 100.0f));
    EXPECT_FLOAT_EQ(offsetY(), top);

    // A list of the dialog itself, above the shelter, takes it.
    ScrollView* dialogList = ScrollView::create();
    dialogList->setContentSize(Size(300, 300));
    dialogList->setPosition(Vec2(200, 300));
    dialogList->setInnerContainerSize(Size(300, 900));
    // The dialog's list covers x 200..500 and y 300..600, so the same point hits both lists and
    // the shelter, and the drawing order decides.
    scene->addChild(dialogList, 6);
    driver.step();
    dialogList->jumpToTop();
    EXPECT_TRUE(ScrollView::scrollWheelAt(scene, Vec2(300, 400), 100.0f));
    // The dialog's list moves from its own top, -600, to -500, while the list beneath keeps its
    // offset.
    EXPECT_FLOAT_EQ(dialogList->getContentOffset().y, 300.0f - 900.0f + 100.0f);
    EXPECT_FLOAT_EQ(offsetY(), top);
}

} // namespace
