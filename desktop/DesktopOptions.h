#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the arpenwell program is told on its command line.
struct DesktopOptions {
    std::string resourceRoot;       // folder holding res/
    std::string writablePath;       // saved state
    std::string scoreServerUrl;     // empty: the game's default
    std::string promotionServerUrl; // empty: the game's default
    uint64_t frames = 0;            // 0: until the window is closed
    std::string screenshotPath;     // empty: none
    int song = -1;                  // >= 0: start this song's game at once
    bool help = false;
};

// The writable folder when none is given: $XDG_DATA_HOME/arpenwell, else
// ~/.local/share/arpenwell (relative to the working folder without a home).
std::string defaultWritablePath();

// Parses argv; on a bad command line returns nothing and sets `error`.
std::optional<DesktopOptions> parseDesktopOptions(int argc, const char* const* argv,
                                                  const std::string& defaultRoot, std::string& error);

const char* desktopUsage();
