/*
 * Checks the fetching of a small XML file of numbers from a server, with the last good copy kept
 * in the store. A loopback server gives scripted answers and counts the requests, while the test
 * steps the driver until an answer has arrived. init first uses the stored copy, then asks the
 * server, and the listener tells the screen when a reply has come. The cases cover failed tries,
 * unusable replies, a change of listener and two overlapping starts; the parser is tested on its
 * own at the end.
 */
#include "state/GameDataManager.h"
#include "engine/platform/UserDefault.h"
#include "state/ServerSettings.h"
#include "support/GameTest.h"
#include "support/LoopbackHttpServer.h"

namespace {

using gametest::GameTest;
using testsupport::LoopbackHttpServer;

// A well-formed reply. It is also compared with the stored text as a whole, so its line breaks
// matter as much as its numbers.
const char* kList = "<?xml version=\"1.0\"?>\n<data>\n  <online>120</online>\n  <best>9.5</best>\n</data>\n";

struct GameDataManagerTest : GameTest {
    LoopbackHttpServer server;
    GameDataManager* manager = GameDataManager::getInstance();
    int listenerCalls = 0;

    void SetUp() override
    {
        GameTest::SetUp();
        // The address has to be set before init, as the server's port is known only once it is
        // running.
        ServerSettings::setPromotionServerUrl(server.baseUrl());
        manager->setListener([this] { ++listenerCalls; }, this);
    }
    void TearDown() override
    {
        // The manager outlives the fixture and its listener captures this, so the listener must go
        // before the fixture does.
        manager->removeListener(this);
        GameTest::TearDown();
    }
    // Steps the driver until at least count requests have reached the server. The result must be
    // checked, since the wait can end without them.
    bool waitForHits(int count)
    {
        return testsupport::stepUntil(driver, [&] { return server.hits("/vennomardo.xml") >= count; });
    }
};

TEST_F(GameDataManagerTest, StoredCopyCountsAtOnceAndAFreshOneReplacesIt)
{
    manager->setXMLContent("<data><online>7</online><best>1.25</best></data>");
    server.script("/vennomardo.xml", {{200, kList}});
    manager->init();
    // No frame has been stepped since init, so the 7 can come only from the stored copy.
    EXPECT_EQ(manager->getGameData().online, 7) << "before any answer";
    ASSERT_TRUE(testsupport::stepUntil(driver, [&] { return listenerCalls == 1; }));
    EXPECT_EQ(manager->getGameData().online, 120);
    EXPECT_FLOAT_EQ(manager->getGameData().best, 9.5f);
    EXPECT_EQ(manager->getXMLContent(), kList);
}

TEST_F(GameDataManagerTest, ThreeTriesThenSilenceAndTheOldNumbersStay)
{
    manager->setXMLContent(kList);
    server.script("/vennomardo.xml", {{500, "busy"}});
    manager->init();
    ASSERT_TRUE(waitForHits(3));
    // Thirty more frames give a fourth try the time to show itself before the hits are counted.
    driver.step(30);
    EXPECT_EQ(server.hits("/vennomardo.xml"), 3);
    EXPECT_EQ(listenerCalls, 0);
    EXPECT_EQ(manager->getGameData().online, 120);
}

TEST_F(GameDataManagerTest, TwoFailuresAndASuccessCallTheListenerOnce)
{
    server.script("/vennomardo.xml", {{500, ""}, {503, ""}, {200, kList}});
    manager->init();
    ASSERT_TRUE(testsupport::stepUntil(driver, [&] { return listenerCalls == 1; }));
    // A second call of the listener would come in a later frame, so some are stepped before the
    // count is checked again.
    driver.step(10);
    EXPECT_EQ(listenerCalls, 1);
    EXPECT_EQ(server.hits("/vennomardo.xml"), 3);
}

TEST_F(GameDataManagerTest, EmptyOrMalformedRepliesKeepTheLastGoodCopy)
{
    // All three arrive with status 200, so the request itself succeeds: the listener is called,
    // but text that does not parse must not replace the stored copy. The second body lacks its
    // closing data tag.
    for (const char* body : {"", "<data><online>5</online>", "not xml at all"}) {
        manager->setXMLContent(kList);
        listenerCalls = 0;
        server.script("/vennomardo.xml", {{200, body}});
        manager->init();
        ASSERT_TRUE(testsupport::stepUntil(driver, [&] { return listenerCalls == 1; })) << body;
        EXPECT_EQ(manager->getXMLContent(), kList) << body;
        EXPECT_EQ(manager->getGameData().online, 120) << body;
    }
}

TEST_F(GameDataManagerTest, NoServerLeavesTheListenerUncalledAndDoesNotCrash)
{
    ServerSettings::setPromotionServerUrl("http://127.0.0.1:9/"); // discard port: refused
    manager->init();
    // The refusal is reported in a later frame, so the frames are needed for the failure to arrive
    // at all.
    driver.step(120);
    EXPECT_EQ(listenerCalls, 0);
}

TEST_F(GameDataManagerTest, ALeavingScreenDoesNotClearItsSuccessorsListener)
{
    int successorCalls = 0;
    int successor = 0;
    // A listener belongs to the pointer it is set with. Here that is the address of successor, so
    // removing with this finds another owner and must change nothing.
    manager->setListener([&] { ++successorCalls; }, &successor);
    manager->removeListener(this); // the old screen leaves after its successor registered
    server.script("/vennomardo.xml", {{200, kList}});
    manager->init();
    ASSERT_TRUE(testsupport::stepUntil(driver, [&] { return successorCalls == 1; }));
    EXPECT_EQ(listenerCalls, 0);
    // The listener captures local variables by reference, so it is removed before they go out of
    // scope.
    manager->removeListener(&successor);
}

TEST_F(GameDataManagerTest, AFailedAnswerOfAnEarlierStartNeitherRetriesNorCallsTwice)
{
    // The first start's try is refused, but its answer comes only in a
    // later frame, after the second start has begun.
    ServerSettings::setPromotionServerUrl("http://127.0.0.1:9/");
    manager->init();
    ServerSettings::setPromotionServerUrl(server.baseUrl());
    server.script("/vennomardo.xml", {{200, kList}});
    manager->init();
    ASSERT_TRUE(testsupport::stepUntil(driver, [&] { return listenerCalls >= 1; }));
    // Leaves time for the first start's failure to send a retry or call the listener. One call and
    // one hit mean it did neither.
    driver.step(30);
    EXPECT_EQ(listenerCalls, 1);
    EXPECT_EQ(server.hits("/vennomardo.xml"), 1) << "the stale failure sent no retry";
}

TEST(GameDataXMLParserTest, ReadsNumbersWhereverTheyStandAndLastTextWins)
{
    struct Case {
        const char* xml;
        int online;
        float best;
    };
    // A number is read from the start of the text: " 12abc" gives 12, "3.5x" gives 3.5 and "many"
    // gives 0. An element that is absent leaves its number at 0, as best in the second row.
    const Case cases[] = {
        {"<a><b><online> 12abc</online></b><best>3.5x</best></a>", 12, 3.5f},
        {"<a><online>1</online><online>2</online></a>", 2, 0.0f},
        {"<a><online>many</online><best>-2.25</best></a>", 0, -2.25f},
    };
    for (const Case& c : cases) {
        GameDataXMLParser* parser = GameDataXMLParser::parseWithString(c.xml);
        ASSERT_NE(parser, nullptr) << c.xml;
        EXPECT_EQ(parser->getInfo().online, c.online) << c.xml;
        EXPECT_FLOAT_EQ(parser->getInfo().best, c.best) << c.xml;
    }
    // Text that is not well formed gives no parser at all, so a caller has to check for null
    // before getInfo.
    EXPECT_EQ(GameDataXMLParser::parseWithString("<a><online>1</a>"), nullptr);
    EXPECT_EQ(GameDataXMLParser::parseWithString(nullptr), nullptr);
}

} // namespace
