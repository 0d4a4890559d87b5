// The result scene's rank panel against the local score server: what the
// rows show, the per-tab caches, failed and damaged answers, and a social
// login making both caches stale.
#include "integration/network/OnlineFixture.h"

#include "app/ResultScenes.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/HttpClient.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "network/Network.h"
#include "scenes/End.h"
#include "support/ShippedGameTest.h"

#include <chrono>
#include <optional>
#include <thread>

namespace integration {
namespace {

// Opens the real result scene after a song and reads its rank panel through the node tree, while
// the server's log tells how many rankings were asked for. The fixture gives the game its own
// resources and an empty game scene, so openResult can pass through a game without playing one.
// The result uploads the score first, and the answer sets off the ranking request for the open
// tab; the tests wait for that tab's cache to fill. Later tests hold the upload to let the player
// leave at a chosen moment.
constexpr int kSong = 21;

class ResultRankPanelTest : public OnlineTest {
protected:
    void SetUp() override
    {
        gametest::resetSingletons();
        OnlineTest::SetUp();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        // File settings outlive the test, so they are saved here and put back in TearDown.
        previousRoot_ = files.getResourceRoot();
        previousPaths_ = files.getSearchPaths();
        files.setResourceRoot(ARPENWELL_SOURCE_DIR);
        files.setSearchPaths(gameSearchPaths());
        Manager::initGameData();
        // The sheets are found through the search paths set above, so they can be loaded only
        // after those.
        for (const char* sheet : {"avatar", "common", "endlayer", "main"}) {
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
        }
        registerResultScenes();
        // An empty layer stands in for the game, which goGameScene needs only as a step on the way
        // to the result.
        SceneTable::set(QzSceneManage::GAME, [] { return engine::Layer::create(); });
        Manager::setIsNotFirstStartGame();
        // A running scene must exist before openResult can replace it.
        driver_->runScene(engine::Scene::create());
    }
    void TearDown() override
    {
        SceneTable::clear();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(previousRoot_);
        files.setSearchPaths(previousPaths_);
        OnlineTest::TearDown();
        gametest::resetSingletons();
    }

    // Other players with scores on the song, best first.
    void seedScores(const std::vector<std::pair<std::string, int>>& players)
    {
        for (const auto& [name, point] : players) {
            // The device name tells the players apart, so "device-ann" and "device-bo" become two
            // accounts.
            const std::string id = quickLoginId("device-" + name, name);
            ASSERT_FALSE(id.empty());
            ASSERT_EQ(uploadSongRecord(id, kSong, point).status, 200);
        }
    }
    // Each change of scene takes effect in a frame, hence a step after each. The result is null if
    // another layer is on screen. The pointer in end_ is not owned and is not reset when the scene
    // goes, so the helpers below may be used only while the result is showing.
    End* openResult(int score)
    {
        Manager::goGameScene(kSong);
        driver_->step();
        GameOverInfo info;
        info.score = score;
        info.stars = 1;
        info.partTiles = {{100, 100, 100}};
        Manager::goEndScene(info);
        driver_->step();
        end_ = dynamic_cast<End*>(driver_->screenLayer());
        return end_;
    }
    // The menu scene, while it is set up, asks for a ranking of its own; the
    // answer lands in `heard`.
    static void nextSceneAsksForItsRanking(std::optional<bool>& heard)
    {
        // The scene function and the answer's callback both hold a reference to `heard`, so it
        // must live until the answer has come.
        SceneTable::set(QzSceneManage::MAIN_SCENE, [&heard] {
            Network::getInstance()->getRank(
                0, 1, RankAreaType::GLOBAL, RankSongType::CROWN_AND_STAR,
                [&heard](bool ok, std::vector<PlayerInfo>) { heard = ok; }, 2);
            return engine::Layer::create();
        });
    }
    size_t rankRequests()
    {
        size_t count = 0;
        for (const auto& entry : requestLog()) {
            // Score uploads go to the same path as a POST, so only the GETs are rankings.
            count += entry.value("method", "") == "GET" && entry.value("path", "") == "/song/record" ? 1 : 0;
        }
        return count;
    }
    // Gives an empty string for a missing or hidden label as well as for an empty one. Frames 1 to
    // 3 are the list and frame 4 is the own entry, so shown(4, "score") reads
    // rankbg/playerFrame4/score.
    std::string shown(int frame, const std::string& name)
    {
        auto* label = dynamic_cast<engine::Text*>(
            end_->getRootNode()->getChildByPath("rankbg/playerFrame" + std::to_string(frame) + "/" + name));
        return label && label->isVisible() ? label->getString() : "";
    }
    // The own guest name, as far as the row's width shows it.
    std::string me() { return shownName(Manager::getMyPlayerInfo().name); }
    // Cuts to eight characters: "Guest1234" becomes "Guest123", and a shorter name stays whole.
    std::string shownName(const std::string& name) { return name.substr(0, 8); }
    std::vector<std::string> names()
    {
        return {shown(1, "nameText"), shown(2, "nameText"), shown(3, "nameText"), shown(4, "nameText")};
    }
    bool spinnerShown()
    {
        for (engine::Node* child : end_->getRootNode()->getChildByName("rankbg")->getChildren()) {
            // The spinner has no name to look up, so it is known by being a sprite at z-order 1;
            // the first such child decides.
            if (dynamic_cast<engine::Sprite*>(child) && child->getLocalZOrder() == 1) {
                return child->isVisible();
            }
        }
        return false;
    }
    void tapTab(const char* tab)
    {
        engine::Node* button = end_->getRootNode()->getChildByPath(std::string("rankbg/") + tab);
        ASSERT_NE(button, nullptr);
        // A tap at the button's place on screen goes through input handling, unlike a direct call
        // to the scene.
        driver_->tap(engine::HeadlessDriver::worldCentre(*button));
    }

