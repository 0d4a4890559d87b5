// The unlock, daily reward and rating dialogs, driven by touches and the
// back key on the shipped layouts and texts.
#include "dialogs/CommentDialogLayer.h"
#include "dialogs/DailyRewardDialogLayer.h"
#include "dialogs/SongsUnlockDialogLayer.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Text.h"
#include "plugins/host/TestHost.h"
#include "state/Manager.h"
#include "state/SongListOrder.h"
#include "support/DialogTest.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using gametest::DialogTest;

// A failed lookup comes back as a string that holds the path, so a mismatch in EXPECT_EQ names the
// node that was not found and no null pointer is read.
std::string textAt(engine::Node* from, const std::string& path)
{
    auto* text = from->getChildByPath<engine::Text>(path);
    return text ? text->getString() : "<missing " + path + ">";
}

// ---- song unlock ----

struct SongsUnlockDialogTest : DialogTest {
    int coinSong = -1;
    int levelSong = -1;
    std::vector<bool> results;

    void SetUp() override
    {
        DialogTest::SetUp();
        // The walk runs from the highest index down, so later hits overwrite earlier ones and the
        // lowest index of each kind remains. With unlock types 0, 1, 0, 1 the result is levelSong
        // 0 and coinSong 1. Types other than 1 all count as level songs, and an index stays -1 if
        // its kind does not occur.
        for (int song = Manager::getSongCount() - 1; song >= 0; --song) {
            (Manager::getSongInfo(song).unlockType == 1 ? coinSong : levelSong) =
                song; // the first of each kind
        }
        // Locked until bought, as the dialog's callers see it.
        song_list::SetUnlockRule([](int song) {
            // The flag for song 5 is stored under "_i_u_s_i_5_". The default of false makes a song
            // without a stored flag count as locked, and the store is read again on each call, so
            // a purchase made during a test shows at once.
            return engine::UserDefault::getInstance().getBool("_i_u_s_i_" + std::to_string(song) + "_",
                                                              false);
        });
    }
    void TearDown() override
    {
        // The rule is set through a free function and not held by the fixture, so it has to be
        // taken out here or it would carry over into later tests.
        song_list::SetUnlockRule(nullptr);
        DialogTest::TearDown();
    }
    SongsUnlockDialogLayer* openFor(int song)
    {
        SongsUnlockDialogLayer* dialog = open(SongsUnlockDialogLayer::create(song));
        // Each answer is appended, so the tests can check both the value and how often the
        // callback ran; an empty vector means it never did.
        dialog->resultCallback = [this](bool bought) { results.push_back(bought); };
        settle();
        return dialog;
    }
    int unlocks() { return Manager::getAchievementCollectNumber(AchievementType::USER_COIN_UNLOCK_SONGS); }
};

TEST_F(SongsUnlockDialogTest, ALevelSongOnlyTellsTheLevelItNeeds)
{
    const SongBasicInfo info = Manager::getSongInfo(levelSong);
    SongsUnlockDialogLayer* dialog = openFor(levelSong);
    EXPECT_EQ(textAt(dialog, "root/bg/contentText"),
              "Reach level " + std::to_string(info.unlockValue) + " to unlock '" + info.name + "'.");
    // The two kinds of song get different buttons: ok alone for a level song, yes and no for a
    // coin song. The unused ones must be absent from the tree, not just hidden, because the lookup
    // has to return null.
    EXPECT_EQ(dialog->getChildByPath("root/bg/yesButton"), nullptr);
    EXPECT_EQ(dialog->getChildByPath("root/bg/noButton"), nullptr);
    const int coins = Manager::getCoinNumber();
    ASSERT_TRUE(tapIn(dialog, "root/bg/okButton"));
    settle();
    EXPECT_EQ(Manager::getCoinNumber(), coins);
    EXPECT_FALSE(song_list::IsSongUnlocked(levelSong));
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(base->getDialogStack().empty());
}

