// The song page and its table on the shipped songs, driven by touches.
#include "dialogs/RankingLayer.h"
#include "dialogs/SongsUnlockDialogLayer.h"
#include "engine/core/Scene.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "scenes/MusicTableRow.h"
#include "scenes/MusicTableViewLayer.h"
#include "scenes/SongsLayer.h"
#include "state/Manager.h"
#include "state/SongListOrder.h"
#include "support/ShippedGameTest.h"
#include "ui/Base.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::HeadlessDriver;
using engine::Node;
using engine::Vec2;

// The content offset with the first of 131 rows at the top of the view: 970 - 220 * 131 = -27850.
// Offsets rise from here to 0, where the last row stands at the bottom.
constexpr float kTop = MusicTableViewLayer::kViewHeight - MusicTableViewLayer::kCellHeight * 131.0f;

// Compares the frame object itself with the cache's entry. A null node, a node that is no sprite
// and a sprite without a frame all give false, so an unknown frame name cannot match by being null
// on both sides.
bool showsFrame(Node* node, const std::string& frame)
{
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    return sprite && sprite->getSpriteFrame() &&
           sprite->getSpriteFrame() == engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame);
}

// Runs one song page under a Base in a live scene and records what the page asks for through its
// callbacks, so tests act by touch and then read these members, the table or the stored state.
struct SongPageTest : gametest::ShippedGameTest {
    // The scene graph keeps the base and the page alive; these pointers own nothing, and page
    // changes with each openPage.
    Base* base = nullptr;
    SongsLayer* page = nullptr;
    // Both lists grow over the whole test: openPage connects a new page to them without clearing
    // them.
    std::vector<int> previews;
    std::vector<int> plays;
    int coinsAsked = 0;

    void SetUp() override
    {
        ShippedGameTest::SetUp();
        // Songs and sheets have to be loaded before the page is built, since its rows are made
        // from both.
        loadGameData();
        loadSpriteSheets();
        engine::Scene* scene = engine::Scene::create();
        base = Base::create();
        scene->addChild(base);
        driver.runScene(scene);
        openPage();
    }
    void TearDown() override
    {
        // The rule outlives the test that set it, so it is taken back here before the next test
        // builds its rows.
        song_list::SetUnlockRule(nullptr);
        ShippedGameTest::TearDown();
    }

    // A new page, as each new main scene builds one.
    void openPage()
    {
        // Null only on the first call, from SetUp. Later calls drop the old page, so a position
        // that survives must have come from the store.
        if (page) {
            page->removeFromParent();
        }
        page = SongsLayer::create();
        base->addChild(page);
        page->auditionCallback = [this](int song, std::function<void()>) { previews.push_back(song); };
        page->playCallback = [this](int song) { plays.push_back(song); };
        page->notEnoughCoinsCallback = [this] { ++coinsAsked; };
        driver.step();
    }
    MusicTableViewLayer* table() const { return page->getTable(); }
    engine::TableView* view() const { return table()->getTableView(); }
    Node* row(int index) const { return view()->cellAtIndex(index); }
    // Gives null both when the row has no cell at present and when the cell lacks that child. A
    // test that expects null should also find some other part of the same row, or it passes for a
    // row scrolled out of view.
    Node* rowPart(int index, const std::string& path) const
    {
        Node* cell = row(index);
        return cell ? cell->getChildByPath(path) : nullptr;
    }
    void tapRowPart(int index, const std::string& path)
    {
        Node* node = rowPart(index, path);
        // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
        ASSERT_NE(node, nullptr) << path;
        driver.tap(HeadlessDriver::worldCentre(*node));
    }
    void tapTab(const std::string& name)
    {
        Node* tab = page->getChildByPath(std::string("root/") + name);
        ASSERT_NE(tab, nullptr) << name;
        driver.tap(HeadlessDriver::worldCentre(*tab));
    }
    void settle()
    {
        // Waits out both the glide after a release and the pull back from beyond an end. The limit
        // of 600 frames keeps a list that never rests from hanging the test.
        for (int frame = 0; frame < 600 && (view()->isDecelerating() || view()->isSettling()); ++frame) {
            driver.step();
        }
    }
    // A quick upward drag in the middle of the list: the rows move up.
    void fling(float distance)
    {
        // A negative distance drags downwards, towards the first row. The few steps leave the list
        // with speed at the release, so where it stops is known only after settle.
        driver.drag(Vec2(560.0f, 500.0f), Vec2(560.0f, 500.0f + distance), 4);
        settle();
    }
    float offsetY() const { return view()->getContentOffset().y; }
    // Gives the song's index, not its id, and -1 when no song has unlock type 1; callers use it as
    // an index without a further search.
    static int firstCoinSong()
    {
        for (int song = 0; song < Manager::getSongCount(); ++song) {
            if (Manager::getSongInfo(song).unlockType == 1) {
                return song;
            }
        }
        return -1;
    }
};

