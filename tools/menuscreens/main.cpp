// menuscreens OUTDIR [--language N]: runs the game on SDL's offscreen driver, from an empty
// writable folder through the loading scene into the intro, then as a used
// folder through the main scene's card list, the rewards, the settings and
// the more-games grid (with a promoted-apps list kept from a run before, then
// with none: "-noapps"), and saves each as OUTDIR/<layout>.png. No server is
// reached: the addresses point at a closed loopback port. --language N shows
// the screens in that interface language (its number in the language table).
#include "ScreenPicture.h"
#include "app/GameApplication.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/SdlPng.h"
#include "engine/sdl/SdlView.h"
#include "network/Facebook.h"
#include "platform/AppsManager.h"
#include "plugins/DesktopStandIns.h"
#include "plugins/social/DesktopSocialNetwork.h"
#include "scenes/Loading.h"
#include "scenes/MainScene.h"
#include "scenes/Start.h"
#include "state/Manager.h"
#include "state/ManagerState.h"
#include "state/ServerSettings.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

const char* kPromotedApps =
    "<gifts>"
    "<gift><title>Drum Tiles</title><appid>201</appid><packagename>org.example.drums</packagename></gift>"
    "<gift><title>Harp Hero</title><appid>202</appid><packagename>org.example.harp</packagename></gift>"
    "<gift><title>Violin Run</title><appid>203</appid><packagename>org.example.violin</packagename></gift>"
    "<gift><title>Guitar Taps</title><appid>204</appid><packagename>org.example.guitar</packagename></gift>"
    "<gift><title>Beat Bounce</title><appid>205</appid><packagename>org.example.beat</packagename></gift>"
    "</gifts>";

// Icons as the promotion server would have sent them: song pictures cut
// out of their sheet into "app_icon_<id>.png" in the writable folder.
void writeAppIcons()
{
    const int ids[] = {201, 202, 203, 204, 205};
    for (int i = 0; i < 5; ++i) {
        const std::string frameName = Manager::getSongInfo(i + 2).pictureFile;
        engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
        if (!frame || frame->isRotated() || !frame->getTexture()) {
            continue;
        }
        const engine::Texture2D& texture = *frame->getTexture();
        const engine::Rect rect = frame->getRect();
        const int x0 = static_cast<int>(rect.origin.x), y0 = static_cast<int>(rect.origin.y);
        const int w = static_cast<int>(rect.size.width), h = static_cast<int>(rect.size.height);
        std::vector<uint8_t> rgba(static_cast<size_t>(w * h) * 4);
        for (int y = 0; y < h; ++y) {
            const auto* from =
                &texture.getPixels()[(static_cast<size_t>(y0 + y) * texture.getPixelsWide() + x0) * 4];
            std::copy(from, from + static_cast<size_t>(w) * 4, &rgba[static_cast<size_t>(y * w) * 4]);
        }
        engine::savePng(rgba, w, h,
                        engine::FileUtils::getInstance().getWritablePath() +
                            AppsManager::iconFileName(ids[i]));
    }
}

template <typename T> T* screenOf()
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() ? dynamic_cast<T*>(scene->getChildren().front()) : nullptr;
}

void steps(int frames)
{
    for (int i = 0; i < frames; ++i) {
        engine::Director::getInstance().stepFrame(kFrame);
    }
}

bool save(engine::SdlView& view, const std::string& path)
{
    view.captureNextFrame();
    engine::Director::getInstance().stepFrame(kFrame);
    if (!view.hasCapturedFrame() || !screen_picture::write(view.getCapturedFrame(), view.getCapturedWidth(),
                                                           view.getCapturedHeight(), path)) {
        std::fprintf(stderr, "menuscreens: could not write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// Frames at the real pace until `done`, so that the sheets decode meanwhile.
template <typename F> bool until(F done, int frames = 1200)
{
    for (int i = 0; i < frames && !done(); ++i) {
        engine::Director::getInstance().stepFrame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    int language = 0;
    if (argc == 4 && std::string(argv[2]) == "--language") {
        language = std::atoi(argv[3]);
    } else if (argc != 2) {
        std::fprintf(stderr, "usage: menuscreens OUTDIR [--language N]\n");
        return 2;
    }
    const std::string out = argv[1];
    std::filesystem::create_directories(out);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto folder = std::filesystem::temp_directory_path() / "arpenwell-menuscreens";
    std::filesystem::remove_all(folder);

    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(ARPENWELL_SOURCE_DIR);
    files.setWritablePath(folder.string());
    ServerSettings::setScoreServerUrl("http://127.0.0.1:9/");
    ServerSettings::setPromotionServerUrl("http://127.0.0.1:9/");
    sdkbox::PluginFacebook::setSocialNetwork(std::make_shared<sdkbox::DesktopSocialNetwork>());
    const auto gamesService = plugins::installDesktopStandIns();
    engine::Log::setStderrEnabled(false);

    int status = 0;
    {
        GameApplication application;
        engine::SdlViewOptions options;
        options.width = 720;
        options.height = 1280;
        options.softwareRenderer = true;
        options.hidden = true;
        engine::RefPtr<engine::SdlView> view(engine::SdlView::create(options));
        if (!view) {
            std::fprintf(stderr, "menuscreens: no SDL window\n");
            return 1;
        }
        engine::Director& director = engine::Director::getInstance();
        director.setView(view.get());
        director.setRenderer(view->createRenderer());
        engine::AudioPlayer::setCurrent(engine::SdlAudioPlayer::open());
        // The list a previous run would have kept, so the promoted apps show.
        engine::UserDefault::getInstance().setString(AppsManager::kStoredListKey, kPromotedApps);
        if (language > 0) {
            engine::UserDefault::getInstance().setInt("__current__language__key__", language);
        }
        application.onLaunch();

        bool ok = until([] {
            Loading* loading = screenOf<Loading>();
            return loading && loading->getLoadedCount() >= 6;
        });
        ok = ok && save(*view, out + "/loadingScene.png");
        ok = ok && until([] { return screenOf<Start>() != nullptr; });
        steps(11 * 60); // all three texts, the disk panel and its play button
        ok = ok && save(*view, out + "/startScene.png");

        writeAppIcons();
        Manager::setIsNotFirstStartGame();
        Manager::setCoinNumber(360);
        MainScene::setMainSceneMode(0);
        Manager::goScene(QzSceneManage::MAIN_SCENE);
        steps(120);
        ok = ok && save(*view, out + "/mainScene.png");
        Manager::goScene(QzSceneManage::REWARD);
        steps(90);
        ok = ok && save(*view, out + "/rewardScene.png");
        Manager::goScene(QzSceneManage::SETTINGS);
        steps(60);
        ok = ok && save(*view, out + "/settingsScene.png");
        Manager::goScene(QzSceneManage::MORE_GAME);
        steps(30);
        ok = ok && save(*view, out + "/moreGameScene.png");

        // A first run with no promotion server to reach: no apps known.
        AppsManager::resetInstance();
        Manager::goScene(QzSceneManage::SETTINGS);
        steps(60);
        ok = ok && save(*view, out + "/settingsScene-noapps.png");
        Manager::goScene(QzSceneManage::MORE_GAME);
        ok = ok && until([] { return !manager_detail::state().loadingLayer; });
        steps(30);
        ok = ok && save(*view, out + "/moreGameScene-noapps.png");
        status = ok ? 0 : 1;
    }
    engine::Director::destroyInstance();
    engine::AudioPlayer::setCurrent(nullptr);
    plugins::uninstallStandIns();
    SDL_Quit();
    std::filesystem::remove_all(folder);
    return status;
}
