// Files of the promotion server (the game-data list, the apps list and its icons) served from
// one folder. A request can reach only regular files inside that folder.
#pragma once

#include "Reply.h"

#include <filesystem>
#include <optional>
#include <string>

namespace scoreserver {

class StaticFolder {
public:
    // False when the folder does not exist.
    bool open(const std::string& folder);

    // The file for a decoded request path such as "/vennomardo.xml"; nullopt when the path is
    // unsafe (a "..", ".", hidden or empty segment, a backslash or a NUL) or leaves the folder.
    std::optional<std::filesystem::path> resolve(const std::string& requestPath) const;

    Reply serve(const std::string& requestPath) const;

private:
    std::filesystem::path root_;
};

} // namespace scoreserver