TEST_F(SongPageTest, ScrollsAllRowsEndToEndWithAtMostAScreenfulOfCells)
{
    ASSERT_EQ(table()->getShownSongs().size(), 131u);
    EXPECT_FLOAT_EQ(offsetY(), kTop) << "opens at its top with nothing stored";
    // Collects the tags of the play buttons. Cells are reused, so only 131 different tags prove
    // that each row was bound to a song of its own.
    std::set<int> seen;
    size_t mostCells = 0;
    // Runs after each drag and each gliding frame, because a row may be in view for a few frames
    // only and would be missed by looking just at the resting places.
    const auto look = [&] {
        mostCells = std::max(mostCells, view()->visibleCellCount());
        for (int index = 0; index < 131; ++index) {
            if (Node* play = rowPart(index, "playButton")) {
                seen.insert(play->getTag());
            }
        }
    };
    look();
    // The way is 27850 long and a drag covers about 600, so some 47 drags are enough even without
    // any glide. The limit of 80 only ends the loop for a list that has stopped moving.
    for (int drag = 0; drag < 80 && offsetY() < -0.5f; ++drag) {
        driver.drag(Vec2(130.0f, 300.0f), Vec2(130.0f, 900.0f), 6);
        look();
        for (int frame = 0; frame < 240 && (view()->isDecelerating() || view()->isSettling()); ++frame) {
            driver.step();
            look();
        }
    }
    EXPECT_NEAR(offsetY(), 0.0f, 0.5f) << "reached the last row";
    EXPECT_EQ(seen.size(), 131u) << "every row was built with its own song";
    // Six is the most that 970 can touch: for example 45 of one row, four whole rows making 880,
    // and 45 of another.
    EXPECT_LE(mostCells, 6u) << "970 / 220 rows in view, plus the ones half in";
    EXPECT_TRUE(previews.empty()) << "drags that began on a picture open no preview";
    // Compared exactly, as the resting offset has to be stored unchanged.
    EXPECT_EQ(Manager::getLevelSelectTableViewOffsetY(QzSongSortType::ALL), offsetY());
}

TEST_F(SongPageTest, TheStoredPositionComesBackOnANewPageAndAFlingPastTheEndKeepsOne)
{
    fling(500.0f);
    const float rest = offsetY();
    // The position must lie strictly between the two ends, otherwise a page that always opened at
    // an end could pass the check below.
    ASSERT_GT(rest, kTop) << "the fling moved the list";
    ASSERT_LT(rest, 0.0f);
    EXPECT_FLOAT_EQ(Manager::getLevelSelectTableViewOffsetY(QzSongSortType::ALL), rest);
    openPage();
    EXPECT_FLOAT_EQ(offsetY(), rest);

    // Close to the end, a strong fling runs past it: the settled end is kept.
    view()->setContentOffset(Vec2(0.0f, -200.0f));
    // Only 200 is left to the end, so a drag of 600 carries the list beyond it and the bounds pull
    // it back to 0.
    fling(600.0f);
    EXPECT_FLOAT_EQ(offsetY(), 0.0f);
    // 0 is a real position, the last row at the bottom; only values above 0 mean that nothing is
    // stored.
    EXPECT_FLOAT_EQ(Manager::getLevelSelectTableViewOffsetY(QzSongSortType::ALL), 0.0f);
    openPage();
    EXPECT_FLOAT_EQ(offsetY(), 0.0f) << "the last row, not the top";
}

