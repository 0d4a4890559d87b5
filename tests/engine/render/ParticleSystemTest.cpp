/*
 * Checks the life of a particle system from emission to removal: the particle cap, the emission
 * rate, stopping and restarting, drawing, and files that are missing or broken. A system is built
 * from a config or a plist file, added to a running scene and advanced by the driver, whose steps
 * move the simulation. The tests then read the particle count or draw into a recorder. Nothing is
 * emitted until the driver steps, so a test has to add the system to the scene and step before it
 * expects particles.
 */
#include "engine/render/ParticleSystem.h"

#include "RenderTestSupport.h"
#include "engine/base/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/testing/HeadlessDriver.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace engine;

class ParticleSystemTest : public rendertest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        scene = Scene::create();
        driver.runScene(scene.get());
    }

    // A rate of 1000 per second fills the cap of 30 after about 0.03 s, and a life of 5 s keeps
    // particles from dying during the short tests. Tests that need an ending shorten the life or
    // set a duration.
    static ParticleConfig steady()
    {
        ParticleConfig config;
        config.maxParticles = 30;
        config.emissionRate = 1000;
        config.life = 5;
        config.textureFileName = "dot.png";
        return config;
    }

    // Declared before the scene, so the fixture's scene reference is released while the driver
    // still exists.
    HeadlessDriver driver;
    RefPtr<Scene> scene;
};

TEST_F(ParticleSystemTest, CountNeverExceedsTheMaximum)
{
    RefPtr<ParticleSystem> system(ParticleSystem::createWithConfig(steady()));
    scene->addChild(system.get());
    size_t most = 0;
    for (int frame = 0; frame < 90; ++frame) {
        driver.step();
        // The peak is taken on each frame, because a final count of 30 alone would not reveal a
        // short overshoot.
        most = std::max(most, system->getParticleCount());
    }
    EXPECT_EQ(most, 30u);
    EXPECT_EQ(system->getParticleCount(), 30u);

    // Lowering the maximum drops the extra particles at once.
    system->setTotalParticles(10);
    EXPECT_EQ(system->getParticleCount(), 10u);
    // The emission rate is still 1000, so these steps show that the lower cap also holds against
    // new particles.
    driver.step(10);
    EXPECT_EQ(system->getParticleCount(), 10u);

    // One textured quad per particle, all in one additive-or-not batch.
    RecordingRenderer recorder;
    system->draw(recorder, AffineTransform::identity());
    // Ten particles with two triangles each give 20.
    EXPECT_EQ(recorder.list().triangleCount(), 20u);
    EXPECT_EQ(recorder.list().commands()[0].blend, BlendMode::Alpha);
}

TEST_F(ParticleSystemTest, EmissionRateDefaultsToMaximumOverLife)
{
    ParticleConfig config = steady();
    // A negative rate asks for the default, maximum over life: 30 / 2 = 15 per second. After one
    // second about 15 particles exist and none has reached its life of 2 s.
    config.emissionRate = -1;
    config.life = 2;
    RefPtr<ParticleSystem> system(ParticleSystem::createWithConfig(config));
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 15.0f);
    scene->addChild(system.get());
    driver.stepSeconds(1.0f);
    EXPECT_NEAR(static_cast<float>(system->getParticleCount()), 15.0f, 1.0f);
}

