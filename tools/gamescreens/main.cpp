// Screenshots of the tile game while it is played: a finger plays each tile
// as it comes down (holding long tiles to their end), then the wanted
// moment is set up through the game's own input and the frame is saved.
//
//   gamescreens ready|pause|continue|challenge|bonus|star OUT.png [--song N] [--seed S] [--wait FRAMES]
//
// ready:     a song waiting for its START tile;
// pause:     a song played for a few seconds, then the pause button tapped;
// continue:  a song played to its first star, then a tile left to fall;
// challenge: the speed challenge played for a while;
// bonus:     a song played into Bonus Time;
// star:      a song played to its first star, the badge on its way.
// --wait plays on that many frames after the moment (bonus, star).
#include "ScreenPicture.h"
#include "app/GameplayScenes.h"
#include "e2e/support/TileFinger.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/sdl/SdlView.h"
#include "gameplay/BaseGame.h"
#include "gameplay/FunctionLayer.h"
#include "gameplay/NoteTile.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "ui/BaseDialogLayer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr float kDesignWidth = 720.0f;
constexpr float kDesignHeight = 1280.0f;
constexpr float kFrame = 1.0f / 60.0f;

// Fingers of a pretend touch screen, in design space.
class Fingers {
public:
    void press(int id, engine::Vec2 at) { push(SDL_FINGERDOWN, id, at); }
    void release(int id, engine::Vec2 at) { push(SDL_FINGERUP, id, at); }

private:
    static void push(Uint32 type, int id, engine::Vec2 at)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = id;
        event.tfinger.x = at.x / kDesignWidth;
        event.tfinger.y = 1.0f - at.y / kDesignHeight;
        event.tfinger.pressure = 1.0f;
        SDL_PushEvent(&event);
    }
};

BaseGame* runningGame()
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() ? dynamic_cast<BaseGame*>(scene->getChildren()[0])
                                                  : nullptr;
}

// The game has ended, or is no longer on screen.
bool gameEnded()
{
    const BaseGame* game = runningGame();
    return !game || game->getIsGameOver();
}

bool dialogOpen()
{
    const BaseGame* game = runningGame();
    return game && !game->getDialogStack().empty();
}

// Plays frame by frame until `done` or `maxFrames`.
class Player {
public:
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance().stepFrame(kFrame);
        }
    }

    // Returns false when the game ended before `done`.
    bool play(const std::function<bool(BaseGame&)>& done, int maxFrames)
    {
        for (int frame = 0; frame < maxFrames; ++frame) {
            BaseGame* game = runningGame();
            if (!game || game->getIsGameOver()) {
                return false;
            }
            if (done(*game)) {
                return true;
            }
            finger_.play(*game);
            step();
        }
        return false;
    }

    void releaseAll()
    {
        finger_.releaseAll();
        step();
    }

    void tapAt(engine::Vec2 at)
    {
        touch_.press(90, at);
        step();
        touch_.release(90, at);
        step();
    }

private:
    Fingers touch_;
    e2e::TileFinger finger_{[this](int id, const engine::Vec2& at) { touch_.press(id, at); },
                            [this](int id, const engine::Vec2& at) { touch_.release(id, at); }};
};

engine::Vec2 worldCentre(const engine::Node& node)
{
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
}