// A list shorter than the view keeps no position: dragged either way, it
// still opens at its top once it has grown past the view.
TEST_F(SongPageTest, AShortFavouritesListDraggedOpensAtItsTopOnceItHasGrown)
{
    // Tries both directions, with drags shorter than the view and drags nearly as long as it.
    for (const float distance : {300.0f, -300.0f, 900.0f, -900.0f}) {
        // Leaves songs 0 to 3 as favourites and also clears songs 4 to 11, which the round before
        // has added. Four rows make 880, less than the view's 970.
        for (int song = 0; song < 131; ++song) {
            Manager::setIsFavorite(song, song < 4);
        }
        // A new page opens on the songs tab, so the tap on favourites is a change and builds the
        // list from the marks just set.
        openPage();
        tapTab("Button_favorite");
        ASSERT_EQ(table()->getShownSongs().size(), 4u);
        fling(distance);
        const float stored = Manager::getLevelSelectTableViewOffsetY(QzSongSortType::FAVORITE);
        EXPECT_GT(stored, 0.0f) << distance << ": a short list stores no position";

        // Eight more favourites make twelve rows, 2640 high, so the list now exceeds the view and
        // its top lies at 970 - 2640 = -1670.
        for (int song = 4; song < 12; ++song) {
            Manager::setIsFavorite(song, true);
        }
        // Tapping the selected tab rebuilds nothing, so the list has to be left and entered again
        // to take in the new favourites.
        tapTab("Button_music");
        tapTab("Button_favorite");
        ASSERT_EQ(table()->getShownSongs().size(), 12u);
        EXPECT_FLOAT_EQ(offsetY(), 970.0f - 220.0f * 12) << distance << ": the first row at the top";
        openPage();
        tapTab("Button_favorite");
        EXPECT_FLOAT_EQ(offsetY(), 970.0f - 220.0f * 12) << distance << " on a new page";
        // Clears what the grown list may have stored, so that the next distance also starts with
        // nothing stored.
        Manager::setLevelSelectTableViewOffsetY(QzSongSortType::FAVORITE, song_list::kNothingStored);
    }
}

TEST_F(SongPageTest, TheMouseWheelScrollsTheListAndKeepsItsPosition)
{
    const Vec2 overList(360.0f, 600.0f);
    // A positive amount moves on towards the later rows, like an upward drag. The result tells
    // whether a scroll view took the wheel at that point.
    EXPECT_TRUE(engine::ScrollView::scrollWheelAt(driver.runningScene(), overList, 300.0f));
    EXPECT_FLOAT_EQ(offsetY(), kTop + 300.0f);
    EXPECT_FLOAT_EQ(Manager::getLevelSelectTableViewOffsetY(QzSongSortType::ALL), kTop + 300.0f);
    // From kTop + 300 this would lead to kTop - 700; the wheel is held at the end at once, without
    // running past it and settling.
    EXPECT_TRUE(engine::ScrollView::scrollWheelAt(driver.runningScene(), overList, -1000.0f));
    EXPECT_FLOAT_EQ(offsetY(), kTop) << "the wheel stops at the first row";
    EXPECT_FALSE(engine::ScrollView::scrollWheelAt(driver.runningScene(), Vec2(360.0f, 1200.0f), 100.0f))
        << "above the list, over the tabs";
}

TEST_F(SongPageTest, StoredOffsetsMapToWhereTheListOpens)
{
    // NaN compares false with every number, so a range check alone may let it through; the table
    // below pins where such a value opens.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One stored value, the height of the list that is opening, and the offset expected in a view
    // 970 high. Ten rows make 2200, so -5000 is raised to 970 - 2200 = -1230. Two rows make 440
    // and rest at 970 - 440 = 530, whatever was stored.
    struct Case {
        float stored, contentHeight, opens;
    } cases[] = {
        {1.0f, 220.0f * 131, kTop},                // nothing stored
        {-1000.0f, 220.0f * 131, -1000.0f},        // a position within the list
        {0.0f, 220.0f * 131, 0.0f},                // the last row at the bottom
        {-5000.0f, 220.0f * 10, 970.0f - 2200.0f}, // the list got shorter
        {-100.0f, 220.0f * 2, 530.0f},             // short content rests at its top
        {37.5f, 220.0f * 131, kTop},               // above 0 is nothing stored, whatever the list
        {530.0f, 220.0f * 131, kTop},              // as a short list once kept
        {1.0f, 220.0f * 2, 530.0f},
        {nan, 220.0f * 131, kTop}, // a damaged value
        {-inf, 220.0f * 131, kTop},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(song_list::RestoredOffsetY(c.stored, 970.0f, c.contentHeight), c.opens) << c.stored;
    }
    // The way back: the current offset and what is kept of it. For content higher than the view
    // the value is held between its top offset and 0, so 120 becomes 0 and kTop - 80 becomes kTop.
    // Shorter content gives kNothingStored, because its resting offset of 530 would mean nothing
    // to a longer list.
    struct Store {
        float current, contentHeight, stored;
    } stores[] = {
        {-700.0f, 220.0f * 131, -700.0f},
        {120.0f, 220.0f * 131, 0.0f},                    // run past the bottom end
        {kTop - 80.0f, 220.0f * 131, kTop},              // run past the top end
        {600.0f, 220.0f * 2, song_list::kNothingStored}, // short content rests at its top
        {-50.0f, 220.0f * 2, song_list::kNothingStored}, // whichever way it was dragged
    };
    for (const Store& s : stores) {
        EXPECT_FLOAT_EQ(song_list::OffsetToStore(s.current, 970.0f, s.contentHeight), s.stored) << s.current;
    }
}

