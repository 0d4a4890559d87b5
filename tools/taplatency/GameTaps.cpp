// Tap to sound through a running game: a thread presses the mouse at
// random moments on the tile the game shows next (its position published
// by the frame loop), so each press is judged by the game layer as it
// arrives, the tile queues its notes and the game's input hook plays them
// at once (or its per-frame step, for a press that lands during a frame). The frame
// loop itself plays what the thread leaves alone (START, long tiles, a
// tile about to fall) with a finger of its own, unmeasured.
#include "LatencyProbe.h"
#include "ProbeStage.h"
#include "app/GameplayScenes.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/TouchTracker.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/SdlFrameLoop.h"
#include "engine/sdl/SdlView.h"
#include "gameplay/Game.h"
#include "gameplay/NoteTile.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "state/SoundTables.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

using namespace latency;

namespace {

// Times injected mouse presses until the mixer has mixed the note each one starts. Three threads
// share the work: the injector stamps pressedAt and pushes SDL events, the frame loop publishes
// targets and handles touches, and the audio callbacks stamp heard. A press finds its sound by
// note name: the touch listener files the tap in tapOfNote, the player's start hook moves it to
// the channel's entry in watches, and onPostMix writes the time. The injector must be joined and
// the callback removed before the results are read and the locals go away.
constexpr int kHelperFinger = 5;

// Looks only at the first child of the running scene. Null when there is no scene, the scene is
// empty or that child is not a Game, so callers test it each time.
Game* runningGame()
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() ? dynamic_cast<Game*>(scene->getChildren().front())
                                                  : nullptr;
}

// The frame loop's thresholds (80, 250, 900) are compared with this height, which shrinks as the
// tile comes down. The tile must have a parent.
float worldBottom(const NoteTile& tile)
{
    return tile.getParent()->convertToWorldSpace(tile.getPosition()).y;
}

// The note a hit on the tile sounds first: its first melody note.
std::string firstNote(const NoteTile& tile)
{
    // Rests and unnamed cells are skipped. An empty result means the tile cannot be timed: the
    // frame loop gives it to the helper and the listener files no tap for it.
    for (const PianoScoreCell& cell : tile.singleSound().meanCells()) {
        if (!cell.isRest && !cell.name.empty()) {
            return cell.getFileName();
        }
    }
    return {};
}

} // namespace

