// The game's cold start as the desktop program makes it, on SDL's offscreen
// driver at the real frame pace: tables, the twelve sheets, the 89 notes
// decoded, the start-up login (no server: refused at once; or the local score
// server named by ARPENWELL_BENCH_SCORE_SERVER), up to the first frame of the
// scene that takes touches. From an empty writable folder a new player gets
// the intro (Start); from a folder where only the intro was played, and from
// one a whole earlier run left behind, the main scene. Then one drawn
// main-scene frame with the menu piano playing, and the resident memory there.
#include "support/ResidentMemory.h"

#include "app/GameApplication.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/SdlView.h"
#include "network/Facebook.h"
#include "network/Network.h"
#include "network/PomeloOnline.h"
#include "platform/AdMobManager.h"
#include "platform/AppsManager.h"
#include "plugins/DesktopStandIns.h"
#include "plugins/social/DesktopSocialNetwork.h"
#include "scenes/Loading.h"
#include "scenes/MainScene.h"
#include "scenes/Start.h"
#include "state/BgMusicManager.h"
#include "state/GameDataManager.h"
#include "state/Manager.h"
#include "state/ServerSettings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename T> T* screenOf()
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() ? dynamic_cast<T*>(scene->getChildren().front()) : nullptr;
}

enum class Folder { Empty, IntroPlayed, Used };

std::filesystem::path benchFolder(const char* name)
{
    return std::filesystem::temp_directory_path() /
           ("arpenwell-bench-" + std::to_string(::getpid()) + "-" + name);
}

// One run of the program up to its main scene; tears down on destruction
// (and keeps its writable folder when asked, for a later used-folder start).
struct GameRun {
    explicit GameRun(Folder start = Folder::IntroPlayed, bool keep = false) : keepFolder(keep)
    {
        namespace fs = std::filesystem;
        folder = benchFolder("run");
        fs::remove_all(folder);
        if (start == Folder::Used && fs::exists(benchFolder("used"))) {
            fs::copy(benchFolder("used"), folder, fs::copy_options::recursive);
        } else {
            fs::create_directories(folder);
        }
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(ARPENWELL_BENCH_SOURCE_DIR);
        files.setSearchPaths({});
        files.setWritablePath(folder.string());
        engine::UserDefault::destroyInstance();
        if (start == Folder::IntroPlayed) {
            engine::UserDefault::getInstance().setBool("__is__first__start__game__key__", false);
        }
        // A local score server to log in to, when one is named; else none.
        const char* server = std::getenv("ARPENWELL_BENCH_SCORE_SERVER");
        ServerSettings::setScoreServerUrl(server ? server : "http://127.0.0.1:9/");
        ServerSettings::setPromotionServerUrl("http://127.0.0.1:9/");
        sdkbox::PluginFacebook::setSocialNetwork(std::make_shared<sdkbox::DesktopSocialNetwork>());
        plugins::installDesktopStandIns();
        app = std::make_unique<GameApplication>();
        engine::SdlViewOptions options;
        options.width = 720;
        options.height = 1280;
        options.softwareRenderer = true;
        options.hidden = true;
        view = engine::SdlView::create(options);
        if (!view) {
            return;
        }
        engine::Director& director = engine::Director::getInstance();
        director.setView(view.get());
        director.setRenderer(view->createRenderer());
        engine::AudioPlayer::setCurrent(engine::SdlAudioPlayer::open());
    }
    ~GameRun()
    {
        engine::Director::destroyInstance();
        view.reset();
        engine::AudioPlayer::setCurrent(nullptr);
        engine::TextureCache::getInstance().waitForAsyncLoads();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        BgMusicManager::resetInstance();
        AdMobManager::resetInstance();
        AppsManager::resetInstance();
        GameDataManager::resetInstance();
        Network::destroyInstance();
        PomeloOnline::destroyInstance();
        Facebook::destroyInstance();
        MainScene::resetRunState();
        app.reset();
        plugins::uninstallStandIns();
        sdkbox::PluginFacebook::setSocialNetwork(nullptr);
        engine::UserDefault::destroyInstance();
        if (keepFolder) {
            std::filesystem::remove_all(benchFolder("used"));
            std::filesystem::rename(folder, benchFolder("used"));
        } else {
            std::filesystem::remove_all(folder);
        }
    }

