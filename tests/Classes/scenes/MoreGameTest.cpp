#include "LaunchSceneFixture.h"

#include "engine/platform/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "scenes/MoreGame.h"

#include <string>

namespace {

using launchtest::LaunchSceneTest;

// A promoted-apps list of `count` apps with ids 101, 102, ...
std::string appsList(int count)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<gifts>\n";
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(100 + i);
        xml += "<gift><title>App " + n + "</title><icon_imagePath>i" + n + ".png</icon_imagePath><appid>" +
               n + "</appid><packagename>com.example.app" + n + "</packagename></gift>\n";
    }
    return xml + "</gifts>\n";
}

class MoreGameTest : public LaunchSceneTest {
protected:
    void SetUp() override
    {
        LaunchSceneTest::SetUp();
        loadGameData();
        standIn(QzSceneManage::SETTINGS);
    }
    // The list as a first run has it before any download, or as cached.
    void cacheApps(int count)
    {
        engine::UserDefault::getInstance().setString(AppsManager::kStoredListKey, appsList(count));
        AppsManager::getInstance()->init();
    }
    // The download arrived: the manager tells its listener.
    void appsArrive(int count)
    {
        cacheApps(count);
        AppsManager::getInstance()->listener();
    }
    MoreGame* moreGame() const { return screen<MoreGame>(); }
    engine::ListView* grid() const
    {
        return layoutOf<MoreGame>().getChildByPath<engine::ListView>("bg/appListView");
    }
    std::vector<engine::Button*> buttonsOfRow(size_t row) const
    {
        std::vector<engine::Button*> out;
        for (engine::Node* child : grid()->getItem(static_cast<ssize_t>(row))->getChildren()) {
            if (auto* button = dynamic_cast<engine::Button*>(child)) {
                out.push_back(button);
            }
        }
        return out;
    }
    size_t badgesOfRow(size_t row) const
    {
        size_t n = 0;
        for (engine::Node* child : grid()->getItem(static_cast<ssize_t>(row))->getChildren()) {
            n += dynamic_cast<engine::Sprite*>(child) ? 1 : 0;
        }
        return n;
    }
    bool spinnerShown() const { return manager_detail::state().loadingLayer != nullptr; }
};

TEST_F(MoreGameTest, SevenAppsFillThreeRowsOfThreeThreeAndOne)
{
    cacheApps(7);
    runScene(QzSceneManage::MORE_GAME);
    ASSERT_EQ(grid()->getItems().size(), 3u);
    EXPECT_EQ(buttonsOfRow(0).size(), 3u);
    EXPECT_EQ(buttonsOfRow(1).size(), 3u);
    EXPECT_EQ(buttonsOfRow(2).size(), 1u);
    const float columns[] = {114.5f, 343.5f, 572.5f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(buttonsOfRow(1)[i]->getPositionX(), columns[i]);
        EXPECT_FLOAT_EQ(buttonsOfRow(1)[i]->getPositionY(), 147.0f);
        EXPECT_EQ(buttonsOfRow(1)[i]->getContentSize(), engine::Size(133, 133));
    }
    EXPECT_EQ(buttonsOfRow(2)[0]->getTag(), 6);
    // The first row keeps the layout's own line; the others get a generated one.
    EXPECT_NE(grid()->getItem(0)->getChildByName("line"), nullptr);
    for (size_t row : {1u, 2u}) {
        auto* line =
            dynamic_cast<engine::Layout*>(grid()->getItem(static_cast<ssize_t>(row))->getChildren().front());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getContentSize(), engine::Size(687, 2));
        EXPECT_EQ(line->getBackGroundColor(), engine::Color3B(154, 154, 154));
    }
    EXPECT_EQ(badgesOfRow(0) + badgesOfRow(1) + badgesOfRow(2), 7u);
}

TEST_F(MoreGameTest, AnEmptyListShowsTheSpinnerUntilTheListArrives)
{
    runScene(QzSceneManage::MORE_GAME);
    EXPECT_TRUE(spinnerShown());
    appsArrive(4);
    EXPECT_FALSE(spinnerShown());
    ASSERT_EQ(grid()->getItems().size(), 2u);
    appsArrive(4); // an icon saved: the grid is built again, not grown
    EXPECT_EQ(grid()->getItems().size(), 2u);
    EXPECT_EQ(buttonsOfRow(0).size() + buttonsOfRow(1).size(), 4u);
}

TEST_F(MoreGameTest, LeavingWhileTheSpinnerShowsRemovesIt)
{
    runScene(QzSceneManage::MORE_GAME);
    ASSERT_TRUE(spinnerShown());
    driver.backKey();
    driver.step();
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::SETTINGS});
    EXPECT_FALSE(spinnerShown());
    EXPECT_FALSE(AppsManager::getInstance()->listener.isSet());
}

TEST_F(MoreGameTest, TappingAnAppOpensItAndItsBadgeStaysGoneThroughRebuildsAndVisits)
{
    cacheApps(2);
    runScene(QzSceneManage::MORE_GAME);
    ASSERT_EQ(badgesOfRow(0), 2u);
    tapNode(buttonsOfRow(0)[1]);
    ASSERT_EQ(host->callCount("openApp"), 1);
    EXPECT_EQ(host->calls().back().arguments, std::vector<std::string>{"com.example.app102"});
    EXPECT_EQ(badgesOfRow(0), 1u);
    EXPECT_EQ(driver.sounds().plays().size(), 0u) << "app buttons play no note";
    EXPECT_FALSE(MoreGame::getIsNew(102));

    tapNode(buttonsOfRow(0)[1]); // its badge is gone already
    appsArrive(2);               // a rebuild frees every old badge
    EXPECT_EQ(badgesOfRow(0), 1u);
    tapNode(buttonsOfRow(0)[1]);
    tapNode(buttonsOfRow(0)[0]);
    EXPECT_EQ(host->callCount("openApp"), 4);
    EXPECT_EQ(badgesOfRow(0), 0u);

    Manager::goScene(QzSceneManage::MORE_GAME);
    driver.step();
    EXPECT_EQ(badgesOfRow(0), 0u);
}

TEST_F(MoreGameTest, TheBackButtonPlaysTheNoteTheBackKeyDoesNot)
{
    cacheApps(1);
    runScene(QzSceneManage::MORE_GAME);
    auto* back = layoutOf<MoreGame>().getChildByPath<engine::Button>("bg/topBar/backButton");
    ASSERT_NE(back, nullptr);
    tapNode(back);
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::SETTINGS});
    EXPECT_EQ(driver.sounds().plays().size(), 1u);

    Manager::goScene(QzSceneManage::MORE_GAME);
    driver.step();
    driver.sounds().clear();
    driver.backKey();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(driver.sounds().plays().size(), 0u);
}

} // namespace
