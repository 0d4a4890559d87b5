/*
 * Checks a table view that builds cells only for the rows in view, recycles them, and scrolls by
 * touch with inertia and bounce-back. One object serves as data source and delegate and counts
 * what the table asks of it, while the fixture records the stops the table reports. A test sets
 * its options, calls build() for a fresh scene and table, plays gestures through the headless
 * driver and lets the motion settle. Offsets follow one convention: view height minus content
 * height shows the first row at the top, and 0 shows the last row at the bottom.
 */
#include "engine/ui/TableView.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr float kViewW = 683.0f;
constexpr float kViewH = 970.0f;
constexpr float kRowH = 220.0f;

// Rows of 220 that carry a "picture" widget, built once per cell and
// found again by name when the cell comes back from the recycle queue.
struct Rows : TableViewDataSource, TableViewDelegate {
    ssize_t count = 0;
    int cellsCreated = 0;
    int cellsReused = 0;
    int recycled = 0;
    // This flag and the next are read only when a cell is created. Set them before build(),
    // because cells that already exist keep their old behaviour.
    bool pictureSwallows = true;
    bool picturePropagates = true;
    std::vector<Widget::TouchEventType> pictureEvents;
    std::vector<ssize_t> touchedCells;

    Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(kViewW, kRowH); }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t index) override
    {
        // A null result means that no recycled cell is waiting, and only then is a new one made.
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            ++cellsReused;
            EXPECT_NE(cell->getChildByName("picture"), nullptr) << "a recycled cell keeps its parts";
        } else {
            ++cellsCreated;
            cell = TableViewCell::create();
            Widget* picture = Widget::create();
            picture->setName("picture");
            picture->setContentSize(Size(200, 200));
            picture->setPosition(Vec2(104, 110));
            picture->setTouchEnabled(true);
            picture->setSwallowTouches(pictureSwallows);
            picture->setPropagateTouchEvents(picturePropagates);
            picture->addTouchEventListener(
                [this](Ref*, Widget::TouchEventType type) { pictureEvents.push_back(type); });
            cell->addChild(picture);
        }
        // Done for new and reused cells alike, since a reused cell still carries the tag of the
        // row it showed before.
        cell->getChildByName("picture")->setTag(static_cast<int>(index));
        return cell;
    }
    void tableCellWillRecycle(TableView*, TableViewCell*) override { ++recycled; }
    void tableCellTouched(TableView*, TableViewCell* cell) override
    {
        touchedCells.push_back(cell->getIdx());
    }
};

struct TableViewTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = nullptr;
    Rows rows;
    TableView* table = nullptr;
    int stops = 0;
    // This vector and the next get one entry for each stop, so index 0 in both belongs to the
    // first stop. The values are taken inside the callback, as later frames change them.
    std::vector<float> offsetsAtStop;
    std::vector<bool> settlingAtStop;

    // May be called more than once in a test. Each call makes a new scene and table, but the
    // counters in the fixture and in rows carry on unless the test resets them.
    void build(ssize_t count)
    {
        rows.count = count;
        scene = Scene::create();
        table = TableView::create(&rows, Size(kViewW, kViewH));
        table->setDelegate(&rows);
        table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
        table->setBounceable(true);
        table->setPosition(Vec2(0, 0));
        table->decelerationStoppedCallback = [this] {
            ++stops;
            offsetsAtStop.push_back(table->getContentOffset().y);
            settlingAtStop.push_back(table->isSettling());
        };
        scene->addChild(table);
        driver.runScene(scene);
        // The reload comes last, so the first load already uses the fill order, the delegate and
        // the running scene.
        table->reloadData();
    }
    // World y of a row's bottom edge.
    float rowBottom(ssize_t index) const
    {
        TableViewCell* cell = table->cellAtIndex(index);
        // A row without a cell gives a value far below the view, so a position check fails with a
        // readable number instead of following a null pointer.
        return cell ? cell->convertToWorldSpace(Vec2()).y : -1e9f;
    }
    // 120 frames are two seconds, time for inertia and bounce-back to finish.
    void settle() { driver.step(120); }
};

TEST_F(TableViewTest, ReloadShowsTheFirstRowAtTheTopForShortAndLongContent)
{
    struct Case {
        ssize_t rows;
        float topOffset;
    };
    // The offsets come to 970 - 440 = 530 for two rows, 970 - 2200 = -1230 for ten and 970 for
    // none. Content shorter than the view therefore has a positive offset.
    for (const Case c : {Case{2, kViewH - 2 * kRowH}, Case{10, kViewH - 10 * kRowH}, Case{0, kViewH}}) {
        SCOPED_TRACE(c.rows);
        build(c.rows);
        EXPECT_FLOAT_EQ(table->getContentOffset().y, c.topOffset);
        if (c.rows > 0) {
            EXPECT_FLOAT_EQ(rowBottom(0) + kRowH, kViewH) << "first row's top edge at the view's top";
        }
        driver.step();
    }
}

