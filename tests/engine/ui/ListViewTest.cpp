/*
 * Checks how a list view stacks its rows, copies them from a model, reports selection and keeps
 * its scroll bar settings. Rows come from one helper with a fixed size, so positions can be worked
 * out by hand. The fixture places the list in a running scene and records selection events
 * together with the selected index. Touch tests turn a row number into a world point and play the
 * gesture through the headless driver.
 */
#include "engine/ui/ListView.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace engine;

// A 600 x 100 row panel with a child widget "text".
Layout* makeRow(const std::string& name)
{
    // The child's position is the middle of the row, so a touch at the row's centre also lands on
    // the child. The last part of the selection test relies on this.
    Layout* row = Layout::create();
    row->setName(name);
    row->setContentSize(Size(600, 100));
    Widget* text = Widget::create();
    text->setName("text");
    text->setContentSize(Size(100, 40));
    text->setPosition(Vec2(300, 50));
    row->addChild(text);
    return row;
}

struct ListViewTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    ListView* list = ListView::create();
    std::vector<std::pair<ListView::EventType, ssize_t>> events;

    void SetUp() override
    {
        list->setName("list");
        list->setContentSize(Size(600, 450));
        list->setPosition(Vec2(60, 100)); // world y 100..550
        list->addEventListener([this](Ref*, ListView::EventType type) {
            // The index is read while the event is being reported, so a record tells which row was
            // selected at that moment, not at the end of the gesture.
            events.emplace_back(type, list->getCurSelectedIndex());
        });
        scene->addChild(list);
        driver.runScene(scene);
    }
    // World centre of item i while the list shows its top.
    Vec2 itemCentre(int i) const { return Vec2(360, 550 - 50 - 100 * i); }
};

TEST_F(ListViewTest, ItemsStackFromTheTopInItemOrder)
{
    for (int i = 0; i < 3; ++i) {
        list->pushBackCustomItem(makeRow("Panel_" + std::to_string(i)));
    }
    // Inserting at 0 moves the other rows down by one: first, Panel_0, Panel_1, Panel_2. That is
    // why Panel_2 is expected at index 3.
    list->insertCustomItem(makeRow("first"), 0);
    ASSERT_EQ(list->getItems().size(), 4u);
    EXPECT_EQ(list->getItem(0)->getName(), "first");
    EXPECT_EQ(list->getIndex(list->getChildByName<Widget>("Panel_2")), 3);
    for (int i = 0; i < 4; ++i) {
        const Rect box = list->getItem(i)->getBoundingBox();
        // Rows touch without a gap, so the top edge of row 2 lies 200 below the top of the inner
        // container. No frame is stepped before this, so the layout has to be current as soon as
        // it is read.
        EXPECT_FLOAT_EQ(box.getMaxY(), list->getInnerContainerSize().height - 100.0f * i) << i;
    }
    // Rows are reachable through the list by path, as layouts address them.
    EXPECT_EQ(scene->getChildByPath("list/Panel_1/text"), list->getItem(2)->getChildByName("text"));

    list->removeItem(0);
    EXPECT_EQ(list->getItem(0)->getName(), "Panel_0");
    EXPECT_FLOAT_EQ(list->getItem(0)->getBoundingBox().getMaxY(), list->getInnerContainerSize().height);
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
    // Asking an empty list for a row gives null instead of failing.
    EXPECT_EQ(list->getItem(0), nullptr);
}

TEST_F(ListViewTest, ItemModelGivesDeepCopiesWithNamedChildren)
{
    Layout* model = makeRow("row");
    model->setTag(7);
    list->setItemModel(model);
    list->pushBackDefaultItem();
    list->pushBackDefaultItem();
    ASSERT_EQ(list->getItems().size(), 2u);
    Widget* a = list->getItem(0);
    Widget* b = list->getItem(1);
    EXPECT_NE(a, model);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->getTag(), 7);
    EXPECT_EQ(b->getContentSize(), Size(600, 100));
    ASSERT_NE(b->getChildByName("text"), nullptr);
    // Comparing the children as well tells a deep copy from one that only duplicates the row and
    // shares its parts.
    EXPECT_NE(b->getChildByName("text"), model->getChildByName("text"));
    EXPECT_NE(a->getChildByName("text"), b->getChildByName("text"));
}

