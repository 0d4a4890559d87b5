/*
 * Checks the pieces that dialogs share: translated and width-limited labels, button press
 * feedback, toasts, the alert, the waiting overlay and the bounce animation. The fixture starts
 * the game data in French and puts a Base layer into a running scene. Tests call the helpers
 * directly on nodes, or hand dialogs to the layer, and then step time to points just before and
 * just after an expected change. Where a dialog is read after it has closed, a RefPtr keeps it
 * alive.
 */
#include "dialogs/AlertDialogLayer.h"
#include "dialogs/LoadingDialogLayer.h"
#include "dialogs/MessageDialogLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"
#include "support/GameTest.h"
#include "ui/Base.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

namespace {

using gametest::GameTest;

// The layer serves both as host for dialogs and as parent for the labels under test.
struct DialogFrameTest : GameTest {
    Base* layer = nullptr;
    void SetUp() override
    {
        GameTest::SetUp();
        // Stored before initGameData() so that the game data comes up in French; the expected
        // "Jouer" and the 0.9 font scale depend on it.
        engine::UserDefault::getInstance().setInt("__current__language__key__",
                                                  static_cast<int>(MyLanguageType::FRENCH));
        Manager::initGameData();
        engine::Scene* scene = engine::Scene::create();
        layer = Base::create();
        scene->addChild(layer);
        driver.runScene(scene);
    }
    // Makes a label with its design font and size and adds it to the layer, so the tree holds it
    // for the rest of the test.
    engine::Text* text(const std::string& content, float size = 30.0f)
    {
        engine::Text* label = engine::Text::create(content, "NotoSans-Regular.ttf", size);
        layer->addChild(label);
        return label;
    }
};

TEST_F(DialogFrameTest, LanguageTextTranslatesTheLayoutTextInTheLanguageFont)
{
    engine::Text* label = text("Play");
    // With an empty key the label's current text is the key to look up, and -1 sets no width
    // limit.
    SetLanguageText(label, "", -1);
    EXPECT_EQ(label->getString(), "Jouer");
    EXPECT_EQ(label->getFontName(), "NotoSans-Regular.ttf");
    EXPECT_FLOAT_EQ(label->getFontSize(), 27.0f) << "30 at the French scale 0.9";

    // A key without a translation is shown as it is. The following call restyles the label and
    // leaves its string alone.
    SetLanguageText(label, "no such key", -1);
    EXPECT_EQ(label->getString(), "no such key");
    SetLanguageTextNoChangeStr(label, "", -1);
    EXPECT_EQ(label->getString(), "no such key");
    // This is the third call on the same label. Scaling the current size each time would have
    // given 30 x 0.9 x 0.9 x 0.9, about 21.9.
    EXPECT_FLOAT_EQ(label->getFontSize(), 27.0f) << "the scale applies to the design size, not again";
}

TEST_F(DialogFrameTest, WidthLimitSqueezesOnlyWhatIsTooWide)
{
    engine::Text* label = text("A fairly long line of text for the width rule", 40.0f);
    SetLanguageTextNoChangeStr(label, "", -1);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f);
    const float width = label->getContentSize().width;
    // Makes sure the sample really is wider than the limit, or the squeeze below would not be
    // tested.
    ASSERT_GT(width, 300.0f);
    SetLanguageTextNoChangeStr(label, "", 300.0f);
    // The scale is limit over natural width: a text 600 wide would get 0.5. Only the x axis
    // changes, so the letters get narrower but keep their height.
    EXPECT_NEAR(label->getScaleX(), 300.0f / width, 1e-4);
    EXPECT_FLOAT_EQ(label->getScaleY(), 1.0f);
    engine::Text* shortOne = text("Hi");
    SetLanguageTextNoChangeStr(shortOne, "", 300.0f);
    EXPECT_FLOAT_EQ(shortOne->getScaleX(), 1.0f);
}

