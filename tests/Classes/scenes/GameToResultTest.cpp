// A real game's result handed to the result scene: the song played by a
// finger until it stops playing, the fallen tile, then the result's
// bookkeeping and the way back into a game.
#include "Classes/gameplay/GameplayFixture.h"

#include "app/ResultScenes.h"
#include "engine/ui/Text.h"
#include "gameplay/FunctionLayer.h"
#include "scenes/End.h"

namespace {

using gametest::GameplayTest;

struct GameToResultTest : GameplayTest {
    void SetUp() override
    {
        GameplayTest::SetUp();
        registerResultScenes();
    }
    End* stepUntilResult(int frames = 1200)
    {
        for (int i = 0; i < frames; ++i) {
            if (auto* end = dynamic_cast<End*>(driver.screenLayer())) {
                return end;
            }
            driver.step();
        }
        return nullptr;
    }
};

TEST_F(GameToResultTest, AFinishedGameStoresItsRecordPaysItsCoinsAndLeadsBackIntoAGame)
{
    Manager::setGameRecrod(1, Record(3, 0));
    const int coinsBefore = Manager::getCoinNumber();
    Game* game = startSong(1);
    ASSERT_NE(game, nullptr);
    autoplay(*game, [game] { return game->getFunctionLayer()->getScore() >= 12; });
    const int score = game->getFunctionLayer()->getScore();
    ASSERT_GE(score, 12);
    // The player stops: the next tile falls, the game ends (no star yet, so no continue offer).
    End* end = stepUntilResult();
    ASSERT_NE(end, nullptr);

    const GameOverInfo info = Manager::getEndGameInfo();
    EXPECT_EQ(info.score, score);
    EXPECT_EQ(Manager::getGameRecord(1).score, score);
    EXPECT_EQ(Manager::getGameRecord(1).stars, info.stars);
    EXPECT_EQ(Manager::getCoinNumber(), coinsBefore + info.coins);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::STAR_NUMBER), info.stars);
    EXPECT_NE(end->getRootNode()->getChildByPath("normalNode/newRecord"), nullptr) << "an earlier best of 3";
    driver.stepSeconds(1.6f);
    auto* count = end->getRootNode()->getChildByPath<engine::Text>("normalNode/scoreNumText");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), std::to_string(score));

    engine::Node* restart = end->getRootNode()->getChildByName("restartButton");
    ASSERT_NE(restart, nullptr);
    driver.tap(engine::HeadlessDriver::worldCentre(*restart));
    driver.tap(engine::HeadlessDriver::worldCentre(*restart));
    driver.stepSeconds(1.1f);
    Game* again = runningGame();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Manager::getCurGameSongIndex(), 1);
}

} // namespace