TEST_F(SongPageTest, TabsListTheirSongsInSongOrder)
{
    // Built from the song data in rising order, so the comparison checks the order as well as the
    // choice of songs.
    std::vector<int> coinSongs;
    for (int song = 0; song < 131; ++song) {
        if (Manager::getSongInfo(song).unlockType == 1) {
            coinSongs.push_back(song);
        }
    }
    ASSERT_FALSE(coinSongs.empty());
    tapTab("Button_chart");
    EXPECT_EQ(table()->getSortType(), QzSongSortType::COIN);
    EXPECT_EQ(table()->getShownSongs(), coinSongs) << "bought or not";
    EXPECT_NE(rowPart(0, "hotSp"), nullptr) << "coin songs wear the HOT badge";

    tapTab("Button_favorite");
    EXPECT_TRUE(table()->getShownSongs().empty()) << "no favourites yet";
    // Marked in the order 77, 5 and expected as 5, 77: the list follows the song order, not the
    // order of marking.
    Manager::setIsFavorite(77, true);
    Manager::setIsFavorite(5, true);
    // Goes through ALL so that returning to FAVORITE is a change of type and reads the new marks.
    table()->setSortType(QzSongSortType::ALL);
    table()->setSortType(QzSongSortType::FAVORITE);
    EXPECT_EQ(table()->getShownSongs(), (std::vector<int>{5, 77}));

    // The even numbers from 0 to 130 are 66 songs, which gives the size, the second entry 2 and
    // the last entry 130.
    song_list::SetUnlockRule([](int song) { return song % 2 == 0; });
    table()->setSortType(QzSongSortType::UNLOCKED);
    ASSERT_EQ(table()->getShownSongs().size(), 66u);
    EXPECT_EQ(table()->getShownSongs()[1], 2);
    EXPECT_EQ(table()->getShownSongs().back(), 130);
}

// Each label reads on the face it stands on: white on the selected tab's
// blue, dark on the others' light grey, after every tap.
TEST_F(SongPageTest, EachTabLabelTakesTheColourOfItsFaceAfterEveryTap)
{
    const char* tabs[] = {"Button_music", "Button_chart", "Button_favorite"};
    const engine::Color4B onSelected(255, 255, 255, 255), onResting(93, 92, 101, 255);
    // First as the page opens, then after each tap.
    for (const std::string tapped :
         {"", "Button_chart", "Button_favorite", "Button_music", "Button_favorite"}) {
        if (!tapped.empty()) {
            tapTab(tapped);
        }
        driver.stepSeconds(0.2f);
        for (const char* tab : tabs) {
            // The empty name is the page as it opened, with the music tab selected. The right side
            // is a std::string, so this compares the text and not two pointers.
            const bool selected = tab == (tapped.empty() ? std::string("Button_music") : tapped);
            Node* face = page->getChildByPath(std::string("root/") + tab + "/bg");
            auto* label = dynamic_cast<engine::Text*>(
                page->getChildByPath(std::string("root/") + tab + "/bg/Text_name"));
            ASSERT_NE(label, nullptr) << tab;
            EXPECT_TRUE(showsFrame(face, selected ? "song_ui_button_1.png" : "song_ui_button_2.png")) << tab;
            EXPECT_EQ(label->getTextColor(), selected ? onSelected : onResting)
                << tapped << " tapped, " << tab;
        }
    }
}

