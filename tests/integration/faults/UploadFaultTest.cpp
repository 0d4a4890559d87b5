// Score uploads through the fault proxy: delayed, slowed, refused, cut and
// dropped connections. Each upload ends with one answer, within its budget,
// the stored record stays, and what the server keeps is the game's result.
#include "integration/faults/FaultProxy.h"
#include "integration/network/OnlineFixture.h"

#include "network/Network.h"
#include "state/Manager.h"
#include "state/ServerSettings.h"

#include <optional>

namespace integration {
namespace {

using nlohmann::json;

constexpr int kSong = 4;

class UploadFaultTest : public OnlineTest {
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        playerId_ = signInAsGuest(); // straight to the server: only the uploads go through faults
        ASSERT_FALSE(playerId_.empty());
        Manager::goGameScene(kSong); // no scenes are registered here: only the song changes
    }
    void TearDown() override
    {
        proxy_.reset();
        OnlineTest::TearDown();
    }

    void throughProxy(const std::vector<std::string>& fault)
    {
        proxy_ = std::make_unique<FaultProxy>();
        ASSERT_TRUE(proxy_->start(server_.port(), fault));
        ServerSettings::setScoreServerUrl("http://127.0.0.1:" + std::to_string(proxy_->port()) + "/");
    }

    // Runs an upload to its end; every answer it gave, in order.
    std::vector<bool> finish(const std::function<void(Network::BoolCallback)>& upload)
    {
        std::vector<bool> answers;
        upload([&](bool ok) { answers.push_back(ok); });
        EXPECT_TRUE(stepUntil([&] { return !answers.empty(); }, std::chrono::seconds(40)));
        EXPECT_TRUE(settle()); // a second answer would have come by now
        return answers;
    }
    std::vector<bool> uploadSong(int score, int budget)
    {
        return finish([&](Network::BoolCallback done) {
            Network::getInstance()->uploadSongRecord(score, std::move(done), budget);
        });
    }
    std::vector<bool> uploadPlayer(int budget)
    {
        return finish([&](Network::BoolCallback done) {
            Network::getInstance()->uploadMyInfo(std::move(done), budget);
        });
    }

    // The coins the server holds for the player (its own row ends the list).
    int serverCoins()
    {
        const json list = rank("rank/award", playerId_, 0, 10, 0).json()["data"];
        return list.is_array() && !list.empty() ? list.back().value("coin", -1) : -1;
    }

    // The best score the server keeps for the player and the song, 0 if none.
    int serverBest()
    {
        const json list = rank("song/record", playerId_, 0, 10, 0, kSong).json()["data"];
        for (const json& entry : list) {
            if (entry.value("user_id", "") == playerId_) {
                return entry.value("point", 0);
            }
        }
        return 0;
    }

    std::string playerId_;
    std::unique_ptr<FaultProxy> proxy_;
};

TEST_F(UploadFaultTest, EveryFaultWithinTheBudgetEndsInOneSuccess)
{
    struct Case {
        const char* name;
        std::vector<std::string> fault;
        int budget;
        int connections; // one per attempt
    };
    const std::vector<Case> cases = {
        {"delayed", {"--delay", "400"}, 0, 1},
        {"slow", {"--slow", "400"}, 0, 1},
        {"refused twice", {"--cut-after", "0", "--faulty", "2"}, 2, 3},
        {"cut in the request twice", {"--cut-after", "60", "--faulty", "2"}, 2, 3},
        {"silent once", {"--drop", "--faulty", "1"}, 1, 2},
    };
    int score = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        throughProxy(c.fault);
        score += 10;
        EXPECT_EQ(uploadSong(score, c.budget), std::vector<bool>{true});
        EXPECT_EQ(proxy_->connections(), c.connections) << proxy_->log();
        EXPECT_EQ(serverBest(), score);

        throughProxy(c.fault);
        Manager::setCoinNumber(score);
        EXPECT_EQ(uploadPlayer(c.budget), std::vector<bool>{true});
        EXPECT_EQ(proxy_->connections(), c.connections) << proxy_->log();
        EXPECT_EQ(serverCoins(), score);
    }
}

TEST_F(UploadFaultTest, AnUploadOutOfBudgetFailsOnceAndTheStoredRecordGoesWithTheNextOne)
{
    Manager::setGameRecrod(kSong, Record(880, 3));
    const int coins = Manager::getCoinNumber();
    throughProxy({"--cut-after", "0"});
    EXPECT_EQ(uploadSong(880, 2), std::vector<bool>{false});
    EXPECT_EQ(proxy_->connections(), 3) << proxy_->log();
    EXPECT_EQ(Manager::getGameRecord(kSong).score, 880);
    EXPECT_EQ(Manager::getGameRecord(kSong).stars, 3);
    EXPECT_EQ(Manager::getCoinNumber(), coins);
    EXPECT_EQ(serverBest(), 0);

    proxy_->heal();
    EXPECT_EQ(uploadSong(Manager::getGameRecord(kSong).score, 0), std::vector<bool>{true});
    EXPECT_EQ(serverBest(), 880);
}

// The server took the score but the answer was lost: the retry sends it
// again, and the server still keeps one best.
TEST_F(UploadFaultTest, AnAnswerCutOnTheWayBackIsRetriedAndCountedOnce)
{
    throughProxy({});
    ASSERT_EQ(uploadSong(500, 0), std::vector<bool>{true});
    proxy_->stop(); // the client may keep the connection open; a stop logs its bytes
    const std::string log = proxy_->log();
    const size_t at = log.find("after ");
    ASSERT_NE(at, std::string::npos) << log;
    const long requestBytes = std::stol(log.substr(at + 6));
    ASSERT_GT(requestBytes, 0);

    throughProxy({"--cut-after", std::to_string(requestBytes + 5), "--faulty", "1"});
    control("DELETE", "/__control/log");
    EXPECT_EQ(uploadSong(600, 1), std::vector<bool>{true});
    EXPECT_EQ(proxy_->connections(), 2) << proxy_->log();
    EXPECT_EQ(logCount(), 2u) << "the cut request reached the server";
    EXPECT_EQ(serverBest(), 600);
    const json list = rank("song/record", playerId_, 0, 10, 0, kSong).json()["data"];
    EXPECT_EQ(list.size(), 2u) << "one ranked entry, then the player's own row: " << list.dump();
}

} // namespace
} // namespace integration
