// The desktop program: the desktop stand-ins for the phone's host, ads and
// games service, an SDL window, drawing and sound, then the game's own
// launch and the frame loop.
#include "DesktopOptions.h"
#include "DirectSongStart.h"
#include "ResourceCheck.h"

#include "app/GameApplication.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/SdlFrameLoop.h"
#include "engine/sdl/SdlView.h"
#include "network/Facebook.h"
#include "plugins/DesktopStandIns.h"
#include "plugins/social/DesktopSocialNetwork.h"
#include "state/ServerSettings.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    std::string error;
    const auto options = parseDesktopOptions(argc, argv, ARPENWELL_RESOURCE_ROOT, error);
    if (!options) {
        std::fprintf(stderr, "arpenwell: %s\n%s", error.c_str(), desktopUsage());
        return 2;
    }
    if (options->help) {
        std::fputs(desktopUsage(), stdout);
        return 0;
    }

    // Without its files the game would open an empty window; say so before any window.
    if (const std::string missing = missingResources(options->resourceRoot); !missing.empty()) {
        std::fprintf(stderr, "arpenwell: %s\n", missing.c_str());
        return 1;
    }

    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(options->resourceRoot);
    files.setWritablePath(options->writablePath);
    if (!options->promotionServerUrl.empty()) {
        ServerSettings::setPromotionServerUrl(options->promotionServerUrl);
    }
    if (!options->scoreServerUrl.empty()) {
        ServerSettings::setScoreServerUrl(options->scoreServerUrl);
    }
    // The social network of this computer: an account file in the writable
    // path, profile pictures from the score server's static folder.
    sdkbox::PluginFacebook::setSocialNetwork(std::make_shared<sdkbox::DesktopSocialNetwork>());
    Facebook::setPictureBaseUrl(ServerSettings::getScoreServerUrl() + "social/");
    const auto gamesService = plugins::installDesktopStandIns();

    int status = 0;
    {
        // Made before the window, which asks it for the surface attributes.
        GameApplication application;
        engine::Director& director = engine::Director::getInstance();
        engine::RefPtr<engine::SdlView> view(engine::SdlView::create());
        if (!view) {
            engine::Director::destroyInstance();
            plugins::uninstallStandIns();
            SDL_Quit();
            return 1;
        }
        view->setCaptureOnClose(!options->screenshotPath.empty());
        director.setView(view.get());
        director.setRenderer(view->createRenderer());
        engine::AudioPlayer::setCurrent(engine::SdlAudioPlayer::open());

        if (!application.onLaunch()) {
            engine::log("Arpenwell: the game did not launch");
            status = 1;
        } else if (options->song >= 0) {
            // Straight into a song's game in place of the loading scene.
            startSongDirectly(options->song);
        }
        engine::runFrameLoop(options->frames, [&](uint64_t frame) {
            if (!options->screenshotPath.empty() && options->frames > 0 && frame + 1 == options->frames) {
                view->captureNextFrame();
            }
        });
        if (!options->screenshotPath.empty()) {
            if (!view->hasCapturedFrame() || !view->saveCapturedFrame(options->screenshotPath)) {
                engine::log("Arpenwell: no screenshot written to %s", options->screenshotPath.c_str());
                status = 1;
            }
        }
    }
    engine::Director::destroyInstance();
    engine::AudioPlayer::setCurrent(nullptr);
    plugins::uninstallStandIns();
    SDL_Quit();
    return status;
}