TEST_F(SongPageTest, AFavouriteToggledOnARowShowsInTheFavouritesTab)
{
    // On the songs tab the row number is the song number, so row 2 marks song 2.
    tapRowPart(2, "favoriteButton");
    EXPECT_TRUE(Manager::getIsFavorite(2));
    EXPECT_TRUE(showsFrame(rowPart(2, "favoriteButton/icon"), "song_ui_icon_favorites1.png"));
    EXPECT_TRUE(showsFrame(rowPart(1, "favoriteButton/icon"), "song_ui_icon_favorites2.png"));

    tapTab("Button_favorite");
    ASSERT_EQ(table()->getShownSongs(), (std::vector<int>{2}));
    // In the favourites list the same song stands in row 0. Taking the mark off changes the
    // Manager at once but not the list already shown.
    tapRowPart(0, "favoriteButton");
    EXPECT_FALSE(Manager::getIsFavorite(2));
    EXPECT_EQ(table()->getShownSongs(), (std::vector<int>{2})) << "the row stays until the list is rebuilt";
    tapRowPart(0, "favoriteButton");
    EXPECT_TRUE(Manager::getIsFavorite(2));

    // Releasing on the tab already selected rebuilds nothing.
    Manager::setIsFavorite(9, true);
    tapTab("Button_favorite");
    EXPECT_EQ(table()->getShownSongs(), (std::vector<int>{2}));
    openPage();
    EXPECT_EQ(table()->getSortType(), QzSongSortType::ALL) << "a new page opens on the songs tab";
}

TEST_F(SongPageTest, RowsShowTheirRecordLockAndNumber)
{
    // The first argument is the star count, the second the slot from 1 to 3. Up to 3 the slots
    // show stars. Above 3 they show crowns, and count - 3 of them take crown2: with 4 that is slot
    // 1 only, with 6 all three.
    EXPECT_EQ(music_row::StarFrame(0, 1), "song_ui_icon_star1.png");
    EXPECT_EQ(music_row::StarFrame(3, 3), "song_ui_icon_star2.png");
    EXPECT_EQ(music_row::StarFrame(4, 1), "song_ui_icon_crown2.png");
    EXPECT_EQ(music_row::StarFrame(4, 2), "song_ui_icon_crown1.png");
    EXPECT_EQ(music_row::StarFrame(6, 3), "song_ui_icon_crown2.png");

    // The 4 is the count that StarFrame turns into one crown2 followed by crown1 in the row checks
    // below.
    Manager::setGameRecrod(1, Record{500, 4});
    const int coinSong = firstCoinSong();
    ASSERT_GT(coinSong, 0);
    // A level song and the first coin song locked, everything else playable.
    song_list::SetUnlockRule([coinSong](int song) {
        return song != 3 && (song != coinSong || engine::UserDefault::getInstance().getBool(
                                                     "_i_u_s_i_" + std::to_string(song) + "_", false));
    });
    // The rows were bound before the record and the rule were set, so they have to be bound again
    // to show either.
    table()->refreshView(false);

    EXPECT_TRUE(showsFrame(rowPart(1, "star1"), "song_ui_icon_crown2.png"));
    EXPECT_TRUE(showsFrame(rowPart(1, "star2"), "song_ui_icon_crown1.png"));
    EXPECT_EQ(rowPart(1, "lockIcon"), nullptr);
    auto* number = dynamic_cast<engine::Text*>(rowPart(1, "slotNumText"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), std::to_string(Manager::getSongInfo(1).id));

    // The locked level song: grey "Level n", no touches, no stars, no rank.
    EXPECT_NE(rowPart(3, "lockIcon"), nullptr);
    EXPECT_EQ(rowPart(3, "star1"), nullptr);
    EXPECT_EQ(rowPart(3, "slotNumText"), nullptr);
    // Unlike the stars and the number, which are absent from a locked row, the rank button is
    // still there and only hidden.
    engine::Node* rankButton = rowPart(3, "rankButton");
    ASSERT_NE(rankButton, nullptr);
    EXPECT_FALSE(rankButton->isVisible());
    auto* levelButton = dynamic_cast<engine::Button*>(rowPart(3, "playButton"));
    ASSERT_NE(levelButton, nullptr);
    EXPECT_FALSE(levelButton->isTouchEnabled());
    EXPECT_EQ(levelButton->getColor(), engine::Color3B(200, 200, 200));
    // For a song locked by level, unlockValue is the level shown; for a coin song the same field
    // is the price.
    EXPECT_EQ(dynamic_cast<engine::Text*>(rowPart(3, "playButton/buttonText"))->getString(),
              "Level " + std::to_string(Manager::getSongInfo(3).unlockValue));
    auto* lockedName = dynamic_cast<engine::Text*>(rowPart(3, "nameText"));
    EXPECT_EQ(lockedName->getTextColor().a, 200);

    // Scrolled on, a recycled row becomes song 103 with its own look.
    view()->setContentOffset(Vec2(0.0f, kTop + 220.0f * 100.0f));
    // The offset is now -5850, which puts row 100 at the top of the view, so row 103 is among the
    // rows shown. The frame lets the table fill its cells.
    driver.step();
    Node* row103 = row(103);
    ASSERT_NE(row103, nullptr);
    auto* number103 = dynamic_cast<engine::Text*>(row103->getChildByName("slotNumText"));
    ASSERT_NE(number103, nullptr);
    // Numbers of three digits are narrowed to 0.8. The test goes by the id, which is what the
    // label shows, not by the row.
    EXPECT_FLOAT_EQ(number103->getScaleX(), Manager::getSongInfo(103).id >= 100 ? 0.8f : 1.0f);
    EXPECT_EQ(row103->getChildByName("lockIcon"), nullptr);
    EXPECT_EQ(row103->getChildByName("hotSp") != nullptr, Manager::getSongInfo(103).unlockType == 1);
}

