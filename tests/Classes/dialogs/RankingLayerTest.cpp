// The rank dialog and its paged list, headless on the shipped content with
// the pages handed in directly. Paging against the real score server is in
// the integration tests.
#include "dialogs/RankingLayer.h"
#include "dialogs/RankDialogTableViewLayer.h"
#include "support/ShippedGameTest.h"
#include "ui/Base.h"

#include "engine/core/Scene.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Text.h"

namespace {

using gametest::ShippedGameTest;

// The dialogs of a test all go onto the stack of one Base layer, so a test can open several and
// look at each list separately. Pages are passed straight to getNextPageInfosCallfunc, the handler
// that takes a page's result.
class RankingLayerTest : public ShippedGameTest {
protected:
    void SetUp() override
    {
        ShippedGameTest::SetUp();
        // The stderr switch is global, which is why TearDown turns it back on for the tests that
        // follow.
        engine::Log::setStderrEnabled(false);
        loadGameData();
        loadSpriteSheets();
        scene_ = Base::create();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(scene_);
        driver.runScene(scene);
    }
    void TearDown() override
    {
        engine::Log::setStderrEnabled(true);
        ShippedGameTest::TearDown();
    }

    RankingLayer* openDialog(RankSongType type = RankSongType::CROWN_AND_STAR)
    {
        RankingLayer* dialog = RankingLayer::create();
        // The area and type are set before the dialog goes onto the stack, so they are known when
        // its first frame runs.
        dialog->setRankType(RankAreaType::GLOBAL, type);
        scene_->initDialogLayer(dialog);
        driver.step();
        return dialog;
    }

    // Builds a page as the list receives it: the players in rank order, then the player's own
    // entry last. page(11, 10) gives p11 to p20 and "me", 11 entries in all. Passing "p3" and 3
    // makes the own entry match the third player.
    static std::vector<PlayerInfo> page(int first, int entries, const std::string& ownId = "me",
                                        int ownRank = 42)
    {
        std::vector<PlayerInfo> list;
        for (int i = 0; i < entries; ++i) {
            PlayerInfo p;
            p.id = "p" + std::to_string(first + i);
            p.name = p.id;
            p.rank = first + i;
            p.avatar = "1";
            list.push_back(p);
        }
        PlayerInfo own;
        own.id = ownId;
        own.name = "Me";
        own.rank = ownRank;
        list.push_back(own);
        return list;
    }

    static std::string frameOf(engine::Node* row)
    {
        auto* frame = dynamic_cast<engine::Scale9Sprite*>(row->getChildByName("frame"));
        if (!frame) {
            return "";
        }
        for (const char* name : {"rank_background_3.png", "rank_background_5.png"}) {
            // Frames are compared by pointer with the ones in the cache, so the row must use the
            // cached frame itself. An empty result means there is no Scale9Sprite named "frame";
            // "other" means it shows some different image.
            if (frame->getSpriteFrame() ==
                engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name)) {
                return name;
            }
        }
        return "other";
    }

    Base* scene_ = nullptr;
};