TEST_F(ParticleSystemTest, BurstFromAFileFinishesAndRemovesItself)
{
    // The reference held here keeps the system valid after it has removed itself from the scene.
    RefPtr<ParticleSystem> burst(ParticleSystem::create("burst.plist"));
    ASSERT_TRUE(burst->isActive());
    EXPECT_EQ(burst->getTotalParticles(), 30);
    EXPECT_TRUE(burst->isBlendAdditive());
    EXPECT_EQ(burst->getPositionType(), ParticleSystem::PositionType::Free);
    EXPECT_NE(burst->getTexture(), nullptr);
    scene->addChild(burst.get());
    driver.stepSeconds(0.25f);
    EXPECT_FALSE(burst->isActive()); // duration 0.2 s is over
    EXPECT_GT(burst->getParticleCount(), 0u);
    EXPECT_EQ(burst->getParent(), scene.get());
    // Together with the first wait this makes 0.85 s, past the 0.2 s of emission plus the longest
    // life of 0.6 s.
    driver.stepSeconds(0.6f); // the longest life is 0.6 s
    EXPECT_TRUE(burst->isFinished());
    EXPECT_EQ(burst->getParent(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    // Without auto-removal a finished system stays where it is.
    ParticleConfig config = steady();
    config.duration = 0.1f;
    config.life = 0.2f;
    RefPtr<ParticleSystem> kept(ParticleSystem::createWithConfig(config));
    scene->addChild(kept.get());
    // Emission for 0.1 s and a life of 0.2 s end after about 0.3 s, so the system is finished well
    // before this point.
    driver.stepSeconds(0.5f);
    EXPECT_TRUE(kept->isFinished());
    EXPECT_EQ(kept->getParent(), scene.get());
}

TEST_F(ParticleSystemTest, StopLetsParticlesLiveOutAndResetStartsAgain)
{
    ParticleConfig config = steady();
    config.life = 0.5f;
    RefPtr<ParticleSystem> system(ParticleSystem::createWithConfig(config));
    scene->addChild(system.get());
    driver.step();
    system->stopSystem();
    // Taken after the stop: stopping ends emission but leaves the living particles in place.
    const size_t alive = system->getParticleCount();
    EXPECT_GT(alive, 0u);
    EXPECT_FALSE(system->isActive());
    driver.step(3);
    EXPECT_EQ(system->getParticleCount(), alive); // none new, none dead yet
    driver.stepSeconds(0.6f);
    EXPECT_EQ(system->getParticleCount(), 0u);

    // The game's star burst: stopped at once, started again 0.3 s later.
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    // A reset clears the particles and turns emission on again; new ones appear with the next
    // step.
    EXPECT_EQ(system->getParticleCount(), 0u);
    driver.step();
    EXPECT_GT(system->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, FreeParticlesStayBehindAMovingEmitter)
{
    ParticleConfig config = steady();
    config.speed = 0;
    // With one particle at speed 0, the recorded bounds are just that particle's quad, so their
    // centre gives its position.
    config.maxParticles = 1;
    for (bool relative : {true, false}) {
        config.relative = relative;
        RefPtr<ParticleSystem> system(ParticleSystem::createWithConfig(config));
        system->setPosition(100, 100);
        scene->addChild(system.get());
        driver.step();
        ASSERT_EQ(system->getParticleCount(), 1u);
        // The emitter moves without another step, so the difference comes from drawing alone: a
        // relative particle follows to 300, a free one stays at 100 where it was emitted.
        system->setPosition(300, 100);
        RecordingRenderer recorder;
        scene->visit(recorder, AffineTransform::identity());
        const float centreX = recorder.list().bounds().getMidX();
        EXPECT_NEAR(centreX, relative ? 300.0f : 100.0f, 0.01f) << (relative ? "relative" : "free");
        // The next round measures the bounds of the whole scene, so this system must be gone by
        // then.
        system->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, TextureCanBeReplacedByASpriteFrame)
{
    // The sheet has to be loaded first, because the frame is looked up by name below.
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
    RefPtr<ParticleSystem> system(ParticleSystem::create("burst.plist"));
    system->setSpriteFrame("panel.png");
    ASSERT_NE(system->getSpriteFrame(), nullptr);
    scene->addChild(system.get());
    driver.step();
    RecordingRenderer recorder;
    system->draw(recorder, AffineTransform::identity());
    ASSERT_FALSE(recorder.list().empty());
    EXPECT_EQ(recorder.list().commands()[0].texture.get(), system->getSpriteFrame()->getTexture());
    // Replacing the picture keeps the additive blending that came from the file.
    EXPECT_EQ(recorder.list().commands()[0].blend, BlendMode::Additive);
    for (const Vertex& v : recorder.list().vertices()) {
        // The frame ends at 40 of 64, or 0.625; the small extra covers float rounding.
        EXPECT_LE(v.tex.x, 40.0f / 64 + 1e-5f); // inside the frame, not the whole sheet
    }
}

TEST_F(ParticleSystemTest, MissingFileOrTextureLogsAndDrawsNothing)
{
    RefPtr<ParticleSystem> missing(ParticleSystem::create("nowhere.plist"));
    // A missing file still yields an object, so callers can add and step it; it stays inactive and
    // emits nothing.
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(driver.logs().contains("nowhere.plist"));
    EXPECT_FALSE(missing->isActive());
    scene->addChild(missing.get());
    driver.step(5);
    EXPECT_EQ(missing->getParticleCount(), 0u);

    ParticleConfig config = steady();
    config.textureFileName = "nowhere-dot.png";
    RefPtr<ParticleSystem> untextured(ParticleSystem::createWithConfig(config));
    EXPECT_TRUE(driver.logs().contains("nowhere-dot.png"));
    scene->addChild(untextured.get());
    driver.step(5);
    // Without a texture the simulation goes on as usual and just the drawing is left out.
    EXPECT_GT(untextured->getParticleCount(), 0u);
    RecordingRenderer recorder;
    untextured->draw(recorder, AffineTransform::identity());
    EXPECT_TRUE(recorder.list().empty());
}

TEST_F(ParticleSystemTest, BrokenOrOversizedFilesAreRefusedWithALogLine)
{
    testsupport::TempDirectory dir;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(dir.file("broken.plist")) << "<plist><dict><key>maxParticles</key>";
    std::ofstream(dir.file("huge.plist"))
        << "<plist><dict><key>maxParticles</key><integer>1000000000</integer>"
           "<key>emissionRate</key><real>1e12</real><key>life</key><real>10</real></dict></plist>";

    RefPtr<ParticleSystem> broken(ParticleSystem::create(dir.file("broken.plist")));
    EXPECT_TRUE(driver.logs().contains("broken.plist"));
    EXPECT_FALSE(broken->isActive());

    RefPtr<ParticleSystem> huge(ParticleSystem::create(dir.file("huge.plist")));
    EXPECT_TRUE(driver.logs().contains("maxParticles"));
    // An oversized maximum is reduced to the limit and logged, while the system itself stays
    // usable.
    EXPECT_EQ(huge->getTotalParticles(), ParticleConfig::kParticleLimit);
    scene->addChild(huge.get());
    driver.step(2);
    // The huge emission rate fills the system within two steps, and the count must still stop at
    // the limit.
    EXPECT_EQ(huge->getParticleCount(), static_cast<size_t>(ParticleConfig::kParticleLimit));
}

TEST_F(ParticleSystemTest, SameSeedGivesTheSameParticles)
{
    ParticleConfig config = steady();
    // The variances make speed and angle depend on random numbers; without them the runs would
    // match whatever the seed.
    config.speedVariance = 50;
    config.angleVariance = 180;
    std::vector<float> first;
    for (int run = 0; run < 2; ++run) {
        // Seeded before the system is created, so both runs start at the same point of the random
        // sequence.
        Random::instance().seed(7);
        RefPtr<ParticleSystem> system(ParticleSystem::createWithConfig(config));
        scene->addChild(system.get());
        driver.step(3);
        std::vector<float> xs;
        for (const auto& p : system->getParticles()) {
            xs.push_back(p.position.x);
        }
        if (run == 0) {
            first = xs;
        } else {
            // Exact equality is intended, as the same numbers in the same order must give the same
            // floats.
            EXPECT_EQ(xs, first);
        }
        // A system left in the scene would keep drawing from the shared random generator and shift
        // the sequence of the second run.
        system->removeFromParent();
    }
}

} // namespace