TEST_F(SongPageTest, LongTitlesAreSqueezedAndARecycledRowSpringsBack)
{
    auto* name = dynamic_cast<engine::Text*>(rowPart(0, "nameText"));
    ASSERT_NE(name, nullptr);
    // Leaves a text on the label that is too long, so the refresh has something to undo.
    name->setString("An extraordinarily long song title that cannot possibly fit the row");
    table()->refreshView(false); // rebinds the row with its real, short title
    // Looked up again, since the refresh may have given the row another cell.
    name = dynamic_cast<engine::Text*>(rowPart(0, "nameText"));
    EXPECT_FLOAT_EQ(name->getScaleX(), 1.0f);
    for (int song = 0; song < 131; ++song) {
        // Brings each song to the top of the view in turn. From song 127 on the sum would exceed
        // 0, so the offset stays at 0, where the last rows are in view anyway.
        view()->setContentOffset(Vec2(0.0f, std::min(0.0f, kTop + 220.0f * static_cast<float>(song))));
        driver.step();
        auto* label = dynamic_cast<engine::Text*>(rowPart(song, "nameText"));
        ASSERT_NE(label, nullptr) << song;
        // The content size is the width before scaling. A title 550 wide gets 440 / 550 = 0.8 and
        // so fills exactly 440; one of 440 or less keeps scale 1.
        const float width = label->getContentSize().width;
        EXPECT_FLOAT_EQ(label->getScaleX(), width > 440.0f ? 440.0f / width : 1.0f) << song;
        EXPECT_LE(width * label->getScaleX(), 440.5f) << song;
    }
}