TEST_F(TableViewTest, OffsetZeroShowsTheLastRowAtTheBottomAndOnlyVisibleCellsExist)
{
    build(10);
    EXPECT_EQ(table->visibleCellCount(), 5u); // rows 0-4 cover 0..1100 of a 970 view
    EXPECT_NE(table->cellAtIndex(4), nullptr);
    EXPECT_EQ(table->cellAtIndex(5), nullptr);

    // Rows 9 down to 5 now fill 0..1100, so again five cells are needed and row 0 has none.
    table->setContentOffset(Vec2(0, 0));
    EXPECT_FLOAT_EQ(rowBottom(9), 0.0f);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(table->visibleCellCount(), 5u);
    // Recycled cells must leave the container, or its child count would exceed the number of
    // visible cells.
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 5u);
}

TEST_F(TableViewTest, ScrolledOutCellsAreRecycledWithTheirChildren)
{
    build(40);
    const int created = rows.cellsCreated;
    // Runs from 970 - 8800 = -7830 up to the end in steps of 97, less than half a row, so no row
    // is jumped over.
    for (float y = kViewH - 40 * kRowH; y <= 0.0f; y += 97.0f) {
        table->setContentOffset(Vec2(0, y));
    }
    // The view holds 970 / 220 = 4.4 rows. It shows five at the start, but six when a part of a
    // row sticks out at both ends, hence one extra cell.
    EXPECT_LE(rows.cellsCreated, created + 1) << "scrolling reuses cells instead of making new ones";
    // Of the 40 rows, 35 come into view after the first five, and at most one of them gets a new
    // cell.
    EXPECT_GT(rows.cellsReused, 30);
    EXPECT_LE(rows.cellsReused, rows.recycled) << "every reused cell was recycled first";
    EXPECT_LE(table->visibleCellCount(), 6u);

    // A reload keeps the offset convention and reuses the cells it had.
    const int createdBefore = rows.cellsCreated;
    table->reloadData();
    EXPECT_FLOAT_EQ(table->getContentOffset().y, kViewH - 40 * kRowH);
    EXPECT_EQ(rows.cellsCreated, createdBefore);
    // The cell may have shown another row before the reload; tag 0 proves that the data source
    // prepared it again for row 0.
    EXPECT_EQ(table->cellAtIndex(0)->getChildByName("picture")->getTag(), 0);
}

TEST_F(TableViewTest, SettingTheOffsetIsNotClampedSoAShorterListKeepsItsValue)
{
    build(10);
    // With three rows the top offset becomes 970 - 660 = 310, so -300 is a value that clamping
    // would change.
    table->setContentOffset(Vec2(0, -300));
    rows.count = 3;
    const float kept = table->getContentOffset().y;
    table->reloadData();
    table->setContentOffset(Vec2(0, kept));
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -300.0f);
    EXPECT_TRUE(table->cellAtIndex(0) || table->visibleCellCount() == 0);
}

TEST_F(TableViewTest, DecelerationStoppedComesOncePerDragAfterTheBounceBackStarts)
{
    build(10);
    // Pull the top of the list down, past its end.
    driver.drag(Vec2(300, 500), Vec2(300, 300), 4);
    // The finger moved down by 200, which takes the offset below its lowest resting value of
    // -1230. Settling brings it back there.
    settle();
    ASSERT_EQ(stops, 1);
    EXPECT_LT(offsetsAtStop[0], kViewH - 10 * kRowH) << "the offset read is the one before settling";
    EXPECT_TRUE(settlingAtStop[0]) << "the bounce-back was already under way";
    EXPECT_FLOAT_EQ(table->getContentOffset().y, kViewH - 10 * kRowH);

    // A drag that stays inside the range calls it once too, with a settled offset.
    driver.drag(Vec2(300, 300), Vec2(300, 500), 4);
    // This drag raises the offset from -1230 and stays below the upper end at 0, so there is
    // nothing to bounce back from.
    settle();
    ASSERT_EQ(stops, 2);
    EXPECT_FALSE(settlingAtStop[1]);
    EXPECT_FLOAT_EQ(offsetsAtStop[1], table->getContentOffset().y);
}

