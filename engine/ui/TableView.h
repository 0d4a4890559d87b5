#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"

#include <functional>
#include <map>
#include <sys/types.h>
#include <vector>

namespace engine {

class TableView;

// What a table view asks of its owner.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // Rows of one size answer this; rows of several sizes the next one.
    virtual Size cellSizeForTable(TableView*) { return Size(); }
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t) { return cellSizeForTable(table); }
    // A cell for the row, best one from dequeueCell.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t index) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

// What a table view tells its owner; every call may be ignored.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
    // A tap (a touch that never moved) released on the cell.
    virtual void tableCellTouched(TableView*, TableViewCell*) {}
    // The cell leaves the view and waits in the recycle queue.
    virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
};

// A vertical list of rows that exist only while they are in view: rows
// that scroll out are recycled and handed out again by dequeueCell.
// The content offset follows the scroll view's convention, so with rows
// filled from the top down, y = viewHeight - contentHeight shows the first
// row at the top (positive when the rows are fewer than the view holds)
// and y = 0 shows the last row at the bottom.
class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    // The data source and delegate are not owned; they outlive the table
    // (usually the layer that holds it).
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
    bool init() override;
    bool init(TableViewDataSource* dataSource, const Size& viewSize);

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDelegate* getDelegate() const { return delegate_; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }
    void setBounceable(bool bounceable) { setBounceEnabled(bounceable); }
    bool isBounceable() const { return isBounceEnabled(); }
    void setViewSize(const Size& size) { setContentSize(size); }
    const Size& getViewSize() const { return getContentSize(); }
    // The node the cells are children of.
    Layout* getContainer() const { return getInnerContainer(); }

    // Rebuilds every row in view from the data source and shows the first
    // row at the top.
    void reloadData();
    // A recycled cell with its children, or null when none waits.
    TableViewCell* dequeueCell();
    // The cell shown for the row, or null when the row is not in view.
    TableViewCell* cellAtIndex(ssize_t index) const;
    size_t visibleCellCount() const { return cellsUsed_.size(); }

    // Called on every touch move, after the move is applied: up when the
    // finger moved up the screen (delta y > 0), down when it moved down.
    std::function<void()> dragDownCallback;
    std::function<void()> dragUpCallback;

protected:
    void onContentOffsetChanged() override;
    void onDragMoved(Touch* touch) override;
    void onDragEnded(Touch* touch, bool moved) override;
    bool restsAtTop() const override { return fillOrder_ == VerticalFillOrder::TOP_DOWN; }
    Widget* createCloneInstance() const override;

private:
    void updateCellPositions();
    Vec2 positionOfCell(ssize_t index) const;
    void updateVisibleCells();
    void recycle(TableViewCell* cell);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::BOTTOM_UP;
    // Top edge of each row measured down from the top of the content, plus the total.
    std::vector<float> rowStarts_;
    std::map<ssize_t, RefPtr<TableViewCell>> cellsUsed_;
    std::vector<RefPtr<TableViewCell>> cellsFreed_;
    bool updatingCells_ = false;
    bool cellsDirty_ = false;
    unsigned generation_ = 0;
};

} // namespace engine