TEST_F(SongPageTest, ACoinSongIsBoughtOnceOnItsPlayButtonThenPlays)
{
    const int coinSong = firstCoinSong();
    const int price = Manager::getSongInfo(coinSong).unlockValue;
    ASSERT_GT(price, 0);
    // Coin songs count as locked until their flag is in the UserDefault. The purchase has to write
    // that same flag for IsSongUnlocked to change below.
    song_list::SetUnlockRule([](int song) {
        return Manager::getSongInfo(song).unlockType != 1 ||
               engine::UserDefault::getInstance().getBool("_i_u_s_i_" + std::to_string(song) + "_", false);
    });
    tapTab("Button_chart");
    ASSERT_EQ(table()->getShownSongs().front(), coinSong);
    // Kept across the purchase on purpose: the same label has to change from the price to Play,
    // without a new row being built.
    auto* label = dynamic_cast<engine::Text*>(rowPart(0, "playButton/buttonText"));
    EXPECT_EQ(label->getString(), "x" + std::to_string(price));
    EXPECT_NE(rowPart(0, "playButton/buttonCoinIcon"), nullptr);

    // One coin short: the page is asked to report it, and neither the coins nor the lock may
    // change.
    Manager::setCoinNumber(price - 1);
    tapRowPart(0, "playButton");
    EXPECT_EQ(coinsAsked, 1);
    EXPECT_EQ(Manager::getCoinNumber(), price - 1);
    EXPECT_FALSE(song_list::IsSongUnlocked(coinSong));

    // Exactly the price is enough and leaves 0.
    Manager::setCoinNumber(price);
    tapRowPart(0, "playButton");
    EXPECT_TRUE(song_list::IsSongUnlocked(coinSong));
    EXPECT_EQ(Manager::getCoinNumber(), 0);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::USER_COIN_UNLOCK_SONGS), 1);
    EXPECT_EQ(label->getString(), "Play");
    EXPECT_EQ(rowPart(0, "playButton/buttonCoinIcon"), nullptr);
    EXPECT_NE(rowPart(0, "lockIcon"), nullptr) << "the rest of the row waits for a rebuild";
    EXPECT_TRUE(plays.empty());

    driver.stepSeconds(0.3f); // the flip
    tapRowPart(0, "playButton");
    EXPECT_EQ(plays, (std::vector<int>{coinSong}));
    EXPECT_EQ(Manager::getCoinNumber(), 0) << "bought once";
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::USER_COIN_UNLOCK_SONGS), 1);

    // Once a song starts, play and picture take nothing; the marks still work.
    tapRowPart(1, "playButton");
    // Song one of this list has already been sent to play, so neither the button nor the picture
    // of another row may add a request.
    tapRowPart(1, "frame/picture");
    EXPECT_EQ(plays.size(), 1u);
    EXPECT_TRUE(previews.empty());
    tapRowPart(1, "favoriteButton");
    EXPECT_TRUE(Manager::getIsFavorite(table()->getShownSongs()[1]));
}

TEST_F(SongPageTest, ASongBoughtInTheUnlockDialogShowsUnlockedInItsRowAtOnce)
{
    const int coinSong = firstCoinSong();
    song_list::SetUnlockRule([](int song) {
        return Manager::getSongInfo(song).unlockType != 1 ||
               engine::UserDefault::getInstance().getBool("_i_u_s_i_" + std::to_string(song) + "_", false);
    });
    tapTab("Button_chart");
    // Moves the list a little off its top, so that a refresh which jumped back to the top would be
    // noticed.
    view()->setContentOffset(Vec2(0.0f, offsetY() + 10.0f));
    const float before = offsetY();
    ASSERT_NE(rowPart(0, "lockIcon"), nullptr);
    // Gives just the price, so the yes button can buy without asking for more coins.
    Manager::setCoinNumber(Manager::getSongInfo(coinSong).unlockValue);

    // The page's refresh, as the preview hands it on, runs on the result.
    SongsUnlockDialogLayer* dialog = SongsUnlockDialogLayer::create(coinSong);
    base->initDialogLayer(dialog);
    dialog->resultCallback = [this](bool bought) {
        if (bought) {
            page->refreshView();
        }
    };
    // Gives the dialog time to come in before its button is located and tapped.
    driver.stepSeconds(0.5f);
    driver.tap(HeadlessDriver::worldCentre(*dialog->getChildByPath("root/bg/yesButton")));
    // No extra wait follows the tap: the result callback has refreshed the row by now, unlike a
    // purchase on the row itself, which leaves the lock icon in place.
    EXPECT_EQ(rowPart(0, "lockIcon"), nullptr);
    EXPECT_NE(rowPart(0, "star1"), nullptr);
    EXPECT_EQ(dynamic_cast<engine::Text*>(rowPart(0, "playButton/buttonText"))->getString(), "Play");
    EXPECT_FLOAT_EQ(offsetY(), before) << "the list stays where it was";
    EXPECT_EQ(table()->getShownSongs().front(), coinSong);
}

