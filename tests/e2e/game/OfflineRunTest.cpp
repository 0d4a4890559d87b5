// The whole game with no servers at all: every screen a player can reach
// offline, from the first start on.
#include "WholeGameFixture.h"

#include "dialogs/RankDialogTableViewLayer.h"
#include "state/Manager.h"

namespace {

using e2e::WholeGameTest;

class OfflineRunTest : public WholeGameTest {};

TEST_F(OfflineRunTest, EveryOfflineScreenFromTheFirstStartOn)
{
    ASSERT_NO_FATAL_FAILURE(firstStartToResult());
    ASSERT_NO_FATAL_FAILURE(resultToMainScene());
    ASSERT_NO_FATAL_FAILURE(settingsMoreGamesAndLanguage());
    ASSERT_NO_FATAL_FAILURE(dailyReward());
    ASSERT_NO_FATAL_FAILURE(freeCoinsByVideo());
    ASSERT_NO_FATAL_FAILURE(playFromTheSongList());
    ASSERT_NO_FATAL_FAILURE(challenge());
    ASSERT_NO_FATAL_FAILURE(rankings([](RankingLayer& ranking) {
        ASSERT_NE(ranking.getGlobalList(), nullptr);
        EXPECT_TRUE(ranking.getGlobalList()->getRows().empty()) << "no ranks without a server";
    }));
    ASSERT_NO_FATAL_FAILURE(battleWithoutNetwork());
    ASSERT_NO_FATAL_FAILURE(achievementRewards());
    ASSERT_NO_FATAL_FAILURE(backOut());
    ASSERT_NO_FATAL_FAILURE(secondStart());
}

} // namespace
