/*
 * Runs AppsManager against a PromotionServer that gives scripted answers over HTTP. The path under
 * test is: init reads the stored list, startDownload fetches giftList.xml, a good list is stored
 * and shown, and its icons are then fetched into files. A test scripts the answers first, starts
 * the download, then turns frames with stepUntil or settle while the network works in real time.
 * heard_ counts calls to the list listener and failures_ those to the failure listener. The
 * manager is a shared instance, so SetUp resets it before each test.
 */
#include "platform/AppsManager.h"

#include "PromotionServer.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/testing/HeadlessDriver.h"
#include "state/ServerSettings.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The first eight bytes are the PNG signature. The text after them is no image data, so a body
// with this start is enough to be saved as an icon.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "icon pixels";
// The game's own entry, id 500, stands in the middle, so leaving it out must keep the order of its
// neighbours. The last entry adds an escaped ampersand and an icon path with a folder.
const std::string kList =
    "<?xml version=\"1.0\"?>\n<gifts>\n"
    "  <gift>\n    <title>Drum Tiles</title>\n    <icon_imagePath>drum.png</icon_imagePath>\n"
    "    <appid>11</appid>\n    <packagename>com.example.drum</packagename>\n  </gift>\n"
    "  <gift>\n    <title>This Game</title>\n    <icon_imagePath>self.png</icon_imagePath>\n"
    "    <appid>500</appid>\n    <packagename>com.example.self</packagename>\n  </gift>\n"
    "  <gift>\n    <title>Harp &amp; Friends</title>\n"
    "    <icon_imagePath>icons/harp.png</icon_imagePath>\n    <appid>12</appid>\n"
    "    <packagename>com.example.harp</packagename>\n  </gift>\n</gifts>\n";

class AppsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Log::setStderrEnabled(false);
        AppsManager::Settings settings;
        settings.ownStoreId = 500;
        // Short waits let a whole chain of retries finish within the five seconds that stepUntil
        // allows: four list retries take about 2 s of frames.
        settings.listRetryWaitSeconds = 0.5f;
        settings.iconRetryWaitSeconds = 0.5f;
        apps_->setSettings(settings);
        ServerSettings::setPromotionServerUrl(server_.address());
        apps_->listener.reset();
        // init reads the stored list and lets startDownload begin anew. It leaves the listeners
        // alone, so tests that call it again are still counted in heard_.
        apps_->init();
        apps_->setListener([this] { ++heard_; }, this);
        apps_->failureListener.set(this, [this] { ++failures_; });
    }
    void TearDown() override
    {
        // Both callbacks capture this fixture, while the manager lives on after it, so they have
        // to go before the fixture is destroyed.
        apps_->listener.reset();
        apps_->failureListener.reset();
        ServerSettings::setPromotionServerUrl(previousServer_);
        engine::HttpClient::destroyInstance();
        engine::Log::setStderrEnabled(true);
    }

    // Steps frames until the condition holds or a few real seconds pass.
    bool stepUntil(const std::function<bool()>& condition)
    {
        // The limit is real time, because the answers come over the network and not from the
        // frames. Each pass steps a frame, tests the condition and sleeps briefly. Running out of
        // time gives false, which the callers assert on.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            driver_.step();
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Steps for a while so that anything still to come has come.
    void settle(float seconds = 3.0f)
    {
        // Sixty frames count as one second, so 0.5 gives 30 frames. The sleep adds at least a
        // millisecond of real time to each, in which requests can travel.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            driver_.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::string iconFile(int appId) const
    {
        // A file that was not saved reads as an empty string, and the tests use that to tell
        // whether an icon was kept.
        return engine::FileUtils::getInstance().getStringFromFile(driver_.writablePath() +
                                                                  AppsManager::iconFileName(appId));
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> result;
        for (const AppDetail& app : apps_->getAppDetails()) {
            result.push_back(app.title);
        }
        return result;
    }

    engine::HeadlessDriver driver_;
    PromotionServer server_;
    AppsManager* apps_ = AppsManager::getInstance();
    // Read while the fixture is being constructed, so it holds the address from before SetUp puts
    // in the test server's.
    const std::string previousServer_ = ServerSettings::getPromotionServerUrl();
    int heard_ = 0;
    int failures_ = 0;
};

TEST_F(AppsManagerTest, TheStoredListIsAtHandBeforeAnyDownload)
{
    engine::UserDefault::getInstance().setString(AppsManager::kStoredListKey, kList);
    apps_->init();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Drum Tiles", "Harp & Friends"})); // own id 500 left out
    EXPECT_TRUE(server_.requests().empty());

    // Only the first entry with the own id goes.
    engine::UserDefault::getInstance().setString(AppsManager::kStoredListKey,
                                                 "<g><gift><title>a</title><appid>500</appid></"
                                                 "gift><gift><title>b</title><appid>500</appid></gift></g>");
    apps_->init();
    EXPECT_EQ(titles(), std::vector<std::string>{"b"});

    engine::UserDefault::getInstance().setString(AppsManager::kStoredListKey, "<g><gift>");
    apps_->init();
    EXPECT_TRUE(apps_->getAppDetails().empty()); // a damaged store reads as no apps
}

TEST_F(AppsManagerTest, TheListArrivesIsStoredAndItsIconsFollow)
{
    server_.answerList({{200, kList}});
    server_.serveIcon("drum.png", {200, kPng + "drum"});
    server_.serveIcon("icons/harp.png", {200, kPng + "harp"});
    apps_->startDownload();
    ASSERT_TRUE(stepUntil([this] { return heard_ == 3; })); // the list, then each icon
    EXPECT_EQ(titles(), (std::vector<std::string>{"Drum Tiles", "Harp & Friends"}));
    // The text is stored just as it came, with the own entry still in it. Leaving that entry out
    // happens when the list is read, not when it is stored.
    EXPECT_EQ(engine::UserDefault::getInstance().getString(AppsManager::kStoredListKey), kList);
    EXPECT_EQ(iconFile(11), kPng + "drum");
    EXPECT_EQ(iconFile(12), kPng + "harp");
    EXPECT_EQ(server_.requestCount("self.png"), 0); // the game's own entry is not shown

    apps_->startDownload(); // one list a run
    settle(0.5f);
    EXPECT_EQ(server_.requestCount("giftList.xml"), 1);
    EXPECT_EQ(heard_, 3);
}

TEST_F(AppsManagerTest, AnEmptyListIsStoredAndShowsNoApps)
{
    engine::UserDefault::getInstance().setString(AppsManager::kStoredListKey, kList);
    apps_->init();
    // A well-formed list without gifts is a good answer, so it replaces the stored one. A broken
    // answer, as in the next test, does not.
    server_.answerList({{200, "<?xml version=\"1.0\"?>\n<gifts>\n</gifts>\n"}});
    apps_->startDownload();
    ASSERT_TRUE(stepUntil([this] { return heard_ == 1; }));
    EXPECT_TRUE(apps_->getAppDetails().empty());
    EXPECT_EQ(engine::UserDefault::getInstance().getString(AppsManager::kStoredListKey),
              "<?xml version=\"1.0\"?>\n<gifts>\n</gifts>\n");
}

TEST_F(AppsManagerTest, ABrokenListKeepsTheStoredOneAndIsRetriedABoundedNumberOfTimes)
{
    engine::UserDefault::getInstance().setString(AppsManager::kStoredListKey, kList);
    apps_->init();
    server_.answerList({{200, "<html><body>Bad gateway"}});
    apps_->startDownload();
    ASSERT_TRUE(stepUntil([this] { return server_.requestCount("giftList.xml") == 5; }));
    // The default 3 s is six times the retry wait, so a fifth retry would show up in the count
    // below.
    settle();
    EXPECT_EQ(server_.requestCount("giftList.xml"), 5); // the first try and four retries
    EXPECT_EQ(engine::UserDefault::getInstance().getString(AppsManager::kStoredListKey), kList);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Drum Tiles", "Harp & Friends"}));
    EXPECT_EQ(heard_, 0);
    EXPECT_EQ(failures_, 5) << "each failed try is told";

    // A later game start tries once more, and a good answer then arrives.
    server_.answerList({{200, "<gifts><gift><title>New</title><appid>3</appid></gift></gifts>"}});
    apps_->startDownload();
    ASSERT_TRUE(stepUntil([this] { return heard_ == 1; }));
    EXPECT_EQ(titles(), std::vector<std::string>{"New"});
}

TEST_F(AppsManagerTest, FailedDownloadsWaitBeforeTheyAreRetried)
{
    server_.answerList({{500, "down"}, {503, "down"}, {200, "<gifts/>"}});
    apps_->startDownload();
    ASSERT_TRUE(stepUntil([this] { return server_.requestCount("giftList.xml") == 1; }));
    // 0.3 s is less than the 0.5 s wait, so a second request seen here would mean that the retry
    // did not wait.
    settle(0.3f); // within the wait: no second request
    EXPECT_EQ(server_.requestCount("giftList.xml"), 1);
    apps_->startDownload(); // a game start during the wait adds nothing
    ASSERT_TRUE(stepUntil([this] { return heard_ == 1; }));
    // The answers 500, 503 and 200 take one request each. A fourth would mean that the
    // startDownload made during the wait had begun a download of its own.
    EXPECT_EQ(server_.requestCount("giftList.xml"), 3);
}

TEST_F(AppsManagerTest, IconsThatAreNoPictureOrNeverArriveAreNotSaved)
{
    server_.answerList(
        {{200, "<g>"
               "<gift><icon_imagePath>page.png</icon_imagePath><appid>21</appid></gift>"
               "<gift><icon_imagePath>gone.png</icon_imagePath><appid>22</appid></gift>"
               "<gift><icon_imagePath>../../secret</icon_imagePath><appid>23</appid></gift>"
               "<gift><icon_imagePath>odd id.png?x=1#y</icon_imagePath><appid>x9</appid></gift>"
               "</g>"}});
    // Status 200 is not enough: the body is an HTML page without the PNG signature, so no file is
    // written for id 21.
    server_.serveIcon("page.png", {200, "<html>error page</html>"});
    server_.serveIcon("gone.png", {404, "missing"});
    // The server knows this icon by its full name. Sent unescaped, the question mark would begin a
    // query and the hash a fragment, and the name would arrive cut short.
    server_.serveIcon("odd id.png?x=1#y", {200, kPng});
    apps_->startDownload();
    ASSERT_TRUE(stepUntil([this] { return server_.requestCount("gone.png") == 4; }));
    settle();
    EXPECT_EQ(server_.requestCount("gone.png"), 4); // the first try and three retries
    EXPECT_EQ(iconFile(21), "");
    EXPECT_EQ(iconFile(22), "");
    EXPECT_EQ(iconFile(0), kPng); // an id that is not a number names the file with 0
    // The entry with id 23 has a path that climbs out of its folder. No request may carry such a
    // path, whichever entry it came from.
    for (const std::string& request : server_.requests()) {
        EXPECT_EQ(request.find(".."), std::string::npos) << request;
    }
    EXPECT_EQ(heard_, 2); // the list and the one picture
}

TEST_F(AppsManagerTest, AnAnswerAfterTheScreenLeftIsStillStored)
{
    server_.answerList({{200, kList}});
    server_.serveIcon("drum.png", {200, kPng});
    server_.serveIcon("icons/harp.png", {200, kPng});
    int otherHeard = 0;
    // Only the address of this int matters: it stands for the second screen as owner of the
    // listener.
    const int otherScreen = 0;
    apps_->setListener([&otherHeard] { ++otherHeard; }, &otherScreen); // the next screen registers first
    // The slot already belongs to the other screen, so this removal finds a different owner and
    // changes nothing.
    apps_->removeListener(this);                                       // then the old one leaves
    EXPECT_EQ(apps_->listener.owner(), &otherScreen);
    apps_->startDownload();
    // The download has begun but no frame has been stepped since. With nobody listening, the list
    // must still be taken in and both icon files written.
    apps_->removeListener(&otherScreen);
    EXPECT_FALSE(apps_->listener.isSet());
    ASSERT_TRUE(stepUntil([this] { return !iconFile(11).empty() && !iconFile(12).empty(); }));
    EXPECT_EQ(titles().size(), 2u);
    EXPECT_EQ(heard_ + otherHeard, 0);
}

TEST_F(AppsManagerTest, OnlyWebAddressesAreFetched)
{
    for (const char* address : {"file:///etc/", "ftp://127.0.0.1/", "127.0.0.1:18000/", ""}) {
        ServerSettings::setPromotionServerUrl(address);
        // Without a new init, a later startDownload could be refused because of the one before it.
        // With it each address gets its own try and is reported once, which makes the four
        // failures below.
        apps_->init();
        apps_->startDownload();
    }
    settle(0.5f);
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(driver_.logs().contains("not an http or https address"));
    EXPECT_EQ(failures_, 4) << "nothing will come: told at once";
}

} // namespace
