// Tap to sound, measured: a thread presses the mouse at random moments (as
// the window system would deliver clicks); the frame loop turns each press
// into a touch as it arrives (between frames) or at the next frame, a touch
// listener queues the next note with Manager::playPianoSoundEffect, the
// input hook (between frames) or the per-frame drain plays it through the
// SDL_mixer effect player, and the mixer's post-mix callback stamps the
// moment the buffer holding the note's first samples is handed to the
// audio device. Prints the latency from the press to that moment.
//
//   taplatency [--taps N] [--seed S]     (SDL_AUDIODRIVER=dummy by default)
//   taplatency --song N [--taps N] [--seed S]
//
// With --song the taps land on the real tiles of a running game of song N
// (GameTaps.cpp): the tile queues its notes and the game layer drains them.
#include "LatencyProbe.h"
#include "ProbeStage.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/FileUtils.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/SdlFrameLoop.h"
#include "engine/sdl/SdlView.h"
#include "state/Manager.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace latency;

int main(int argc, char** argv)
{
    int taps = 300;
    unsigned seed = 1;
    int song = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--taps") == 0) {
            taps = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        } else if (std::strcmp(argv[i], "--song") == 0) {
            song = std::max(0, std::atoi(argv[i + 1]));
        }
    }
    if (song >= 0) {
        return runGameTaps(song, taps, seed);
    }
    engine::Log::setStderrEnabled(false);
    latency::ProbeStage stage;
    if (!latency::openProbeStage("taplatency", {"res/pianoSound"}, stage)) {
        return 1;
    }
    const std::string scratch = stage.scratch;
    engine::RefPtr<engine::SdlView>& view = stage.view;
    std::shared_ptr<engine::SdlAudioPlayer>& player = stage.player;
    engine::Director& director = engine::Director::getInstance();

    const std::vector<std::string> notes = {"c1.mp3", "d1.mp3", "e1.mp3", "f1.mp3", "g1.mp3", "a1.mp3",
                                            "b1.mp3", "c2.mp3", "d2.mp3", "e2.mp3", "f2.mp3", "g2.mp3"};
    for (const std::string& note : notes) {
        Manager::preloadEffect(note);
    }

    std::vector<std::atomic<int64_t>> pressedAt(static_cast<size_t>(taps));
    std::vector<std::atomic<int64_t>> heard(static_cast<size_t>(taps));
    heardAt = &heard;
    Mix_SetPostMix(onPostMix, nullptr);

    // The note each pending tap queued, so the start hook can name its tap.
    std::map<std::string, int> tapOfNote;
    player->setStartHook([&](const std::string& file, int channel) {
        auto it = tapOfNote.find(file);
        if (it == tapOfNote.end() || channel < 0 || channel >= kMaxChannels) {
            return;
        }
        ChannelWatch& w = watches[static_cast<size_t>(channel)];
        w.mixed.store(false);
        w.tap.store(it->second);
        tapOfNote.erase(it);
        // On the idle channel before the sound starts; SDL_mixer drops it when the sound ends.
        Mix_RegisterEffect(channel, onChannelMix, onChannelDone, nullptr);
    });

    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B(30, 30, 30, 255), 720, 1280));
    int began = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        const int tap = began++;
        if (tap < taps) {
            const std::string& note = notes[static_cast<size_t>(tap) % notes.size()];
            tapOfNote[note] = tap;
            Manager::playPianoSoundEffect(note);
        }
        return true;
    };
    director.getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
    // As the game layer does: the queued notes play in the frame's update.
    int drainTarget = 0;
    std::atomic<bool> injectorDone{false};
    int framesAfterDone = 0;
    director.getScheduler().scheduleUpdate(&drainTarget, 0, false, [&](float) {
        Manager::drainPianoSounds(1.0f);
        if (injectorDone.load() && ++framesAfterDone > 30) {
            engine::Director::getInstance().end();
        }
    });
    // As the game layer does: a note queued between frames starts at once.
    director.setInputHook(&drainTarget, [] { Manager::drainPianoSoundsBetweenFrames(1.0f); });
    director.runWithScene(scene);

    const uint32_t windowId = view->getWindowId();
    std::thread injector([&] {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> gapMicros(60000, 180000);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int tap = 0; tap < taps; ++tap) {
            std::this_thread::sleep_for(std::chrono::microseconds(gapMicros(random)));
            SDL_Event press{};
            press.type = SDL_MOUSEBUTTONDOWN;
            press.button.windowID = windowId;
            press.button.button = SDL_BUTTON_LEFT;
            press.button.state = SDL_PRESSED;
            press.button.x = 200;
            press.button.y = 360;
            pressedAt[static_cast<size_t>(tap)].store(nowNanos());
            SDL_PushEvent(&press);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            SDL_Event release = press;
            release.type = SDL_MOUSEBUTTONUP;
            release.button.state = SDL_RELEASED;
            SDL_PushEvent(&release);
        }
        injectorDone.store(true);
    });
    engine::runFrameLoop();
    injector.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Mix_SetPostMix(nullptr, nullptr);
    heardAt = nullptr;

    std::vector<double> latencies;
    for (int tap = 0; tap < taps; ++tap) {
        const int64_t heardNs = heard[static_cast<size_t>(tap)].load();
        if (heardNs > 0) {
            latencies.push_back(static_cast<double>(heardNs - pressedAt[static_cast<size_t>(tap)].load()) /
                                1e6);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    const double frameMs = director.getAnimationInterval() * 1000.0;
    const double bufferMs = 1000.0 * player->bufferFrames() / player->deviceFrequency();
    double mean = 0.0;
    for (double l : latencies) {
        mean += l / static_cast<double>(latencies.size());
    }
    std::printf(
        "tap to sound, %zu of %d taps heard (audio driver %s, %d-frame buffer = %.1f ms, frame %.1f ms)\n",
        latencies.size(), taps, SDL_GetCurrentAudioDriver(), player->bufferFrames(), bufferMs, frameMs);
    std::printf("  min %.2f ms  median %.2f ms  mean %.2f ms  p90 %.2f ms  p99 %.2f ms  max %.2f ms\n",
                latencies.empty() ? 0.0 : latencies.front(), percentile(latencies, 50), mean,
                percentile(latencies, 90), percentile(latencies, 99),
                latencies.empty() ? 0.0 : latencies.back());
    std::printf(
        "  at worst one buffer (%.1f ms) after the press is handled: as it arrives, or once the frame "
        "it lands in is done\n",
        bufferMs);

    player->setStartHook({});
    engine::AudioPlayer::setCurrent(nullptr);
    player.reset();
    view.reset();
    engine::Director::destroyInstance();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    SDL_Quit();
    return latencies.size() == static_cast<size_t>(taps) ? 0 : 1;
}
