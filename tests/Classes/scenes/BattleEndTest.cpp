// The battle result: provisional and final views, coins settled exactly
// once, the leave penalty, continue, and a battle the server called off.
#include "BattleSceneFixture.h"

#include "scenes/BattleEnd.h"

#include "engine/ui/Text.h"

namespace {

using gametest::BattleSceneFixture;

class BattleEndTest : public BattleSceneFixture {
protected:
    void SetUp() override
    {
        BattleSceneFixture::SetUp();
        SceneTable::set(QzSceneManage::BATTLE, [this] {
            ++opened[QzSceneManage::BATTLE];
            return engine::Layer::create();
        });
        BattleGameInfo game;
        game.songIndex = 1;
        game.players = {player("a", 1, "Alice"), player("me", 2), player("c", 3, "Carl"),
                        player("d", 4, "Dora")};
        Manager::goBattleGameScene(game);
        driver.step();
        Manager::setCoinNumber(100);
    }

    BattleEnd* openResult(bool isFail, std::vector<BattlePoint> points, bool aborted = false)
    {
        BattleEndInfo info;
        info.isFail = isFail;
        info.isAborted = aborted;
        info.points = std::move(points);
        Manager::setBattleEndInfo(info);
        return open<BattleEnd>(QzSceneManage::BATTLE_END);
    }

    static std::vector<BattlePoint> points(std::vector<std::pair<const char*, int>> list, bool over = true)
    {
        std::vector<BattlePoint> out;
        for (const auto& [id, value] : list) {
            BattlePoint p;
            p.playerId = id;
            p.point = value;
            p.isOver = over;
            out.push_back(p);
        }
        return out;
    }
    std::string frameText(int frame, const std::string& child)
    {
        auto* text = driver.find<engine::Text>("root/playerNode/frame" + std::to_string(frame) + "/" + child);
        return text && text->isVisible() ? text->getString() : "";
    }
    std::string tip() { return driver.find<engine::Text>("root/tipText")->getString(); }
    bool warningShown() { return driver.find("root/text")->isVisible(); }
};

TEST_F(BattleEndTest, FinalResultRanksPaysOnceAndCountsTheWin)
{
    BattleEnd* result = openResult(false, points({{"a", 80}, {"me", 120}, {"c", 60}, {"d", 60}}));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Manager::getCoinNumber(), 175);
    EXPECT_EQ(frameText(1, "nameText"), "You");
    EXPECT_EQ(frameText(1, "coinNumText"), "+75");
    EXPECT_EQ(frameText(2, "nameText"), "Alice");
    EXPECT_EQ(frameText(2, "coinNumText"), "-20");
    EXPECT_EQ(frameText(3, "scoreNumText"), "60");
    EXPECT_EQ(tip(), "You win! The prize is yours.");
    EXPECT_FALSE(warningShown());
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::BATTLE_WIN_TIMES), 1);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::BATTLE_WIN_COIN), 75);

    // A repeated final result, and score pushes after it, change nothing paid or shown.
    result->setPlayerInfo(points({{"a", 80}, {"me", 120}, {"c", 60}, {"d", 60}}), true);
    result->setPlayerInfo(points({{"a", 300}, {"me", 0}}, false), false);
    EXPECT_EQ(Manager::getCoinNumber(), 175);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::BATTLE_WIN_TIMES), 1);
    EXPECT_EQ(frameText(1, "coinNumText"), "+75");
    EXPECT_FALSE(warningShown());

    result->backClick();
    result->backClick();
    driver.step();
    EXPECT_EQ(Manager::getCoinNumber(), 175) << "leaving a settled battle is free";
    EXPECT_EQ(opened[QzSceneManage::MAIN_SCENE], 1);
}

