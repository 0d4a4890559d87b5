// Loading the game's tables, parsing a score and cutting it into tile
// sounds, and the per-frame note queue.
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/testing/HeadlessDriver.h"
#include "parsers/MyMusicParse.h"
#include "state/Manager.h"
#include "state/SinglePianoSound.h"

#include <benchmark/benchmark.h>

namespace {

// Resource paths are resolved against the source folder that the build passes in as a macro.
// Logging is turned off so that writing messages doesn't add to the measured times, and it stays
// off afterwards.
void useGameResources()
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(ARPENWELL_BENCH_SOURCE_DIR);
    files.setSearchPaths({"res", "res/song", "res/music", "res/csb", "res/fonts", "res/texture",
                          "res/pianoSound", "res/plist", "res/DB", "res/particle", "res/armature"});
    engine::Log::setStderrEnabled(false);
}

void BM_LoadAllTables(benchmark::State& state)
{
    engine::HeadlessDriver driver;
    useGameResources();
    // Set before the tables are loaded, and to the same value in both benchmarks that load them,
    // so that a stored setting can't make their runs differ.
    engine::UserDefault::getInstance().setInt("__current__language__key__", 3);
    for (auto _ : state) {
        Manager::initGameData();
    }
    state.counters["songs"] = Manager::getSongCount();
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);

// Every song the table names whose score file exists, parsed and cut.
void BM_ParseAndCutEverySong(benchmark::State& state)
{
    engine::HeadlessDriver driver;
    useGameResources();
    engine::UserDefault::getInstance().setInt("__current__language__key__", 3);
    // The song count and song details read below come from these tables, so they have to be loaded
    // first.
    Manager::initGameData();
    std::vector<std::string> files;
    for (int i = 0; i < Manager::getSongCount(); ++i) {
        const std::string file = Manager::getSongInfo(i).scoreFile;
        // Checked outside the timed loop, so looking for files isn't measured. Songs without a
        // score file are left out, and a file named by two songs is parsed twice per pass.
        if (engine::FileUtils::getInstance().isFileExist(file)) {
            files.push_back(file);
        }
    }
    size_t tiles = 0;
    for (auto _ : state) {
        // Reset on each pass so that the counter shows the tiles of one pass and doesn't grow with
        // the number of iterations.
        tiles = 0;
        for (const std::string& file : files) {
            // Kept in a named constant so that its parts stay alive while the inner loop walks
            // over them; the parser itself is gone after this statement.
            const PianoScoreIndividuality score = MyMusicParse(file).getPianoScoreIndividuality();
            for (const PianoScoreOrganization& part : score.organizations) {
                tiles += initTilePianoSoundsCallfunc(part).size();
            }
        }
        benchmark::DoNotOptimize(tiles);
    }
    state.counters["scores"] = static_cast<double>(files.size());
    state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(BM_ParseAndCutEverySong)->Unit(benchmark::kMillisecond);

// A busy frame: a chord and a run trigger six notes, then the drain.
void BM_QueueAndDrainOneFrame(benchmark::State& state)
{
    engine::HeadlessDriver driver;
    // Six triggers but five different names: e1.mp3 comes twice, as when the chord and the run
    // share a note.
    const char* notes[] = {"c1.mp3", "e1.mp3", "g1.mp3", "c2.mp3", "e1.mp3", "C-1.mp3"};
    for (auto _ : state) {
        for (const char* note : notes) {
            Manager::playPianoSoundEffect(note);
        }
        Manager::drainPianoSounds(1.0f);
        // Emptied every iteration so that sounds left by one frame don't pile up over the run.
        driver.sounds().clear();
    }
}
BENCHMARK(BM_QueueAndDrainOneFrame);

} // namespace

BENCHMARK_MAIN();
