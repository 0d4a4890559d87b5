// Input that arrives while the loop waits for the next frame: dispatched at
// once, the input hooks after it, and nothing else of a frame.
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Renderer.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// Fixture that records in one journal what runs and in which order: "touch" from the listener,
// "hook" from the input hook and "update" from the scheduler. Tests compare the whole journal, so
// an entry too many fails them just as a missing one does.
struct BetweenFramesTest : ::testing::Test {
    void SetUp() override
    {
        scene = Scene::create();
        driver.runScene(scene);
        // The fixture's address is the key for this update and for the input hook below.
        // TearDown() and the tests use the same key to remove or replace them.
        Director::getInstance().getScheduler().scheduleUpdate(this, 0, false,
                                                              [this](float) { journal.push_back("update"); });
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            journal.push_back("touch");
            // Lets a test act from inside the dispatch, for example to ask for a scene change; it
            // is empty unless the test sets it.
            if (onTouch) {
                onTouch();
            }
            return true;
        };
        Director::getInstance().getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
        Director::getInstance().setInputHook(this, [this] { journal.push_back("hook"); });
        // Drops whatever the set-up itself may have written, so that a test sees only its own
        // entries.
        journal.clear();
    }
    void TearDown() override { Director::getInstance().getScheduler().unscheduleUpdate(this); }

    // The cast is not checked, so this relies on the director drawing with a NullRenderer, whose
    // frame counter it reads.
    size_t framesDrawn()
    {
        return static_cast<NullRenderer&>(Director::getInstance().getRenderer()).frames();
    }

    HeadlessDriver driver;
    Scene* scene = nullptr;
    std::vector<std::string> journal;
    std::function<void()> onTouch;
};

TEST_F(BetweenFramesTest, ATouchIsDispatchedAtOnceThenTheHooksAndTheFrameStillRunsOnceAfter)
{
    const size_t drawn = framesDrawn();
    const uint64_t frames = Director::getInstance().getTotalFrames();
    // Holds the new scene for the whole test, as its pointer is compared again after the swap.
    RefPtr<Scene> next = Scene::create();
    onTouch = [&] { Director::getInstance().replaceScene(next.get()); };

    driver.press(Vec2(100, 100));
    EXPECT_TRUE(driver.dispatchNow());
    EXPECT_EQ(journal, (std::vector<std::string>{"touch", "hook"}));
    EXPECT_EQ(framesDrawn(), drawn) << "nothing is drawn between frames";
    EXPECT_EQ(Director::getInstance().getTotalFrames(), frames);
    EXPECT_EQ(Director::getInstance().getRunningScene(), scene) << "the swap waits for the next frame";

    driver.step();
    // The journal was not cleared, so the frame has added just one "update": no second "touch",
    // and no second "hook" either.
    EXPECT_EQ(journal, (std::vector<std::string>{"touch", "hook", "update"}))
        << "the touch is not dispatched twice";
    EXPECT_EQ(framesDrawn(), drawn + 1);
    EXPECT_EQ(Director::getInstance().getRunningScene(), next.get());
}

// The closing frame is still drawn: the desktop program takes its screenshot
// on close from it, and a close seen while waiting would otherwise end the
// loop with nothing drawn.
TEST_F(BetweenFramesTest, ACloseSeenBetweenFramesEndsTheLoopAfterOneMoreFrame)
{
    const size_t drawn = framesDrawn();
    driver.view().requestClose();
    driver.dispatchNow();
    EXPECT_FALSE(Director::getInstance().isEnding());

    driver.step();
    EXPECT_TRUE(Director::getInstance().isEnding());
    EXPECT_EQ(framesDrawn(), drawn + 1);
}

TEST_F(BetweenFramesTest, HooksRunOnlyAfterInputAndNotWhileTheLoopIsStopped)
{
    EXPECT_FALSE(driver.dispatchNow());
    EXPECT_TRUE(journal.empty()) << "no input, no hook";

    Director::getInstance().stopAnimation();
    driver.press(Vec2(100, 100));
    // The result tells whether there was input to dispatch, not whether hooks ran: it is true here
    // with the loop stopped, and false above where nothing was pressed.
    EXPECT_TRUE(driver.dispatchNow());
    EXPECT_EQ(journal, std::vector<std::string>{"touch"}) << "stopped: the touch, but no hook";
    Director::getInstance().startAnimation();

    // In a frame's own input step the hooks do not run: the frame's updates follow anyway.
    journal.clear();
    // The release leaves no entry, because the listener handles only the beginning of a touch. The
    // one "touch" below comes from the new press with id 1.
    driver.release(Vec2(100, 100));
    driver.press(Vec2(100, 100), 1);
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"touch", "update"}));
}

TEST_F(BetweenFramesTest, AHookRemovedOrReplacedByAnotherIsNotCalledInItsOldForm)
{
    int second = 0;
    int third = 0;
    // Only the addresses of these two matter, as keys for their hooks; their equal values play no
    // part.
    const int secondOwner = 0;
    const int thirdOwner = 0;
    Director& director = Director::getInstance();
    // Same owner as the fixture's hook, so it takes that one's place and "hook" no longer appears.
    // While it runs, it removes the third hook and replaces the second, both still waiting for
    // their turn. So second must come out as 10 and not 1 or 11, and third must stay 0.
    director.setInputHook(this, [&] {
        journal.push_back("first");
        director.removeInputHook(&thirdOwner);
        director.setInputHook(&secondOwner, [&] { second += 10; });
    });
    director.setInputHook(&secondOwner, [&] { ++second; });
    director.setInputHook(&thirdOwner, [&] { ++third; });

    driver.press(Vec2(100, 100));
    driver.dispatchNow();
    EXPECT_EQ(journal, (std::vector<std::string>{"touch", "first"})) << "one hook per owner, the last set";
    EXPECT_EQ(second, 10) << "the replacement runs in the replaced one's place";
    EXPECT_EQ(third, 0) << "removed while the hooks ran";

    // The hooks refer to locals of this test and must be gone before it returns. The third was
    // already removed from within the first, so the next press finds none left and writes only
    // "touch".
    director.removeInputHook(this);
    director.removeInputHook(&secondOwner);
    journal.clear();
    driver.press(Vec2(100, 100), 1);
    driver.dispatchNow();
    EXPECT_EQ(journal, std::vector<std::string>{"touch"});
    EXPECT_EQ(second, 10);
}

} // namespace
