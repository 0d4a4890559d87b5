/*
 * Drives the continue dialog in a headless run of the game and checks its price, countdown, single
 * close and video button. The fixture puts a Base layer into a running scene; open() pushes the
 * dialog onto that layer's stack and routes its two callbacks into continues and cancels. The
 * tests then move time with the driver, tap nodes found by path, and read back coins, digit text
 * and the dialog stack. A scripted ad plugin is installed before the ad manager starts, so the
 * tests decide when a rewarded video is available.
 */
#include "dialogs/ContinueGameDialogLayer.h"

#include "engine/core/Scene.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/AdMobManager.h"
#include "plugins/ads/ScriptedAdPlugin.h"
#include "state/Manager.h"
#include "support/ShippedGameTest.h"
#include "ui/Base.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using engine::Button;
using engine::Text;

// The dialog as the normal game opens it after a miss, with a scripted ad kit.
struct ContinueGameDialogLayerTest : gametest::ShippedGameTest {
    Base* layer = nullptr;
    // Raw pointer. Once the dialog has left the layer it stays readable only through the reference
    // in keep, which open() sets. Tests that call create() themselves have no such reference and
    // must not touch the dialog after it has closed.
    ContinueGameDialogLayer* dialog = nullptr;
    engine::RefPtr<ContinueGameDialogLayer> keep; // the test looks at it after it is gone
    // One entry per continueCallback call, in order: true when the coins were paid, false when
    // there were too few.
    std::vector<bool> continues;
    int cancels = 0;
    std::shared_ptr<ads::ScriptedAdPlugin> plugin;

    void SetUp() override
    {
        ShippedGameTest::SetUp();
        loadGameData();
        loadSpriteSheets();
        // The plugin becomes current before the manager's init(), so init() already runs with the
        // scripted one in place.
        plugin = std::make_shared<ads::ScriptedAdPlugin>();
        ads::AdPlugin::setCurrent(plugin);
        AdMobManager::getInstance()->init();
        engine::Scene* scene = engine::Scene::create();
        layer = Base::create();
        scene->addChild(layer);
        driver.runScene(scene);
    }
    void TearDown() override
    {
        // The fixture's shared_ptr keeps the plugin alive beyond this function, so its listener is
        // cut explicitly before the plugin stops being the current one.
        plugin->setListener(nullptr);
        ads::AdPlugin::setCurrent(nullptr);
        ShippedGameTest::TearDown();
    }

    // Clears the records of the previous dialog, so a test can call this several times. The half
    // second at the end counts towards the eight-second countdown: a test that goes on from here
    // has 7.5 s left.
    void open(int continueCount)
    {
        continues.clear();
        cancels = 0;
        dialog = ContinueGameDialogLayer::create(continueCount);
        ASSERT_NE(dialog, nullptr);
        keep = dialog;
        layer->initDialogLayer(dialog);
        // The callbacks are set before any time is stepped, so a close or a payment cannot happen
        // unrecorded.
        dialog->continueCallback = [this](bool paid) { continues.push_back(paid); };
        dialog->cancelCallback = [this] { ++cancels; };
        driver.stepSeconds(0.5f); // opened
    }
    engine::Node* node(const std::string& path) const { return dialog->getChildByPath(path); }
    // Null when the node is missing and also when it has another type, since dynamic_cast passes a
    // null pointer through.
    template <typename T> T* node(const std::string& path) const { return dynamic_cast<T*>(node(path)); }
    // A finger on the node's centre; false when there is no such node.
    bool tap(const std::string& path)
    {
        engine::Node* target = node(path);
        if (target) {
            driver.tap(engine::HeadlessDriver::worldCentre(*target));
        }
        return target != nullptr;
    }
    Text* digit() const { return node<Text>("root/bg/timeProgressBg/numText"); }
    // Finds the ring by type instead of by path: the first ProgressTimer among the direct children
    // of timeProgressBg, or null when there is none. The background node itself must exist,
    // because it is dereferenced unchecked.
    engine::ProgressTimer* ring() const
    {
        for (engine::Node* child : node("root/bg/timeProgressBg")->getChildren()) {
            if (auto* timer = dynamic_cast<engine::ProgressTimer*>(child)) {
                return timer;
            }
        }
        return nullptr;
    }
    bool tapContinue() { return tap("root/bg/continueButton"); }
    int continueAchievement() const
    {
        return Manager::getAchievementCollectNumber(AchievementType::CONTINUE_GAME);
    }
};

