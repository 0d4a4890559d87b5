// The achievement list on the shipped achievement table: row order, the
// claim paying the level's coins and lives once, and the row's look.
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "scenes/RewardTableViewLayer.h"
#include "state/Manager.h"
#include "state/ManagerState.h"
#include "support/DialogTest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::HeadlessDriver;

// Opens the achievement list on a base node, sets up progress through Manager, and reaches rows by
// index and child path.
struct RewardTableTest : gametest::DialogTest {
    // The node tree holds the list; this pointer follows the one opened last.
    RewardTableViewLayer* list = nullptr;

    void openList()
    {
        // A second call replaces the list, so the new one is built from the progress Manager holds
        // at that moment.
        if (list) {
            list->removeFromParent();
        }
        list = RewardTableViewLayer::create();
        base->addChild(list);
        driver.step();
    }
    static std::vector<AchievementType> tableOrder()
    {
        std::vector<AchievementType> kinds;
        for (const AchievementInfo& info : Manager::getAchievementInfos()) {
            kinds.push_back(info.type);
        }
        return kinds;
    }
    static const AchievementInfoCell& levelOf(AchievementType kind)
    {
        // One static cell serves all calls, so the next call overwrites what an earlier reference
        // shows; copy the value to keep it across a claim. A finished kind has no current level
        // and makes at() throw.
        static AchievementInfoCell cell;
        cell = Manager::getAchievementInfo(kind).cells.at(
            static_cast<size_t>(Manager::getAchievementCurLevel(kind)));
        return cell;
    }
    static void makeReady(AchievementType kind)
    {
        // Exactly the target, the smallest number that must count as reached.
        Manager::setAchievementCollectNumber(kind, levelOf(kind).target);
    }
    engine::Node* rowPart(int row, const std::string& path) const
    {
        engine::Node* cell = list->getTableView()->cellAtIndex(row);
        // The table may have no cell for a row, which gives null here, so callers have to check
        // the part they get.
        return cell ? cell->getChildByPath(path) : nullptr;
    }
    void tapGet(int row)
    {
        engine::Node* button = rowPart(row, "getButton");
        // A failed assertion here ends only this helper; the test that called it runs on.
        ASSERT_NE(button, nullptr);
        driver.tap(HeadlessDriver::worldCentre(*button));
    }
};

TEST_F(RewardTableTest, ReadyKindsComeFirstAndFinishedOnesAreLeftOut)
{
    const std::vector<AchievementType> order = tableOrder();
    ASSERT_GE(order.size(), 4u);
    openList();
    EXPECT_EQ(list->getRows(), order) << "nothing ready: table order";

    const AchievementType third = order[2];
    const AchievementType last = order.back();
    // The last kind is made ready before the third, yet the third is expected first: ready kinds
    // follow the table's order, not the order in which they got ready.
    makeReady(last);
    makeReady(third);
    // A current level equal to the number of levels means finished, as the levels count from 0.
    Manager::setAchievementCurLevel(order[1],
                                    static_cast<int>(Manager::getAchievementInfo(order[1]).cells.size()));
    openList();
    std::vector<AchievementType> expected{third, last};
    // The rest follow in table order. With four kinds 0 to 3, where 1 is finished and 2 and 3 are
    // ready, the rows are 2, 3, 0.
    for (AchievementType kind : order) {
        if (kind != third && kind != last && kind != order[1]) {
            expected.push_back(kind);
        }
    }
    EXPECT_EQ(list->getRows(), expected);
}

TEST_F(RewardTableTest, AClaimPaysTheLevelOnceAndKeepsTheRowWhereItIs)
{
    const std::vector<AchievementType> order = tableOrder();
    // A kind from further down the table, so that finding it in the first row proves it was moved
    // up.
    const AchievementType kind = order[3];
    makeReady(kind);
    openList();
    ASSERT_EQ(list->getRows().front(), kind);
    // Copied before the claim, because afterwards levelOf gives the next level with other rewards.
    const AchievementInfoCell paid = levelOf(kind);
    const int coins = Manager::getCoinNumber();
    const int lives = Manager::getLifeNumber();
    auto* get = dynamic_cast<engine::Button*>(rowPart(0, "getButton"));
    EXPECT_TRUE(get->isTouchEnabled());

    tapGet(0);
    tapGet(0); // the next level is not reached: the button takes nothing
    EXPECT_EQ(Manager::getCoinNumber(), coins + paid.coins);
    EXPECT_EQ(Manager::getLifeNumber(), lives + paid.lives);
    EXPECT_EQ(Manager::getAchievementCurLevel(kind), 1);
    EXPECT_EQ(list->getRows().front(), kind) << "the claimed row stays on top until a full rebuild";
    // Looked up again, since the claim may have changed the row's nodes.
    get = dynamic_cast<engine::Button*>(rowPart(0, "getButton"));
    EXPECT_FALSE(get->isTouchEnabled());
    EXPECT_EQ(get->getColor(), engine::Color3B(200, 200, 200));
    // The full rebuild sorts again, and a kind that is no longer ready falls back behind order[0].
    list->updateAchievementData(true);
    EXPECT_NE(list->getRows().front(), kind);
}

