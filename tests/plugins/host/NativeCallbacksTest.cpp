/*
 * Checks the path from the host's native entry points to the callbacks that the game has
 * registered. A call may come from another thread; it is put off and runs on the main thread when
 * the driver steps a frame. Tests therefore register callbacks, make the native calls, and step
 * once before they look at the result. A call for which nothing is registered leaves a log line
 * instead.
 */
#include "plugins/host/NativeCallbacks.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

class NativeCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::setStderrEnabled(false); }
    void TearDown() override
    {
        // The callbacks refer to local variables of the test body, which no longer exist at this
        // point, so none may stay registered for a later frame.
        host::unregisterNativeCallbacks();
        engine::Log::setStderrEnabled(true);
    }
    engine::HeadlessDriver driver_;
};

TEST_F(NativeCallbacksTest, HostCallsReachTheGameOnTheMainThreadInALaterFrame)
{
    std::vector<std::string> seen;
    const std::thread::id mainThread = std::this_thread::get_id();
    bool allOnMain = true;
    // Records the call and whether it ran on the main thread. One call on another thread turns
    // allOnMain false for good, because the old value is part of the new one.
    const auto note = [&](std::string what) {
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
        seen.push_back(std::move(what));
    };
    host::NativeCallbacks callbacks;
    callbacks.vungleVideoStart = [&] { note("start"); };
    callbacks.vungleVideoEnd = [&] { note("end"); };
    callbacks.vungleSetIsVideoLoaded = [&](uint8_t loaded) { note("loaded " + std::to_string(loaded)); };
    callbacks.loginSuccess = [&] { note("login"); };
    callbacks.setPlayerInfo = [&](int32_t number, const host::HostString& picture,
                                  const host::HostString& name, int32_t speed) {
        note("info " + std::to_string(number) + " " + picture.value_or("<null>") + " " +
             name.value_or("<null>") + " " + std::to_string(speed));
    };
    callbacks.setPlayerPictureFilePath = [&](int32_t number, const host::HostString& picture) {
        note("picture " + std::to_string(number) + " " + picture.value_or("<null>"));
    };
    host::registerNativeCallbacks(callbacks);

    // A second thread plays the host's part, so a callback run directly by the native function
    // would be caught on the wrong thread.
    std::thread hostThread([] {
        host::native::vungleVideoStart();
        host::native::vungleVideoEnd();
        // 2 is sent rather than 1 to show that the byte arrives as it is and is not reduced to 0
        // or 1.
        host::native::vungleSetIsVideoLoaded(2);
        host::native::loginSuccess();
        host::native::setPlayerInfo(3, std::nullopt, std::string("Zoë"), 4567);
        host::native::setPlayerPictureFilePath(3, std::string("/tmp/p.png"));
    });
    // After join() all six calls have been made, so an empty list proves that they are waiting for
    // a frame and not merely late.
    hostThread.join();
    EXPECT_TRUE(seen.empty());
    driver_.step();
    EXPECT_TRUE(allOnMain);
    // One frame delivers everything in the order of the calls. The missing picture is still
    // missing on arrival and has not become an empty text, and the name keeps its non-ASCII
    // letter.
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "end", "loaded 2", "login", "info 3 <null> Zoë 4567",
                                              "picture 3 /tmp/p.png"}));
}

TEST_F(NativeCallbacksTest, AnUnregisteredCallbackIsDroppedWithALogLine)
{
    // This test registers nothing, so the call has no receiver. It must pass without a crash, and
    // the log has to name the callback that was dropped.
    host::native::loginSuccess();
    driver_.step();
    EXPECT_TRUE(driver_.logs().contains("loginSuccess"));
}

} // namespace