TEST_F(ContinueGameDialogLayerTest, PriceGrowsWithEveryContinueAndExactCoinsAreEnough)
{
    for (int bought = 0; bought < 3; ++bought) {
        SCOPED_TRACE(bought);
        // With 0, 1 and 2 continues already bought the price is 100, 200 and 300. The purse holds
        // exactly that, so a comparison that demanded more than the price would fail here.
        const int price = (bought + 1) * 100;
        Manager::setCoinNumber(price);
        open(bought);
        EXPECT_EQ(node<Text>("root/bg/continueButton/numText")->getString(), "x " + std::to_string(price));
        // The achievement count carries over from one round of the loop to the next, so it is
        // compared with its value just before the tap.
        const int achievement = continueAchievement();
        ASSERT_TRUE(tapContinue());
        EXPECT_EQ(continues, std::vector<bool>{true});
        EXPECT_EQ(Manager::getCoinNumber(), 0);
        EXPECT_EQ(continueAchievement(), achievement + 1);
        // The dialog leaves the stack at the tap, while its node stays in the tree until the
        // closing animation is over. The next second covers that animation.
        EXPECT_TRUE(layer->getDialogStack().empty());
        driver.stepSeconds(1.0f);
        EXPECT_EQ(dialog->getParent(), nullptr) << "closed and removed";
        EXPECT_EQ(cancels, 0);
    }
}

TEST_F(ContinueGameDialogLayerTest, CountsDownFromEightAndGivesUpAtTheEnd)
{
    Manager::setCoinNumber(0);
    dialog = ContinueGameDialogLayer::create(0);
    layer->initDialogLayer(dialog);
    dialog->cancelCallback = [this] { ++cancels; };
    const engine::ProgressTimer* countdownRing = ring();
    ASSERT_NE(countdownRing, nullptr);
    std::vector<std::string> seen;
    for (int second = 0; second < 8; ++second) {
        // The first step is half a second and the others are whole ones, so the digit is read at
        // 0.5, 1.5 up to 7.5 s. Reading in the middle of a second stays clear of the moment at
        // which the digit changes.
        driver.stepSeconds(second == 0 ? 0.5f : 1.0f);
        seen.push_back(digit()->getString());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"8", "7", "6", "5", "4", "3", "2", "1"}));
    // The ring fills with the elapsed time: 7.5 of 8 seconds is 93.75 percent, with one point of
    // tolerance for frame steps.
    EXPECT_NEAR(countdownRing->getPercentage(), 7.5f / 8.0f * 100.0f, 1.0f);
    EXPECT_EQ(cancels, 0);
    driver.stepSeconds(0.55f); // 8.05 s
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(layer->getDialogStack().empty());
    // Two more seconds show that the time-out fires once and does not repeat.
    driver.stepSeconds(2.0f);
    EXPECT_EQ(cancels, 1);
}