TEST_F(RankingLayerTest, PagesAddRowsUntilAShortOrEmptyPage)
{
    RankDialogTableViewLayer* list = openDialog()->getGlobalList();
    engine::TableView* table = list->getTableView();
    struct Step {
        int entries;
        size_t rows;
        bool complete;
    };
    // 10 + own, 9 + own (still open), then only the own entry ends the list.
    for (const Step& step : {Step{10, 10, false}, Step{9, 19, false}, Step{0, 19, true}}) {
        // The next rank follows from the rows already held: 1 for an empty list, then 11, then 20.
        // The own entry that ends each page does not become a row, so 11 entries add 10.
        list->getNextPageInfosCallfunc(true,
                                       page(static_cast<int>(list->getRows().size()) + 1, step.entries));
        EXPECT_EQ(list->getRows().size(), step.rows);
        EXPECT_EQ(list->isComplete(), step.complete);
        EXPECT_FALSE(list->isLoading());
        // While more pages may come, the table has one cell beyond the rows: 10 rows give 11
        // cells. Once the list is complete the extra cell is gone, and 19 rows give 19.
        EXPECT_EQ(list->numberOfCellsInTableView(table),
                  static_cast<ssize_t>(step.rows) + (step.complete ? 0 : 1));
    }
    EXPECT_EQ(list->getPage(), 2);

    RankDialogTableViewLayer* shortList = openDialog()->getGlobalList();
    // The own entry counts towards the page length. Nine players and the own entry, 10 in all,
    // kept the list open above; eight and the own entry make 9 and end it.
    shortList->getNextPageInfosCallfunc(true, page(1, 8));
    EXPECT_EQ(shortList->getRows().size(), 8u);
    EXPECT_TRUE(shortList->isComplete()) << "eight entries and the own one: the last page";
}

TEST_F(RankingLayerTest, AFailedPageStopsTheSpinnerAndLetsTheNextPullAskAgain)
{
    RankDialogTableViewLayer* list = openDialog()->getGlobalList();
    list->getNextPageInfosCallfunc(true, page(1, 10));
    // Without a network the facade answers false at once.
    list->getNextPageInfos();
    EXPECT_FALSE(list->isLoading()) << "one failure must not stop paging for good";
    EXPECT_FALSE(list->isComplete());
    EXPECT_EQ(list->getRows().size(), 10u);
    // The rows take indexes 0 to 9, so 10 is the extra cell. After a failure it shrinks to height
    // 0 but the list stays open.
    EXPECT_FLOAT_EQ(list->tableCellSizeForIndex(list->getTableView(), 10).height, 0.0f);
    // A list may have no spinner at this point, so it is checked only if present: it must be
    // hidden and its tagged action stopped.
    if (engine::Sprite* spinner = list->getSpinner()) {
        EXPECT_FALSE(spinner->isVisible());
        EXPECT_EQ(spinner->getActionByTag(RankDialogTableViewLayer::kSpinnerActionTag), nullptr);
    }
    // The failure added no rows, so the repeated page still starts at rank 11 and brings the list
    // to 20.
    list->getNextPageInfosCallfunc(true, page(11, 10));
    EXPECT_EQ(list->getRows().size(), 20u) << "the retried page is added";
}

TEST_F(RankingLayerTest, RowsShowMedalsRanksSpeedAndTheOwnFrame)
{
    // One node is filled three times on purpose: fillRow has to remove what the previous fill left
    // behind, which the null checks on numberFrame and textNum2 show.
    engine::Node* row = engine::Node::create();
    PlayerInfo player;
    player.id = "x";
    player.name = "Xavier";
    player.rank = 2;
    player.speed = 12345;
    player.level = 7;
    // The type picks which fields are shown. Speed is stored in thousandths, so 12345 reads
    // "12.345". Rank 2 gets a numberFrame instead of a numberText, and rank 4 below gets the
    // reverse.
    RankDialogTableViewLayer::fillRow(row, player, RankSongType::SPEED, false, false);
    EXPECT_NE(row->getChildByName("numberFrame"), nullptr);
    EXPECT_EQ(row->getChildByName("numberText"), nullptr);
    EXPECT_EQ(row->getChildByName<engine::Text>("textNum1")->getString(), "12.345");
    EXPECT_EQ(row->getChildByName<engine::Text>("textNum2")->getString(), "tiles/s");
    EXPECT_EQ(row->getChildByName("crownIcon"), nullptr);
    EXPECT_EQ(row->getChildByName<engine::Text>("levelText")->getString(), "Lv7");
    EXPECT_EQ(frameOf(row), "rank_background_3.png");

    player.rank = 4;
    player.crown = 3;
    player.star = 11;
    RankDialogTableViewLayer::fillRow(row, player, RankSongType::CROWN_AND_STAR, true, false);
    EXPECT_EQ(row->getChildByName("numberFrame"), nullptr);
    EXPECT_EQ(row->getChildByName<engine::Text>("numberText")->getString(), "4");
    EXPECT_EQ(row->getChildByName<engine::Text>("textNum1")->getString(), "x3");
    EXPECT_EQ(row->getChildByName<engine::Text>("textNum2")->getString(), "x11");
    EXPECT_NE(row->getChildByName("crownIcon"), nullptr);
    EXPECT_EQ(frameOf(row), "rank_background_5.png") << "the own row";

    player.point = 880;
    // A song ranking has just the score text, so the "x11" in textNum2 from the fill before must
    // be gone.
    RankDialogTableViewLayer::fillRow(row, player, RankSongType::SONG, false, false);
    EXPECT_EQ(row->getChildByName<engine::Text>("textNum1")->getString(), "Score: 880");
    EXPECT_EQ(row->getChildByName("textNum2"), nullptr);

    // 999 is still written out in full; the far larger 12345 is cut to "999+".
    EXPECT_EQ(RankDialogTableViewLayer::pinnedRankText(999), "999");
    EXPECT_EQ(RankDialogTableViewLayer::pinnedRankText(12345), "999+");
}