TEST_F(TableViewTest, NoDecelerationStoppedForATapOrWhenANewTouchCutsTheInertiaShort)
{
    build(10);
    driver.tap(Vec2(300, 500));
    settle();
    EXPECT_EQ(stops, 0);

    // A quick flick, then a finger on the list while it still moves.
    driver.drag(Vec2(300, 200), Vec2(300, 600), 2);
    // The press below proves something only while the list still moves, so the test ends here if
    // the flick left no inertia.
    ASSERT_TRUE(table->isDecelerating());
    driver.press(Vec2(300, 500));
    driver.step();
    EXPECT_FALSE(table->isDecelerating());
    driver.release(Vec2(300, 500));
    settle();
    EXPECT_EQ(stops, 0);
}

TEST_F(TableViewTest, AFingerHeldStillBeforeLiftingLeavesNoInertia)
{
    build(10);
    driver.press(Vec2(300, 200));
    driver.step();
    driver.move(Vec2(300, 400));
    driver.step();
    const float atRelease = table->getContentOffset().y;
    // Without these frames the same gesture would fling the table, as the last part of this test
    // shows.
    driver.step(10); // held still for 1/6 s
    driver.release(Vec2(300, 400));
    settle();
    EXPECT_FLOAT_EQ(table->getContentOffset().y, atRelease);
    EXPECT_EQ(stops, 1) << "the drag still ends with one call";

    // Lifting while moving flings on.
    driver.drag(Vec2(300, 200), Vec2(300, 400), 2);
    // Read right after the finger lifts, so whatever is added later comes from inertia alone.
    const float flung = table->getContentOffset().y;
    settle();
    EXPECT_GT(table->getContentOffset().y, flung + 100.0f);
}

TEST_F(TableViewTest, ATableRemovedWithCleanupScrollsAgainWhenPutBack)
{
    build(10);
    // Keeps the table alive between leaving the scene and being added again, when no parent holds
    // it.
    RefPtr<TableView> keep(table);
    table->removeFromParent();
    scene->addChild(table);
    driver.drag(Vec2(300, 200), Vec2(300, 400), 2);
    // This shows only that the fling began. The stop counted after settling shows that the table
    // is updated again on each frame.
    EXPECT_TRUE(table->isDecelerating());
    settle();
    EXPECT_EQ(stops, 1);
}

TEST_F(TableViewTest, DragCallbacksFollowTheSignOfEachMove)
{
    build(10);
    std::string calls;
    table->dragUpCallback = [&] { calls += 'U'; };
    table->dragDownCallback = [&] { calls += 'D'; };
    driver.press(Vec2(300, 400));
    driver.step();
    // From 400 the finger goes up by 20, up by 30, stays level, then goes down by 20. The calls
    // follow the finger, so a growing y counts as up.
    for (const float y : {420.0f, 450.0f, 450.0f, 430.0f}) {
        driver.move(Vec2(310, y));
        driver.step();
    }
    driver.release(Vec2(310, 430));
    driver.step();
    EXPECT_EQ(calls, "UUD") << "a move without vertical change calls neither";

    // Empty callbacks are skipped.
    table->dragUpCallback = nullptr;
    driver.drag(Vec2(300, 400), Vec2(300, 600), 3);
    EXPECT_EQ(calls, "UUD");
}

TEST_F(TableViewTest, NonSwallowingPictureLetsTheTableScrollAndStillGetsItsEvents)
{
    // With propagation off as well, the table cannot get the touch through the picture. It scrolls
    // only because the picture does not swallow the touch.
    rows.pictureSwallows = false;
    rows.picturePropagates = false;
    build(10);
    // Row 0's picture spans x 4..204, world y 760..960.
    const float start = table->getContentOffset().y;
    driver.drag(Vec2(100, 800), Vec2(100, 900), 4);
    EXPECT_GT(table->getContentOffset().y, start) << "the table scrolled";
    // Stops the test if there are fewer events, because the second one is read by index below.
    ASSERT_GE(rows.pictureEvents.size(), 3u);
    EXPECT_EQ(rows.pictureEvents.front(), Widget::TouchEventType::BEGAN);
    EXPECT_EQ(rows.pictureEvents[1], Widget::TouchEventType::MOVED);
    const Widget::TouchEventType last = rows.pictureEvents.back();
    EXPECT_TRUE(last == Widget::TouchEventType::ENDED || last == Widget::TouchEventType::CANCELED);
}