// Draw order decides what covers what, so the test records the draw commands and tells ring and
// digit apart by the textures they use.
TEST_F(ContinueGameDialogLayerTest, TheDigitIsDrawnOverTheRingForTheWholeCountdown)
{
    open(0); // 0.5 s in
    engine::Node* timeBg = node("root/bg/timeProgressBg");
    ASSERT_NE(timeBg, nullptr);
    ASSERT_NE(ring(), nullptr);
    // What a node draws, in the panel's space.
    const auto drawingOf = [timeBg](engine::Node& what) {
        engine::RecordingRenderer recorder;
        // Both cases end in the same coordinate space, the panel's. The background applies its own
        // transform while it is visited, so it starts from identity; a child needs the
        // background's transform handed in as its parent's. Without this the bounds compared below
        // would not match.
        what.visit(recorder, &what == timeBg ? engine::AffineTransform::identity()
                                             : timeBg->getNodeToParentTransform());
        return recorder.list();
    };
    const auto texturesOf = [](const engine::DrawList& list) {
        std::set<const engine::Texture2D*> textures;
        for (const engine::DrawCommand& command : list.commands()) {
            textures.insert(command.texture.get());
        }
        return textures;
    };
    float now = 0.5f;
    // Sample times and the digit due at each: after 4.5 s four whole seconds are gone and 8 - 4 =
    // 4 is shown, after 7.3 s it is 8 - 7 = 1. The first round steps by zero, because open() has
    // already used 0.5 s.
    for (const auto& [at, shown] : {std::pair{0.5f, "8"}, {4.5f, "4"}, {7.3f, "1"}}) {
        SCOPED_TRACE(at);
        driver.stepSeconds(at - now);
        now = at;
        ASSERT_EQ(digit()->getString(), shown);
        const engine::DrawList digitAlone = drawingOf(*digit());
        const auto digitTextures = texturesOf(digitAlone);
        const auto ringTextures = texturesOf(drawingOf(*ring()));
        ASSERT_FALSE(digitAlone.empty());
        ASSERT_FALSE(ringTextures.empty());

        // In the background's own drawing: the ring (and the picture it is cut
        // from) first, the digit's glyphs after them.
        const engine::DrawList whole = drawingOf(*timeBg);
        // Index of the last command that belongs to the ring and of the first that belongs to the
        // digit; -1 means none was found.
        int lastRing = -1;
        int firstDigit = -1;
        for (size_t i = 0; i < whole.commands().size(); ++i) {
            const engine::Texture2D* texture = whole.commands()[i].texture.get();
            // A texture used by both says nothing about who drew the command, so it does not count
            // for the ring.
            if (ringTextures.count(texture) && !digitTextures.count(texture)) {
                lastRing = static_cast<int>(i);
            }
            if (digitTextures.count(texture) && firstDigit < 0) {
                firstDigit = static_cast<int>(i);
            }
        }
        // Both must have been found first. A lastRing still at -1 would be below any digit index,
        // and the order check would pass without comparing anything.
        ASSERT_GE(lastRing, 0);
        ASSERT_GE(firstDigit, 0);
        EXPECT_LT(lastRing, firstDigit) << "the ring covers the digit";
        const engine::Rect digitBox = digitAlone.bounds();
        EXPECT_TRUE(whole.bounds().containsPoint(engine::Vec2(digitBox.getMidX(), digitBox.getMidY())))
            << "the digit stands on the ring";
    }
}

TEST_F(ContinueGameDialogLayerTest, TooFewCoinsStopTheCountdownUntilTheCoinsAreThere)
{
    // One coin short of the first price of 100.
    Manager::setCoinNumber(99);
    open(0);
    ASSERT_TRUE(tapContinue());
    EXPECT_EQ(continues, std::vector<bool>{false});
    EXPECT_EQ(Manager::getCoinNumber(), 99) << "nothing taken";
    const std::string shown = digit()->getString();
    // Longer than the whole countdown, so a timer that was still running would have cancelled by
    // now.
    driver.stepSeconds(10.0f);
    EXPECT_EQ(cancels, 0) << "the countdown stopped for good";
    EXPECT_EQ(digit()->getString(), shown);
    EXPECT_EQ(layer->getDialogStack().size(), 1u);

    // 99 + 100 = 199, and the price of 100 leaves 99 again. The same dialog accepts the second
    // tap, so a refused continue must leave it open and usable.
    Manager::addCoinNumber(100); // bought in the coins dialog
    ASSERT_TRUE(tapContinue());
    EXPECT_EQ(continues, (std::vector<bool>{false, true}));
    EXPECT_EQ(Manager::getCoinNumber(), 99);
}

TEST_F(ContinueGameDialogLayerTest, CancelAndTheBackKeyGiveUp)
{
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey);
        // More than the price, so an unchanged balance shows that giving up costs nothing even
        // when the player could pay.
        Manager::setCoinNumber(500);
        open(0);
        if (backKey) {
            driver.backKey();
        } else {
            ASSERT_TRUE(tap("root/bg/cancelButton"));
        }
        EXPECT_EQ(cancels, 1);
        EXPECT_TRUE(continues.empty());
        EXPECT_EQ(Manager::getCoinNumber(), 500);
        EXPECT_TRUE(layer->getDialogStack().empty());
        // Gives the closing dialog time to finish before the next round opens another one on the
        // same layer.
        driver.stepSeconds(1.0f);
    }
}