TEST_F(ListViewTest, ItemTakenOutWithoutCleanupCanBecomeTheModel)
{
    list->pushBackCustomItem(makeRow("header"));
    list->pushBackCustomItem(makeRow("template"));
    // Holds a reference of its own, so the row outlives its removal from the list and can still be
    // handed over as the model.
    RefPtr<Widget> row = list->getItem(1);
    list->removeChild(row.get(), false);
    // Removal through the general child call has to update the item list too, or the default item
    // added below would not land at index 1.
    EXPECT_EQ(list->getItems().size(), 1u);
    list->setItemModel(row.get());
    list->pushBackDefaultItem();
    EXPECT_EQ(list->getItem(1)->getName(), "template");
    EXPECT_EQ(list->getItems().size(), 2u);
}

TEST_F(ListViewTest, SelectionStartsOnPressAndEndsOnATapOfTheSameItem)
{
    for (int i = 0; i < 6; ++i) {
        list->pushBackCustomItem(makeRow("Panel_" + std::to_string(i)));
    }
    // Row 2's centre is (360, 550 - 50 - 200) = (360, 300). Six rows are 600 high in a view of
    // 450, so the list can also scroll in the drag below.
    driver.tap(itemCentre(2));
    using E = ListView::EventType;
    const std::vector<std::pair<E, ssize_t>> tap = {{E::ON_SELECTED_ITEM_START, 2},
                                                    {E::ON_SELECTED_ITEM_END, 2}};
    EXPECT_EQ(events, tap);
    EXPECT_EQ(static_cast<int>(E::ON_SELECTED_ITEM_START), 0);
    EXPECT_EQ(static_cast<int>(E::ON_SELECTED_ITEM_END), 1);

    // A drag scrolls the list: a start, but no end.
    events.clear();
    // The finger goes up from y 400 to 520 in four moves of 30.
    driver.drag(itemCentre(1), itemCentre(1) + Vec2(0, 120), 4);
    driver.step(60);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, E::ON_SELECTED_ITEM_START);

    // Touches on widgets inside a row still select the row.
    list->getItem(0)->getChildByName<Widget>("text")->setTouchEnabled(true);
    // The drag left the list scrolled, and itemCentre only holds while the list shows its top.
    list->jumpToTop();
    events.clear();
    driver.tap(itemCentre(0));
    EXPECT_EQ(events, (std::vector<std::pair<E, ssize_t>>{{E::ON_SELECTED_ITEM_START, 0},
                                                          {E::ON_SELECTED_ITEM_END, 0}}));
}

TEST_F(ListViewTest, ScrollBarSettingsAreKept)
{
    list->setScrollBarEnabled(false);
    EXPECT_FALSE(list->isScrollBarEnabled());
    list->setScrollBarEnabled(true);
    list->setScrollBarWidth(8);
    list->setScrollBarColor(Color3B(248, 178, 29));
    list->setScrollBarOpacity(200);
    // The new position is taken relative to the current one, so the check does not depend on the
    // default and is sure to see a changed value.
    const Vec2 corner = list->getScrollBarPositionFromCornerForVertical();
    list->setScrollBarPositionFromCornerForVertical(Vec2(corner.x - 10, corner.y));
    EXPECT_FLOAT_EQ(list->getScrollBarWidth(), 8.0f);
    EXPECT_EQ(list->getScrollBarColor(), Color3B(248, 178, 29));
    EXPECT_EQ(list->getScrollBarOpacity(), 200);
    EXPECT_EQ(list->getScrollBarPositionFromCornerForVertical(), Vec2(corner.x - 10, corner.y));
}

} // namespace
