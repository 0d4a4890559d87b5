/*
 * Carries calls from the host's side to the functions the game has registered. Each function in
 * `native` copies its arguments into a closure and queues it through postToGame(). When the
 * main-thread queue runs the closure, it fetches the callbacks current at that moment and calls
 * the matching one. The mutex guards the registry, which registration and delivery share.
 */
#include "plugins/host/NativeCallbacks.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

#include <mutex>

namespace host {

namespace {

struct Registry {
    std::mutex mutex;
    NativeCallbacks callbacks;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Returns a copy so that the lock is released before a callback runs; a callback may then register
// or unregister without locking the mutex twice.
NativeCallbacks currentCallbacks()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().callbacks;
}

// Looks the callback up when the call runs, so a registration made in
// between is honoured.
template <typename Member, typename Invoke> void postToGame(const char* name, Member member, Invoke invoke)
{
    // `name` is captured as a bare pointer, so callers must pass text that outlives the queued
    // call, as the string literals below do.
    engine::MainThreadQueue::instance().post([name, member, invoke] {
        const NativeCallbacks callbacks = currentCallbacks();
        const auto& callback = callbacks.*member;
        if (!callback) {
            engine::log("host: no native method \"%s\" is registered; the call is dropped", name);
            return;
        }
        invoke(callback);
    });
}

} // namespace

void registerNativeCallbacks(NativeCallbacks callbacks)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().callbacks = std::move(callbacks);
}

void unregisterNativeCallbacks()
{
    // An empty set makes later deliveries, including calls already queued, end in the log line.
    registerNativeCallbacks({});
}

namespace native {

void vungleVideoStart()
{
    postToGame("vungleVideoStart", &NativeCallbacks::vungleVideoStart,
               [](const auto& callback) { callback(); });
}

void vungleVideoEnd()
{
    postToGame("vungleVideoEnd", &NativeCallbacks::vungleVideoEnd, [](const auto& callback) { callback(); });
}

void vungleSetIsVideoLoaded(uint8_t loaded)
{
    postToGame("vungleSetIsVideoLoaded", &NativeCallbacks::vungleSetIsVideoLoaded,
               [loaded](const auto& callback) { callback(loaded); });
}

void loginSuccess()
{
    postToGame("loginSuccess", &NativeCallbacks::loginSuccess, [](const auto& callback) { callback(); });
}

void setPlayerInfo(int32_t number, HostString picturePath, HostString name, int32_t speed)
{
    // The strings are held by value because the closure runs after this function has returned.
    postToGame("setPlayerInfo", &NativeCallbacks::setPlayerInfo,
               [number, picturePath, name, speed](const auto& callback) {
                   callback(number, picturePath, name, speed);
               });
}

void setPlayerPictureFilePath(int32_t number, HostString picturePath)
{
    postToGame("setPlayerPictureFilePath", &NativeCallbacks::setPlayerPictureFilePath,
               [number, picturePath](const auto& callback) { callback(number, picturePath); });
}

} // namespace native

} // namespace host
