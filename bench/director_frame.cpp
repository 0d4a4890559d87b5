// One director frame over a scene of 2,000 nodes with 500 running actions.
#include "engine/actions/Actions.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

void BM_DirectorFrame(benchmark::State& state)
{
    const int nodes = static_cast<int>(state.range(0));
    const int actions = static_cast<int>(state.range(1));
    HeadlessDriver driver;
    Log::setStderrEnabled(false);
    Scene* scene = Scene::create();
    driver.runScene(scene);
    // Rows of tiles with a few children each, as the game board has.
    Node* row = nullptr;
    // Each index divisible by 10 becomes a row and the nine after it its tiles, so 2,000 nodes are
    // 200 rows and 1,800 tiles. Index 0 is a row, which sets the pointer before the first tile
    // uses it.
    for (int i = 0; i < nodes; ++i) {
        if (i % 10 == 0) {
            row = Node::create();
            scene->addChild(row, i % 3);
            continue;
        }
        Node* tile = Node::create();
        tile->setContentSize(Size(180, 320));
        tile->setPosition(static_cast<float>(i % 4) * 180.0f, static_cast<float>(i % 7) * 40.0f);
        row->addChild(tile, (i % 5) - 2);
        // Odd indexes below twice the action count are never rows, so exactly the requested number
        // of tiles get an action: 500 of the first 1,000 nodes.
        if (i < actions * 2 && i % 2 == 1) {
            // The two moves cancel out, so tiles don't drift away however many frames are run. One
            // cycle lasts 1.2 seconds, or 72 frames.
            tile->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(0, -40)),
                                                                   FadeTo::create(0.2f, 100),
                                                                   MoveBy::create(0.5f, Vec2(0, 40)))));
        }
    }
    driver.step();
    state.counters["actions"] =
        static_cast<double>(Director::getInstance().getActionManager().getNumberOfRunningActions());
    for (auto _ : state) {
        // A fixed step makes the animation advance equally per iteration, however long the frame
        // really took.
        Director::getInstance().stepFrame(1.0f / 60.0f);
    }
    Log::setStderrEnabled(true);
}

} // namespace

BENCHMARK(BM_DirectorFrame)->Args({2000, 500})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
