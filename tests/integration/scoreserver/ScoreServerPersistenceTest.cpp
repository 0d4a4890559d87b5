// What the server stored survives a stop and a new start on the same database file.
#include "integration/scoreserver/ScoreServerFixture.h"

namespace integration {
namespace {

using nlohmann::json;

TEST_F(ScoreServerTest, PlayersRecordsAndFriendsSurviveARestart)
{
    // The guest's id is kept from before the stop, because the same device has to come back after
    // the restart as the same player and not as a new one.
    const std::string guest = quickLoginId("device-1");
    ASSERT_EQ(uploadPlayer(playerRecord(guest, 6, 1, 8000.25)).status, 200);
    ASSERT_EQ(uploadSongRecord(guest, 12, 4321).status, 200);
    const std::string social = socialLogin("fb-1", "Ann", "").json()["data"]["user"]["user_id"];
    ASSERT_EQ(uploadFriends(social, {"fb-2"}).status, 200);
    const std::string friendId = socialLogin("fb-2", "Bob", "").json()["data"]["user"]["user_id"];

    // An optional without a value also differs from 0, so the restart only follows a server that
    // ended by itself with status 0.
    ASSERT_EQ(stopServer(), std::optional<int>(0));
    startServer();

    const json user = quickLogin("device-1").json()["data"]["user"];
    EXPECT_EQ(user["user_id"], guest);
    EXPECT_EQ(user["crown"], 6);
    // 8000.25 has an exact binary form, so it can be compared for equality after its trip through
    // JSON and the database.
    EXPECT_EQ(user["speed"], 8000.25);

    const json song = rank("song/record", guest, 0, 10, 0, 12).json()["data"];
    ASSERT_EQ(song.size(), 2u);
    EXPECT_EQ(song[0]["point"], 4321);

    EXPECT_EQ(socialLogin("fb-1", "Ann", "").json()["data"]["user"]["user_id"], social);
    const json friends = rank("rank/award", social, 0, 10, 1).json()["data"];
    ASSERT_EQ(friends.size(), 3u);
    // The friend may stand in either of the first two rows; the test leaves that order open.
    EXPECT_TRUE(friends[0]["user_id"] == friendId || friends[1]["user_id"] == friendId);

    // New players continue after the stored ones.
    EXPECT_NE(quickLoginId("device-9"), guest);
    // This is the second login from device-9, so both checks look at one stored device and not at
    // two new players.
    EXPECT_NE(quickLoginId("device-9"), social);
}

TEST_F(ScoreServerTest, AnUnreadableDatabaseStopsTheStartWithAClearError)
{
    ASSERT_EQ(stopServer(), std::optional<int>(0));
    // The old server has to be gone by now, since writeFile() truncates the database file and puts
    // plain text in its place.
    writeFile(database_, "this is not a database, only text that is long enough to be read as a header....");
    ServerProcess refused;
    // start() gives false when the output ends without a listening line, but it keeps the child's
    // PID, so waitForExit() can still collect the exit status.
    EXPECT_FALSE(refused.start(scoreServerBinary(), {"--port", "0", "--db", database_}));
    EXPECT_EQ(refused.waitForExit(), std::optional<int>(1));
}

} // namespace
} // namespace integration
