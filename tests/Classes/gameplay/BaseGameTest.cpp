// The tile game layer on the shipped content: set-up, the board filling
// up, the scroll and the note drain.
#include "GameplayFixture.h"

#include "gameplay/FunctionLayer.h"

namespace {

using gametest::GameplayTest;

struct BaseGameTest : GameplayTest {};

TEST_F(BaseGameTest, AGameStartsWithTheStartTileOneRowUpAndScrollsAfterItIsTapped)
{
    Game* game = startSong(0);
    ASSERT_NE(game, nullptr) << driver.logs().text();
    ASSERT_FALSE(game->getNoteTiles().empty());
    const NoteTile& start = *game->getNoteTiles().front();
    EXPECT_TRUE(start.getIsStartKey());
    EXPECT_FLOAT_EQ(game->getGameNode()->convertToWorldSpace(start.getPosition()).y, 320.0f);
    EXPECT_EQ(game->getState(), GameState::READY);

    const float before = game->getGameNode()->getPositionY();
    driver.step(10);
    EXPECT_FLOAT_EQ(game->getGameNode()->getPositionY(), before) << "nothing scrolls before START";

    playNextTile(*game);
    EXPECT_EQ(game->getState(), GameState::PLAYING);
    driver.step(30);
    EXPECT_LT(game->getGameNode()->getPositionY(), before);
}

} // namespace