TEST_F(DialogFrameTest, LimitWidthShortensSingleByteTextOnly)
{
    const std::string full = "Maximilian Alexander Longname";
    engine::Text* latin = text("");
    SetTextLimitWidth(latin, full, 120.0f);
    const std::string kept = latin->getString();
    ASSERT_LT(kept.size(), full.size());
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(full.compare(0, kept.size(), kept), 0) << "shortened from its end";
    // The limited label reports the limit as its width, not that of its text, so a second label
    // with the same font and size measures the text. The kept part fits and one character more
    // does not: the cut keeps the longest beginning that fits.
    engine::Text* probe = text(kept);
    EXPECT_LE(probe->getContentSize().width, 120.0f) << "what is left fits";
    probe->setString(full.substr(0, kept.size() + 1));
    EXPECT_GT(probe->getContentSize().width, 120.0f) << "one character more would not";
    EXPECT_EQ(latin->getContentSize().width, 120.0f);
    engine::Text* accented = text("");
    // The É takes two bytes in UTF-8, so this is not single-byte text and stays whole, however
    // wide it is.
    SetTextLimitWidth(accented, "Émilie Alexandra Longname", 120.0f);
    EXPECT_EQ(accented->getString(), "Émilie Alexandra Longname");
}

TEST_F(DialogFrameTest, ButtonFeedbackActsOnlyOnAReleaseInside)
{
    using Type = engine::Widget::TouchEventType;
    // A plain Node is enough, because the touch events are passed in by hand instead of coming
    // from a widget.
    engine::Node* button = engine::Node::create();
    layer->addChild(button);
    int actions = 0;
    HandleButtonPress(button, Type::BEGAN, [&] { ++actions; });
    driver.stepSeconds(0.1f);
    EXPECT_EQ(button->getOpacity(), 150);
    EXPECT_EQ(driver.sounds().plays().size(), 1u) << "the click note";
    // A press that is cancelled brings the opacity back to full without running the action.
    HandleButtonPress(button, Type::CANCELED, [&] { ++actions; });
    driver.stepSeconds(0.35f);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(button->getOpacity(), 255);
    // The last argument switches the click sound off, so the play count stays at the 1 left by the
    // first press.
    HandleButtonPress(
        button, Type::BEGAN, [&] { ++actions; }, false);
    HandleButtonPress(
        button, Type::MOVED, [&] { ++actions; }, false);
    HandleButtonPress(
        button, Type::ENDED, [&] { ++actions; }, false);
    driver.stepSeconds(0.35f);
    // BEGAN, MOVED and ENDED were all handed the same action, so a count of 1 shows that just one
    // of the three ran it.
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(driver.sounds().plays().size(), 1u) << "no note when asked for none";
    EXPECT_EQ(button->getOpacity(), 255);
}

TEST_F(DialogFrameTest, ToastGrowsHoldsAndRemovesItselfAfterOnePointFourSeconds)
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    const size_t before = scene->getChildrenCount();
    Manager::displayMessage("Not enough coins!");
    Manager::displayMessage("Not enough coins!");
    EXPECT_EQ(scene->getChildrenCount(), before + 2) << "toasts are not queued";
    auto* toast = dynamic_cast<MessageDialogLayer*>(scene->getChildren().back());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getLocalZOrder(), 999);
    // 1.35 s and then 1.45 s lie on either side of the 1.4 s lifetime. Both toasts were made at
    // the same moment, so they go together.
    driver.stepSeconds(1.35f);
    EXPECT_EQ(scene->getChildrenCount(), before + 2);
    driver.stepSeconds(0.1f);
    EXPECT_EQ(scene->getChildrenCount(), before);
}

TEST_F(DialogFrameTest, ToastWrapsLongTextAndItsPanelFollows)
{
    MessageDialogLayer* toast = MessageDialogLayer::create(
        "A message long enough to wrap over several lines of the four hundred and eighty pixel area");
    // The panel has no name to look up here and is recognised by its z-order of 2 among the
    // toast's children.
    engine::Node* panel = nullptr;
    for (engine::Node* child : toast->getChildren()) {
        if (child->getLocalZOrder() == 2) {
            panel = child;
        }
    }
    ASSERT_NE(panel, nullptr);
    engine::Node* label = panel->getChildren().front();
    EXPECT_LE(label->getContentSize().width, 480.0f);
    // The panel leaves 150 around the label's height, so a label 120 high needs a panel of 270.
    EXPECT_FLOAT_EQ(panel->getContentSize().height, label->getContentSize().height + 150.0f);
    EXPECT_GT(label->getContentSize().height, 100.0f);
}