TEST_F(SongPageTest, APictureTapAsksForThePreviewButADragDoesNot)
{
    Node* picture = rowPart(1, "frame/picture");
    ASSERT_NE(picture, nullptr);
    const Vec2 at = HeadlessDriver::worldCentre(*picture);
    driver.tap(at);
    EXPECT_EQ(previews, (std::vector<int>{1}));
    // Starts on the same picture as the tap, but the movement makes it a scroll, so the count of
    // previews stays at 1.
    driver.drag(at, at + Vec2(0.0f, 40.0f), 3);
    settle();
    EXPECT_EQ(previews.size(), 1u);

    // The preview's refresh function reloads the rows in place.
    std::function<void()> refresh;
    // Replaces the recorder set by openPage, so previews takes no more entries; the refresh
    // function is kept to be called by hand.
    page->auditionCallback = [&](int, std::function<void()> again) { refresh = std::move(again); };
    view()->setContentOffset(Vec2(0.0f, -3000.0f));
    driver.step();
    // (-3000 + 27850) / 220 is 112.95, so row 112 is cut off at the top and row 113 is the first
    // one wholly in view and safe to tap at its picture.
    const int shown = static_cast<int>((-3000.0f - kTop) / 220.0f) + 1;
    tapRowPart(shown, "frame/picture");
    ASSERT_TRUE(refresh);
    refresh();
    EXPECT_FLOAT_EQ(offsetY(), -3000.0f);
    EXPECT_EQ(table()->getShownSongs().size(), 131u);
}

TEST_F(SongPageTest, ARowsRankButtonOpensThatSongsGlobalRankingWhichTheBackKeyCloses)
{
    tapRowPart(1, "rankButton");
    EXPECT_EQ(Manager::getCurRankSongIndex(), 1);
    ASSERT_EQ(base->getDialogStack().size(), 1u);
    auto* ranking = dynamic_cast<RankingLayer*>(base->getDialogStack().back().get());
    ASSERT_NE(ranking, nullptr);
    // Keeps the layer alive after the base has let go of it, so its parent can still be read at
    // the end.
    const engine::RefPtr<RankingLayer> keep(ranking);
    EXPECT_EQ(ranking->getTitle()->getString(), Manager::getSongInfo(1).name);
    EXPECT_EQ(ranking->getParent(), base);

    driver.backKey();
    // The stack is emptied by the key itself, while the layer stays on screen until it has slid
    // out.
    EXPECT_TRUE(base->getDialogStack().empty());
    driver.stepSeconds(0.6f);
    EXPECT_EQ(ranking->getParent(), nullptr) << "slid out and removed";
}

TEST_F(SongPageTest, EntranceFliesTheRowsInTopFirstAndFadesTheTabsIn)
{
    page->showAction(true);
    driver.step();
    Node* first = row(0);
    Node* second = row(1);
    EXPECT_FLOAT_EQ(first->getPositionX(), -683.0f);
    // At 0.2 s the first row, due at 0.15 s, is on its way, and the second, due at 0.3 s, still
    // waits outside.
    driver.stepSeconds(0.2f);
    EXPECT_GT(first->getPositionX(), -683.0f) << "the top row after 0.15 s";
    EXPECT_FLOAT_EQ(second->getPositionX(), -683.0f) << "the next one 0.15 s later";
    driver.stepSeconds(1.5f);
    EXPECT_NEAR(first->getPositionX(), 0.0f, 0.01f);
    EXPECT_NEAR(second->getPositionX(), 0.0f, 0.01f);
    EXPECT_EQ(page->getChildByPath("root/Button_music")->getOpacity(), 255);
}

TEST_F(SongPageTest, DamagedStoreAndMissingPicturesShowWhatTheyCan)
{
    // Both values are text that cannot be read as what they should hold. They are written before
    // openPage, because a new page reads the store as it opens.
    engine::UserDefault::getInstance().setString("__levelselect__tableview__offset__y__type__0__key__",
                                                 "garbage");
    engine::UserDefault::getInstance().setString("_i_f_s_4_", "yes?");
    openPage();
    EXPECT_FLOAT_EQ(offsetY(), kTop);
    EXPECT_EQ(table()->getShownSongs().size(), 131u);

    // Empties the whole cache, so the rows bound by the refresh find no frame for their pictures.
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    table()->refreshView(true);
    driver.step();
    auto* picture = dynamic_cast<engine::ImageView*>(rowPart(0, "frame/picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->hasPicture());
    auto* name = dynamic_cast<engine::Text*>(rowPart(0, "nameText"));
    EXPECT_EQ(name->getString(), Manager::getSongInfo(0).name) << "the texts still show";
}

} // namespace
