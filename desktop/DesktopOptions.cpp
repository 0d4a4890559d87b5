/*
 * Turns the command line into a DesktopOptions value, starting from defaults that later arguments
 * overwrite, so the last use of a repeated option wins. Text options are stored through a pointer
 * to their field, while the two numeric ones are converted and range-checked separately. The first
 * mistake ends parsing with a message in the error argument and no options. Nothing here touches
 * the file system.
 */
#include "DesktopOptions.h"

#include <cstdlib>
#include <cstring>

std::string defaultWritablePath()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute path counts; a relative value such as "data" is passed over and HOME is
    // tried next.
    if (xdg && xdg[0] == '/') {
        return std::string(xdg) + "/arpenwell";
    }
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') {
        return std::string(home) + "/.local/share/arpenwell";
    }
    return ".local/share/arpenwell";
}

const char* desktopUsage()
{
    return "usage: arpenwell [options]\n"
           "  --resources DIR          folder holding res/ (default: the source tree)\n"
           "  --writable-path DIR      where saved state goes (default: $XDG_DATA_HOME/arpenwell,\n"
           "                           else ~/.local/share/arpenwell)\n"
           "  --score-server URL       address of the score server\n"
           "  --promotion-server URL   address of the promotion server\n"
           "  --frames N               end after N frames\n"
           "  --screenshot FILE        write the last frame as a PNG\n"
           "  --song N                 start the game of song N (0-based row of the song table)\n"
           "  --help                   this text\n";
}

std::optional<DesktopOptions> parseDesktopOptions(int argc, const char* const* argv,
                                                  const std::string& defaultRoot, std::string& error)
{
    DesktopOptions options;
    options.resourceRoot = defaultRoot;
    options.writablePath = defaultWritablePath();
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            // Parsing goes on after this, so "--help --bogus" is still reported as an unknown
            // option.
            options.help = true;
            continue;
        }
        // Stays null for --frames and --song, which marks them as numbers for the code below.
        std::string* target = nullptr;
        if (name == "--resources") {
            target = &options.resourceRoot;
        } else if (name == "--writable-path") {
            target = &options.writablePath;
        } else if (name == "--score-server") {
            target = &options.scoreServerUrl;
        } else if (name == "--promotion-server") {
            target = &options.promotionServerUrl;
        } else if (name == "--screenshot") {
            target = &options.screenshotPath;
        } else if (name != "--frames" && name != "--song") {
            error = "unknown option " + name;
            return std::nullopt;
        }
        // An empty value is refused like a missing one, since empty fields in DesktopOptions
        // already mean "use the default" or "none".
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            error = name + " needs a value";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (target) {
            *target = value;
            continue;
        }
        char* end = nullptr;
        if (name == "--song") {
            const long song = std::strtol(value.c_str(), &end, 10);
            // The end pointer must reach the terminator, which rejects "abc" and "12x". The upper
            // limit keeps the cast to int in range, also for input so long that strtol returns its
            // maximum; whether the song exists is checked later against the table.
            if (value[0] == '-' || *end != '\0' || song > 100000) {
                error = "--song needs a song number from 0, not " + value;
                return std::nullopt;
            }
            options.song = static_cast<int>(song);
            continue;
        }
        const unsigned long long frames = std::strtoull(value.c_str(), &end, 10);
        // The minus sign is tested by hand because strtoull accepts "-1" and wraps it to a huge
        // count. Zero is refused because a frames value of 0 stands for running until the window
        // is closed.
        if (value[0] == '-' || *end != '\0' || frames == 0) {
            error = "--frames needs a positive whole number, not " + value;
            return std::nullopt;
        }
        options.frames = frames;
    }
    return options;
}