TEST_F(TableViewTest, SwallowingWidgetsScrollTheTableThroughPropagationOnly)
{
    struct Case {
        bool propagates;
        bool scrolls;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.propagates);
        // Resets counters, events and flags in place, so the address already given to a table
        // stays valid. The flag has to be set after this and before build().
        rows = Rows();
        rows.picturePropagates = c.propagates;
        build(10);
        const float start = table->getContentOffset().y;
        driver.drag(Vec2(100, 800), Vec2(100, 900), 4);
        settle();
        // Any one of the three signs counts as scrolling. In the case without propagation all
        // three have to be absent.
        EXPECT_EQ(table->getContentOffset().y != start || table->isSettling() || stops > 0, c.scrolls);
        // A press that turned into a scroll does not count as a release on the picture.
        if (c.scrolls) {
            EXPECT_EQ(rows.pictureEvents.back(), Widget::TouchEventType::CANCELED);
        } else {
            EXPECT_EQ(rows.pictureEvents.back(), Widget::TouchEventType::ENDED);
        }
        // This counter belongs to the fixture, so resetting rows does not clear it. A stop left
        // from the first case would look like scrolling in the second.
        stops = 0;
    }
}

TEST_F(TableViewTest, ADragFromARowButtonGoesOnAfterTheRowIsRecycled)
{
    build(10);
    // Covers the whole screen beneath the table and counts touches, so it notices any that the
    // table lets through.
    Widget* behind = Widget::create();
    behind->setContentSize(Size(720, 1280));
    behind->setAnchorPoint(Vec2());
    behind->setTouchEnabled(true);
    int behindTouches = 0;
    behind->addTouchEventListener([&](Ref*, Widget::TouchEventType) { ++behindTouches; });
    scene->addChild(behind, -1);

    const float start = table->getContentOffset().y;
    driver.press(Vec2(100, 800)); // row 0's swallowing picture
    driver.step();
    // Fifteen moves of 30 make 450. Row 0's bottom edge starts at 750 and passes the view's top at
    // 970 with the eighth move, so the later moves have to reach the table after the touched row
    // has gone.
    for (int i = 1; i <= 15; ++i) {
        driver.move(Vec2(100, 800 + 30.0f * i));
        driver.step();
    }
    EXPECT_EQ(table->cellAtIndex(0), nullptr) << "row 0 left the view";
    // The end value, -1230 + 450 = -780, is inside the range, so no bounce distorts the sum.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, start + 450.0f) << "every move reached the table";
    driver.release(Vec2(100, 1250));
    driver.step();
    EXPECT_FALSE(table->isDragging());
    EXPECT_EQ(behindTouches, 0) << "the table swallows in the picture's place";
    EXPECT_EQ(rows.pictureEvents.front(), Widget::TouchEventType::BEGAN);
}

TEST_F(TableViewTest, ATapOnACellReportsTheCell)
{
    build(10);
    driver.tap(Vec2(500, 700)); // row 1 spans world y 530..750, away from the picture
    ASSERT_EQ(rows.touchedCells.size(), 1u);
    EXPECT_EQ(rows.touchedCells[0], 1);
}

} // namespace

namespace {

// Unnamed namespaces in the same source file are one namespace, so the fixture above can be used
// here.
TEST_F(TableViewTest, ATableHiddenMidDragScrollsAgainOnceShown)
{
    build(20);
    driver.press(Vec2(300, 300));
    driver.step();
    driver.move(Vec2(300, 360));
    driver.step();
    // The touch is still down at this point, so its next move and its release both come while the
    // table is hidden.
    table->setVisible(false);
    driver.move(Vec2(300, 420));
    driver.step();
    driver.release(Vec2(300, 420));
    driver.step();
    table->setVisible(true);
    settle();
    // Taken after settling, so motion left over from the first touch is not credited to the new
    // drag.
    const float before = table->getContentOffset().y;
    driver.drag(Vec2(300, 300), Vec2(300, 500), 4);
    settle();
    EXPECT_GT(table->getContentOffset().y, before + 50.0f) << "the earlier touch ended; a new drag scrolls";
}

TEST_F(TableViewTest, ReloadDuringAFlingLeavesTheFirstRowAtTheTop)
{
    build(40);
    driver.drag(Vec2(300, 200), Vec2(300, 700), 3); // a fast fling upwards
    driver.step(2);
    ASSERT_TRUE(table->isDecelerating());
    // The fling is still running here. If the reload only moved the offset, the remaining speed
    // would carry the table away from the top during settle().
    table->reloadData();
    settle();
    EXPECT_FLOAT_EQ(table->getContentOffset().y, kViewH - 40 * kRowH);
    EXPECT_EQ(stops, 0) << "the reload ended the fling; no stop is reported for it";
}

} // namespace
