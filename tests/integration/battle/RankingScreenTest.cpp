// The rank dialog against the local score server: pages, pulling for the
// next one, the last and the empty page, a failed page and its retry, the
// own row; the social login overlay and the friends ranking after it.
#include "integration/battle/ShippedScreens.h"
#include "integration/network/OnlineFixture.h"

#include "dialogs/BaseFacebookLogin.h"
#include "dialogs/LoadingDialogLayer.h"
#include "dialogs/RankDialogTableViewLayer.h"
#include "dialogs/RankingLayer.h"
#include "network/Facebook.h"
#include "network/Network.h"
#include "ui/Base.h"

#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"

namespace integration {
namespace {

// The paging tests run seedPlayers, then openRanking, then pullEnd. The players have to be stored
// before the dialog opens, because its first page comes without a pull. The waits step the driver
// until a state shows, since pages arrive over a real connection.
class RankingScreenTest : public OnlineTest {
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        screens_.setUp({QzSceneManage::MAIN_SCENE});
        scene_ = Base::create();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(scene_);
        driver_->runScene(scene);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the scene table, resource root and search paths go
        // back before the base fixture ends.
        screens_.tearDown();
        OnlineTest::TearDown();
    }

    // Players 1..count with descending crowns, then the own guest below the first `above`.
    std::string seedPlayers(int count, int above)
    {
        for (int i = 1; i <= count; ++i) {
            const std::string id = quickLoginId("device-" + std::to_string(i), "player" + std::to_string(i));
            // Player 1 gets 999, player 2 gets 998 and so on, so no two of these players tie and
            // their order is fixed.
            uploadPlayer(playerRecord(id, 1000 - i, 0));
            if (i == 1) {
                first_ = id;
            }
        }
        const std::string me = signInAsGuest();
        // The 5 breaks a tie. With 23 players and `above` 12 the own guest gets 1000 - 12 - 1 =
        // 987, the same as player 13, and must still rank ahead of it. An `above` larger than
        // `count` simply puts the guest last.
        uploadPlayer(playerRecord(me, 1000 - above - 1, 5) /* just below `above` players */);
        return me;
    }

    RankDialogTableViewLayer* openRanking()
    {
        RankingLayer* dialog = RankingLayer::create();
        dialog->setRankType(RankAreaType::GLOBAL, RankSongType::CROWN_AND_STAR);
        scene_->initDialogLayer(dialog);
        return dialog->getGlobalList();
    }

    // Pulls the list's end up past the loading threshold, as a finger would.
    void pullEnd(RankDialogTableViewLayer* list)
    {
        engine::TableView* table = list->getTableView();
        // Each pull starts from offset 0 with a step of its own, so a second call crosses the
        // threshold anew instead of starting from where the last one left the list.
        table->setContentOffset(engine::Vec2(0, 0), false);
        driver_->step();
        table->setContentOffset(engine::Vec2(0, RankDialogTableViewLayer::kPullToLoad + 10.0f), false);
        driver_->step();
    }

