// layout-preview FILE.csb -o OUT.png [--resources DIR]
//
// Draws one layout file, with the sprite sheets it names, on the 720 x 1280
// design screen without any window and writes the picture as a PNG. Files
// are found through the game's search paths under the resource folder (the
// source tree by default), after the layout file's own folder.
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/layout/LayoutReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/sdl/SdlOffscreen.h"
#include "engine/sdl/SdlPng.h"
#include "engine/sdl/SdlRenderer.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int kDesignWidth = 720;
constexpr int kDesignHeight = 1280;

// These follow the layout's own folder in the search list, in this order.
const char* const kSearchPaths[] = {"res",       "res/song",     "res/music",      "res/csb",
                                    "res/fonts", "res/texture",  "res/pianoSound", "res/plist",
                                    "res/DB",    "res/particle", "res/armature"};

int usage()
{
    std::fprintf(stderr, "usage: layout-preview FILE.csb -o OUT.png [--resources DIR]\n");
    return 2;
}

// Sets up the file search, an offscreen target and the director, draws a single frame and saves
// its pixels. Returns the process exit status; main does the shared teardown afterwards, on
// failure too.
int render(const std::string& layout, const std::string& output, const std::string& resources)
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(resources);
    std::vector<std::string> paths;
    std::error_code ignored;
    // Made absolute so that a relative argument means the current directory, not a folder under
    // the resource root. The same path then serves for the search list, the existence test and the
    // loader.
    const std::filesystem::path layoutPath = std::filesystem::absolute(layout, ignored);
    paths.push_back(layoutPath.parent_path().string());
    for (const char* path : kSearchPaths) {
        paths.push_back(path);
    }
    files.setSearchPaths(paths);
    // The error code overload returns false for an unreadable path instead of throwing.
    if (!std::filesystem::is_regular_file(layoutPath, ignored)) {
        std::fprintf(stderr, "layout-preview: no layout file %s\n", layout.c_str());
        return 1;
    }

    // This target owns the drawing surface and lives until the function returns, so the renderer
    // made from it below must not outlast it.
    auto target = engine::SdlOffscreen::create(kDesignWidth, kDesignHeight);
    if (!target) {
        return 1;
    }
    engine::Director& director = engine::Director::getInstance();
    // View and design size are equal, so ShowAll scales by 720 / 720 = 1280 / 1280 = 1 and leaves
    // no borders: one design unit is one pixel of the picture.
    director.setView(engine::View::create(engine::Size(kDesignWidth, kDesignHeight)));
    director.getView()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                engine::ResolutionPolicy::ShowAll);
    director.setRenderer(std::make_unique<engine::SdlRenderer>(target->renderer(), target->serial()));

    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayoutReader::createNode(layoutPath.string()));
    director.runWithScene(scene);
    // One frame is enough to draw the scene, and a step of 0 seconds lets no time pass for it.
    director.stepFrame(0.0f);

    const SDL_Rect whole{0, 0, kDesignWidth, kDesignHeight};
    // The pixels have to be read after the frame is drawn and while the target still exists.
    const std::vector<uint8_t> pixels = target->read(whole);
    const bool saved = engine::savePng(pixels, kDesignWidth, kDesignHeight, output);
    // The director outlives this function, so it gives up the renderer here, before the target it
    // draws into is destroyed.
    director.setRenderer(nullptr);
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string layout, output, resources = ARPENWELL_SOURCE_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without a value fails this test and, starting with a dash, the next
        // one too, so it ends in the usage message. A second layout name does the same, while a
        // repeated option overwrites the earlier value.
        if ((arg == "-o" || arg == "--resources") && i + 1 < argc) {
            (arg == "-o" ? output : resources) = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && layout.empty()) {
            layout = arg;
        } else {
            return usage();
        }
    }
    if (layout.empty() || output.empty()) {
        return usage();
    }
    // The status is kept so that the director and then SDL are shut down on every outcome; the
    // offscreen target is already gone by then.
    const int status = render(layout, output, resources);
    engine::Director::destroyInstance();
    SDL_Quit();
    return status;
}
