#pragma once

// The stage both measurements play on: a hidden 405 x 720 software window
// showing the design screen, the SDL mixer as the effect player, resources
// from the source tree and a scratch writable folder.
#include "engine/audio/AudioPlayer.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/SdlView.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace latency {

struct ProbeStage {
    std::string scratch;
    engine::RefPtr<engine::SdlView> view;
    std::shared_ptr<engine::SdlAudioPlayer> player;
};

// False, with a line on stderr, when there is no window or audio device.
inline bool openProbeStage(const std::string& name, const std::vector<std::string>& searchPaths,
                           ProbeStage& stage)
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    stage.scratch =
        (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))).string();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(ARPENWELL_SOURCE_DIR);
    files.setSearchPaths(searchPaths);
    files.setWritablePath(stage.scratch);

    engine::SdlViewOptions options;
    options.width = 405;
    options.height = 720;
    options.hidden = true;
    options.softwareRenderer = true;
    stage.view = engine::SdlView::create(options);
    stage.player = engine::SdlAudioPlayer::open();
    if (!stage.view || !stage.player) {
        std::fprintf(stderr, "taplatency: no window or no audio device\n");
        return false;
    }
    stage.view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::ShowAll);
    engine::Director& director = engine::Director::getInstance();
    director.setView(stage.view.get());
    director.setRenderer(stage.view->createRenderer());
    engine::AudioPlayer::setCurrent(stage.player);
    return true;
}

} // namespace latency
