/*
 * Checks what the Base scene layer does with the back key, its stack of dialogs and the touch
 * sparkles. A back key goes to the dialog opened last, or to the scene itself when none is open.
 * The test classes write each backClick into a shared log, so the tests can compare the order of
 * calls. Input is queued through the driver and takes effect as frames are stepped.
 */
#include "ui/Base.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "support/GameTest.h"
#include "ui/BaseDialogLayer.h"

namespace {

using gametest::GameTest;

// A dialog that closes itself as the dialogs do: callback, then a 0.2 s animation.
struct TestDialog : BaseDialogLayer {
    static TestDialog* create(std::vector<std::string>* log, std::string name)
    {
        auto* d = engine::createRef<TestDialog>();
        d->log_ = log;
        d->name_ = std::move(name);
        return d;
    }
    void backClick() override
    {
        log_->push_back(name_ + ":back");
        // Comes before the animation, so the dialog can leave the stack at once and the next back
        // key reaches the one below it.
        notifyClosed();
        runPopClose();
    }
    // Borrowed from the scene layer, not owned; create or the test must set it before a back key
    // arrives.
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

struct TestScene : Base {
    void backClick() override { log.push_back("scene:back"); }
    std::vector<std::string> log;
};

struct BaseTest : GameTest {
    // Kept alive by the running scene, so it must not be used once that scene has been replaced.
    TestScene* layer = nullptr;
    void SetUp() override
    {
        GameTest::SetUp();
        engine::Scene* scene = engine::Scene::create();
        layer = engine::createRef<TestScene>();
        scene->addChild(layer);
        driver.runScene(scene);
    }
};

TEST_F(BaseTest, BackClosesTheLastDialogThenTheNextEvenWhileTheFirstAnimates)
{
    driver.backKey();
    EXPECT_EQ(layer->log, (std::vector<std::string>{"scene:back"}));
    layer->log.clear();
    layer->initDialogLayer(TestDialog::create(&layer->log, "first"));
    layer->initDialogLayer(TestDialog::create(&layer->log, "second"));
    EXPECT_EQ(layer->getDialogStack().size(), 2u);
    driver.backKey();
    driver.backKey(); // the second one is still animating out
    EXPECT_EQ(layer->log, (std::vector<std::string>{"second:back", "first:back"}));
    EXPECT_TRUE(layer->getDialogStack().empty());
    // Longer than the 0.2 s closing animation, after which no dialog may be left among the
    // children.
    driver.stepSeconds(0.3f);
    size_t dialogs = 0;
    for (engine::Node* child : layer->getChildren()) {
        dialogs += dynamic_cast<BaseDialogLayer*>(child) ? 1 : 0;
    }
    EXPECT_EQ(dialogs, 0u) << "each removed itself at the end of its animation";
    driver.backKey();
    EXPECT_EQ(layer->log.back(), "scene:back");
}

TEST_F(BaseTest, OtherKeysAndThePressAloneDoNothing)
{
    // Back is pressed but not released here, and Menu is both pressed and released; neither may
    // reach backClick.
    driver.view().queueKey(engine::KeyCode::Back, true);
    driver.step();
    driver.view().queueKey(engine::KeyCode::Menu, true);
    driver.view().queueKey(engine::KeyCode::Menu, false);
    driver.step();
    EXPECT_TRUE(layer->log.empty());
}

TEST_F(BaseTest, DialogsStillOpenAreReleasedWithTheScene)
{
    struct Watched : TestDialog {
        // Reports the release through a flag that lives in the test, since the dialog can't be
        // asked once it is gone.
        ~Watched() override { *gone = true; }
        bool* gone = nullptr;
    };
    bool gone = false;
    auto* dialog = engine::createRef<Watched>();
    ASSERT_NE(dialog, nullptr);
    dialog->gone = &gone;
    dialog->log_ = &layer->log;
    layer->initDialogLayer(dialog);
    engine::Director::getInstance().replaceScene(engine::Scene::create());
    // The swap waits for the end of a frame, so the old scene and its open dialog go while these
    // frames run.
    driver.step(2);
    EXPECT_TRUE(gone);
}

TEST_F(BaseTest, SparkleListenerOnceTenSparklesPerTouchAndButtonsStillWork)
{
    layer->addTouchEff(false);
    // Counted after the call with false, so that the two calls with true can be seen to add one
    // listener between them.
    const size_t listeners = engine::Director::getInstance().getEventDispatcher().listenerCount();
    layer->addTouchEff(true);
    layer->addTouchEff(true);
    EXPECT_EQ(engine::Director::getInstance().getEventDispatcher().listenerCount(), listeners + 1);

    engine::Button* button = engine::Button::create();
    button->setContentSize(engine::Size(200, 200));
    // The button lies right under the touch, so the same press has to reach both the sparkles and
    // the button.
    button->setPosition(engine::Vec2(360, 640));
    int presses = 0;
    button->addTouchEventListener([&](engine::Ref*, engine::Widget::TouchEventType type) {
        presses += type == engine::Widget::TouchEventType::ENDED;
    });
    layer->addChild(button);

    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    const size_t before = scene->getChildrenCount();
    driver.press(engine::Vec2(360, 640));
    driver.step();
    // The sparkles are added to the running scene, not to the layer, so they are counted there.
    EXPECT_EQ(scene->getChildrenCount(), before + 10);
    // A move of 5 stays well within the 200-wide button, so the release still counts as a press.
    driver.move(engine::Vec2(365, 640));
    driver.step();
    driver.release(engine::Vec2(365, 640));
    driver.step();
    EXPECT_EQ(scene->getChildrenCount(), before + 10) << "moves and ends make none";
    EXPECT_EQ(presses, 1) << "the sparkle never blocks a button";
    driver.stepSeconds(3.1f);
    EXPECT_EQ(scene->getChildrenCount(), before);
}

} // namespace