TEST_F(SongsUnlockDialogTest, YesWithTheExactPriceBuysTheSongOnceEvenWhenTappedTwice)
{
    const SongBasicInfo info = Manager::getSongInfo(coinSong);
    // The balance equals the price, which is the lowest amount that still buys; the purchase must
    // leave exactly 0.
    Manager::setCoinNumber(info.unlockValue);
    SongsUnlockDialogLayer* dialog = openFor(coinSong);
    EXPECT_EQ(textAt(dialog, "root/bg/contentText"),
              "Spend " + std::to_string(info.unlockValue) + " coins to unlock '" + info.name + "'?");
    EXPECT_EQ(dialog->getChildByPath("root/bg/okButton"), nullptr);
    // Closing removes the dialog from its parent, so this reference keeps it alive for the
    // getParent() check at the end.
    engine::RefPtr<SongsUnlockDialogLayer> keep(dialog);
    ASSERT_TRUE(tapIn(dialog, "root/bg/yesButton"));
    // Nothing settles between the two taps, so the second one reaches a dialog that is still
    // closing. A repeated purchase would show up as a second result, a second toast or an unlock
    // count of 2.
    ASSERT_TRUE(tapIn(dialog, "root/bg/yesButton")) << "a second tap while it closes";
    EXPECT_TRUE(song_list::IsSongUnlocked(coinSong));
    EXPECT_EQ(Manager::getCoinNumber(), 0);
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_EQ(unlocks(), 1);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Unlocked!"}));
    settle();
    EXPECT_EQ(dialog->getParent(), nullptr) << "closed";
}

TEST_F(SongsUnlockDialogTest, OneCoinShortOnlyReportsAndStaysOpen)
{
    // This is the other side of the price limit: for a price of 300 the balance would be 299. The
    // refusal must report false, take no coins and leave the dialog on the stack.
    Manager::setCoinNumber(Manager::getSongInfo(coinSong).unlockValue - 1);
    SongsUnlockDialogLayer* dialog = openFor(coinSong);
    ASSERT_TRUE(tapIn(dialog, "root/bg/yesButton"));
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_EQ(Manager::getCoinNumber(), Manager::getSongInfo(coinSong).unlockValue - 1);
    EXPECT_FALSE(song_list::IsSongUnlocked(coinSong));
    EXPECT_EQ(unlocks(), 0);
    EXPECT_EQ(base->getDialogStack().size(), 1u);

    // The back key closes it without a result.
    driver.backKey();
    settle();
    // The one entry is the false from the refused purchase; closing with the back key adds nothing
    // to it.
    EXPECT_EQ(results.size(), 1u);
    EXPECT_TRUE(base->getDialogStack().empty());
}

TEST_F(SongsUnlockDialogTest, AnUnlockedSongChargesNothing)
{
    Manager::unlockSong(coinSong);
    // The balance is set after the unlock, so the check for 5000 covers the dialog alone. The
    // callback still reports true, as the song is available, but the purchase counter stays at 0.
    Manager::setCoinNumber(5000);
    SongsUnlockDialogLayer* dialog = openFor(coinSong);
    ASSERT_TRUE(tapIn(dialog, "root/bg/yesButton"));
    EXPECT_EQ(Manager::getCoinNumber(), 5000);
    EXPECT_EQ(unlocks(), 0);
    EXPECT_EQ(results, (std::vector<bool>{true}));
}

// ---- daily reward ----

double noonUtc(int year, int month, int day)
{
    // std::tm counts years from 1900 and months from 0, so 26 February 2027 is stored as 127, 1,
    // 26. The empty braces set minutes and seconds to zero.
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = 12;
    // timegm reads the fields as UTC whatever the machine's time zone, and the factor turns
    // seconds into the milliseconds the clock takes. Noon is twelve hours from either midnight, so
    // a zone less than twelve hours off still has the same date.
    return static_cast<double>(timegm(&date)) * 1000.0;
}