TEST_F(DialogFrameTest, AlertRunsOkCallbackOnceByButtonOrBackKeyAndPops)
{
    int ok = 0;
    AlertDialogLayer* alert = AlertDialogLayer::create("Connection timed out.");
    ASSERT_NE(alert, nullptr);
    layer->initDialogLayer(alert);
    alert->okCallback = [&] { ++ok; };
    // The alert leaves the layer once its closing animation is done; this reference keeps it
    // readable for the last check.
    engine::RefPtr<AlertDialogLayer> keep(alert);
    driver.stepSeconds(0.25f);
    EXPECT_NEAR(alert->getChildByPath("root/bg")->getScale(), 1.0f, 1e-3) << "pop rests at 1.0";
    driver.backKey();
    // The first press runs the callback and empties the stack. The second finds no alert there,
    // and ok must stay at 1.
    driver.backKey();
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(layer->getDialogStack().empty());
    driver.stepSeconds(0.25f);
    EXPECT_EQ(alert->getParent(), nullptr);
}

TEST_F(DialogFrameTest, WaitingOverlayFadesOnRequestAndAShowCancelsAPendingHide)
{
    LoadingDialogLayer* overlay = LoadingDialogLayer::create("Loading...");
    // Added as an ordinary child and not through initDialogLayer(). It starts hidden and waits for
    // show().
    layer->addChild(overlay, 1000);
    EXPECT_FALSE(overlay->isVisible());
    overlay->show(true);
    // Showing it twice in a row must end in the same state as showing it once.
    overlay->show(true);
    driver.stepSeconds(0.35f);
    engine::Node* panel = overlay->getChildByPath("root/bg");
    EXPECT_EQ(panel->getOpacity(), 255);
    // The hide gets 0.1 s, less than its fade needs, before the next show. Half a second later a
    // hide that had survived would have made the overlay invisible.
    overlay->show(false);
    driver.stepSeconds(0.1f);
    overlay->show(true);
    driver.stepSeconds(0.5f);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(panel->getOpacity(), 255);
    overlay->show(false);
    driver.stepSeconds(0.4f);
    EXPECT_FALSE(overlay->isVisible());
}

} // namespace

namespace {

// The smallest dialog that uses the base class's bounce: a dark layer behind an empty panel.
struct BounceDialog : BaseDialogLayer {
    bool init() override
    {
        if (!BaseDialogLayer::init()) {
            return false;
        }
        shelter = engine::LayerColor::create(engine::Color4B(0, 0, 0, 150));
        panel = engine::Node::create();
        addChild(shelter);
        addChild(panel);
        // The base class has to know both nodes before the opening animation is started on them.
        setAnimatedNodes(shelter, panel);
        runBounceOpen();
        return true;
    }
    void backClick() override
    {
        // The close is reported before the animation starts, not when it ends.
        notifyClosed();
        runBounceClose();
    }
    engine::Node* shelter = nullptr;
    engine::Node* panel = nullptr;
};

TEST_F(DialogFrameTest, BounceOpensToNinetyFivePercentAndClosesInSixTenths)
{
    auto* dialog = engine::createRef<BounceDialog>();
    layer->initDialogLayer(dialog);
    engine::RefPtr<BounceDialog> keep(dialog);
    // The panel overshoots to 1.1 at 0.2 s and has settled at 0.95, not 1.0, by 0.45 s.
    driver.stepSeconds(0.2f);
    EXPECT_NEAR(dialog->panel->getScale(), 1.1f, 0.02f);
    driver.stepSeconds(0.25f);
    EXPECT_NEAR(dialog->panel->getScale(), 0.95f, 1e-3);
    EXPECT_EQ(dialog->panel->getOpacity(), 255);
    driver.backKey();
    // Still attached at 0.55 s and gone at 0.65 s, which puts the removal around 0.6 s.
    driver.stepSeconds(0.55f);
    EXPECT_NE(dialog->getParent(), nullptr);
    driver.stepSeconds(0.1f);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

} // namespace
