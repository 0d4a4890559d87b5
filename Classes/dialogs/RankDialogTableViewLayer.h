#pragma once

#include "records/GameTypes.h"
#include "records/PlayerInfo.h"

#include "engine/base/RefPtr.h"
#include "engine/core/Layer.h"
#include "engine/ui/TableView.h"

#include <vector>

namespace engine {
class Layout;
class Sprite;
} // namespace engine

// The rank list: loads a ranking of the score server ten entries a page
// as the player pulls past its end, marks the own row and pins a copy of
// it at the bottom edge while the real one is out of view.
class RankDialogTableViewLayer : public engine::Layer,
                                 public engine::TableViewDataSource,
                                 public engine::TableViewDelegate {
public:
    static constexpr int kPageSize = 10;
    static constexpr float kRowHeight = 145.0f;
    static constexpr float kViewHeight = 1118.0f;
    static constexpr float kPullToLoad = 120.0f;
    static constexpr int kSpinnerActionTag = 1001;

    static RankDialogTableViewLayer* create();
    bool init() override;
    void onExit() override;

    void setRankType(RankAreaType area, RankSongType type);
    void getNextPageInfos();
    void getNextPageInfosCallfunc(bool ok, std::vector<PlayerInfo> list);
    void refreshView();
    void createOrUpdateMyRankFrame();
    void showOrHideMyRankFrame();
    void slideShowMyRankFrame(bool show);

    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t index) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void tableCellWillRecycle(engine::TableView* table, engine::TableViewCell* cell) override;

    engine::TableView* getTableView() const { return tableView_.get(); }
    const std::vector<PlayerInfo>& getRows() const { return rows_; }
    const PlayerInfo& getMyRecord() const { return myRecord_; }
    engine::Node* getPinnedFrame() const { return pinnedFrame_; }
    engine::Sprite* getSpinner() const { return spinner_; }
    int getPage() const { return page_; }
    bool isLoading() const { return loading_; }
    bool isComplete() const { return complete_; }

    // Fills a row (a cell or the pinned frame) with one entry.
    static void fillRow(engine::Node* row, const PlayerInfo& player, RankSongType type, bool own,
                        bool pinned);
    // The rank as the pinned frame shows it: more than three digits become "999+".
    static std::string pinnedRankText(int rank);

private:
    engine::RefPtr<engine::TableView> tableView_;
    PlayerInfo myRecord_;
    engine::Sprite* spinner_ = nullptr;
    engine::Node* pinnedFrame_ = nullptr;
    engine::Layout* clipLayout_ = nullptr;
    engine::TableViewCell* myRankCell_ = nullptr;
    std::vector<PlayerInfo> rows_;
    int page_ = 0;
    bool loading_ = false;
    bool complete_ = false;
    bool failed_ = false;     // the last page failed: the next pull asks again
    bool retryArmed_ = false; // an empty list after a failure: a drag asks again
    bool refreshing_ = false;
    bool frameInView_ = true;
    bool frameShown_ = true;
    bool hasData_ = false;
    RankAreaType area_ = RankAreaType::FRIENDS;
    RankSongType songType_ = RankSongType::CROWN_AND_STAR;
};
