/*
 * Checks a label that counts from one number to another over a given time. The fixture puts the
 * label into a running scene, because the tests move a roll along by stepping frames on the
 * headless driver. They read progress three ways: the text on screen, the inner value and rate,
 * and whether the roll's scheduled callback still exists.
 */
#include "engine/ui/CountingText.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace engine;

struct CountingTextTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    CountingText* coins = CountingText::create();

    void SetUp() override
    {
        scene->addChild(coins);
        driver.runScene(scene);
    }
    // std::stoi throws when the text does not begin with a number, so a test sets a number before
    // it calls this.
    int shown() const { return std::stoi(coins->getString()); }
};

TEST_F(CountingTextTest, SetStringShowsAtOnceWithoutARoll)
{
    coins->setString(200);
    EXPECT_EQ(coins->getString(), "200");
    EXPECT_FALSE(coins->isScheduled(CountingText::kRollKey));
}

TEST_F(CountingTextTest, RollsUpAndDownOverItsDurationAndEndsExactlyOnTheTarget)
{
    struct Case {
        int from, to;
    };
    // The spans are 100 upwards and 120 downwards, so the half-way check allows an error of 5 and
    // 6.
    for (const Case c : {Case{200, 300}, Case{300, 180}}) {
        SCOPED_TRACE(c.to);
        coins->setString(c.from);
        coins->rollingNumText(1.0f, c.to);
        EXPECT_EQ(shown(), c.from) << "the text changes from the next frame on";
        EXPECT_TRUE(coins->isScheduled(CountingText::kRollKey));
        driver.step(30);
        const int half = shown();
        const float span = static_cast<float>(std::abs(c.to - c.from));
        EXPECT_NEAR(static_cast<float>(std::abs(half - c.from)), span / 2.0f, span * 0.05f);
        // With the 30 frames before, this makes 70, ten more than the second takes, so an
        // overshoot would show.
        driver.step(40);
        EXPECT_EQ(shown(), c.to);
        EXPECT_EQ(coins->getShownValue(), static_cast<float>(c.to));
    }
}

TEST_F(CountingTextTest, ASecondRollContinuesFromTheNumberOnScreen)
{
    coins->setString(0);
    coins->rollingNumText(1.0f, 100);
    driver.step(30); // about half-way
    const int onScreen = shown();
    coins->rollingNumText(1.0f, 300);
    EXPECT_EQ(coins->getShownValue(), static_cast<float>(onScreen));
    // The step is a rate per second: with 50 on screen it would be (300 - 50) / 1 = 250.
    EXPECT_FLOAT_EQ(coins->getStep(), static_cast<float>(300 - onScreen));
    driver.step(61);
    EXPECT_EQ(shown(), 300);
}

TEST_F(CountingTextTest, ExplicitStartAndANonPositiveDuration)
{
    coins->setString(5);
    coins->rollingNumText(2.0f, 50, 10);
    // The given start of 10 replaces the 5 on screen: (50 - 10) / 2 s = 20 per second.
    EXPECT_FLOAT_EQ(coins->getStep(), 20.0f);
    driver.step();
    EXPECT_EQ(shown(), 10);
    coins->rollingNumText(0.0f, 70);
    EXPECT_EQ(shown(), 70) << "no time to roll: the target shows at once";
    driver.step(5);
    EXPECT_EQ(shown(), 70);
}

TEST_F(CountingTextTest, TheCounterStopsWithTheLabel)
{
    coins->setString(0);
    coins->rollingNumText(1.0f, 100);
    const RefPtr<CountingText> kept(coins); // removal frees the label otherwise
    coins->removeFromParent();
    EXPECT_FALSE(kept->isScheduled(CountingText::kRollKey));
}

} // namespace
