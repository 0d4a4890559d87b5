// One frame of a full design screen (300 sprites, 30 labels) through the SDL
// backend's software renderer into a hidden window: visit, draw, present.
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/sdl/SdlView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace engine;

// Makes a square RGBA tile with a 3-pixel border where red is 255. In a tile of shade 40, pixel
// (3, 4) lies inside the border and on a translucent diagonal (3 + 4 = 7), so it gets 40, 20, 215
// and alpha 160.
Texture2D* tileTexture(int size, uint8_t shade)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>(y * size + x) * 4];
            const bool edge = x < 3 || y < 3 || x >= size - 3 || y >= size - 3;
            p[0] = edge ? 255 : shade;
            p[1] = static_cast<uint8_t>(shade / 2);
            p[2] = static_cast<uint8_t>(255 - shade);
            p[3] = static_cast<uint8_t>((x + y) % 7 == 0 ? 160 : 255); // some translucency
        }
    }
    return Texture2D::createFromPixels(size, size, std::move(pixels));
}

// state.range(0): window height (width at 9:16); state.range(1): 1 turns a
// fifth of the sprites and fades a third (triangles and modulated blits),
// 0 keeps them axis-aligned and unfaded like the game's tiles.
void BM_SdlFrame(benchmark::State& state)
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Log::setStderrEnabled(false);
    // Lets the labels below name their font by file name alone.
    FileUtils::getInstance().setSearchPaths({std::string(ARPENWELL_BENCH_SOURCE_DIR) + "/res/fonts"});
    const int height = static_cast<int>(state.range(0));
    const bool mixed = state.range(1) != 0;
    SdlViewOptions options;
    // 1280 gives a width of 720, and 720 gives 405.
    options.width = height * 9 / 16;
    options.height = height;
    options.softwareRenderer = true;
    options.hidden = true;
    RefPtr<SdlView> view(SdlView::create(options));
    if (!view) {
        state.SkipWithError("no SDL window");
        return;
    }
    // The scene is laid out in 720 x 1280 units whatever the window size. The 405 x 720 window has
    // the same shape, so the same content is scaled by 0.5625.
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
    Director& director = Director::getInstance();
    director.setView(view.get());
    director.setRenderer(view->createRenderer());

    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(20, 20, 30, 255), 720, 1280));
    Texture2D* textures[4] = {tileTexture(64, 40), tileTexture(96, 120), tileTexture(128, 200),
                              tileTexture(48, 250)};
    for (int i = 0; i < 300; ++i) {
        Sprite* sprite = Sprite::createWithTexture(textures[i % 4]);
        // The steps 97 and 211 share no factor with 720 and 1280, so the sprites scatter without
        // repeating an x or a y. Sprite 10 lands at (250, 830).
        sprite->setPosition(static_cast<float>((i * 97) % 720), static_cast<float>((i * 211) % 1280));
        // Multiples of 5 are turned by i % 90, so sprite 95 gets 5 and sprite 90 gets 0. Multiples
        // of 15 are both turned and faded.
        if (mixed && i % 5 == 0) {
            sprite->setRotation(static_cast<float>(i % 90));
        }
        if (mixed && i % 3 == 0) {
            sprite->setOpacity(180);
        }
        // Sprites take orders 0 to 2, below the labels at 5. Neighbours in the loop differ in
        // texture too, as that cycles by four.
        scene->addChild(sprite, i % 3);
    }
    for (int i = 0; i < 30; ++i) {
        Label* label =
            Label::createWithTTF("Score " + std::to_string(1000 + i * 37), "NotoSans-Regular.ttf", 36);
        // A grid of three columns at x = 120, 360 and 600 and ten rows from y = 60 to 1140. The
        // integer division i / 3 picks the row.
        label->setPosition(120.0f + static_cast<float>(i % 3) * 240.0f,
                           60.0f + static_cast<float>(i / 3) * 120.0f);
        scene->addChild(label, 5);
    }
    director.runWithScene(scene);
    // Drawn outside the timed loop, so the one-time costs stay out of the figure.
    director.stepFrame(1.0f / 60.0f); // textures uploaded, labels rasterised

    for (auto _ : state) {
        director.stepFrame(1.0f / 60.0f);
    }
    // Asks the view for its renderer's name, so it must come before the view is released.
    state.SetLabel(view->getRendererName() + " " + std::to_string(options.width) + "x" +
                   std::to_string(height) + (mixed ? " turned+faded" : " axis-aligned"));
    view.reset();
    // The director is a singleton. Destroying it keeps this scene and renderer from reaching the
    // next set of arguments.
    Director::destroyInstance();
}

// Both window heights run plain and mixed. Wall time is used, so time spent outside this thread's
// own CPU work counts too.
BENCHMARK(BM_SdlFrame)
    ->Args({1280, 0})
    ->Args({1280, 1})
    ->Args({720, 0})
    ->Args({720, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