struct DailyRewardDialogTest : DialogTest {
    // Opens the dialog, checks what it offers, claims, and returns the coins paid.
    int claimOn(int year, int month, int day, int offeredDay)
    {
        // The date is set before the dialog is created, so the offer is worked out for that day.
        driver.clock().setWallMillis(noonUtc(year, month, day));
        const int before = Manager::getCoinNumber();
        DailyRewardDialogLayer* dialog = open(DailyRewardDialogLayer::create());
        settle();
        EXPECT_EQ(textAt(dialog, "root/bg/numText"), "+" + std::to_string(offeredDay * 100));
        EXPECT_EQ(textAt(dialog, "root/bg/contentText"),
                  "Days signed in a row: " + std::to_string(offeredDay));
        // Earlier sounds are dropped so that the count covers just the two taps, of which one may
        // play the note.
        driver.sounds().clear();
        EXPECT_TRUE(tapIn(dialog, "root/bg/getButton"));
        EXPECT_TRUE(tapIn(dialog, "root/bg/getButton")) << "a second tap while it closes";
        EXPECT_EQ(driver.sounds().playCount("end_get_star.mp3"), 1u);
        settle(1.0f);
        EXPECT_TRUE(base->getDialogStack().empty());
        return Manager::getCoinNumber() - before;
    }
};

TEST_F(DailyRewardDialogTest, TodaysRewardIsPaidOncePerDayOverARunOfDates)
{
    driver.clock().setWallMillis(noonUtc(2027, 2, 26));
    EXPECT_EQ(Manager::getCurContinuousDailyRewardDay(), 0) << "the very first call starts the count";
    // The rows build on each other through the stored streak, so their order matters. From 27
    // February the offers run 1, 2, 3 up to 1 March, then the jump to 4 March starts again at 1. A
    // row with offer 0 still goes through claimOn, so that dialog must show "+0", play its note
    // once and close without paying.
    struct Day {
        int year, month, day, offered, paid;
    } days[] = {
        {2027, 2, 27, 1, 100},                          // next day
        {2027, 2, 27, 0, 0},                            // reopened the same day: nothing more
        {2027, 2, 28, 2, 200},                          // streak
        {2027, 3, 1, 3, 300},                           // across the end of a short February
        {2027, 3, 4, 1, 100},                           // a gap restarts the streak
        {2027, 12, 31, 1, 100},                         // another gap
        {2028, 1, 1, 2, 200},                           // New Year keeps the streak
        {2028, 2, 28, 1, 100},  {2028, 2, 29, 2, 200},  // the leap day
        {2028, 3, 1, 3, 300},   {2028, 12, 31, 1, 100}, // day 366 of a leap year
        {2029, 1, 1, 2, 200},
    };
    for (const Day& d : days) {
        EXPECT_EQ(claimOn(d.year, d.month, d.day, d.offered), d.paid)
            << d.year << "-" << d.month << "-" << d.day;
    }
}

TEST_F(DailyRewardDialogTest, TheBackKeyClosesWithoutAClaimAndTheRewardWaits)
{
    driver.clock().setWallMillis(noonUtc(2027, 5, 1));
    // This first call starts the count on 1 May, so that a reward for day 1 is waiting on 2 May.
    Manager::getCurContinuousDailyRewardDay();
    driver.clock().setWallMillis(noonUtc(2027, 5, 2));
    const int before = Manager::getCoinNumber();
    open(DailyRewardDialogLayer::create());
    settle();
    driver.sounds().clear();
    driver.press(engine::HeadlessDriver::worldCentre(
        *base->getDialogStack().back()->getChildByPath("root/bg/getButton")));
    driver.step();
    EXPECT_EQ(driver.sounds().plays().size(), 0u) << "no click note on press";
    // The finger is lifted near the corner of the screen, away from the button it pressed, so the
    // press must not turn into a claim.
    driver.release(engine::Vec2(5.0f, 5.0f));
    driver.step();
    driver.backKey();
    settle(1.0f);
    EXPECT_EQ(Manager::getCoinNumber(), before);
    EXPECT_EQ(Manager::getCurContinuousDailyRewardDay(), 1);
}

// ---- rating ----

struct CommentDialogTest : DialogTest {
    std::shared_ptr<host::TestHost> host = std::make_shared<host::TestHost>();
    CommentDialogLayer* dialog = nullptr;

