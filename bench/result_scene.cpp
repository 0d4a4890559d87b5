// Building the result scene as a finished game opens it: the layout, the top
// bar, the bookkeeping with its store writes, and the rank panel drawn from
// its cache. Headless, on the shipped content.
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/testing/HeadlessDriver.h"
#include "scenes/End.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "state/SceneTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<PlayerInfo> rankAnswer()
{
    std::vector<PlayerInfo> list;
    for (int i = 1; i <= 4; ++i) {
        PlayerInfo player;
        player.name = "player" + std::to_string(i);
        player.avatar = std::to_string(i);
        player.rank = i == 4 ? 17 : i;
        player.point = 500 - i * 20;
        list.push_back(player);
    }
    return list;
}

// The shipped tables, texts and sprite sheets behind a headless director.
class ResultBench {
public:
    ResultBench()
    {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(ARPENWELL_BENCH_SOURCE_DIR);
        files.setSearchPaths(gameSearchPaths());
        engine::DeviceLocale::setOverride("en_US.UTF-8");
        Manager::initGameData();
        // Every sheet the loading scene leaves: the result's sparkles are on the game sheet.
        for (const char* sheet :
             {"avatar", "battle", "emotion_material", "endlayer", "game", "main", "more_game_material",
              "setting", "songpicture_1", "songpicture_2", "common", "country_material"}) {
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
        }
        SceneTable::set(QzSceneManage::GAME, [] { return engine::Layer::create(); });
        SceneTable::set(QzSceneManage::CHALLENGE_GAME, [] { return engine::Layer::create(); });
        driver_.runScene(engine::Scene::create());
        Manager::setIsNotFirstStartGame();
    }
    ~ResultBench() { SceneTable::clear(); }

    engine::HeadlessDriver& driver() { return driver_; }

private:
    engine::HeadlessDriver driver_;
};

void buildResult(benchmark::State& state, bool challenge)
{
    ResultBench bench;
    if (challenge) {
        Manager::goChallengeGameScene();
    } else {
        Manager::goGameScene(40);
    }
    bench.driver().step();
    GameOverInfo info;
    if (challenge) {
        info.speed = 5234;
    } else {
        info.score = 260;
        info.stars = 4;
        info.partTiles = {{64, 72, 80}};
        info.groupScore = 30;
        info.coins = 9;
    }
    Manager::goEndScene(info); // the hand-over; the scene below is built the same way
    bench.driver().step();
    const std::vector<PlayerInfo> answer = rankAnswer();
    const RankAreaType area = RankAreaType::GLOBAL;
    const GameModel model = challenge ? GameModel::CHALLENGE : GameModel::NORMAL;
    for (auto _ : state) {
        engine::RefPtr<End> end(End::create());
        end->onRankReceived(area, true, answer); // fills the cache
        end->showRank(model, area);              // drawn from it
        benchmark::DoNotOptimize(end.get());
        state.PauseTiming();
        end.reset();
        engine::AutoreleasePool::current().drain();
        state.ResumeTiming();
    }
}

void BM_ResultSceneBuildNormal(benchmark::State& state)
{
    buildResult(state, false);
}
void BM_ResultSceneBuildChallenge(benchmark::State& state)
{
    buildResult(state, true);
}

BENCHMARK(BM_ResultSceneBuildNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultSceneBuildChallenge)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
