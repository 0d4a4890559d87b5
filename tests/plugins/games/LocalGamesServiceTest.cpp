/*
 * Checks the local table of best runs and the way it is reported to the game. Runs go in through
 * recordSpeed(), are kept in a file and come back sorted from topTen(), also in a new service
 * object. Sign-in and list requests answer through the registered host callbacks, which run when
 * the driver steps a frame. The fixture's callbacks write every answer as text into one list, so
 * order and content are checked together.
 */
#include "plugins/games/LocalGamesService.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/testing/HeadlessDriver.h"
#include "plugins/host/NativeCallbacks.h"

#include <gtest/gtest.h>

namespace {

using games::LocalGamesService;
using games::SpeedEntry;

class LocalGamesServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Log::setStderrEnabled(false);
        host::NativeCallbacks callbacks;
        callbacks.loginSuccess = [this] { events_.push_back("login"); };
        callbacks.setPlayerInfo = [this](int32_t number, const host::HostString& picture,
                                         const host::HostString& name, int32_t speed) {
            // The brackets make an empty picture visible as [], while a missing one reads
            // [<null>]; the two are different answers.
            events_.push_back("info " + std::to_string(number) + " [" + picture.value_or("<null>") + "] " +
                              name.value_or("<null>") + " " + std::to_string(speed));
        };
        callbacks.setPlayerPictureFilePath = [this](int32_t number, const host::HostString& picture) {
            events_.push_back("picture " + std::to_string(number) + " " + picture.value_or("<null>"));
        };
        host::registerNativeCallbacks(callbacks);
    }
    void TearDown() override
    {
        // The callbacks hold a pointer to this fixture, so they have to be gone before it is
        // destroyed.
        host::unregisterNativeCallbacks();
        engine::Log::setStderrEnabled(true);
    }

    engine::HeadlessDriver driver_;
    std::vector<std::string> events_;
};

TEST_F(LocalGamesServiceTest, KeepsTheTenBestRunsBestFirstAcrossRuns)
{
    {
        LocalGamesService service;
        // Of these 13 runs, 0 and -5 are not kept, which leaves 11. The table holds ten, so the
        // slowest, 500, falls out and 1000 becomes the last row.
        for (int speed : {3000, 1000, 0, -5, 7000, 2000, 9000, 4000, 8000, 5000, 6000, 500, 10000}) {
            service.recordSpeed("me", speed);
        }
    }
    // The first service is gone at this point, so the new one can only know the runs from the
    // file.
    const std::vector<SpeedEntry> top = LocalGamesService().topTen();
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top.front().speed, 10000);
    EXPECT_EQ(top.back().speed, 1000);
    for (size_t i = 1; i < top.size(); ++i) {
        EXPECT_GE(top[i - 1].speed, top[i].speed);
    }
}

TEST_F(LocalGamesServiceTest, ADamagedTableReadsAsEmptyAndBadRowsAreSkipped)
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files.writeStringToFile("{not json", LocalGamesService::kDefaultFileName));
    EXPECT_TRUE(LocalGamesService().topTen().empty());
    // Only "a" and "d" are kept. The other rows have a number as name, no name, a speed given as
    // text, a speed beyond 32 bits (99999999999 against at most 2147483647), or are no object at
    // all. One bad row does not cost its neighbours.
    ASSERT_TRUE(files.writeStringToFile(
        R"([{"name":"a","speed":12},{"name":3,"speed":4},{"speed":5},{"name":"b","speed":"6"},)"
        R"({"name":"c","speed":99999999999},{"name":"d","speed":40,"picture":"d.png"}, 7])",
        LocalGamesService::kDefaultFileName));
    // The rows come back sorted although the file has 12 before 40, and a missing picture reads as
    // an empty one.
    EXPECT_EQ(LocalGamesService().topTen(), (std::vector<SpeedEntry>{{"d", 40, "d.png"}, {"a", 12, ""}}));
}

TEST_F(LocalGamesServiceTest, SignInAndTopTenAnswerThroughTheHostCallbacks)
{
    LocalGamesService service;
    service.recordSpeed("me", 2500);
    service.recordSpeed("me", 4100);
    service.requestTopTen(); // not signed in yet: nothing
    // Answers arrive in a later frame, so without this step the list would be empty even if the
    // request had been accepted.
    driver_.step();
    EXPECT_TRUE(events_.empty());

    service.signIn();
    service.requestTopTen();
    // One frame delivers the sign-in and both rows, in the order of the requests. Numbers start at
    // 1 with the fastest run, although 4100 was recorded last.
    driver_.step();
    EXPECT_TRUE(service.isSignedIn());
    EXPECT_EQ(events_, (std::vector<std::string>{"login", "info 1 [] me 4100", "info 2 [] me 2500"}));
}

} // namespace
