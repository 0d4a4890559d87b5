/*
 * Declares the song list, which is its own table's data source and delegate. The table asks it for
 * the row count, sizes and cells, and the widgets in the rows send their touches to its public
 * handlers. The owner fills in the callbacks and picks the filter with setSortType. Playing and
 * auditioning go out through the callbacks, while favourites, the ranking and coin purchases are
 * dealt with inside.
 */
#pragma once

#include "engine/core/Layer.h"
#include "engine/ui/TableView.h"
#include "engine/ui/Widget.h"
#include "records/GameTypes.h"

#include <functional>
#include <vector>

// The scrolling list of songs on the song page: one row per song of the
// current filter, rows recycled as they scroll, the scroll position kept
// per filter in the store.
class MusicTableViewLayer : public engine::Layer,
                            public engine::TableViewDataSource,
                            public engine::TableViewDelegate {
public:
    static constexpr float kViewWidth = 683.0f;
    // With rows 220 high, about 4.4 of them fit in the view.
    static constexpr float kViewHeight = 970.0f;
    static constexpr float kCellWidth = 683.0f;
    static constexpr float kCellHeight = 220.0f;

    // The owner's answers; each is skipped while empty.
    std::function<void(int)> auditionCallback;
    // Called when taking one life for a game fails.
    std::function<void()> notEnoughLifeCallback;
    std::function<void()> notEnoughCoinsCallback;
    // Gets the song number, after the life has been spent and started_ set.
    std::function<void(int)> playCallback;

    static MusicTableViewLayer* create();
    bool init() override;

    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}
    // A row does nothing as a whole; its buttons and picture take the touches.
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}
    engine::Size cellSizeForTable(engine::TableView*) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t index) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellWillRecycle(engine::TableView*, engine::TableViewCell*) override {}

    void setSortType(QzSongSortType type);
    QzSongSortType getSortType() const { return sortType_; }
    void refreshView(bool rebuild);
    void showAction(bool show);

    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void audioButtonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void favoriteButtonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void rankButtonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

    engine::TableView* getTableView() const { return tableView_; }
    const std::vector<int>& getShownSongs() const { return shownSongs_; }
    bool isStarted() const { return started_; }

private:
    void saveOffset();
    void buyOnPlayButton(engine::Widget* button, int song, int price);
    void openRanking();

    // Added as a child in init, which is what holds it; this is a plain pointer to it.
    engine::TableView* tableView_ = nullptr;
    // Song numbers in the order shown: the row index selects the song. It changes only on a
    // rebuild.
    std::vector<int> shownSongs_;
    QzSongSortType sortType_ = QzSongSortType::ALL;
    // Set when a game starts and cleared only by init.
    bool started_ = false;
};
