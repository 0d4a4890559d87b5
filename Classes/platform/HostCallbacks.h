#pragma once

#include "plugins/host/HostActivity.h"

#include <cstdint>
#include <string>

// The host's text as a std::string of its UTF-8 bytes, up to the first zero
// byte; no string gives "".
std::string jstringTostring(const host::HostString& text);

// The native methods the host calls back: its own videos, the games-service
// sign-in and the top-ten entries. install() registers them with the host.
struct HostCallbacks {
    static constexpr int kRankingSize = 10;

    static void install();

    static void vungleVideoStart();
    static void vungleVideoEnd();
    static void vungleSetIsVideoLoaded(uint8_t loaded);
    static void loginSuccess();
    // Number 1 to 10; any other number changes nothing.
    static void setPlayerInfo(int32_t number, const host::HostString& picturePath,
                              const host::HostString& name, int32_t speed);
    static void setPlayerPictureFilePath(int32_t number, const host::HostString& picturePath);
};