TEST_F(ContinueGameDialogLayerTest, ItClosesOnceSoAContinueIsPaidOnceAndNotCancelledAfter)
{
    Manager::setCoinNumber(1000);
    open(0);
    // Both centres are taken before the first tap, because the panel moves or shrinks once it is
    // closing.
    engine::Vec2 continueAt = engine::HeadlessDriver::worldCentre(*node("root/bg/continueButton"));
    engine::Vec2 cancelAt = engine::HeadlessDriver::worldCentre(*node("root/bg/cancelButton"));
    ASSERT_TRUE(tapContinue());
    driver.tap(continueAt); // the panel is still on screen, animating away
    driver.tap(cancelAt);
    driver.backKey();
    // Called directly, since the dialog is already off the stack and the back key no longer
    // reaches it. The dialog itself has to ignore a second close.
    dialog->backClick();
    driver.stepSeconds(9.0f); // past the time-out
    EXPECT_EQ(continues, std::vector<bool>{true});
    // 1000 less one price of 100; a second charge would leave less.
    EXPECT_EQ(Manager::getCoinNumber(), 900) << "charged once";
    EXPECT_EQ(cancels, 0) << "a paid continue is never cancelled";
    EXPECT_EQ(continueAchievement(), 1);
}

TEST_F(ContinueGameDialogLayerTest, VideoButtonFollowsVideoAvailability)
{
    open(0);
    auto* video = node<Button>("root/videoFrame");
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->isEnabled());
    EXPECT_EQ(video->getColor(), engine::Color3B(150, 150, 150));
    // tap() returns true whenever the node exists, enabled or not, so the outcome rests on the
    // call count: a press on the disabled button must not ask for a video.
    EXPECT_FALSE(tap("root/videoFrame") && plugin->countCalls("show rewarded") > 0);

    // Availability is set before the event is fired, so whoever asks during the event gets the new
    // answer. The open dialog must then enable its button without being reopened.
    plugin->setAvailable("rewarded", true);
    plugin->fireReceive("rewarded");
    EXPECT_TRUE(video->isEnabled());
    EXPECT_EQ(video->getColor(), engine::Color3B(255, 255, 255));
    const std::string shown = digit()->getString();
    ASSERT_TRUE(tap("root/videoFrame"));
    EXPECT_EQ(plugin->countCalls("show rewarded"), 1);
    driver.stepSeconds(9.0f);
    EXPECT_EQ(cancels, 0) << "asking for a video stops the countdown";
    EXPECT_EQ(digit()->getString(), shown);
    EXPECT_TRUE(continues.empty()) << "a video does not continue by itself";
}

TEST_F(ContinueGameDialogLayerTest, VideoFrameSlidesInAfterThePanel)
{
    dialog = ContinueGameDialogLayer::create(0);
    layer->initDialogLayer(dialog);
    auto* video = node("root/videoFrame");
    // The frame starts 150 above its resting place. Its start position has to be read before the
    // first step, while nothing has moved yet.
    const float restY = video->getPositionY() - 150.0f;
    // Still hidden at 0.15 s, and at rest by 0.15 + 0.35 = 0.5 s.
    driver.stepSeconds(0.15f);
    EXPECT_FALSE(video->isVisible());
    driver.stepSeconds(0.35f);
    EXPECT_TRUE(video->isVisible());
    EXPECT_FLOAT_EQ(video->getPositionY(), restY);
}

TEST_F(ContinueGameDialogLayerTest, LeavingTheScreenClearsOnlyItsOwnVideoListener)
{
    open(0);
    int later = 0;
    // Registered after the dialog's own listener, as a following screen would do. The address of
    // later is passed along as the owner, which lets a leaving dialog tell this listener from its
    // own.
    AdMobManager::getInstance()->setVideoAdIsLoadedListener([&later](bool) { ++later; }, &later);
    dialog->removeFromParent();
    plugin->fireReceive("rewarded");
    EXPECT_EQ(later, 2) << "the next screen's listener survives the dialog's leave";

    // This time the dialog registers last and takes the place of the lambda above; its leave then
    // clears the listener, so the event leaves later at 0.
    open(0);
    dialog->removeFromParent();
    later = 0;
    plugin->fireReceive("rewarded");
    EXPECT_EQ(later, 0);
}

} // namespace