    // One frame at the real pace of 60 a second.
    void frame()
    {
        const auto next = Clock::now() + std::chrono::microseconds(16667);
        engine::Director::getInstance().mainLoop();
        std::this_thread::sleep_until(next);
    }

    bool keepFolder = false;
    std::filesystem::path folder;
    std::unique_ptr<GameApplication> app;
    engine::RefPtr<engine::SdlView> view;
};

bool arrived(Folder start)
{
    return start == Folder::Empty ? screenOf<Start>() != nullptr : screenOf<MainScene>() != nullptr;
}

// Leaves behind the writable folder of a whole run up to the main scene and
// a while in it, as a player's second start finds it.
bool makeUsedFolder()
{
    GameRun run(Folder::IntroPlayed, true);
    if (!run.view) {
        return false;
    }
    run.app->onLaunch();
    for (int i = 0; i < 2000 && !screenOf<MainScene>(); ++i) {
        run.frame();
    }
    for (int i = 0; i < 120; ++i) {
        run.frame();
    }
    return screenOf<MainScene>() != nullptr;
}

void BM_ColdStart(benchmark::State& state)
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::setStderrEnabled(false);
    const auto start = static_cast<Folder>(state.range(0));
    if (start == Folder::Used && !makeUsedFolder()) {
        state.SkipWithError("no used folder: the first run never reached the main scene");
        return;
    }
    double tables = 0, sheets = 0, notes = 0, login = 0, total = 0, rss = 0;
    for (auto _ : state) {
        GameRun run(start);
        if (!run.view) {
            state.SkipWithError("no SDL window");
            return;
        }
        const auto began = Clock::now();
        run.app->onLaunch(); // the loading scene reads the tables as it is made
        tables += msSince(began);
        Loading* loading = nullptr;
        bool loginSeen = false, sheetsSeen = false;
        while (!arrived(start)) {
            run.frame();
            loading = screenOf<Loading>();
            if (loading && !loginSeen && loading->getIsLoginFinished()) {
                loginSeen = true;
                login += msSince(began);
            }
            if (loading && !sheetsSeen && loading->getLoadedCount() == Loading::kSheetCount) {
                sheetsSeen = true;
                sheets += msSince(began);
            }
            if (loading && loading->getLoadStep() == Loading::kPreloadStep) {
                const auto preload = Clock::now();
                run.frame(); // the frame that decodes the notes
                notes += msSince(preload);
            }
            if (msSince(began) > 20000) {
                state.SkipWithError("the first scene never came");
                return;
            }
        }
        run.frame(); // the first frame of the scene, which shows its mode and takes touches
        total += msSince(began);
        rss += static_cast<double>(benchsupport::residentKb()) / 1024.0;
    }
    if (start == Folder::Used) {
        std::filesystem::remove_all(benchFolder("used"));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tables_ms"] = tables / n;
    state.counters["sheets_ms"] = sheets / n;
    state.counters["notes_frame_ms"] = notes / n;
    state.counters["login_ms"] = login / n;
    state.counters["to_first_scene_ms"] = total / n;
    state.counters["rss_MB"] = rss / n;
}
BENCHMARK(BM_ColdStart)
    ->ArgName("folder")
    ->Arg(static_cast<int>(Folder::Empty))
    ->Arg(static_cast<int>(Folder::IntroPlayed))
    ->Arg(static_cast<int>(Folder::Used))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One frame of the running main scene, drawn by the software renderer, with
// the menu piano playing.
void BM_MainSceneFrame(benchmark::State& state)
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::setStderrEnabled(false);
    GameRun run;
    if (!run.view) {
        state.SkipWithError("no SDL window");
        return;
    }
    run.app->onLaunch();
    for (int i = 0; i < 2000 && !screenOf<MainScene>(); ++i) {
        run.frame();
    }
    for (int i = 0; i < 120; ++i) {
        run.frame(); // past the slide-ins
    }
    if (!BgMusicManager::getInstance()->isPlaying()) {
        state.SkipWithError("the menu piano is not playing");
        return;
    }
    for (auto _ : state) {
        engine::Director::getInstance().mainLoop();
    }
    state.counters["rss_MB"] = static_cast<double>(benchsupport::residentKb()) / 1024.0;
}
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
