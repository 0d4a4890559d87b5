/*
 * Checks how long textures and sprite frames live and when asynchronous loads report back. Loads
 * are decoded in the background, and their callbacks run when the driver steps a frame. The other
 * tests remove entries from the caches while sprites still use them, then step a frame so that
 * only the sprites' own references remain. The caches are global; the base fixture empties them
 * after each test.
 */
#include "engine/render/TextureCache.h"

#include "RenderTestSupport.h"
#include "engine/render/Sprite.h"
#include "engine/testing/HeadlessDriver.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

using namespace engine;

class TextureCacheTest : public rendertest::RenderTest {
protected:
    HeadlessDriver driver;
    TextureCache& cache = TextureCache::getInstance();
};

TEST_F(TextureCacheTest, AsyncAddCallsBackOnTheMainThreadInALaterFrame)
{
    struct Result {
        bool called = false;
        Texture2D* texture = nullptr;
        std::thread::id thread;
    };
    // Holds a file that exists but cannot be decoded, which is a different failure from a file
    // that is not there.
    testsupport::TempDirectory dir;
    // The temporary stream closes at the end of the statement, so the file is fully written before
    // the load begins.
    std::ofstream(dir.file("broken.png")) << "not an image";

    Result loaded, missing, broken;
    // The callback keeps a reference to the result, so the result has to outlive the frame that
    // delivers it. Here both belong to the same test body.
    auto record = [](Result& into) {
        return [&into](Texture2D* texture) {
            into.called = true;
            into.texture = texture;
            into.thread = std::this_thread::get_id();
        };
    };
    cache.addImageAsync("sheet.png", record(loaded));
    cache.addImageAsync("nowhere.png", record(missing));
    cache.addImageAsync(dir.file("broken.png"), record(broken));
    // Makes the next check meaningful: the decoding is over, so only the missing frame step can be
    // holding the callbacks back.
    cache.waitForAsyncLoads();
    // Decoded, but nothing is handed over before the next frame.
    EXPECT_FALSE(loaded.called || missing.called || broken.called);
    driver.step();
    for (const Result* result : {&loaded, &missing, &broken}) {
        EXPECT_TRUE(result->called);
        // The callback has to run on the thread that steps the driver, which is the test's own.
        EXPECT_EQ(result->thread, std::this_thread::get_id());
    }
    ASSERT_NE(loaded.texture, nullptr);
    EXPECT_EQ(loaded.texture->getPixelsWide(), 64);
    EXPECT_EQ(cache.getTextureForKey("sheet.png"), loaded.texture);
    // A failed load still calls back, with a null texture, so a caller waiting for an answer
    // always gets one.
    EXPECT_EQ(missing.texture, nullptr);
    EXPECT_EQ(broken.texture, nullptr);
    EXPECT_TRUE(driver.logs().contains("nowhere.png"));
    EXPECT_TRUE(driver.logs().contains("broken.png"));

    // Asked again once cached: the same texture, still in a later frame.
    Result again;
    cache.addImageAsync("sheet.png", record(again));
    cache.waitForAsyncLoads();
    // A cached texture is not handed over early either, so callers see the same order of events on
    // a hit as on a miss.
    EXPECT_FALSE(again.called);
    driver.step();
    EXPECT_EQ(again.texture, loaded.texture);
}

TEST_F(TextureCacheTest, RemovedTextureStaysAliveWhileASpriteUsesIt)
{
    RefPtr<Sprite> sprite(Sprite::create("disc.png"));
    Texture2D* texture = sprite->getTexture();
    ASSERT_NE(texture, nullptr);
    // This drops the cache's entry only; the sprite keeps its own reference.
    cache.removeTextureForKey("disc.png");
    EXPECT_EQ(cache.getTextureForKey("disc.png"), nullptr);
    driver.step(); // the pool drains; the sprite's hold is what remains
    EXPECT_EQ(sprite->getTexture(), texture);
    EXPECT_EQ(texture->getPixelsWide(), 16);
    EXPECT_EQ(texture->alphaAt(8, 8), 255);

    // A later add reloads from disk instead of finding nothing.
    Texture2D* reloaded = cache.addImage("disc.png");
    ASSERT_NE(reloaded, nullptr);
    // Comparing addresses is sound here because the sprite keeps the old texture alive, so its
    // memory cannot have been used again for the new one.
    EXPECT_NE(reloaded, texture);
    RefPtr<Sprite> second(Sprite::create("disc.png"));
    // New sprites get the reloaded texture while the first sprite stays on the old one, so two
    // copies of the image exist for now.
    EXPECT_EQ(second->getTexture(), reloaded);
}

TEST_F(TextureCacheTest, SheetsAreAddedAndRemovedByPlistAndFramesOutliveThem)
{
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(frames.isSpriteFramesWithFileLoaded("sheet.plist"));
    ASSERT_NE(frames.getSpriteFrameByName("panel.png"), nullptr);
    // Made before the removal, so it holds on to what it needs from the sheet.
    RefPtr<Sprite> tall(Sprite::createWithSpriteFrameName("tall.png"));
    EXPECT_EQ(tall->getContentSize(), Size(10, 20)); // stored turned, shown upright
    Texture2D* sheet = tall->getTexture();

    frames.removeSpriteFramesFromFile("sheet.plist");
    // Frames and textures sit in separate caches, so the sheet's image is removed on its own.
    cache.removeTextureForKey("sheet.png");
    EXPECT_FALSE(frames.isSpriteFramesWithFileLoaded("sheet.plist"));
    EXPECT_EQ(frames.getSpriteFrameByName("panel.png"), nullptr);
    EXPECT_EQ(frames.getSpriteFrameByName("tall.png"), nullptr);
    // Lets the pool drain, so the checks below rest on the sprite's reference alone.
    driver.step();
    EXPECT_EQ(tall->getTexture(), sheet);
    EXPECT_EQ(sheet->getPixelsWide(), 64);

    // After removal a frame name gives an empty sprite and a log line.
    RefPtr<Sprite> gone(Sprite::createWithSpriteFrameName("panel.png"));
    // An unknown name still returns a sprite object, so callers test isEmpty rather than look for
    // null.
    EXPECT_TRUE(gone->isEmpty());
    EXPECT_TRUE(driver.logs().contains("panel.png"));
    EXPECT_FALSE(frames.addSpriteFramesWithFile("nowhere.plist"));
    EXPECT_TRUE(driver.logs().contains("nowhere.plist"));
}

} // namespace
