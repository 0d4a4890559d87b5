// The battle result: provisional and final views, coins settled exactly
// once, the leave penalty, continue, and a link lost while waiting.
#include "BattleSceneFixture.h"

#include "dialogs/AlertDialogLayer.h"
#include "scenes/BattleEnd.h"

#include "engine/ui/Text.h"

namespace {

using gametest::BattleSceneFixture;

// Each test starts in a battle room of four, with the own player "me" in seat 2 and 100 coins. The
// result scene is then opened with a list of points, and later lists go straight to setPlayerInfo,
// as score updates or as the final result.
class BattleEndTest : public BattleSceneFixture {
protected:
    void SetUp() override
    {
        BattleSceneFixture::SetUp();
        // Stands in for the room scene: it counts each opening and shows an empty layer, so a test
        // can see that continue led there without running a real room.
        SceneTable::set(QzSceneManage::BATTLE, [this] {
            ++opened[QzSceneManage::BATTLE];
            return engine::Layer::create();
        });
        BattleGameInfo game;
        game.songIndex = 1;
        game.players = {player("a", 1, "Alice"), player("me", 2), player("c", 3, "Carl"),
                        player("d", 4, "Dora")};
        // The result scene gets names and seats from this game's players, so the game must be
        // entered before any result is opened.
        Manager::goBattleGameScene(game);
        driver.step();
        // Set after the game scene has opened, so the starting balance is exactly 100 whatever
        // came before.
        Manager::setCoinNumber(100);
    }

    // Opens the result scene on the given points. With isFail true it starts in the provisional
    // view, which moves no coins; with false the list is final and is settled during opening, so
    // the coins have already changed when this returns.
    BattleEnd* openResult(bool isFail, std::vector<BattlePoint> points)
    {
        BattleEndInfo info;
        info.isFail = isFail;
        info.points = std::move(points);
        Manager::setBattleEndInfo(info);
        return open<BattleEnd>(QzSceneManage::BATTLE_END);
    }

    // Builds a list in the given order, with the same isOver on each point. That flag does not
    // make a list final: isFail or the second argument of setPlayerInfo does, and a list of
    // finished players can still be provisional.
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
    // Frames count from 1, best place first. A missing node and a hidden one both give "", so an
    // expected "" means that the player sees nothing there.
    std::string frameText(int frame, const std::string& child)
    {
        auto* text = driver.find<engine::Text>("root/playerNode/frame" + std::to_string(frame) + "/" + child);
        return text && text->isVisible() ? text->getString() : "";
    }
    // Like warningShown below, this uses the node without a check, so a result scene must be on
    // screen.
    std::string tip() { return driver.find<engine::Text>("root/tipText")->getString(); }
    bool warningShown() { return driver.find("root/text")->isVisible(); }
};

TEST_F(BattleEndTest, FinalResultRanksPaysOnceAndCountsTheWin)
{
    BattleEnd* result = openResult(false, points({{"a", 80}, {"me", 120}, {"c", 60}, {"d", 60}}));
    ASSERT_NE(result, nullptr);
    // Three opponents ranked below are worth 25 each: 100 + 75 = 175. The other players' amounts
    // are shown in their frames but don't touch this balance.
    EXPECT_EQ(Manager::getCoinNumber(), 175);
    EXPECT_EQ(frameText(1, "nameText"), "You");
    EXPECT_EQ(frameText(1, "coinNumText"), "+75");
    EXPECT_EQ(frameText(2, "nameText"), "Alice");
    EXPECT_EQ(frameText(2, "coinNumText"), "-20");
    // Third and fourth place both have 60 points, so this holds whichever of the two comes first.
    EXPECT_EQ(frameText(3, "scoreNumText"), "60");
    EXPECT_EQ(tip(), "You win! The prize is yours.");
    EXPECT_FALSE(warningShown());
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::BATTLE_WIN_TIMES), 1);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::BATTLE_WIN_COIN), 75);

    // A score update after it shows the provisional view again but undoes nothing.
    result->setPlayerInfo(points({{"a", 300}, {"me", 0}}, false), false);
    EXPECT_EQ(Manager::getCoinNumber(), 175);
    EXPECT_TRUE(warningShown());
    EXPECT_EQ(tip(), "Updating scores...");
    EXPECT_EQ(frameText(1, "nameText"), "Alice");
    EXPECT_EQ(frameText(1, "coinNumText"), "") << "no amount shown while provisional";

    // A repeated final result, even a different one, pays nothing more and
    // shows the amount that was paid.
    result->setPlayerInfo(points({{"a", 300}, {"me", 0}, {"c", 60}, {"d", 60}}), true);
    EXPECT_EQ(Manager::getCoinNumber(), 175);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::BATTLE_WIN_TIMES), 1);
    EXPECT_EQ(frameText(1, "nameText"), "You");
    EXPECT_EQ(frameText(1, "coinNumText"), "+75");
    EXPECT_EQ(tip(), "You win! The prize is yours.");
    EXPECT_FALSE(warningShown());

    // Two clicks before the step must still lead to a single opening of the main scene.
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

    // The points say that the players are finished, but the second argument is false, so the view
    // stays provisional and the 100 coins stay as they are.
    result->setPlayerInfo(points({{"me", 40}, {"a", 50}}), false);
    result->setPlayerInfo(points({{"me", 40}, {"a", 70}}), false);
    EXPECT_EQ(frameText(1, "nameText"), "Alice");
    EXPECT_EQ(Manager::getCoinNumber(), 100);

    // The own player is second with 40 points and pays 20, so 100 becomes 80. The same list sent
    // again must not take it down to 60.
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
    // Counted before the tap, because the toast is added as a child of the running scene.
    const size_t toasts = driver.runningScene()->getChildrenCount();
    // Continue before the final result counts as leaving: the penalty takes 35 down to 15, and 15
    // is too little for a new battle, so the player stays on this scene.
    driver.tapNode("root/continueButton");
    EXPECT_EQ(Manager::getCoinNumber(), 15);
    EXPECT_GT(driver.runningScene()->getChildrenCount(), toasts) << "the lack-of-coins toast";
    driver.tapNode("root/continueButton");
    EXPECT_EQ(Manager::getCoinNumber(), 15) << "charged once";
    EXPECT_EQ(opened[QzSceneManage::BATTLE], 0);
    // The penalty has been paid by the first tap, so the exit itself costs nothing more.
    driver.tapNode("root/exitButton");
    driver.step();
    EXPECT_EQ(Manager::getCoinNumber(), 15);
    EXPECT_EQ(opened[QzSceneManage::MAIN_SCENE], 1);
}

