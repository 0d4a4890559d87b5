// result-screens OUT_DIR
//
// Runs the result scene headless, drawn by the SDL software renderer into an
// offscreen 720 x 1280 picture, and writes three PNGs: a normal result with a
// new record ("result-normal.png"), a challenge result ("result-challenge.png")
// and the level-up dialog over a result ("level-up.png"). The results come in
// through Manager::goEndScene as a finished game hands them over; no score
// server runs, so the rank panel is given a ranking answer of the server's shape.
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
#include "scenes/End.h"
#include "scenes/ResultScenes.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "state/SceneTable.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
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
        for (QzSceneManage id : {QzSceneManage::GAME, QzSceneManage::CHALLENGE_GAME}) {
            SceneTable::set(id, [] { return engine::Layer::create(); });
        }
        driver_.runScene(engine::Scene::create());
        Manager::setIsNotFirstStartGame();
        return true;
    }

    bool normal()
    {
        Manager::setPlayerLevel(6);
        Manager::setPlayerExp(40);
        Manager::setGameRecrod(11, Record(212, 3));
        Manager::goGameScene(11);
        driver_.step();
        GameOverInfo info;
        info.score = 268;
        info.stars = 4;
        info.partTiles = {{64, 72, 80}};
        info.groupScore = 41;
        info.coins = 12;
        End* end = open(info);
        if (!end) {
            return false;
        }
        end->refreshRank({entry("Mira", "1", 1, 412, 0), entry("Tobias", "3", 2, 377, 0),
                          entry("Ines", "2", 3, 301, 0), entry("You", "4", 5, 268, 0)});
        driver_.stepSeconds(2.5f);
        return capture("result-normal.png");
    }

    bool challenge()
    {
        Manager::setPlayerLevel(6);
        Manager::setPlayerExp(10);
        Manager::setGameChallengeSpeed(4712);
        Manager::goChallengeGameScene();
        driver_.step();
        GameOverInfo info;
        info.speed = 5234;
        End* end = open(info);
        if (!end) {
            return false;
        }
        end->refreshRank({entry("Kasper", "2", 1, 0, 7120), entry("Mira", "1", 2, 0, 6655),
                          entry("Ada", "3", 3, 0, 6010), entry("You", "4", 14, 0, 5234)});
        driver_.stepSeconds(3.0f);
        return capture("result-challenge.png");
    }

    bool levelUp()
    {
        Manager::setPlayerLevel(4);
        Manager::setPlayerExp(130);
        Manager::goGameScene(20);
        driver_.step();
        GameOverInfo info;
        info.score = 190;
        info.stars = 3;
        info.partTiles = {{70, 70, 70}};
        info.groupScore = 20;
        info.coins = 6;
        if (!open(info)) {
            return false;
        }
        driver_.stepSeconds(3.4f); // the dialog opens at 2.7 s and bounces in
        return capture("level-up.png");
    }

private:
    End* open(const GameOverInfo& info)
    {
        Manager::goEndScene(info);
        driver_.step();
        End* end = dynamic_cast<End*>(driver_.screenLayer());
        if (!end) {
            std::fprintf(stderr, "result-screens: the result scene did not open\n");
        }
        return end;
    }

    bool capture(const std::string& name)
    {
        target_->clear(SDL_Rect{0, 0, kWidth, kHeight});
        driver_.step(1, 0.0f);
        const std::vector<uint8_t> pixels = target_->read(SDL_Rect{0, 0, kWidth, kHeight});
        const std::string path = outDir_ + "/" + name;
        if (!engine::savePng(pixels, kWidth, kHeight, path)) {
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
