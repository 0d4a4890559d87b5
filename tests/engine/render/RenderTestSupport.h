/*
 * Gives render tests a shared base that points file lookup at the fixture images before a test and
 * resets the global caches afterwards.
 */
#pragma once

#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <string>

namespace rendertest {

inline std::string fixtureDir()
{
    return std::string(ARPENWELL_FIXTURE_DIR) + "/render";
}

// Resolves bare names to the render fixtures and leaves the caches empty after.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { engine::FileUtils::getInstance().setSearchPaths({fixtureDir()}); }
    void TearDown() override
    {
        // Waiting comes first, so no load is still running when the caches and the search path are
        // reset.
        engine::TextureCache::getInstance().waitForAsyncLoads();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance().setSearchPaths({});
    }
};

} // namespace rendertest