TEST_F(BattleEndTest, ContinueWithEnoughCoinsLeadsToANewRoom)
{
    // The final list settles at once: second place costs 20, so 80 coins are left. Leaving a
    // settled battle is free, and continue leads to the room with the same 80.
    openResult(false, points({{"me", 10}, {"a", 20}}));
    EXPECT_EQ(Manager::getCoinNumber(), 80);
    driver.tapNode("root/continueButton");
    driver.step();
    EXPECT_EQ(opened[QzSceneManage::BATTLE], 1);
    EXPECT_EQ(Manager::getCoinNumber(), 80);
}

TEST_F(BattleEndTest, AFinalListWithoutTheOwnPlayerPaysNothingAndLeavingStillCosts)
{
    // The list is final, but without an own entry there is no outcome to settle. The scene
    // therefore counts as unsettled, and going back costs the penalty of 20.
    BattleEnd* result = openResult(false, points({{"a", 10}, {"c", 20}}));
    EXPECT_EQ(Manager::getCoinNumber(), 100);
    EXPECT_FALSE(result->isSettled());
    result->backClick();
    EXPECT_EQ(Manager::getCoinNumber(), 80);
}

TEST_F(BattleEndTest, TheFinalResultAfterAnUnaffordableContinueStillPays)
{
    Manager::setCoinNumber(35);
    BattleEnd* result = openResult(true, points({{"me", 40}, {"a", 30}}, false));
    ASSERT_NE(result, nullptr);
    // 35 less the penalty is 15, which is not enough to go on.
    driver.tapNode("root/continueButton");
    EXPECT_EQ(Manager::getCoinNumber(), 15) << "the leave penalty";
    // Also shows that the result pointer is still good for the calls below.
    ASSERT_EQ(driver.screenLayer(), result) << "the player stays";

    // The final result still reaches the scene and pays what its frame shows.
    result->setPlayerInfo(points({{"me", 90}, {"a", 30}, {"c", 10}}), true);
    EXPECT_EQ(frameText(1, "nameText"), "You");
    EXPECT_EQ(frameText(1, "coinNumText"), "+50");
    EXPECT_EQ(Manager::getCoinNumber(), 65);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::BATTLE_WIN_COIN), 50);
    // Now the battle is settled and 65 coins are enough, so the same button opens the room and
    // takes nothing.
    driver.tapNode("root/continueButton");
    driver.step();
    EXPECT_EQ(opened[QzSceneManage::BATTLE], 1);
    EXPECT_EQ(Manager::getCoinNumber(), 65);
}

