#pragma once

#include "engine/core/Layer.h"
#include "engine/ui/TableView.h"
#include "engine/ui/Widget.h"
#include "records/GameTypes.h"

#include <functional>
#include <string>
#include <vector>

// The achievement list of the reward scene: one row per unfinished kind at
// the level being worked on; a ready row's "Get" pays the level's coins
// and lives and moves the kind on.
class RewardTableViewLayer : public engine::Layer,
                             public engine::TableViewDataSource,
                             public engine::TableViewDelegate {
public:
    static constexpr float kRowHeight = 145.0f;
    static constexpr float kViewHeight = 1113.0f;

    // Set by the reward scene; no achievement row calls them.
    std::function<void()> buyLifeCallback;
    std::function<void()> startChallengeCallback;
    std::function<void()> openChallengeCallback;

    static RewardTableViewLayer* create();
    bool init() override;

    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}
    engine::Size cellSizeForTable(engine::TableView*) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellWillRecycle(engine::TableView*, engine::TableViewCell*) override {}

    void updateAchievementData(bool full);
    void refreshView();
    void getButtonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

    const std::vector<AchievementType>& getRows() const { return rows_; }
    engine::TableView* getTableView() const { return tableView_; }

    // The row icon of a kind; kinds without their own picture get a fitting one.
    static std::string iconFrame(AchievementType type);

private:
    void claim(engine::Widget* button);
    void flyUp(engine::Node* icon);

    engine::TableView* tableView_ = nullptr;
    bool firstLoad_ = true;
    std::vector<AchievementType> rows_;
};
