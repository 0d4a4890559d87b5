#include "engine/sdl/SdlFrameLoop.h"

#include "engine/core/Director.h"

#include <chrono>
#include <thread>

namespace engine {

uint64_t runFrameLoop(uint64_t maxFrames, const std::function<void(uint64_t frame)>& beforeFrame)
{
    using Clock = std::chrono::steady_clock;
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
            std::this_thread::sleep_until(next);
        }
    }
    return frames;
}

} // namespace engine