// The own view of final lists: what the own frame and tip show, and the coins.
TEST_F(BattleEndTest, TheOwnOutcomeOfAFinalList)
{
    // One final list with what the own player sees and ends up with. ownCoins is the text in the
    // frame, sign included; coinsAfter is the balance starting from 100; wins is the change in the
    // win count, not its total.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> list;
        int ownFrame;
        const char* ownCoins;
        const char* tip;
        int coinsAfter;
        int wins;
    };
    // When all have zero points nobody is paid or charged, and places follow the seats, which puts
    // the own player of seat 2 in frame 2. A player alone in the list has no opponent to win from,
    // so first place brings "+0", no win and the losing tip.
    const Case cases[] = {
        {"second of two tied at the top",
         {{"a", 300}, {"me", 300}, {"c", 200}, {"d", 0}},
         2,
         "-20",
         "Don't give up. Better luck next time!",
         80,
         0},
        {"first of two tied at the top",
         {{"me", 50}, {"a", 50}},
         1,
         "+25",
         "You win! The prize is yours.",
         125,
         1},
        {"everyone at zero",
         {{"a", 0}, {"me", 0}, {"c", 0}},
         2,
         "+0",
         "Don't give up. Better luck next time!",
         100,
         0},
        {"alone", {{"me", 70}}, 1, "+0", "Don't give up. Better luck next time!", 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager::setCoinNumber(100);
        // The win count carries over from one case to the next, so only the difference is
        // compared. The coins are set back to 100 for the same reason.
        const int winsBefore = Manager::getAchievementCollectNumber(AchievementType::BATTLE_WIN_TIMES);
        BattleEnd* result = openResult(false, points(c.list));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(frameText(c.ownFrame, "nameText"), "You");
        EXPECT_EQ(frameText(c.ownFrame, "coinNumText"), c.ownCoins);
        EXPECT_EQ(tip(), c.tip);
        EXPECT_EQ(Manager::getCoinNumber(), c.coinsAfter);
        EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::BATTLE_WIN_TIMES) - winsBefore,
                  c.wins);
        if (c.list.size() == 4 && c.ownFrame == 2) {
            EXPECT_EQ(frameText(1, "coinNumText"), "+75");
            EXPECT_EQ(frameText(3, "coinNumText"), "-20");
            EXPECT_EQ(frameText(4, "coinNumText"), "-20");
        }
    }
}

TEST_F(BattleEndTest, AFinalPointOfNoRoomPlayerIsRankedWithAnEmptyFrame)
{
    openResult(false, points({{"stranger", 500}, {"me", 40}, {"a", 30}}));
    EXPECT_EQ(frameText(1, "nameText"), "") << "the stranger's frame is empty";
    EXPECT_EQ(frameText(2, "nameText"), "You");
    EXPECT_EQ(frameText(2, "coinNumText"), "-20");
    EXPECT_EQ(Manager::getCoinNumber(), 80);
}

TEST_F(BattleEndTest, ALinkLostWhileWaitingAlertsAndLeavingStillCosts)
{
    // Both ways out are tried in one test, so the coins and the count of main scene openings are
    // reset on each pass.
    for (bool byAlert : {true, false}) {
        SCOPED_TRACE(byAlert ? "the alert's button" : "the back key under the alert");
        Manager::setCoinNumber(100);
        opened[QzSceneManage::MAIN_SCENE] = 0;
        BattleEnd* result = openResult(true, points({{"me", 40}, {"a", 90}}, false));
        ASSERT_NE(result, nullptr);
        // A second report of the lost link must not stack another alert on the first.
        result->onConnectionLost();
        result->onConnectionLost();
        ASSERT_EQ(result->getDialogStack().size(), 1u) << "one alert";
        if (byAlert) {
            auto* alert = dynamic_cast<AlertDialogLayer*>(result->getDialogStack().back().get());
            ASSERT_NE(alert, nullptr);
            // Runs the alert's own button callback; the other pass leaves by the back key instead.
            // Both have to take the same 20 coins.
            alert->okCallback();
        } else {
            driver.backKey();
        }
        driver.step();
        EXPECT_EQ(opened[QzSceneManage::MAIN_SCENE], 1);
        EXPECT_EQ(Manager::getCoinNumber(), 80) << "a lost link is no free way out";
    }

    // After the final result a lost link changes nothing.
    BattleEnd* settled = openResult(false, points({{"me", 90}, {"a", 40}}));
    settled->onConnectionLost();
    EXPECT_TRUE(settled->getDialogStack().empty());
}

TEST_F(BattleEndTest, LongNamesAreSqueezed)
{
    // Alice is the only entry and so has frame 1, whose name text is reused for both names below.
    BattleEnd* result = openResult(true, points({{"a", 1}}));
    auto* name = driver.find<engine::Text>("root/playerNode/frame1/nameText");
    for (const auto& [text, squeezed] :
         std::vector<std::pair<std::string, bool>>{{"Al", false}, {std::string(80, 'W'), true}}) {
        PlayerInfo alice = player("a", 1, text);
        BattlePoint p;
        p.playerId = "a";
        // Called on the frame directly, so names of different lengths can be tried without opening
        // a new result.
        result->initPlayerInfo(name->getParent(), alice, p, false, 0);
        // The content size does not include the scale, so the expected factor can be worked out
        // from it: a name 600 wide would be drawn at 0.5 to fit into 300.
        const float width = name->getContentSize().width;
        if (squeezed) {
            EXPECT_FLOAT_EQ(name->getScaleX(), 300.0f / width);
        } else {
            EXPECT_FLOAT_EQ(name->getScaleX(), 1.0f);
        }
    }
}

} // namespace
