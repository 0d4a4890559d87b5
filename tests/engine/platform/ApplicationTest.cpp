/*
 * Checks that the first application object alive becomes the shared instance, that a second one is
 * logged and otherwise ignored, and that the place is free again once the first is destroyed.
 */
#include "engine/platform/Application.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

namespace {

class TestApplication : public engine::Application {
public:
    // Changes one field, so the test can tell that a call through the base class reached this
    // override.
    void onSurfaceAttributes(engine::SurfaceAttributes& attributes) override { attributes.depthBits = 24; }
    bool onLaunch() override { return true; }
    void onBackground() override {}
    void onForeground() override {}
};

TEST(ApplicationTest, TheOneLiveApplicationIsTheInstance)
{
    // Holds only if nothing else in the test program has left an application alive.
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    {
        TestApplication first;
        EXPECT_EQ(engine::Application::getInstance(), &first);
        {
            // Declared before the second application so that it is already listening when that
            // constructor logs.
            engine::LogCapture log;
            TestApplication second;
            EXPECT_EQ(engine::Application::getInstance(), &first);
            EXPECT_TRUE(log.contains("second application"));
        }
        EXPECT_EQ(engine::Application::getInstance(), &first); // the extra one leaving changes nothing

        // A backend asks through the base class, before it makes its surface.
        engine::SurfaceAttributes attributes;
        engine::Application::getInstance()->onSurfaceAttributes(attributes);
        EXPECT_EQ(attributes.depthBits, 24);
        EXPECT_TRUE(engine::Application::getInstance()->onLaunch());
    }
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    TestApplication later;
    EXPECT_EQ(engine::Application::getInstance(), &later);
}

} // namespace