    void SetUp() override
    {
        DialogTest::SetUp();
        host::HostActivityClass::setInstance(host);
        dialog = open(CommentDialogLayer::create());
        settle();
    }
    void TearDown() override
    {
        // The host is installed as a global instance, so it is removed before the next test can
        // reach it.
        host::HostActivityClass::setInstance(nullptr);
        DialogTest::TearDown();
    }
    void touchStarsAt(float fraction)
    {
        engine::Node* frame = dialog->getChildByPath("root/bg/starsFrame");
        const engine::Size size = frame->getContentSize();
        driver.tap(frame->convertToWorldSpace(engine::Vec2(size.width * fraction, size.height / 2.0f)));
    }
};

TEST_F(CommentDialogTest, StarsFollowWhereTheFrameIsTouched)
{
    // The lower edge of a step belongs to the higher count: 0.24 gives one star and 0.25 two, 0.84
    // gives four and 0.85 five. Fractions outside 0 to 1, here -3 and 4, are held to one and five
    // stars.
    struct Case {
        float fraction;
        int stars;
    } cases[] = {{0.24f, 1}, {0.25f, 2}, {0.44f, 2}, {0.45f, 3},
                 {0.84f, 4}, {0.85f, 5}, {-3.0f, 1}, {4.0f, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(CommentDialogLayer::starsAt(c.fraction), c.stars) << c.fraction;
    }
    EXPECT_EQ(dialog->getStar(), 5) << "opens with five";
    touchStarsAt(0.30f);
    EXPECT_EQ(dialog->getStar(), 2);
    // A drag from inside far to the left keeps one star.
    engine::Node* frame = dialog->getChildByPath("root/bg/starsFrame");
    // The drag begins inside the frame and ends left of the screen. Its end lies at a negative
    // fraction of the width, which is held to one star.
    driver.drag(frame->convertToWorldSpace(engine::Vec2(300.0f, 50.0f)), engine::Vec2(-200.0f, 640.0f), 5);
    EXPECT_EQ(dialog->getStar(), 1);
    // A touch outside the frame changes nothing.
    driver.tap(frame->convertToWorldSpace(engine::Vec2(400.0f, 300.0f)));
    EXPECT_EQ(dialog->getStar(), 1);
}

TEST_F(CommentDialogTest, OkWithFiveStarsOpensTheRatingPageOnce)
{
    engine::RefPtr<CommentDialogLayer> keep(dialog);
    ASSERT_TRUE(tapIn(dialog, "root/bg/okButton"));
    ASSERT_TRUE(tapIn(dialog, "root/bg/okButton")) << "a second tap while it closes";
    EXPECT_EQ(host->callCount("showComment"), 1);
    EXPECT_TRUE(Manager::getIsShowComment());
    EXPECT_TRUE(toasts().empty());
}

TEST_F(CommentDialogTest, OkWithThreeStarsOnlyThanks)
{
    dialog->setStar(3);
    ASSERT_TRUE(tapIn(dialog, "root/bg/okButton"));
    EXPECT_EQ(host->callCount("showComment"), 0);
    // The flag is set here as it is with five stars, although no rating page was opened: it
    // records that the player answered, not where that led.
    EXPECT_TRUE(Manager::getIsShowComment());
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Thanks for your rating."}));
}

TEST_F(CommentDialogTest, CloseAndTheBackKeyStoreNothing)
{
    ASSERT_TRUE(tapIn(dialog, "root/bg/closeButton"));
    settle(1.0f);
    EXPECT_FALSE(Manager::getIsShowComment());
    // The first dialog is gone after the close button, so a new one is opened to try the back key
    // by itself.
    dialog = open(CommentDialogLayer::create());
    driver.backKey();
    settle(1.0f);
    EXPECT_FALSE(Manager::getIsShowComment());
    EXPECT_EQ(host->callCount("showComment"), 0);
    EXPECT_TRUE(base->getDialogStack().empty());
}

} // namespace
