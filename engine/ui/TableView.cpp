/*
 * Shows a vertical list by holding cells only for the rows that cross the view. reloadData reads
 * the row heights from the data source, stores their running sums in rowStarts_ and sets the
 * starting offset. After that, a reported offset change runs updateVisibleCells, which recycles
 * cells that went out of view and asks the data source for the rows that came in. Cells in use sit
 * in cellsUsed_ by row; recycled ones wait in cellsFreed_ for dequeueCell.
 */
#include "engine/ui/TableView.h"

#include "engine/input/Touch.h"

#include <algorithm>

namespace engine {

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize)
{
    return createRef<TableView>(dataSource, viewSize);
}

bool TableView::init()
{
    return init(nullptr, Size());
}

// Only stores the data source. Rows appear after reloadData, because updateVisibleCells stops
// early while rowStarts_ is empty.
bool TableView::init(TableViewDataSource* dataSource, const Size& viewSize)
{
    if (!ScrollView::init()) {
        return false;
    }
    dataSource_ = dataSource;
    setDirection(Direction::VERTICAL);
    setScrollBarEnabled(false);
    setContentSize(viewSize);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order)
{
    if (order == fillOrder_) {
        return;
    }
    fillOrder_ = order;
    if (!cellsUsed_.empty()) {
        reloadData();
    }
}

// The delegate is told first, while the cell still has its row index and its place in the
// container.
void TableView::recycle(TableViewCell* cell)
{
    RefPtr<TableViewCell> keep(cell);
    if (delegate_) {
        delegate_->tableCellWillRecycle(this, cell);
    }
    cellsFreed_.push_back(keep);
    cell->reset();
    // Without clean-up: the cell's widgets keep their listeners and actions.
    cell->removeFromParentAndCleanup(false);
}

void TableView::reloadData()
{
    // Emptying the map before the delegate hears of each cell makes cellAtIndex return null for
    // the old rows during those calls.
    auto used = std::move(cellsUsed_);
    cellsUsed_.clear();
    for (auto& entry : used) {
        recycle(entry.second.get());
    }
    // Tells an updateVisibleCells pass that is still running that its rows are out of date.
    ++generation_;
    updateCellPositions();
    const float height = rowStarts_.empty() ? 0.0f : rowStarts_.back();
    // Set directly rather than through setInnerContainerSize, which would stretch a short list to
    // the view's height.
    getContainer()->setContentSize(Size(getViewSize().width, height));
    setContentOffset(Vec2(0.0f, minContainerOffset().y));
}