// Expects what main passes: song at least 0 and taps at least 1. Returns 2 for a song that does
// not exist, and 1 when the stage cannot open or too few taps were heard.
int runGameTaps(int song, int taps, unsigned seed)
{
    engine::Log::setStderrEnabled(std::getenv("TAPLATENCY_LOG") != nullptr);
    latency::ProbeStage stage;
    if (!latency::openProbeStage("taplatency-game", gameSearchPaths(), stage)) {
        return 1;
    }
    const std::string scratch = stage.scratch;
    engine::RefPtr<engine::SdlView>& view = stage.view;
    std::shared_ptr<engine::SdlAudioPlayer>& player = stage.player;
    engine::Director& director = engine::Director::getInstance();

    Manager::initGameData();
    if (song >= Manager::getSongCount()) {
        std::fprintf(stderr, "taplatency: there is no song %d\n", song);
        return 2;
    }
    for (const char* sheet : {"game", "main", "common"}) {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
    }
    for (const std::string& note : pianoNoteFileNames()) {
        Manager::preloadEffect(note);
    }
    registerGameplayScenes();
    Manager::setIsNotFirstStartGame();
    Manager::setGameRecrod(song, Record(1, 3)); // on into Endless Rush: tiles never run out
    engine::Random::instance().seed(seed);

    // Both lists are indexed by tap number and sized once, since atomics cannot be moved. The
    // injector writes this one, the audio thread the next.
    std::vector<std::atomic<int64_t>> pressedAt(static_cast<size_t>(taps));
    std::vector<std::atomic<int64_t>> heard(static_cast<size_t>(taps));
    // Set before the callback is installed, because onPostMix drops a tap's stamp while this is
    // null.
    heardAt = &heard;
    Mix_SetPostMix(onPostMix, nullptr);
    std::map<std::string, int> tapOfNote;
    player->setStartHook([&](const std::string& file, int channel) {
        auto it = tapOfNote.find(file);
        if (it == tapOfNote.end() || channel < 0 || channel >= kMaxChannels) {
            return;
        }
        ChannelWatch& w = watches[static_cast<size_t>(channel)];
        // Cleared before the tap is stored: a flag left by the channel's previous sound could
        // otherwise make onPostMix stamp this tap before its own samples are mixed.
        w.mixed.store(false);
        w.tap.store(it->second);
        // One tap claims one sound; the same note played later finds no entry and is not timed.
        tapOfNote.erase(it);
        Mix_RegisterEffect(channel, onChannelMix, onChannelDone, nullptr);
    });

    director.runWithScene(engine::Scene::create());
    Manager::goGameScene(song);

    // Which tile the mouse hits is known when its press is dispatched.
    int began = 0;
    int restarts = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch* touch, engine::Event*) {
        Game* game = runningGame();
        if (touch->getId() != 0 || !game) {
            return false;
        }
        // The number is simply the order of arrival, so it matches the injector's index as long as
        // each press gets this far. A press that hits no tile still uses up its number.
        const int tap = began++;
        const engine::Vec2 p = game->getGameNode()->convertToNodeSpace(touch->getLocation());
        for (const auto& tile : game->getNoteTiles()) {
            if (tile->getClickRect().containsPoint(p) && tap < taps) {
                const std::string note = firstNote(*tile);
                if (!note.empty()) {
                    tapOfNote[note] = tap;
                }
                break;
            }
        }
        return false; // the game judges it
    };
    // The tap has to be in tapOfNote before the game starts the note, or the start hook finds
    // nothing to claim.
    director.getEventDispatcher().addEventListenerWithFixedPriority(listener, -1000);

    // The frame loop publishes where the next short tile is; the thread presses there.
    std::atomic<int> targetX{-1};
    std::atomic<int> targetY{-1};
    std::atomic<bool> injectorDone{false};
    std::atomic<bool> loopEnded{false};
    engine::TouchTracker helper(director.getEventDispatcher());
    engine::RefPtr<NoteTile> helped;
    int framesAfterDone = 0;

    const uint32_t windowId = view->getWindowId();
    std::thread injector([&] {
        std::mt19937 random(seed);
        // With the 30 ms hold added, presses come about 90 to 210 ms apart, which spreads them
        // over the phases of the frame and the audio buffer.
        std::uniform_int_distribution<int> gapMicros(60000, 180000);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // The count moves on only after a press, so waiting for a target costs no tap. loopEnded
        // lets the thread leave if the frame loop stops early; without it the join below could
        // wait forever.
        for (int tap = 0; tap < taps && !loopEnded.load();) {
            std::this_thread::sleep_for(std::chrono::microseconds(gapMicros(random)));
            const int x = targetX.load();
            const int y = targetY.load();
            if (x < 0) {
                continue;
            }
            SDL_Event press{};
            press.type = SDL_MOUSEBUTTONDOWN;
            press.button.windowID = windowId;
            press.button.button = SDL_BUTTON_LEFT;
            press.button.state = SDL_PRESSED;
            press.button.x = x;
            press.button.y = y;
            // Stamped before the push, so time spent waiting in the event queue is part of the
            // latency.
            pressedAt[static_cast<size_t>(tap)].store(nowNanos());
            SDL_PushEvent(&press);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            SDL_Event release = press;
            release.type = SDL_MOUSEBUTTONUP;
            release.button.state = SDL_RELEASED;
            SDL_PushEvent(&release);
            ++tap;
        }
        injectorDone.store(true);
    });

    engine::runFrameLoop(0, [&](uint64_t) {
        // The counter starts only once the injector is done: 30 more frames run to let the last
        // notes sound, and the next one ends the loop.
        if (injectorDone.load() && ++framesAfterDone > 30) {
            engine::Director::getInstance().end();
            return;
        }
        Game* game = runningGame();
        // Withdrawn every frame, so the early returns below leave no stale target behind.
        targetX.store(-1);
        if (!game) {
            return;
        }
        if (game->getIsGameOver()) {
            ++restarts;
            // The held tile belongs to the lost game, so it and the helper's touch are dropped
            // before the new game starts.
            helped.reset();
            helper.cancelAll();
            Manager::goGameScene(song);
            return;
        }
        // A START or short tile is let go on the next frame, a long one only when the game no
        // longer reports it as held.
        if (helped && !(helped->getType() == NoteTile::LONG && helped->getIsHolding())) {
            helper.release(kHelperFinger, engine::Vec2());
            helped.reset();
        }
        const auto& tiles = game->getNoteTiles();
        if (tiles.empty() || helped) {
            return;
        }
        engine::RefPtr<NoteTile> next = tiles.front();
        const float bottom = worldBottom(*next);
        const bool forHelper = next->getIsStartKey() || next->getType() == NoteTile::LONG || bottom < 80.0f ||
                               firstNote(*next).empty();
        if (forHelper) {
            // A long tile at 600 gets neither a press nor a target, so the injector waits; below
            // 250 the helper presses it. A short tile under 80 is pressed at once.
            if (next->getIsStartKey() || bottom < 250.0f) {
                helped = next;
                helper.press(kHelperFinger, engine::Vec2(next->getPositionX() + 90.0f, bottom + 60.0f));
            }
            return;
        }
        if (bottom < 900.0f) {
            const engine::Vec2 frame =
                view->designToFrame(engine::Vec2(next->getPositionX() + 90.0f, bottom + 200.0f));
            // y goes first, because the injector reads x first and takes a non-negative x to mean
            // that y is ready.
            targetY.store(static_cast<int>(frame.y));
            targetX.store(static_cast<int>(frame.x));
        }
    });
    loopEnded.store(true);
    injector.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Removed before heardAt is cleared and while heard still exists, since the audio thread
    // writes through that pointer.
    Mix_SetPostMix(nullptr, nullptr);
    heardAt = nullptr;

    std::vector<double> latencies;
    for (int tap = 0; tap < taps; ++tap) {
        const int64_t heardNs = heard[static_cast<size_t>(tap)].load();
        // Zero means the tap was never heard; it is left out rather than counted as a latency.
        if (heardNs > 0) {
            latencies.push_back(static_cast<double>(heardNs - pressedAt[static_cast<size_t>(tap)].load()) /
                                1e6);
        }
    }
    // percentile needs sorted input, and the printed min and max are the two ends.
    std::sort(latencies.begin(), latencies.end());
    const double frameMs = director.getAnimationInterval() * 1000.0;
    // For example, 512 frames at 44100 Hz last 11.6 ms.
    const double bufferMs = 1000.0 * player->bufferFrames() / player->deviceFrequency();
    std::printf("tap on a tile of song %d to its first note, %zu of %d taps heard, %d restarts after a miss "
                "(audio driver %s, %d-frame buffer = %.1f ms, frame %.1f ms)\n",
                song, latencies.size(), taps, restarts, SDL_GetCurrentAudioDriver(), player->bufferFrames(),
                bufferMs, frameMs);
    std::printf("  min %.2f ms  median %.2f ms  p90 %.2f ms  p99 %.2f ms  max %.2f ms\n",
                latencies.empty() ? 0.0 : latencies.front(), percentile(latencies, 50),
                percentile(latencies, 90), percentile(latencies, 99),
                latencies.empty() ? 0.0 : latencies.back());
    std::printf(
        "  at worst one buffer (%.1f ms) after the press is handled: as it arrives, or once the frame "
        "it lands in is done\n",
        bufferMs);

    // The hook holds references to locals of this function, so it is cleared before teardown.
    player->setStartHook({});
    engine::AudioPlayer::setCurrent(nullptr);
    player.reset();
    view.reset();
    engine::Director::destroyInstance();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    SDL_Quit();
    // Nine taps in ten must be heard, in whole numbers: 300 taps need 270, and 7 need all 7, since
    // 60 is less than 63.
    return latencies.size() * 10 >= static_cast<size_t>(taps) * 9 ? 0 : 1;
}
