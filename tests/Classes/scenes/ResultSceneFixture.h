#pragma once

#include "MenuSceneFixture.h"

#include "app/ResultScenes.h"
#include "scenes/End.h"

namespace gametest {

// The result scene opened as a finished game opens it.
class ResultSceneFixture : public MenuSceneFixture {
protected:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        registerResultScenes();
        Manager::setIsNotFirstStartGame(); // the first-game rule has its own test
        driver.runScene(engine::Scene::create());
    }

    // A normal game of `song` ended with `info`.
    End* openNormal(int song, const GameOverInfo& info)
    {
        Manager::goGameScene(song);
        driver.step();
        return openResult(info);
    }
    End* openChallenge(int speed)
    {
        Manager::goChallengeGameScene();
        driver.step();
        GameOverInfo info;
        info.speed = speed;
        return openResult(info);
    }
    End* openResult(const GameOverInfo& info)
    {
        Manager::goEndScene(info);
        driver.step();
        return dynamic_cast<End*>(driver.screenLayer());
    }

    engine::Node* node(End* end, const std::string& path) const
    {
        return end->getRootNode()->getChildByPath(path);
    }
    template <typename T> T* node(End* end, const std::string& path) const
    {
        return dynamic_cast<T*>(node(end, path));
    }
    // Taps a node of the result at its world centre.
    void tap(End* end, const std::string& path)
    {
        engine::Node* target = node(end, path);
        ASSERT_NE(target, nullptr) << path;
        driver.tap(engine::HeadlessDriver::worldCentre(*target));
    }
    size_t plays(const std::string& file) { return driver.sounds().playCount(file); }
};

inline GameOverInfo normalResult(int score, int stars, int groupScore = 0, int coins = 0)
{
    GameOverInfo info;
    info.score = score;
    info.stars = stars;
    info.partTiles = {{100, 100, 100}};
    info.groupScore = groupScore;
    info.coins = coins;
    return info;
}

} // namespace gametest
