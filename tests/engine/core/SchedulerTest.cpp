/*
 * Steps a scheduler by hand with fixed time steps and counting callbacks, to pin down the order of
 * work inside one step, the timing of delays and repeats, and what happens when a callback changes
 * the schedule while it runs. Each registration belongs to a target, here usually the address of a
 * local variable, and the same address is used later to cancel, pause or query it. The last two
 * tests go through HeadlessDriver instead, because they need a running scene and its main thread
 * queue.
 */
#include "engine/core/Scheduler.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace engine;

TEST(SchedulerTest, UpdatesRunByPriorityThenRegistrationAfterActionsAndBeforeTimers)
{
    Scheduler scheduler;
    std::vector<std::string> order;
    int a = 0, b = 0, c = 0, t = 0;
    // The timer is registered first and must still come last, so the phase of a step outranks
    // registration order. In the same way p5 is registered before both priority 0 updates and runs
    // after them.
    scheduler.schedule([&](float) { order.push_back("timer"); }, &t, 0.0f, false, "every");
    scheduler.scheduleUpdate(&a, 5, false, [&](float) { order.push_back("p5"); });
    scheduler.scheduleUpdate(&b, 0, false, [&](float) { order.push_back("p0-first"); });
    scheduler.scheduleUpdate(&c, 0, false, [&](float) { order.push_back("p0-second"); });
    scheduler.scheduleUpdate(&order, Scheduler::kPriorityActions, false,
                             [&](float) { order.push_back("actions"); });
    scheduler.update(0.016f);
    const std::vector<std::string> expected = {"actions", "p0-first", "p0-second", "p5", "timer"};
    EXPECT_EQ(order, expected);
}

TEST(SchedulerTest, TimerFiresAfterDelayThenEveryIntervalAndRepeatCountsExtraFires)
{
    Scheduler scheduler;
    int target = 0;
    int fires = 0;
    // With a delay of 1.0, an interval of 0.5 and a repeat count of 2, fires are due at about 1.0,
    // 1.5 and 2.0 seconds: one plus two extra. After the third the key is free.
    scheduler.schedule([&](float) { ++fires; }, &target, 0.5f, 2, 1.0f, false, "k");
    // 59 steps make about 0.983 seconds, just short of the delay; the 60th step reaches it.
    for (int i = 0; i < 59; ++i) {
        scheduler.update(1.0f / 60.0f);
    }
    EXPECT_EQ(fires, 0);
    scheduler.update(1.0f / 60.0f);
    EXPECT_EQ(fires, 1);
    // These 300 steps add five seconds, far past the last due fire, so a fourth one would be
    // counted.
    for (int i = 0; i < 300; ++i) {
        scheduler.update(1.0f / 60.0f);
    }
    EXPECT_EQ(fires, 3);
    EXPECT_FALSE(scheduler.isScheduled("k", &target));
}

TEST(SchedulerTest, RegistrationDuringAStepFirstRunsNextStep)
{
    Scheduler scheduler;
    int host = 0, late = 0;
    int lateRuns = 0, onceRuns = 0;
    scheduler.scheduleUpdate(&host, 0, false, [&](float) {
        scheduler.scheduleUpdate(&late, 0, false, [&](float) { ++lateRuns; });
        scheduler.scheduleOnce([&](float) { ++onceRuns; }, &late, 0.0f, false, "once");
        // The host removes itself inside its own callback, so the second step does not register
        // the late work again.
        scheduler.unscheduleUpdate(&host);
    });
    // Timers come after updates in a step, so the zero-delay timer could already run here if new
    // registrations were not held back.
    scheduler.update(0.016f);
    EXPECT_EQ(lateRuns, 0);
    EXPECT_EQ(onceRuns, 0);
    scheduler.update(0.016f);
    EXPECT_EQ(lateRuns, 1);
    EXPECT_EQ(onceRuns, 1);
    scheduler.update(0.016f);
    EXPECT_EQ(onceRuns, 1);
}

TEST(SchedulerTest, SchedulingAPendingKeyAgainAddsNoSecondTimerAndAFiredOneCanRescheduleItself)
{
    Scheduler scheduler;
    int target = 0;
    int fires = 0;
    std::function<void(float)> reload = [&](float) { ++fires; };
    scheduler.scheduleOnce(reload, &target, 10.0f, false, "reload");
    scheduler.scheduleOnce(reload, &target, 10.0f, false, "reload");
    // 660 steps are 11 seconds, past the 10 second delay, so a second timer under the same key
    // would have fired too.
    for (int i = 0; i < 60 * 11; ++i) {
        scheduler.update(1.0f / 60.0f);
    }
    EXPECT_EQ(fires, 1);

    fires = 0;
    // The function is captured by reference so that it can schedule itself by name. It reuses its
    // key while its own timer is firing, so that timer must no longer count as pending.
    std::function<void(float)> again = [&](float) {
        ++fires;
        if (fires < 3) {
            scheduler.scheduleOnce(again, &target, 0.1f, false, "again");
        }
    };
    scheduler.scheduleOnce(again, &target, 0.1f, false, "again");
    for (int i = 0; i < 60; ++i) {
        scheduler.update(1.0f / 60.0f);
    }
    EXPECT_EQ(fires, 3);
}

TEST(SchedulerTest, PausedTargetStandsStillAndCallbackMayUnscheduleItself)
{
    Scheduler scheduler;
    int target = 0;
    int runs = 0;
    scheduler.scheduleUpdate(&target, 0, false, [&](float) {
        if (++runs == 3) {
            scheduler.unscheduleUpdate(&target);
        }
    });
    scheduler.update(0.016f);
    scheduler.pauseTarget(&target);
    scheduler.update(0.016f);
    EXPECT_EQ(runs, 1);
    scheduler.resumeTarget(&target);
    // One run happened before the pause, so only two of these five steps are used before the
    // callback unschedules its target.
    for (int i = 0; i < 5; ++i) {
        scheduler.update(0.016f);
    }
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(scheduler.isUpdateScheduled(&target));
}

TEST(SchedulerTest, WorkPostedFromAnotherThreadRunsInTheNextStepOnTheMainThread)
{
    HeadlessDriver driver;
    driver.runScene(Scene::create());
    std::thread::id ranOn;
    std::thread worker(
        [&] { MainThreadQueue::instance().post([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first means the post is complete and ranOn can be read without a race. A default id
    // belongs to no thread, so it shows that the work has not run yet.
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id());
    driver.step();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(SchedulerTest, NodeTimersAreKeyedAndStopWithCleanup)
{
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    Node* node = Node::create();
    scene->addChild(node);
    int rolls = 0;
    // No interval is given, so the timer fires in each step: three steps, three rolls.
    node->schedule([&](float) { ++rolls; }, "updateNumTextRoll");
    EXPECT_TRUE(node->isScheduled("updateNumTextRoll"));
    driver.step(3);
    EXPECT_EQ(rolls, 3);
    // Nothing unschedules the timer by name; leaving the scene has to stop it.
    node->removeFromParent();
    driver.step(3);
    EXPECT_EQ(rolls, 3);
}

} // namespace