TEST_F(RewardTableTest, ClaimingTheLastLevelRemovesTheRowAndKeepsTheOffset)
{
    const std::vector<AchievementType> order = tableOrder();
    const AchievementType kind = order[0];
    const int levels = static_cast<int>(Manager::getAchievementInfo(kind).cells.size());
    // The last level has index levels - 1. It is set before makeReady, which takes its target from
    // the current level.
    Manager::setAchievementCurLevel(kind, levels - 1);
    makeReady(kind);
    openList();
    engine::TableView* view = list->getTableView();
    // Moved 40 away from where the list opens, so a reload that went back to the start would be
    // noticed.
    view->setContentOffset(engine::Vec2(0.0f, view->getContentOffset().y + 40.0f));
    const float offset = view->getContentOffset().y;
    const size_t rows = list->getRows().size();
    driver.step();
    engine::Node* get = rowPart(0, "getButton");
    // The handler is called directly with both halves of a tap, so the test does not depend on
    // where the scrolling has left the button.
    list->getButtonTouch(get, engine::Widget::TouchEventType::BEGAN);
    list->getButtonTouch(get, engine::Widget::TouchEventType::ENDED);
    EXPECT_EQ(list->getRows().size(), rows - 1);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, offset) << "the reload keeps the offset";
    EXPECT_EQ(Manager::getAchievementCurLevel(kind), levels);
    openList();
    EXPECT_EQ(list->getRows().size(), rows - 1) << "a finished kind is never listed";
}

TEST_F(RewardTableTest, RowsShowProgressRewardsAndAnIconForEveryKind)
{
    // Progress past the target, and a level paying coins only.
    const AchievementType kind = tableOrder()[0];
    const AchievementInfoCell level = levelOf(kind);
    // Two past the target: the text must show the real count, as in 12/10 for a target of 10, not
    // one cut off at the target.
    Manager::setAchievementCollectNumber(kind, level.target + 2);
    // Changes the loaded table itself, in the entry the first row shows. The copy in `level` was
    // taken earlier, and its coins still match.
    manager_detail::state().achievementInfos[0].cells[0].lives = 0;
    openList();
    EXPECT_EQ(dynamic_cast<engine::Text*>(rowPart(0, "loadingBarBg/numText"))->getString(),
              std::to_string(level.target + 2) + "/" + std::to_string(level.target));
    EXPECT_EQ(rowPart(0, "lifeIcon"), nullptr);
    EXPECT_EQ(rowPart(0, "lifeNumText"), nullptr);
    ASSERT_NE(rowPart(0, "coinIcon"), nullptr);
    EXPECT_FLOAT_EQ(rowPart(0, "coinIcon")->getPositionX(), 448.0f) << "the coins keep their place";
    EXPECT_EQ(dynamic_cast<engine::Text*>(rowPart(0, "coinNumText"))->getString(),
              "+" + std::to_string(level.coins));

    // Every kind of the table, kind 4 included, gets a picture of the sheets.
    for (const AchievementInfo& info : Manager::getAchievementInfos()) {
        const std::string frame = RewardTableViewLayer::iconFrame(info.type);
        EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame), nullptr)
            << static_cast<int>(info.type);
    }
    // Scrolls from row to row, as a cell may exist only near the visible part. Rows are 145 high,
    // so row 2 asks for 290 above the lowest offset, and std::min stops at the end of the list.
    for (int row = 0; row < static_cast<int>(list->getRows().size()); ++row) {
        list->getTableView()->setContentOffset(engine::Vec2(
            0.0f, std::min(list->getTableView()->maxContainerOffset().y,
                           list->getTableView()->minContainerOffset().y + 145.0f * static_cast<float>(row))));
        driver.step();
        if (auto* icon = dynamic_cast<engine::Sprite*>(rowPart(row, "icon"))) {
            EXPECT_NE(icon->getSpriteFrame(), nullptr) << row;
        }
    }
}

TEST_F(RewardTableTest, TheClaimedRewardsFlyUpAndGo)
{
    const AchievementType kind = tableOrder()[0];
    makeReady(kind);
    openList();
    const AchievementInfoCell claimed = levelOf(kind);
    // The flying copies are children of the list itself, so they show as a difference in its child
    // count.
    const size_t before = list->getChildrenCount();
    tapGet(0);
    const size_t flying = list->getChildrenCount() - before;
    // A level that pays both lives and coins sends up two copies, one that pays coins only sends
    // one.
    EXPECT_EQ(flying, (claimed.lives >= 1 ? 1u : 0u) + (claimed.coins >= 1 ? 1u : 0u))
        << "one copy per reward icon of the claimed level";
    // After 0.6 seconds the copies must have removed themselves, which brings the count back.
    driver.stepSeconds(0.6f);
    EXPECT_EQ(list->getChildrenCount(), before);
}

} // namespace
