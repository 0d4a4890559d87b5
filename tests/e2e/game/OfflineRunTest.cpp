// The whole game with no servers at all: every screen a player can reach
// offline, from the first start on.
#include "WholeGameFixture.h"

#include "gameplay/Game.h"
#include "scenes/End.h"
#include "scenes/Start.h"
#include "state/Manager.h"

namespace {

using e2e::WholeGameTest;

class OfflineRunTest : public WholeGameTest {};

TEST_F(OfflineRunTest, FirstStartIntroSongOneToItsResult)
{
    launch();
    ASSERT_TRUE(Manager::getIsFirstStartGame());
    ASSERT_TRUE(stepUntil([&] { return screen<Start>() != nullptr; })) << "the first start opens the intro";
    driver.stepSeconds(10.6f);
    ASSERT_TRUE(tap("bg2/playButton"));
    ASSERT_TRUE(stepUntil([&] { return screen<Game>() != nullptr; }, 120));
    EXPECT_EQ(Manager::getCurGameSongIndex(), Start::kFirstSong);

    ASSERT_TRUE(playToStarsThenMiss(1)) << "the finger played " << tilesPlayed << " tiles";
    ASSERT_TRUE(stepUntil([&] { return screen<End>() != nullptr; }, 600)) << "a miss leads to the result";
    const Record record = Manager::getGameRecord(Start::kFirstSong);
    EXPECT_GE(record.stars, 1);
    EXPECT_GT(record.score, 0);
    driver.stepSeconds(3.0f);
    EXPECT_EQ(textOf("normalNode/scoreNumText"), std::to_string(record.score));
}

} // namespace