TableViewCell* TableView::dequeueCell()
{
    if (cellsFreed_.empty()) {
        return nullptr;
    }
    RefPtr<TableViewCell> cell = cellsFreed_.front();
    cellsFreed_.erase(cellsFreed_.begin());
    // The queue's reference is gone and the local one ends on return, so the autorelease pool
    // keeps the cell alive until the caller attaches it.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

TableViewCell* TableView::cellAtIndex(ssize_t index) const
{
    auto it = cellsUsed_.find(index);
    return it == cellsUsed_.end() ? nullptr : it->second.get();
}

// Stores one entry more than there are rows, so row i spans entries i and i + 1: three rows of 40
// give 0, 40, 80, 120. Negative heights count as 0, which keeps the sums ascending for the binary
// search.
void TableView::updateCellPositions()
{
    rowStarts_.clear();
    const ssize_t count = dataSource_ ? std::max<ssize_t>(0, dataSource_->numberOfCellsInTableView(this)) : 0;
    rowStarts_.reserve(static_cast<size_t>(count) + 1);
    float total = 0.0f;
    for (ssize_t i = 0; i < count; ++i) {
        rowStarts_.push_back(total);
        total += std::max(0.0f, dataSource_->tableCellSizeForIndex(this, i).height);
    }
    rowStarts_.push_back(total);
}

// With three rows of 40, row 0 lies at y = 120 - 40 = 80 when filled top-down and at y = 0 when
// filled bottom-up.
Vec2 TableView::positionOfCell(ssize_t index) const
{
    const auto i = static_cast<size_t>(index);
    const float height = rowStarts_.back();
    if (fillOrder_ == VerticalFillOrder::TOP_DOWN) {
        return {0.0f, height - rowStarts_[i + 1]};
    }
    return {0.0f, rowStarts_[i]};
}

void TableView::onContentOffsetChanged()
{
    // Cells come first so that the delegate finds them in place, except when the offset changes
    // inside a running pass, which catches up later.
    updateVisibleCells();
    if (delegate_) {
        delegate_->scrollViewDidScroll(this);
    }
}

void TableView::updateVisibleCells()
{
    if (updatingCells_) {
        cellsDirty_ = true; // a data source answer moved the view; go round again
        return;
    }
    updatingCells_ = true;
    do {
        cellsDirty_ = false;
        if (rowStarts_.empty() || !dataSource_) {
            break;
        }
        const size_t count = rowStarts_.size() - 1;
        const float height = rowStarts_.back();
        // The view's span in the container, as distances from the content's top
        // (top-down) or bottom (bottom-up).
        const float low = -getContentOffset().y;
        const float high = low + getViewSize().height;
        const bool topDown = fillOrder_ == VerticalFillOrder::TOP_DOWN;
        // Top-down, a 60 high view on 120 of content at offset -60 has low = 60 and high = 120, so
        // the span is 0 to 60 and rows 0 and 1 of 40 each are in view.
        const float spanStart = topDown ? height - high : low;
        const float spanEnd = topDown ? height - low : high;

        std::vector<ssize_t> visible;
        // Searches the row ends for the first one not before the span, so long lists are not
        // scanned from row 0.
        auto first = std::lower_bound(rowStarts_.begin() + 1, rowStarts_.end(), spanStart);
        for (size_t i = static_cast<size_t>(first - (rowStarts_.begin() + 1)); i < count; ++i) {
            const float a = rowStarts_[i];
            const float b = rowStarts_[i + 1];
            if (a > spanEnd) {
                break;
            }
            // Rows of no height count while their place is in view.
            if ((a < spanEnd && b > spanStart) || (a == b && a >= spanStart)) {
                visible.push_back(static_cast<ssize_t>(i));
            }
        }

        // Recycling comes before new rows are requested, so the data source can reuse these cells
        // at once.
        for (auto it = cellsUsed_.begin(); it != cellsUsed_.end();) {
            if (!std::binary_search(visible.begin(), visible.end(), it->first)) {
                RefPtr<TableViewCell> cell = it->second;
                it = cellsUsed_.erase(it);
                recycle(cell.get());
            } else {
                ++it;
            }
        }
        for (ssize_t index : visible) {
            if (cellsUsed_.count(index)) {
                continue;
            }
            const unsigned generation = generation_;
            TableViewCell* cell = dataSource_->tableCellAtIndex(this, index);
            // A row without a cell stays blank and is asked for again on the next pass that has it
            // in view.
            if (!cell) {
                continue;
            }
            if (generation != generation_) {
                cellsDirty_ = true; // the data source reloaded the table meanwhile
                break;
            }
            cell->setIdx(index);
            cell->setPosition(positionOfCell(index));
            // A fresh cell from the data source may still sit in the freed queue.
            cellsFreed_.erase(std::remove(cellsFreed_.begin(), cellsFreed_.end(), cell), cellsFreed_.end());
            if (cell->getParent() != getContainer()) {
                cell->removeFromParentAndCleanup(false);
                getContainer()->addChild(cell);
            }
            cellsUsed_[index] = cell;
        }
    } while (cellsDirty_);
    updatingCells_ = false;
}

void TableView::onDragMoved(Touch* touch)
{
    const float dy = touch->getDelta().y;
    if (dy < 0.0f && dragDownCallback) {
        // Runs a copy, since the callback may replace or clear the member while it is executing.
        const auto call = dragDownCallback;
        call();
    } else if (dy > 0.0f && dragUpCallback) {
        const auto call = dragUpCallback;
        call();
    }
}

// Goes by wasTap, not by the moved flag, so a finger that strayed up to kChildFocusCancelDistance
// still selects a row.
void TableView::onDragEnded(Touch* touch, bool)
{
    if (!wasTap() || !delegate_) {
        return;
    }
    const Vec2 point = getContainer()->convertToNodeSpace(touch->getLocation());
    for (auto& entry : cellsUsed_) {
        TableViewCell* cell = entry.second.get();
        // The hit area uses the row size from the data source, not the cell's own content size.
        const Size size = dataSource_->tableCellSizeForIndex(this, entry.first);
        if (Rect(cell->getPosition(), size).containsPoint(point)) {
            RefPtr<TableViewCell> keep(cell);
            delegate_->tableCellTouched(this, cell);
            return;
        }
    }
}

Widget* TableView::createCloneInstance() const
{
    return TableView::create(dataSource_, getViewSize());
}

} // namespace engine
