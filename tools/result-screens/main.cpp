// result-screens OUT_DIR
//
// Plays real games headless, a pretend finger tapping each tile as it comes
// down, stops playing so that a tile falls, and draws the result scene the
// game opens with the SDL software renderer into an offscreen 720 x 1280
// picture: a normal result with a new record ("result-normal.png") and its
// Friends tab tapped ("result-friends.png"), a speed
// challenge ("result-challenge.png") and the level-up dialog over a result
// ("level-up.png"). No score server runs, so the rank panel is given a
// ranking answer of the server's shape.
#include "ScreenPicture.h"
#include "app/GameplayScenes.h"
#include "app/ResultScenes.h"
#include "e2e/support/TileFinger.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/sdl/SdlOffscreen.h"
#include "engine/sdl/SdlPng.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/testing/HeadlessDriver.h"
#include "gameplay/BaseGame.h"
#include "gameplay/FunctionLayer.h"
#include "gameplay/NoteTile.h"
#include "scenes/End.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "state/SceneTable.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

PlayerInfo entry(const std::string& name, const std::string& avatar, int rank, int point, float speed)
{
    PlayerInfo player;
    player.name = name;
    player.avatar = avatar;
    player.rank = rank;
    player.point = point;
    player.speed = speed;
    return player;
}

class Screens {
public:
    explicit Screens(std::string outDir) : outDir_(std::move(outDir)) {}

    bool setUp()
    {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(ARPENWELL_SOURCE_DIR);
        files.setSearchPaths(gameSearchPaths());
        engine::DeviceLocale::setOverride("en_US.UTF-8");
        Manager::initGameData();
        for (const char* sheet :
             {"avatar", "battle", "emotion_material", "endlayer", "game", "main", "more_game_material",
              "setting", "songpicture_1", "songpicture_2", "common", "country_material"}) {
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
        }
        target_ = engine::SdlOffscreen::create(kWidth, kHeight);
        if (!target_) {
            return false;
        }
        engine::Director::getInstance().setRenderer(
            std::make_unique<engine::SdlRenderer>(target_->renderer(), target_->serial()));
        registerResultScenes();
        registerGameplayScenes();
        engine::Random::instance().seed(11);
        driver_.runScene(engine::Scene::create());
        Manager::setIsNotFirstStartGame();
        return true;
    }

    bool normal()
    {
        Manager::setPlayerLevel(6);
        Manager::setPlayerExp(40);
        Manager::setGameRecrod(11, Record(18, 1));
        Manager::goGameScene(11);
        // Two stars and a little of the third part, then a tile falls.
        int extra = 0;
        End* end = playUntil([&extra](BaseGame& game) {
            return game.getFunctionLayer()->getStarNumber() >= 2 && ++extra > 150;
        });
        if (!end) {
            return false;
        }
        const int mine = Manager::getEndGameInfo().score;
        end->refreshRank({entry("Mira", "1", 1, 412, 0), entry("Tobias", "3", 2, 377, 0),
                          entry("Ines", "2", 3, 301, 0), entry("You", "4", 5, mine, 0)});
        driver_.stepSeconds(2.5f);
        if (!capture("result-normal.png")) {
            return false;
        }
        // The other tab, as a finger opens it (a guest sees the sign-in offer).
        engine::Node* friends = end->getRootNode()->getChildByPath("rankbg/Button_friend");
        if (!friends) {
            std::fprintf(stderr, "result-screens: the result has no Friends tab\n");
            return false;
        }
        driver_.tap(engine::HeadlessDriver::worldCentre(*friends));
        driver_.stepSeconds(0.5f);
        return capture("result-friends.png");
    }

    bool challenge()
    {
        Manager::setPlayerLevel(6);
        Manager::setPlayerExp(10);
        Manager::setGameChallengeSpeed(2480);
        Manager::goChallengeGameScene();
        int frames = 0;
        End* end = playUntil([&frames](BaseGame&) { return ++frames > 60 * 12; });
        if (!end) {
            return false;
        }
        const float mine = static_cast<float>(Manager::getEndGameInfo().speed);
        end->refreshRank({entry("Kasper", "2", 1, 0, 7120), entry("Mira", "1", 2, 0, 6655),
                          entry("Ada", "3", 3, 0, 6010), entry("You", "4", 14, 0, mine)});
        driver_.stepSeconds(3.0f);
        return capture("result-challenge.png");
    }

    bool levelUp()
    {
        Manager::setPlayerLevel(4);
        Manager::setPlayerExp(136);
        Manager::goGameScene(20);
        if (!playUntil([](BaseGame& game) { return game.getFunctionLayer()->getScore() >= 20; })) {
            return false;
        }
        driver_.stepSeconds(3.4f); // the dialog opens 2.7 s after the result and bounces in
        return capture("level-up.png");
    }

private:
    // Plays the game that is starting until `enough`, then lets a tile fall
    // and waits for the result scene (through the continue offer's 8 s
    // when a star was reached).
    End* playUntil(const std::function<bool(BaseGame&)>& enough)
    {
        driver_.step();
        auto* game = dynamic_cast<BaseGame*>(driver_.screenLayer());
        if (!game) {
            std::fprintf(stderr, "result-screens: the game did not open\n");
            return nullptr;
        }
        engine::RefPtr<BaseGame> keep(game);
        e2e::TileFinger finger([this](int id, const engine::Vec2& at) { driver_.press(at, id); },
                               [this](int id, const engine::Vec2& at) { driver_.release(at, id); });
        bool playing = true;
        for (int frame = 0; frame < 60 * 300; ++frame) {
            if (auto* end = dynamic_cast<End*>(driver_.screenLayer())) {
                return end;
            }
            if (playing && (game->getIsGameOver() || enough(*game))) {
                playing = false;
                finger.releaseAll();
            }
            if (playing) {
                finger.play(*game);
            }
            driver_.step();
        }
        std::fprintf(stderr, "result-screens: the game did not end\n");
        return nullptr;
    }

    bool capture(const std::string& name)
    {
        target_->clear(SDL_Rect{0, 0, kWidth, kHeight});
        driver_.step(1, 0.0f);
        const std::vector<uint8_t> pixels = target_->read(SDL_Rect{0, 0, kWidth, kHeight});
        const std::string path = outDir_ + "/" + name;
        if (!screen_picture::write(pixels, kWidth, kHeight, path)) {
            std::fprintf(stderr, "result-screens: cannot write %s\n", path.c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
        return true;
    }

    std::string outDir_;
    engine::HeadlessDriver driver_;
    std::unique_ptr<engine::SdlOffscreen> target_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: result-screens OUT_DIR\n");
        return 2;
    }
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    int status = 1;
    {
        Screens screens(argv[1]);
        if (screens.setUp() && screens.normal() && screens.challenge() && screens.levelUp()) {
            status = 0;
        }
    }
    SDL_Quit();
    return status;
}