    End* end_ = nullptr;

private:
    std::string previousRoot_;
    std::vector<std::string> previousPaths_;
};

TEST_F(ResultRankPanelTest, TheUploadedScoreOpensTheGlobalTabWithThreeRowsAndTheOwnEntry)
{
    // Four better scores put the player's 500 at rank 5. The list has room for three, so dee at
    // rank 4 appears nowhere and the last row shows the player.
    seedScores({{"ann", 900}, {"bo", 800}, {"cy", 700}, {"dee", 600}});
    signInAsGuest();
    ASSERT_NE(openResult(500), nullptr);
    ASSERT_TRUE(stepUntil([&] { return end_->isRankCached(RankAreaType::GLOBAL); }));
    EXPECT_EQ(names(), (std::vector<std::string>{"ann", "bo", "cy", me()}));
    EXPECT_EQ(shown(4, "num"), "5");
    EXPECT_EQ(shown(4, "score"), "500");
    EXPECT_EQ(shown(1, "score"), "900");
    EXPECT_EQ(shown(1, "num"), "") << "ranks 1 to 3 show medals";
    EXPECT_FALSE(spinnerShown());
    EXPECT_EQ(rankRequests(), 1u);
}

TEST_F(ResultRankPanelTest, EachTabAsksOnceThenDrawsFromItsCache)
{
    seedScores({{"ann", 900}});
    signInAsGuest();
    ASSERT_NE(openResult(500), nullptr);
    ASSERT_TRUE(stepUntil([&] { return end_->isRankCached(RankAreaType::GLOBAL); }));
    // ann, the player, and the player's own entry.
    EXPECT_EQ(names(), (std::vector<std::string>{"ann", me(), me(), me()}));

    tapTab("Button_friend");
    ASSERT_TRUE(stepUntil([&] { return end_->isRankCached(RankAreaType::FRIENDS); }));
    // No friends: the player and the own entry, two entries cut to the first.
    EXPECT_EQ(names(), (std::vector<std::string>{me(), "", "", me()}));
    EXPECT_EQ(rankRequests(), 2u);

    // Each tap is settled before the next, so a request sent by a tab would be in the log by the
    // final count.
    for (const char* tab : {"Button_global", "Button_friend", "Button_global"}) {
        tapTab(tab);
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(rankRequests(), 2u) << "cached tabs send nothing";
    EXPECT_EQ(names(), (std::vector<std::string>{"ann", me(), me(), me()}));
}

TEST_F(ResultRankPanelTest, EmptyFailedAndDamagedAnswersLeaveThePanelAsItWas)
{
    seedScores({{"ann", 900}, {"bo", 800}, {"cy", 700}});
    signInAsGuest();
    ASSERT_NE(openResult(500), nullptr);
    ASSERT_TRUE(stepUntil([&] { return end_->isRankCached(RankAreaType::GLOBAL); }));
    ASSERT_TRUE(settle()); // the player record uploads are done
    const std::vector<std::string> before = names();

    struct Case {
        std::string fault, body;
        size_t requests; // the budget of 2 retries a failure
    };
    // An answer with head code 200 is accepted even if its data is empty or no list, so it costs
    // one request. The other kinds are retried: one send and two retries make three, and count=3
    // spoils them all, so no good answer slips through.
    const Case cases[] = {
        {"kind=body&path=/song/record", R"({"data":[],"head":{"code":200}})", 1},
        {"kind=code&code=500&count=3&path=/song/record", "", 3},
        {"kind=not_json&count=3&path=/song/record", "", 3},
        {"kind=empty&count=3&path=/song/record", "", 3},
        {"kind=body&path=/song/record", R"({"data":{"rank":1},"head":{"code":200}})", 1},
    };
    for (const Case& c : cases) {
        // Read anew in each round, because the log runs on: with 1 request before it, a case of 3
        // must end at 4.
        const size_t sent = rankRequests();
        fault(c.fault, c.body);
        end_->onFacebookLoginDone(RankAreaType::GLOBAL); // marks the caches stale and asks again
        // Reaching the number is not enough; the count after settle shows that no further retry
        // followed.
        ASSERT_TRUE(stepUntil([&] { return rankRequests() == sent + c.requests; })) << c.fault;
        ASSERT_TRUE(settle()) << c.fault;
        EXPECT_EQ(rankRequests(), sent + c.requests) << c.fault;
        EXPECT_EQ(names(), before) << c.fault;
        EXPECT_FALSE(end_->isRankCached(RankAreaType::GLOBAL)) << c.fault;
        EXPECT_TRUE(spinnerShown()) << c.fault;
        // Drops what is left of the fault, so a case that sent too few requests can't spoil the
        // next one.
        control("DELETE", "/__control/fault");
    }
}

TEST_F(ResultRankPanelTest, AnAnswerShorterThanTheRowsShowsWhatItHasAndAFailedAvatarLeavesTheDefault)
{
    signInAsGuest();
    ASSERT_NE(openResult(500), nullptr);
    ASSERT_TRUE(stepUntil([&] { return end_->isRankCached(RankAreaType::GLOBAL); }));
    ASSERT_TRUE(settle()); // the player record uploads are done
    // The single entry fills the first row and also serves as the own entry, so "solo" and 77
    // appear in row 4 too, while rows 2 and 3 stay empty.
    fault("kind=body&path=/song/record",
          R"({"data":[{"avatar":"http://127.0.0.1:1/none.jpg","point":77,"rank":3,)"
          R"("user_id":"9","user_name":"solo"}],"head":{"code":200}})");
    end_->onFacebookLoginDone(RankAreaType::GLOBAL);
    ASSERT_TRUE(stepUntil([&] { return end_->isRankCached(RankAreaType::GLOBAL); }));
    EXPECT_EQ(names(), (std::vector<std::string>{"solo", "", "", "solo"}));
    EXPECT_EQ(shown(4, "score"), "77");
    ASSERT_TRUE(settle()); // nothing listens on port 1
    auto* avatar =
        dynamic_cast<engine::Sprite*>(end_->getRootNode()->getChildByPath("rankbg/playerFrame1/slot/avatar"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("avatar_1.png"));
}

TEST_F(ResultRankPanelTest, ASocialLoginMakesBothCachesStale)
{
    seedScores({{"ann", 900}});
    signInAsGuest();
    ASSERT_NE(openResult(500), nullptr);
    ASSERT_TRUE(stepUntil([&] { return end_->isRankCached(RankAreaType::GLOBAL); }));
    tapTab("Button_friend");
    ASSERT_TRUE(stepUntil([&] { return end_->isRankCached(RankAreaType::FRIENDS); }));
    ASSERT_EQ(rankRequests(), 2u);

    // Both caches are dropped at once, before a frame runs, but only the named tab is asked for
    // again: 2 requests become 3. The global tab waits until it is tapped, which makes 4.
    end_->onFacebookLoginDone(RankAreaType::FRIENDS);
    EXPECT_FALSE(end_->isRankCached(RankAreaType::GLOBAL));
    ASSERT_TRUE(stepUntil([&] { return end_->isRankCached(RankAreaType::FRIENDS); }));
    EXPECT_EQ(rankRequests(), 3u);
    tapTab("Button_global");
    ASSERT_TRUE(stepUntil([&] { return end_->isRankCached(RankAreaType::GLOBAL); }));
    EXPECT_EQ(rankRequests(), 4u);
}

TEST_F(ResultRankPanelTest, AResultLeftBeforeItsAnswersStillSendsTheScoreAndHearsNothing)
{
    signInAsGuest();
    // Ordered before the result opens, because a hold catches the next request to its path and the
    // upload starts with the scene.
    hold("/song/record", "song"); // the song record is still on its way when the player leaves
    ASSERT_NE(openResult(640), nullptr);
    // An empty menu asks for no ranking of its own.
    SceneTable::set(QzSceneManage::MAIN_SCENE, [] { return engine::Layer::create(); });
    Manager::goScene(QzSceneManage::MAIN_SCENE);
    driver_->step();
    ASSERT_EQ(dynamic_cast<End*>(driver_->screenLayer()), nullptr);
    EXPECT_TRUE(Network::getInstance()->isUploadingSongRecord())
        << "leaving keeps the upload and its retries";
    release("song");
    ASSERT_TRUE(stepUntil([] { return !Network::getInstance()->isUploadingSongRecord(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(rankRequests(), 0u) << "the answer reached no scene, so no rank was asked for";
    // Asks the server directly and only after the count above, since this request is itself a GET
    // to /song/record and would be counted.
    const HttpAnswer ranks = rank("song/record", Manager::getMyPlayerInfo().id, 0, 3, 0, kSong);
    EXPECT_NE(ranks.body.find("\"point\":640"), std::string::npos) << ranks.body;
}

// The score's answer handed over in the very frame the player leaves: the result is
// still on screen until the frame ends, yet the rank request it would make then
// would take the place of the one the next scene made while it was set up.
TEST_F(ResultRankPanelTest, AScoreAnsweredInTheFrameOfTheLeaveLeavesTheNextScenesRankRequestAlone)
{
    seedScores({{"ann", 900}});
    signInAsGuest();
    hold("/song/record", "song");
    ASSERT_NE(openResult(500), nullptr);
    // Makes sure that the upload has reached the server, so the release below lets go of a request
    // already waiting there.
    ASSERT_TRUE(waitUntilHeld(1));
    // One unanswered request and an empty queue mean that the next thing to enter the queue can
    // only be the song record's answer.
    ASSERT_TRUE(stepUntil([] {
        return engine::HttpClient::getInstance()->unansweredCount() == 1 &&
               engine::MainThreadQueue::instance().pendingCount() == 0;
    })) << "everything but the song record is answered";
    std::optional<bool> heard;
    nextSceneAsksForItsRanking(heard);

    release("song");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Sleeps without stepping: a frame here would hand the answer over before the player leaves.
    while (engine::MainThreadQueue::instance().pendingCount() == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(engine::MainThreadQueue::instance().pendingCount(), 1u)
        << "the answer waits for the next frame";
    end_->backClick();
    driver_->step(); // the answer is handed over, then the scenes swap
    ASSERT_EQ(dynamic_cast<End*>(driver_->screenLayer()), nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(heard, std::optional<bool>(true));
    // The menu's own ranking goes to another path, so it is heard above and still leaves this
    // count at 0.
    EXPECT_EQ(rankRequests(), 0u) << "the result asked for no song ranking";
}

TEST_F(ResultRankPanelTest, TheNextScenesRankRequestOutlivesTheResultLeaving)
{
    seedScores({{"ann", 900}});
    signInAsGuest();
    ASSERT_NE(openResult(500), nullptr);
    ASSERT_TRUE(stepUntil([&] { return end_->isRankCached(RankAreaType::GLOBAL); }));
    // The menu scene asks for its own ranking while it is set up, before the result leaves.
    std::optional<bool> heard;
    nextSceneAsksForItsRanking(heard);
    // The new scene sends its request while the old one still exists, so the result's leaving must
    // not cancel a request that isn't its own.
    end_->backClick();
    driver_->step();
    ASSERT_TRUE(stepUntil([&] { return heard.has_value(); }));
    EXPECT_TRUE(*heard);
}

} // namespace
} // namespace integration