    ShippedScreens screens_;
    Base* scene_ = nullptr;
    std::string first_;
};

TEST_F(RankingScreenTest, PagesLoadAsThePlayerPullsUntilTheLastOne)
{
    const std::string me = seedPlayers(23, 12);
    RankDialogTableViewLayer* list = openRanking();
    // 23 players and the own guest make 24 entries, so the pages bring the list to 10, 20 and then
    // 24 rows.
    ASSERT_TRUE(stepUntil([&] { return list->getRows().size() == 10; }));
    EXPECT_EQ(list->getRows()[0].id, first_);
    EXPECT_EQ(list->getMyRecord().id, me);
    // Players 1 to 12 hold 999 down to 988, all above the guest's 987, which makes rank 13.
    EXPECT_EQ(list->getMyRecord().rank, 13);
    ASSERT_NE(list->getPinnedFrame(), nullptr);
    EXPECT_TRUE(list->getPinnedFrame()->isVisible()) << "the own row (13) is not on the first page";

    pullEnd(list);
    ASSERT_TRUE(stepUntil([&] { return list->getRows().size() == 20; }));
    // Ranks count from 1 and rows from 0, so rank 13 sits at index 12, on the second page.
    EXPECT_EQ(list->getRows()[12].id, me);
    EXPECT_FALSE(list->isComplete());

    pullEnd(list);
    ASSERT_TRUE(stepUntil([&] { return list->isComplete(); }));
    EXPECT_EQ(list->getRows().size(), 24u) << "23 players and the own one";
    // Read after the last page has come in and compared after settle(), so a request started by
    // the extra pull would show as a higher count.
    const size_t asked = logCount();
    pullEnd(list);
    ASSERT_TRUE(settle());
    EXPECT_EQ(logCount(), asked) << "a complete list asks no more";
}

TEST_F(RankingScreenTest, AnExactlyFullLastPageEndsOnAnEmptyOne)
{
    seedPlayers(9, 20); // nine players and the own: ten entries
    RankDialogTableViewLayer* list = openRanking();
    ASSERT_TRUE(stepUntil([&] { return list->getRows().size() == 10; }));
    // Ten rows fill a page and give no sign that nothing follows. Only the next answer, which is
    // empty, completes the list and leaves the row count at 10.
    EXPECT_FALSE(list->isComplete());
    pullEnd(list);
    ASSERT_TRUE(stepUntil([&] { return list->isComplete(); }));
    EXPECT_EQ(list->getRows().size(), 10u);
    EXPECT_FALSE(list->isLoading());
}

TEST_F(RankingScreenTest, AFailedPageIsAskedAgainOnTheNextPull)
{
    // 15 players and the guest make 16 entries: a full page of 10, then one of 6.
    seedPlayers(15, 3);
    RankDialogTableViewLayer* list = openRanking();
    ASSERT_TRUE(stepUntil([&] { return list->getRows().size() == 10; }));
    // The request and its two retries all fail.
    fault("kind=status&count=3&status=500");
    pullEnd(list);
    // Waits for the loading to end and not for a row count, because a failed page leaves the 10
    // rows as they were.
    ASSERT_TRUE(stepUntil([&] { return !list->isLoading(); }));
    EXPECT_EQ(list->getRows().size(), 10u);
    EXPECT_FALSE(list->isComplete());
    if (list->getSpinner()) {
        EXPECT_FALSE(list->getSpinner()->isVisible()) << "the spinner row stops";
    }
    pullEnd(list);
    // The three faults are used up, so this request is answered. Reaching 16 shows that the same
    // second page was asked for again; had the failure moved the list on a page, these 6 rows
    // would be missing.
    ASSERT_TRUE(stepUntil([&] { return list->getRows().size() == 16; }));
    EXPECT_TRUE(list->isComplete());
}

TEST_F(RankingScreenTest, SocialLoginOverlayThenTheFriendsRanking)
{
    Facebook::setPictureBaseUrl("http://127.0.0.1:" + std::to_string(server_.port()) + "/social/");
    social_->profileReplies = {{R"({"id":"1001","name":"Ada"})", false}};
    social_->friendsReplies = {{R"({"friends":{"data":[{"id":"2002","name":"Ben"}]},"id":"1001"})", false}};
    // Ben has to be known to the score server under social id 2002, the one the friends reply
    // carries. The user_id returned here is what the ranking rows are compared with later.
    const std::string ben =
        socialLogin("2002", "Ben", "").json()["data"]["user"]["user_id"].get<std::string>();
    uploadPlayer(playerRecord(ben, 7, 7));
    signInAsGuest();

    BaseFacebookLogin* login = BaseFacebookLogin::create();
    const engine::RefPtr<BaseFacebookLogin> held(login); // it removes itself: the checks below read it
    scene_->addChild(login, 9999);
    int called = 0;
    login->facebookLoginRequest(false, [&] { ++called; });
    EXPECT_TRUE(login->loadingDialog->isShown());
    // Adds 100 and not 1, so the total tells whose callback ran: 1 means the first alone, 101
    // both.
    login->facebookLoginRequest(false, [&] { called += 100; });
    ASSERT_TRUE(stepUntil([&] { return called > 0; }));
    EXPECT_EQ(called, 1) << "a second request while the first runs is ignored";
    EXPECT_EQ(login->getParent(), nullptr) << "success without going home removes the overlay at once";
    EXPECT_EQ(Manager::getLoginStatus(), LoginStatus::THIRD);
    EXPECT_EQ(Manager::getLastLoginStatus(), LoginStatus::THIRD);

    // Signed in: a further request does nothing at all.
    BaseFacebookLogin* again = BaseFacebookLogin::create();
    scene_->addChild(again, 9999);
    again->facebookLoginRequest(false, [&] { called += 10; });
    EXPECT_FALSE(again->loadingDialog->isShown());

    // The friends synchronisation has reached the server: Ben ranks among the friends.
    ASSERT_TRUE(stepUntil([&] {
        for (const auto& entry : requestLog()) {
            if (entry["path"] == "/fans/version") {
                return true;
            }
        }
        return false;
    }));
    ASSERT_TRUE(settle()); // the server has stored the list, not just received it
    // Created only now, since a list loaded before the friends were stored could come back without
    // Ben.
    RankDialogTableViewLayer* friends = RankDialogTableViewLayer::create();
    scene_->addChild(friends);
    friends->setRankType(RankAreaType::FRIENDS, RankSongType::CROWN_AND_STAR);
    ASSERT_TRUE(stepUntil([&] { return !friends->getRows().empty(); }));
    bool benListed = false;
    for (const PlayerInfo& row : friends->getRows()) {
        benListed = benListed || row.id == ben;
    }
    EXPECT_TRUE(benListed);
}

TEST_F(RankingScreenTest, AFailedSocialLoginTellsAndLeavesTwoSecondsLaterReachingNoGoneOverlay)
{
    signInAsGuest();
    social_->loginResult = {false, "refused"};
    BaseFacebookLogin* login = BaseFacebookLogin::create();
    // Keeps the overlay alive after it leaves the scene, so getParent() can still be read.
    engine::RefPtr<BaseFacebookLogin> held(login);
    scene_->addChild(login, 9999);
    bool called = false;
    login->facebookLoginRequest(true, [&] { called = true; });
    ASSERT_TRUE(stepUntil([&] { return !login->isRequesting; }));
    EXPECT_FALSE(called);
    EXPECT_NE(login->getParent(), nullptr);
    // Steps just past the two seconds; the check before it shows that the overlay was still up
    // when the request failed.
    driver_->stepSeconds(2.1f);
    EXPECT_EQ(login->getParent(), nullptr);
    // The request asked to go home on success, so a failure must not open the main scene.
    EXPECT_EQ(screens_.opened[QzSceneManage::MAIN_SCENE], 0);

    // A login still on its way when its overlay goes reaches nothing.
    social_->loginResult = {true, ""};
    social_->profileReplies = {{R"({"id":"1001","name":"Ada"})", false}};
    // Not held in a RefPtr, unlike the first overlay, so its removal can really destroy it while
    // the login is under way.
    BaseFacebookLogin* leaving = BaseFacebookLogin::create();
    scene_->addChild(leaving, 9999);
    leaving->facebookLoginRequest(true, [&] { called = true; });
    leaving->removeFromParent();
    // Gives the login's answer time to arrive before checking that neither the callback nor the
    // main scene was reached.
    stepFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(called);
    EXPECT_EQ(screens_.opened[QzSceneManage::MAIN_SCENE], 0);
}

} // namespace
} // namespace integration
