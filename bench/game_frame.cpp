// One frame of a normal game with a full board: 1.5 screens of tiles
// ahead, a player who hits every tile as it comes (long tiles held), the
// notes drained and the HUD counting. Headless (the null renderer) and
// drawn by SDL's software renderer into a hidden 720 x 1280 window.
#include "app/GameplayScenes.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SilentAudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchTracker.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/sdl/SdlView.h"
#include "engine/testing/HeadlessDriver.h"
#include "gameplay/Game.h"
#include "gameplay/NoteTile.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

using namespace engine;

constexpr int kSong = 74; // short parts, long tiles and pairs
constexpr float kFrame = 1.0f / 60.0f;

// A running game and a finger for every next tile.
class GamePlayer {
public:
    explicit GamePlayer(bool drawn)
    {
        Log::setStderrEnabled(false);
        FileUtils& files = FileUtils::getInstance();
        files.setResourceRoot(ARPENWELL_BENCH_SOURCE_DIR);
        files.setSearchPaths(gameSearchPaths());
        driver_ = std::make_unique<HeadlessDriver>();
        AudioPlayer::setCurrent(std::make_shared<SilentAudioPlayer>());
        Director& director = Director::getInstance();
        wantsView_ = drawn;
        if (drawn) {
            SdlViewOptions options;
            options.width = 720;
            options.height = 1280;
            options.softwareRenderer = true;
            options.hidden = true;
            view_ = SdlView::create(options);
            if (!view_) {
                return;
            }
            view_->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
            director.setView(view_.get());
            director.setRenderer(view_->createRenderer());
        }
        Manager::initGameData();
        for (const char* sheet : {"game", "main", "common", "endlayer", "avatar"}) {
            SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
        }
        registerGameplayScenes();
        Manager::setIsNotFirstStartGame();
        Manager::setGameRecrod(kSong,
                               Record(1, 3)); // Endless Rush after the third star: the game never runs dry
        Random::instance().seed(3);
        director.runWithScene(Scene::create());
        Manager::goGameScene(kSong);
        director.stepFrame(kFrame);
        tracker_ = std::make_unique<TouchTracker>(director.getEventDispatcher());
        // Into the song, past the first level: the board is full and moving.
        for (int i = 0; i < 600; ++i) {
            frame();
        }
    }
    ~GamePlayer()
    {
        tracker_.reset();
        view_.reset();
        driver_.reset();
        AudioPlayer::setCurrent(nullptr);
    }
    bool ready() const { return game() != nullptr && (!wantsView_ || view_); }
    Game* game() const
    {
        Scene* scene = Director::getInstance().getRunningScene();
        return scene && !scene->getChildren().empty() ? dynamic_cast<Game*>(scene->getChildren().front())
                                                      : nullptr;
    }

    // Input for this frame, then the frame itself.
    void frame()
    {
        Game* g = game();
        if (!g || g->getIsGameOver()) {
            return;
        }
        for (auto it = fingers_.begin(); it != fingers_.end();) {
            const NoteTile* tile = it->second.get();
            if (tile->getType() == NoteTile::LONG && tile->getIsHolding()) {
                ++it;
                continue;
            }
            tracker_->release(it->first, Vec2(0, 0));
            it = fingers_.erase(it);
        }
        const std::vector<RefPtr<NoteTile>> tiles = g->getNoteTiles(); // a hit changes the list
        for (size_t i = 0; i < tiles.size() && i < 2; ++i) {
            NoteTile* tile = tiles[i].get();
            if (i == 1 && tile->getPositionY() != tiles[0]->getPositionY()) {
                break;
            }
            const Vec2 bottom = g->getGameNode()->convertToWorldSpace(tile->getPosition());
            const bool taken = std::any_of(fingers_.begin(), fingers_.end(),
                                           [&](const auto& f) { return f.second.get() == tile; });
            if (taken || (!tile->getIsStartKey() && bottom.y > 200.0f)) {
                continue;
            }
            int id = 1;
            while (fingers_.count(id)) {
                ++id;
            }
            fingers_[id] = tile; // before the press: a hit takes the tile out of the list
            tracker_->press(id, bottom + Vec2(90.0f, 60.0f));
        }
        Director::getInstance().stepFrame(kFrame);
    }

private:
    std::unique_ptr<HeadlessDriver> driver_;
    RefPtr<SdlView> view_;
    bool wantsView_ = false;
    std::unique_ptr<TouchTracker> tracker_;
    std::map<int, RefPtr<NoteTile>> fingers_;
};

void runFrames(benchmark::State& state, bool drawn)
{
    if (drawn) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    GamePlayer player(drawn);
    if (!player.ready()) {
        state.SkipWithError("the game did not start");
        return;
    }
    size_t tiles = 0;
    int held = 0;
    for (auto _ : state) {
        player.frame();
        Game* game = player.game();
        if (!game || game->getIsGameOver()) {
            state.SkipWithError("the player missed");
            break;
        }
        tiles += game->getNoteTiles().size();
        held += game->getHoldingTiles().empty() ? 0 : 1;
    }

    state.counters["unhit_tiles"] =
        benchmark::Counter(static_cast<double>(tiles), benchmark::Counter::kAvgIterations);
    state.counters["frames_holding"] =
        benchmark::Counter(static_cast<double>(held), benchmark::Counter::kAvgIterations);
}

void BM_GameFrameHeadless(benchmark::State& state)
{
    runFrames(state, false);
}
void BM_GameFrameDrawn(benchmark::State& state)
{
    runFrames(state, true);
}

BENCHMARK(BM_GameFrameHeadless)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_GameFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(1500)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