TEST_F(RankingLayerTest, PinnedOwnRowHidesWhileTheOwnRowIsOnScreen)
{
    RankDialogTableViewLayer* list = openDialog()->getGlobalList();
    // The own entry carries the id and rank of the third row, so the player is already visible in
    // the list and a pinned copy would repeat it.
    list->getNextPageInfosCallfunc(true, page(1, 10, "p3", 3));
    driver.step();
    ASSERT_NE(list->getPinnedFrame(), nullptr);
    EXPECT_FALSE(list->getPinnedFrame()->isVisible()) << "row 3 is on screen";

    RankDialogTableViewLayer* unranked = openDialog()->getGlobalList();
    // Rank 0 stands for a player without a rank. The pinned frame exists all the same and is
    // merely hidden.
    unranked->getNextPageInfosCallfunc(true, page(1, 10, "me", 0));
    ASSERT_NE(unranked->getPinnedFrame(), nullptr);
    EXPECT_FALSE(unranked->getPinnedFrame()->isVisible()) << "no rank, no pinned row";

    RankDialogTableViewLayer* far = openDialog()->getGlobalList();
    // Rank 1234 is not among the ten rows loaded, so the pinned row has to show, with its rank
    // shortened.
    far->getNextPageInfosCallfunc(true, page(1, 10, "me", 1234));
    driver.step();
    ASSERT_NE(far->getPinnedFrame(), nullptr);
    EXPECT_TRUE(far->getPinnedFrame()->isVisible());
    EXPECT_EQ(far->getPinnedFrame()->getChildByName<engine::Text>("numberText")->getString(), "999+");
}

TEST_F(RankingLayerTest, SlidesInAndOutAndLeavesTheDialogStack)
{
    RankingLayer* dialog = openDialog(RankSongType::SPEED);
    // The trailing space is part of the title text and of the comparison.
    EXPECT_EQ(dialog->getTitle()->getString(), "SPEED MASTER ");
    // After one frame the dialog is still to the right of its resting place at x = 0, which it
    // must reach within the next 0.6 s.
    EXPECT_GT(dialog->getPositionX(), 0.0f);
    driver.stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(dialog->getPositionX(), 0.0f);
    engine::RefPtr<RankingLayer> held(dialog);
    driver.backKey();
    // The dialog leaves the stack at once, before its slide out is stepped through; held then lets
    // the test see that it has lost its parent.
    EXPECT_TRUE(scene_->getDialogStack().empty());
    driver.stepSeconds(0.6f);
    EXPECT_EQ(held->getParent(), nullptr) << "gone 0.5 s after the close";
}

} // namespace
