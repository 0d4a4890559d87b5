#pragma once

#include "plugins/host/HostActivity.h"

#include <cstdint>
#include <functional>

namespace host {

// The native methods the game registers for the host to call back: video
// start, end and availability, the games-service sign-in and the top-ten
// entries. The boolean arrives as the platform's byte (any non-zero is true).
struct NativeCallbacks {
    std::function<void()> vungleVideoStart;
    std::function<void()> vungleVideoEnd;
    std::function<void(uint8_t loaded)> vungleSetIsVideoLoaded;
    std::function<void()> loginSuccess;
    std::function<void(int32_t number, const HostString& picturePath, const HostString& name, int32_t speed)>
        setPlayerInfo;
    std::function<void(int32_t number, const HostString& picturePath)> setPlayerPictureFilePath;
};

// The game registers its callbacks once at start-up; a later call replaces them.
void registerNativeCallbacks(NativeCallbacks callbacks);
void unregisterNativeCallbacks();

// What the host calls. Each call is safe from any thread and runs the game's
// callback on the main thread, in a later frame. A callback the game has not
// registered is logged and skipped, as an unbound native method would be.
namespace native {
void vungleVideoStart();
void vungleVideoEnd();
void vungleSetIsVideoLoaded(uint8_t loaded);
void loginSuccess();
void setPlayerInfo(int32_t number, HostString picturePath, HostString name, int32_t speed);
void setPlayerPictureFilePath(int32_t number, HostString picturePath);
} // namespace native

} // namespace host
