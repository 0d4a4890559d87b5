#pragma once

#include <string>
#include <vector>

// The game's resource search paths, relative to the resource root, in the
// order the launch adds them.
inline const std::vector<std::string>& gameSearchPaths()
{
    static const std::vector<std::string> paths = {
        "res",       "res/song", "res/music",    "res/csb",      "res/fonts", "res/texture", "res/pianoSound",
        "res/plist", "res/DB",   "res/particle", "res/armature",
    };
    return paths;
}
