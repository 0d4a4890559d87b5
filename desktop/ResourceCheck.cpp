/*
 * Checks the resource folder from the outside in, so the message names the outermost problem; the
 * error_code overloads make an unreadable path fail a check instead of throwing an exception.
 */
#include "ResourceCheck.h"

#include <filesystem>
#include <system_error>

std::string missingResources(const std::string& root)
{
    namespace fs = std::filesystem;
    const std::string hint = " (--resources DIR names the folder that holds the game's res/)";
    std::error_code error;
    const fs::path folder(root);
    if (!fs::exists(folder, error)) {
        return "the resource folder " + root + " does not exist" + hint;
    }
    if (!fs::is_directory(folder, error)) {
        return "the resource folder " + root + " is not a folder" + hint;
    }
    if (!fs::is_directory(folder / "res", error)) {
        return "the resource folder " + root + " holds no res/ folder" + hint;
    }
    return {};
}
