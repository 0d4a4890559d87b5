#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Runs the director's frames, one per animation interval, until it ends
// (window closed, Director::end) or `maxFrames` frames have run (0: no
// limit). `beforeFrame`, when set, is called with the index of each frame
// (from 0) just before it runs. Between frames the loop waits on the event
// queue up to the next frame's deadline and hands input that arrives to
// Director::dispatchInputBetweenFrames at once. Returns the number of frames run.
uint64_t runFrameLoop(uint64_t maxFrames = 0, const std::function<void(uint64_t frame)>& beforeFrame = {});

} // namespace engine
