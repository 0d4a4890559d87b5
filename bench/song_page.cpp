// The song page on the shipped content: opening it (131 songs, the first
// screenful of rows built and the frame drawn), one scroll step, and a
// language change with the page open (the tables reloaded and the page
// built again in the new language, as the rebuilt screen does).
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/sdl/SdlOffscreen.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/testing/HeadlessDriver.h"
#include "scenes/MusicTableViewLayer.h"
#include "scenes/SongsLayer.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "ui/Base.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace engine;

// The game's content and sheets, as the loading screen leaves them.
struct Content {
    HeadlessDriver driver;
    Base* base = nullptr;
    std::unique_ptr<SdlOffscreen> target;

    explicit Content(bool drawWithSdl)
    {
        Log::setStderrEnabled(false);
        FileUtils& files = FileUtils::getInstance();
        files.setResourceRoot(ARPENWELL_BENCH_SOURCE_DIR);
        files.setSearchPaths(gameSearchPaths());
        DeviceLocale::setOverride("en_US.UTF-8");
        Manager::initGameData();
        for (const char* sheet :
             {"avatar", "battle", "emotion_material", "endlayer", "game", "main", "more_game_material",
              "setting", "songpicture_1", "songpicture_2", "common", "country_material"}) {
            SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
        }
        if (drawWithSdl) {
            ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
            target = SdlOffscreen::create(720, 1280);
            if (target) {
                Director::getInstance().setRenderer(
                    std::make_unique<SdlRenderer>(target->renderer(), target->serial()));
            }
        }
        Scene* scene = Scene::create();
        base = Base::create();
        scene->addChild(base);
        driver.runScene(scene);
    }
    ~Content()
    {
        Director::getInstance().setRenderer(nullptr);
        Log::setStderrEnabled(true);
    }
    SongsLayer* openPage()
    {
        SongsLayer* page = SongsLayer::create();
        base->addChild(page);
        driver.step(); // the first screenful drawn
        return page;
    }
};

void openSongPage(benchmark::State& state, bool drawWithSdl)
{
    Content content(drawWithSdl);
    if (drawWithSdl && !content.target) {
        state.SkipWithError("no offscreen SDL renderer");
        return;
    }
    content.openPage()->removeFromParent(); // fonts and textures warm, as after the loading screen
    content.driver.step();
    for (auto _ : state) {
        SongsLayer* page = content.openPage();
        state.PauseTiming();
        page->removeFromParent();
        content.driver.step();
        state.ResumeTiming();
    }
}

void BM_OpenSongPage(benchmark::State& state)
{
    openSongPage(state, false);
}
void BM_OpenSongPageDrawnBySdl(benchmark::State& state)
{
    openSongPage(state, true);
}

// One step of a steady drag: the content moves, rows that left are recycled,
// rows that came in are bound; the frame runs without drawing.
void BM_SongPageScrollStep(benchmark::State& state)
{
    Content content(false);
    TableView* view = content.openPage()->getTable()->getTableView();
    const float top = view->minContainerOffset().y;
    const float step = static_cast<float>(state.range(0));
    float y = top;
    for (auto _ : state) {
        y += step;
        if (y > 0.0f) {
            y = top;
        }
        view->setContentOffset(Vec2(0.0f, y));
        Director::getInstance().stepFrame(HeadlessDriver::kFrame);
    }
    state.counters["cells"] = static_cast<double>(view->visibleCellCount());
}

// The stored language changes (tables, texts and song names reloaded) and
// the page is built again and drawn in it; Arabic and Japanese in turn.
void BM_ChangeLanguageWithSongPageOpen(benchmark::State& state)
{
    Content content(state.range(0) != 0);
    SongsLayer* page = content.openPage();
    bool arabic = false;
    for (auto _ : state) {
        arabic = !arabic;
        Manager::setCurrentLanguage(arabic ? MyLanguageType::ARABIC : MyLanguageType::JAPANESE);
        page->removeFromParent();
        page = content.openPage();
    }
}

} // namespace

BENCHMARK(BM_OpenSongPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSongPageDrawnBySdl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongPageScrollStep)->Arg(8)->Arg(40)->Arg(220)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeLanguageWithSongPageOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
