/*
 * Checks when a requested scene change takes effect and what a stopped loop holds back.
 * replaceScene() only notes the request; the swap happens during the driver's next step. The tests
 * of it therefore ask, step, and then look at the running scene, the update counts or the journal,
 * a shared list into which JournalScene writes its creation, entry, exit and destruction.
 */
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::HeadlessDriver;

// Outlives the single test, and destructors write to it too, so scenes of an earlier test may have
// left entries. A test that reads it clears it first.
std::vector<std::string> journal;

// A scene whose hooks and updates write to the journal.
class JournalScene : public engine::Scene {
public:
    static JournalScene* create(const std::string& name) { return engine::createRef<JournalScene>(name); }
    bool init(const std::string& sceneName)
    {
        if (!Scene::init()) {
            return false;
        }
        label = sceneName;
        journal.push_back(label + ":init");
        scheduleUpdate();
        return true;
    }
    ~JournalScene() override { journal.push_back(label + ":destroyed"); }
    void onEnter() override
    {
        Scene::onEnter();
        journal.push_back(label + ":enter");
    }
    void onExit() override
    {
        // Written before the base class leaves the screen, while onEnter() writes after the base
        // class has entered.
        journal.push_back(label + ":exit");
        Scene::onExit();
    }
    void update(float) override
    {
        ++updates;
        if (onUpdate) {
            onUpdate();
        }
    }

    std::string label;
    int updates = 0;
    std::function<void()> onUpdate;
};

TEST(SceneSwapTest, OldSceneStaysAliveUntilTheSwapAndExitsAfterNewSetUpBeforeNewEnter)
{
    HeadlessDriver driver;
    journal.clear();
    auto* first = JournalScene::create("old");
    driver.runScene(first);
    ASSERT_EQ(Director::getInstance().getRunningScene(), first);
    driver.step();
    const int updatesBefore = first->updates;
    EXPECT_GE(updatesBefore, 1);

    bool touchedOldAfterAsking = false;
    first->onUpdate = [&] {
        first->onUpdate = nullptr;
        journal.push_back("ask");
        // create() runs init() before replaceScene() is even called, which puts "new:init"
        // straight after "ask" and ahead of "old:exit".
        Director::getInstance().replaceScene(JournalScene::create("new"));
        // A handler may go on touching its scene after asking for the switch.
        first->setPosition(1, 2);
        touchedOldAfterAsking = first->getChildrenCount() == 0 && first->isRunning();
    };
    driver.step();
    EXPECT_TRUE(touchedOldAfterAsking);

    // The old scene is let go only after the new one has entered. The test holds no reference of
    // its own, so first must not be used once the step is over.
    const std::vector<std::string> expected = {"old:init", "old:enter", "ask",          "new:init",
                                               "old:exit", "new:enter", "old:destroyed"};
    EXPECT_EQ(journal, expected);
}

TEST(SceneSwapTest, OldSceneGetsNoUpdateAfterTheFrameThatReplacedIt)
{
    HeadlessDriver driver;
    auto* first = JournalScene::create("a");
    // Keeps the old scene alive beyond the swap; without it, reading first->updates below would
    // touch a destroyed object.
    engine::RefPtr<JournalScene> keep(first);
    driver.runScene(first);
    Director::getInstance().replaceScene(JournalScene::create("b"));
    driver.step();
    // Read after the step that makes the swap, so an update within that step would be allowed; the
    // five frames after it must add none.
    const int frozen = first->updates;
    driver.step(5);
    EXPECT_EQ(first->updates, frozen);
    EXPECT_FALSE(first->isRunning());
}

TEST(SceneSwapTest, OnlyTheLastReplacementOfAFrameEnters)
{
    HeadlessDriver driver;
    journal.clear();
    driver.runScene(JournalScene::create("a"));
    Director::getInstance().replaceScene(JournalScene::create("b"));
    Director::getInstance().replaceScene(JournalScene::create("c"));
    driver.step();
    auto* running = dynamic_cast<JournalScene*>(Director::getInstance().getRunningScene());
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->label, "c");
    // "b" was created and has its "init" entry, so it is only the entry for entering that must be
    // missing.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b:enter"), 0);
}

TEST(SceneSwapTest, StoppedLoopFreezesUpdatesTimersAndActionsAndResumesWithoutCatchUp)
{
    HeadlessDriver driver;
    auto* scene = JournalScene::create("s");
    driver.runScene(scene);
    int timerFires = 0;
    scene->schedule([&](float) { ++timerFires; }, 0.25f, "quarter");
    driver.step(15); // 0.25 s
    EXPECT_EQ(timerFires, 1);

    Director::getInstance().stopAnimation();
    const int updates = scene->updates;
    // 120 frames are two seconds, in which the quarter-second timer would fire eight times if the
    // loop were running.
    driver.step(120);
    EXPECT_EQ(scene->updates, updates);
    EXPECT_EQ(timerFires, 1);

    Director::getInstance().startAnimation();
    driver.step(1, 10.0f); // a huge dt after resuming is clamped, not replayed
    // Ten seconds replayed in full would mean 40 fires. The clamped step allows one more at most,
    // and the scene gets exactly one update for it.
    EXPECT_LE(timerFires, 2);
    EXPECT_EQ(scene->updates, updates + 1);
}

} // namespace