TEST_F(BattleEndTest, ProvisionalThenTwoScoreUpdatesThenTheFinalPaysOnce)
{
    BattleEnd* result = openResult(true, points({{"me", 40}, {"a", 30}}, false));
    EXPECT_EQ(tip(), "Updating scores...");
    EXPECT_TRUE(warningShown());
    EXPECT_EQ(frameText(1, "coinNumText"), "") << "no coins while provisional";

    result->setPlayerInfo(points({{"me", 40}, {"a", 50}}), false);
    result->setPlayerInfo(points({{"me", 40}, {"a", 70}}), false);
    EXPECT_EQ(frameText(1, "nameText"), "Alice");
    EXPECT_EQ(Manager::getCoinNumber(), 100);

    result->setPlayerInfo(points({{"me", 40}, {"a", 70}, {"c", 10}, {"d", 0}}), true);
    result->setPlayerInfo(points({{"me", 40}, {"a", 70}, {"c", 10}, {"d", 0}}), true);
    EXPECT_EQ(Manager::getCoinNumber(), 80);
    EXPECT_EQ(tip(), "Don't give up. Better luck next time!");
    EXPECT_TRUE(result->isSettled());
}

TEST_F(BattleEndTest, LeavingWhileProvisionalCostsTwentyOnce)
{
    Manager::setCoinNumber(35);
    BattleEnd* result = openResult(true, points({{"me", 40}}));
    ASSERT_NE(result, nullptr);
    const size_t toasts = driver.runningScene()->getChildrenCount();
    driver.tapNode("root/continueButton");
    EXPECT_EQ(Manager::getCoinNumber(), 15);
    EXPECT_GT(driver.runningScene()->getChildrenCount(), toasts) << "the lack-of-coins toast";
    driver.tapNode("root/continueButton");
    EXPECT_EQ(Manager::getCoinNumber(), 15) << "charged once";
    EXPECT_EQ(opened[QzSceneManage::BATTLE], 0);
    driver.tapNode("root/exitButton");
    driver.step();
    EXPECT_EQ(Manager::getCoinNumber(), 15);
    EXPECT_EQ(opened[QzSceneManage::MAIN_SCENE], 1);
}

TEST_F(BattleEndTest, ContinueWithEnoughCoinsLeadsToANewRoom)
{
    openResult(false, points({{"me", 10}, {"a", 20}}));
    EXPECT_EQ(Manager::getCoinNumber(), 80);
    driver.tapNode("root/continueButton");
    driver.step();
    EXPECT_EQ(opened[QzSceneManage::BATTLE], 1);
    EXPECT_EQ(Manager::getCoinNumber(), 80);
}

TEST_F(BattleEndTest, AFinalListWithoutTheOwnPlayerPaysNothingAndLeavingStillCosts)
{
    BattleEnd* result = openResult(false, points({{"a", 10}, {"c", 20}}));
    EXPECT_EQ(Manager::getCoinNumber(), 100);
    EXPECT_FALSE(result->isSettled());
    result->backClick();
    EXPECT_EQ(Manager::getCoinNumber(), 80);
}

TEST_F(BattleEndTest, ACalledOffBattleWaitsForNothingAndLeavesForFree)
{
    BattleEnd* result = openResult(true, points({{"me", 40}, {"a", 30}}), true);
    EXPECT_TRUE(result->isAborted());
    EXPECT_FALSE(warningShown());
    result->backClick();
    EXPECT_EQ(Manager::getCoinNumber(), 100);

    // Called off while the result waits for the final result.
    BattleEnd* waiting = openResult(true, points({{"me", 40}, {"a", 30}}));
    ASSERT_NE(waiting, nullptr);
    waiting->onBattleAborted();
    EXPECT_FALSE(warningShown());
    waiting->backClick();
    EXPECT_EQ(Manager::getCoinNumber(), 100);
}

TEST_F(BattleEndTest, LongNamesAreSqueezed)
{
    BattleEnd* result = openResult(true, points({{"a", 1}}));
    auto* name = driver.find<engine::Text>("root/playerNode/frame1/nameText");
    for (const auto& [text, squeezed] :
         std::vector<std::pair<std::string, bool>>{{"Al", false}, {std::string(80, 'W'), true}}) {
        PlayerInfo alice = player("a", 1, text);
        BattlePoint p;
        p.playerId = "a";
        result->initPlayerInfo(name->getParent(), alice, p, false, 0);
        const float width = name->getContentSize().width;
        if (squeezed) {
            EXPECT_FLOAT_EQ(name->getScaleX(), 300.0f / width);
        } else {
            EXPECT_FLOAT_EQ(name->getScaleX(), 1.0f);
        }
    }
}

} // namespace
