// Scrolling a 1,000-row table view from top to bottom: each step moves the
// content, recycles the rows that left the view and binds the rows that came
// in. Only the visible rows exist as cells.
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/TableView.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

using namespace engine;

constexpr float kRowHeight = 145.0f;

// Rows with a picture widget and two texts, found by name in recycled cells.
struct Rows : TableViewDataSource {
    ssize_t count = 1000;
    long cellsCreated = 0;
    Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(720, kRowHeight); }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t index) override
    {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            ++cellsCreated;
            cell = TableViewCell::create();
            Widget* picture = Widget::create();
            picture->setName("picture");
            picture->setContentSize(Size(107, 107));
            picture->setTouchEnabled(true);
            picture->setSwallowTouches(false);
            cell->addChild(picture);
            for (const char* name : {"nameText", "numText"}) {
                Text* text = Text::create();
                text->setName(name);
                cell->addChild(text);
            }
        }
        cell->getChildByName("picture")->setTag(static_cast<int>(index));
        if (auto* number = cell->getChildByName<Text>("numText")) {
            number->setString(std::to_string(index + 1));
        }
        return cell;
    }
};

// A 1,000-row table on screen, reloaded, with logging quiet.
TableView* showTable(HeadlessDriver& driver, Rows& rows)
{
    Log::setStderrEnabled(false);
    Scene* scene = Scene::create();
    TableView* table = TableView::create(&rows, Size(720, 1113));
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    scene->addChild(table);
    driver.runScene(scene);
    table->reloadData();
    return table;
}

void BM_TableScroll1000Rows(benchmark::State& state)
{
    HeadlessDriver driver;
    Rows rows;
    TableView* table = showTable(driver, rows);

    const float top = table->getViewSize().height - kRowHeight * static_cast<float>(rows.count);
    const float stepSize = static_cast<float>(state.range(0));
    size_t mostCells = 0;
    long steps = 0;
    float y = top;
    for (auto _ : state) {
        y += stepSize;
        if (y > 0.0f) {
            y = top;
        }
        table->setContentOffset(Vec2(0, y));
        mostCells = std::max(mostCells, table->visibleCellCount());
        ++steps;
    }
    state.counters["rows"] = static_cast<double>(rows.count);
    state.counters["most_cells"] = static_cast<double>(mostCells);
    state.counters["cells_made"] = static_cast<double>(rows.cellsCreated);
    state.SetItemsProcessed(steps);
}
// Per step: 12 units (a slow drag), 145 (one row), 1,000 (a fling).
BENCHMARK(BM_TableScroll1000Rows)->Arg(12)->Arg(145)->Arg(1000);

// A whole drag gesture through the headless driver: press, 10 moves, release, inertia to rest.
void BM_TableDragGesture(benchmark::State& state)
{
    HeadlessDriver driver;
    Rows rows;
    TableView* table = showTable(driver, rows);
    for (auto _ : state) {
        driver.drag(Vec2(360, 300), Vec2(360, 900), 10);
        while (table->isDecelerating() || table->isSettling()) {
            driver.step();
        }
        if (table->getContentOffset().y > -2000.0f) {
            table->reloadData();
        }
    }
    state.counters["most_cells"] = static_cast<double>(table->visibleCellCount());
}
BENCHMARK(BM_TableDragGesture)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
