/*
 * Checks the level information and level-up dialogs against a small fixture table of songs and
 * levels. The fixture puts that table ahead of the shipped data, loads the game and runs a Base
 * layer as the dialogs' host. Tests set the player's level and EXP first and then call open(),
 * because the dialogs fill in their texts from that state as they open. Labels are compared
 * through text(), which also reports a label that is gone.
 */
#include "dialogs/LevelInfoDialogLayer.h"
#include "dialogs/LevelUpDialogLayer.h"
#include "engine/core/Scene.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "support/ShippedGameTest.h"
#include "ui/Base.h"

namespace {

using gametest::ShippedGameTest;

// The shipped screens over a small song and level table: ids that are not
// the row indexes, levels unlocking 0 to 3 songs, a level needing no EXP.
struct LevelDialogsTest : ShippedGameTest {
    Base* scene = nullptr;
    void SetUp() override
    {
        ShippedGameTest::SetUp();
        std::vector<std::string> paths = engine::FileUtils::getInstance().getSearchPaths();
        // First in the search order, so the fixture's tables are found before the shipped files of
        // the same name. This must happen before loadGameData() reads them.
        paths.insert(paths.begin(), std::string(ARPENWELL_FIXTURE_DIR) + "/levels");
        engine::FileUtils::getInstance().setSearchPaths(paths);
        loadGameData();
        loadSpriteSheets();
        engine::Scene* running = engine::Scene::create();
        scene = Base::create();
        running->addChild(scene);
        driver.runScene(running);
    }
    // Creates the dialog, puts it on the layer's stack and runs one step. The opening animation is
    // not over yet: tests that tap wait another half second.
    template <typename Dialog> Dialog* open()
    {
        Dialog* dialog = Dialog::create();
        scene->initDialogLayer(dialog);
        driver.step();
        return dialog;
    }
    static engine::Node* bg(engine::Node* dialog) { return dialog->getChildByPath("root/bg"); }
    // The marker text sets a label that was taken out, or a node that is no Text, apart from a
    // label that is merely empty.
    static std::string text(engine::Node* dialog, const std::string& path)
    {
        auto* label = dynamic_cast<engine::Text*>(bg(dialog)->getChildByPath(path));
        return label ? label->getString() : "<removed>";
    }
};

TEST_F(LevelDialogsTest, LevelInformationListsTheNextLevelsSongsPlacedByTheirCount)
{
    struct Case {
        int level;
        std::vector<std::string> texts;
        std::vector<float> ys;
    };
    // The level is the player's, the songs are those of the level after it: at level 1 the dialog
    // lists Song B, which level 2 unlocks. Level 4 has nothing further to list. ys holds one
    // height per expected song, so its size also limits the position checks below.
    const Case cases[] = {
        {1, {"102.Song B", "<removed>", "<removed>"}, {172.0f}},
        {2, {"103.Song C", "105.Song E", "<removed>"}, {182.0f, 110.0f}},
        {3, {"106.Song F", "107.Song G", "108.Song H"}, {220.0f, 170.0f, 120.0f}},
        {4, {"<removed>", "<removed>", "<removed>"}, {}},
    };
    for (const Case& c : cases) {
        Manager::setPlayerLevel(c.level);
        LevelInfoDialogLayer* dialog = open<LevelInfoDialogLayer>();
        for (size_t i = 0; i < 3; ++i) {
            const std::string name = "songText" + std::to_string(i + 1);
            EXPECT_EQ(text(dialog, name), c.texts[i]) << "level " << c.level;
            if (i < c.ys.size()) {
                EXPECT_FLOAT_EQ(bg(dialog)->getChildByName(name)->getPositionY(), c.ys[i])
                    << "level " << c.level;
            }
        }
        EXPECT_EQ(text(dialog, "text_leve"), "LEVEL " + std::to_string(c.level));
        // Closes the dialog so that the next case does not stack on top of it.
        dialog->backClick();
    }
}

TEST_F(LevelDialogsTest, LevelInformationShowsTheEXPBarAndTheNextRewards)
{
    struct Case {
        int level, exp;
        float percent;
        std::string numbers, coins, lives;
    };
    // At level 3, 30 of 120 EXP is 25 percent. At level 2 the requirement is 0, where a plain
    // division would have no result, and the bar is full instead.
    const Case cases[] = {
        {1, 0, 0.0f, "0/50", "x100", "x2"},
        {3, 30, 25.0f, "30/120", "x130", "x3"},
        {2, 0, 100.0f, "0/0", "x10", "x1"},  // a level that needs nothing shows full
        {0, -4, 0.0f, "0/50", "x100", "x2"}, // a damaged level and EXP read as level 1, none
    };
    for (const Case& c : cases) {
        Manager::setPlayerLevel(c.level);
        Manager::setPlayerExp(c.exp);
        LevelInfoDialogLayer* dialog = open<LevelInfoDialogLayer>();
        auto* bar = dynamic_cast<engine::LoadingBar*>(bg(dialog)->getChildByPath("expBar/progressBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->getPercent(), c.percent) << c.numbers;
        EXPECT_EQ(text(dialog, "expBar/numText"), c.numbers);
        EXPECT_EQ(text(dialog, "coinNumText"), c.coins);
        EXPECT_EQ(text(dialog, "lifeNumText"), c.lives);
        dialog->backClick();
    }
}

TEST_F(LevelDialogsTest, TheCloseButtonAndTheBackKeyCloseOnceAndTheDialogGoes)
{
    LevelInfoDialogLayer* dialog = open<LevelInfoDialogLayer>();
    // The dialog is removed at the end of its closing animation, and its parent is read after
    // that.
    engine::RefPtr<LevelInfoDialogLayer> keep(dialog);
    engine::Node* close = bg(dialog)->getChildByName("closeButton");
    ASSERT_NE(close, nullptr);
    driver.stepSeconds(0.5f); // the open animation
    driver.tap(engine::HeadlessDriver::worldCentre(*close));
    EXPECT_TRUE(scene->getDialogStack().empty());
    driver.backKey(); // reaches the scene, not the closing dialog
    driver.stepSeconds(1.0f);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(LevelDialogsTest, LevelUpShowsTheNewLevelTheRewardsJustPaidAndItsSongs)
{
    // The rewards are those of the level just finished, the same x10 and x1 that the information
    // dialog promises at level 2. The songs are the ones the new level unlocks.
    Manager::setPlayerLevel(3); // just left level 2
    // Emptied before the dialog opens, so the single play counted next belongs to this opening.
    driver.sounds().clear();
    LevelUpDialogLayer* dialog = open<LevelUpDialogLayer>();
    EXPECT_EQ(driver.sounds().playCount("end_upgrade.mp3"), 1u);
    EXPECT_EQ(text(dialog, "text_leve"), "3");
    EXPECT_EQ(text(dialog, "coinNumText"), "x10");
    EXPECT_EQ(text(dialog, "lifeNumText"), "x1");
    EXPECT_EQ(text(dialog, "songFrame1/songText"), "103.Song C");
    EXPECT_EQ(text(dialog, "songFrame2/songText"), "105.Song E");
    EXPECT_EQ(text(dialog, "songFrame3/songText"), "<removed>");
    EXPECT_FLOAT_EQ(bg(dialog)->getChildByName("songFrame1")->getPositionY(), 386.63f);
    EXPECT_FLOAT_EQ(bg(dialog)->getChildByName("songFrame2")->getPositionY(), 282.0f);
    EXPECT_FALSE(bg(dialog)->getChildByName("songFrame3")->isVisible());

    // Level 2 unlocks one song. Its frame then sits at 326.63, 60 lower than the first of two
    // frames.
    Manager::setPlayerLevel(2);
    LevelUpDialogLayer* one = open<LevelUpDialogLayer>();
    EXPECT_FLOAT_EQ(bg(one)->getChildByName("songFrame1")->getPositionY(), 326.63f);
}

TEST_F(LevelDialogsTest, APlayButtonHandsOverTheSongsTableIndexNotItsId)
{
    Manager::setPlayerLevel(3);
    LevelUpDialogLayer* dialog = open<LevelUpDialogLayer>();
    std::vector<int> started;
    dialog->playCallback = [&started](int song) { started.push_back(song); };
    // Waits for the opening animation, so the centres worked out below are those of buttons at
    // rest.
    driver.stepSeconds(0.5f);
    // Pressed in reverse order, so the recorded sequence also shows which button started which
    // song. Handing over ids would have given 105 and 103.
    for (const char* frame : {"songFrame2/button", "songFrame1/button"}) {
        engine::Node* button = bg(dialog)->getChildByPath(frame);
        ASSERT_NE(button, nullptr);
        driver.tap(engine::HeadlessDriver::worldCentre(*button));
    }
    EXPECT_EQ(started, (std::vector<int>{4, 2})) << "Song E is row 4, Song C row 2";
    EXPECT_EQ(scene->getDialogStack().size(), 1u) << "the dialog stays";
}

TEST_F(LevelDialogsTest, WithoutCallbacksAPlayPressOnlyClicks)
{
    Manager::setPlayerLevel(2);
    LevelUpDialogLayer* dialog = open<LevelUpDialogLayer>();
    driver.stepSeconds(0.5f);
    // Opening the dialog plays its own sound, so the list is emptied after that and before the
    // press.
    driver.sounds().clear();
    engine::Node* button = bg(dialog)->getChildByPath("songFrame1/button");
    ASSERT_NE(button, nullptr);
    driver.tap(engine::HeadlessDriver::worldCentre(*button));
    EXPECT_EQ(driver.sounds().playCount("button_click.mp3"), 1u);
    // With playCallback left unset the press must neither fail nor close the dialog.
    EXPECT_EQ(scene->getDialogStack().size(), 1u);
}

} // namespace