bool capture(engine::SdlView& view, const std::string& out)
{
    view.captureNextFrame();
    engine::Director::getInstance().stepFrame(kFrame);
    if (!view.hasCapturedFrame() || !screen_picture::write(view.getCapturedFrame(), view.getCapturedWidth(),
                                                           view.getCapturedHeight(), out)) {
        std::fprintf(stderr, "gamescreens: could not write %s\n", out.c_str());
        return false;
    }
    std::printf("gamescreens: wrote %s\n", out.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: gamescreens ready|pause|continue|challenge|bonus|star OUT.png [--song N] "
                     "[--seed S] [--wait FRAMES]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::string out = argv[2];
    int song = 0;
    unsigned seed = 3;
    int wait = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--song") == 0) {
            song = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        } else if (std::strcmp(argv[i], "--wait") == 0) {
            wait = std::max(0, std::atoi(argv[i + 1]));
        }
    }
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);

    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("gamescreens-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(scratch);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(ARPENWELL_SOURCE_DIR);
    files.setSearchPaths(gameSearchPaths());
    files.setWritablePath(scratch + "/");

    engine::SdlViewOptions options;
    options.width = static_cast<int>(kDesignWidth);
    options.height = static_cast<int>(kDesignHeight);
    options.hidden = true;
    options.softwareRenderer = true;
    engine::RefPtr<engine::SdlView> view(engine::SdlView::create(options));
    if (!view) {
        std::fprintf(stderr, "gamescreens: no window\n");
        return 1;
    }
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
    engine::Director& director = engine::Director::getInstance();
    director.setView(view.get());
    director.setRenderer(view->createRenderer());

    Manager::initGameData();
    for (const char* sheet :
         {"avatar", "battle", "emotion_material", "endlayer", "game", "main", "more_game_material", "setting",
          "songpicture_1", "songpicture_2", "common", "country_material"}) {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
    }
    registerGameplayScenes();
    Manager::setIsNotFirstStartGame();
    engine::Random::instance().seed(seed);
    director.runWithScene(engine::Scene::create());

    Player player;
    if (mode == "challenge") {
        Manager::goChallengeGameScene();
    } else {
        Manager::goGameScene(song);
    }
    player.step(2);
    if (!runningGame()) {
        std::fprintf(stderr, "gamescreens: the game did not start\n");
        return 1;
    }

    bool ok = false;
    if (mode == "pause") {
        ok = player.play([](BaseGame&) { return false; }, 60 * 4) || !gameEnded();
        player.releaseAll();
        const BaseGame* game = runningGame();
        engine::Node* button =
            game ? game->getFunctionLayer()->getRootNode()->getChildByName("pauseButton") : nullptr;
        ok = ok && button;
        if (button) {
            player.tapAt(worldCentre(*button));
        }
        player.step(50);
    } else if (mode == "continue") {
        ok = player.play([](BaseGame& g) { return g.getFunctionLayer()->getStarNumber() >= 1; }, 60 * 120);
        player.step(150); // the badge lands
        player.releaseAll();
        for (int i = 0; i < 60 * 20 && runningGame() && !dialogOpen(); ++i) {
            player.step(); // nobody plays: a tile falls, the offer comes 1 s later
        }
        ok = ok && dialogOpen();
        player.step(42);
    } else if (mode == "challenge") {
        ok = player.play([](BaseGame&) { return false; }, 60 * 12) || !gameEnded();
    } else if (mode == "ready") {
        player.step(30);
        ok = true;
    } else if (mode == "star") {
        ok = player.play([](BaseGame& g) { return g.getFunctionLayer()->getStarNumber() >= 1; }, 60 * 120);
        ok = ok && (wait == 0 || player.play([](BaseGame&) { return false; }, wait) || !gameEnded());
    } else if (mode == "bonus") {
        ok = player.play([](BaseGame& g) { return g.getState() == GameState::BONUS_TIME; }, 60 * 240);
        ok = ok && (wait == 0 || player.play([](BaseGame&) { return false; }, wait) || !gameEnded());
    } else {
        std::fprintf(stderr, "gamescreens: unknown mode %s\n", mode.c_str());
        return 2;
    }
    if (!ok) {
        std::fprintf(stderr, "gamescreens: the game did not reach the %s moment\n", mode.c_str());
    }
    if (BaseGame* game = runningGame()) {
        const FunctionLayer* hud = game->getFunctionLayer();
        std::printf("gamescreens: score %d, stars %d, coins %d (%d shown)\n", hud->getScore(),
                    hud->getStarNumber(), hud->getCoinNumber(), hud->getDisplayCoinNumber());
    }
    const bool written = capture(*view, out);
    engine::Director::destroyInstance();
    std::filesystem::remove_all(scratch);
    SDL_Quit();
    return ok && written ? 0 : 1;
}
