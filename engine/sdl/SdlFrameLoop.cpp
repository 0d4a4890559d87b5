#include "engine/sdl/SdlFrameLoop.h"

#include "engine/core/Director.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the next frame's deadline, dispatching input the moment it
// arrives rather than at the next frame: a tap then sounds one frame sooner.
void waitForNextFrame(Director& director, Clock::time_point deadline)
{
    const bool events = SDL_WasInit(SDL_INIT_EVENTS) != 0;
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline || director.isEnding()) {
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (!events || left < 1) {
            std::this_thread::sleep_until(deadline); // SDL waits in whole milliseconds
            return;
        }
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>(left)) == 1) {
            director.dispatchInputBetweenFrames();
        }
    }
}

} // namespace

uint64_t runFrameLoop(uint64_t maxFrames, const std::function<void(uint64_t frame)>& beforeFrame)
{
    Director& director = Director::getInstance();
    auto next = Clock::now();
    uint64_t frames = 0;
    while (!director.isEnding() && (maxFrames == 0 || frames < maxFrames)) {
        if (beforeFrame) {
            beforeFrame(frames);
        }
        director.mainLoop();
        ++frames;
        const auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(director.getAnimationInterval()));
        next += interval;
        const auto now = Clock::now();
        if (next < now) {
            next = now; // a slow frame: start afresh rather than race to catch up
        } else {
            waitForNextFrame(director, next);
        }
    }
    return frames;
}

} // namespace engine
