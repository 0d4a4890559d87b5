// Key-value store: durable writes and reads per second, on a real disk
// folder (TMPDIR or /tmp; fsync on a RAM disk would flatter the writes).
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class StoreFolder {
public:
    StoreFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "arpenwell-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~StoreFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string file() const { return path_ + "/UserDefault.sqlite"; }

private:
    std::string path_;
};

// The game keeps about a hundred keys; writes and reads go round them, with
// a new value on every write (an identical one never reaches the disk).
std::vector<std::string> keys()
{
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) {
        names.push_back("_i_u_s_i_" + std::to_string(i) + "_");
    }
    return names;
}

void BM_DurableIntWrite(benchmark::State& state)
{
    StoreFolder folder;
    engine::UserDefault store(folder.file());
    const auto names = keys();
    size_t i = 0;
    for (auto _ : state) {
        store.setInt(names[i % names.size()], static_cast<int>(i));
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DurableIntWrite)->UseRealTime();

// Writing the value a key already holds: the write is done, SQLite finds no
// page changed and commits without touching the disk.
void BM_UnchangedIntWrite(benchmark::State& state)
{
    StoreFolder folder;
    engine::UserDefault store(folder.file());
    store.setInt("_c_n_", 200);
    for (auto _ : state) {
        store.setInt("_c_n_", 200);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_UnchangedIntWrite)->UseRealTime();

void BM_DurableStringWrite(benchmark::State& state)
{
    StoreFolder folder;
    engine::UserDefault store(folder.file());
    std::string friends(static_cast<size_t>(state.range(0)), 'f');
    size_t i = 0;
    for (auto _ : state) {
        // A changed value each time: SQLite skips the disk for an identical one.
        const std::string stamp = std::to_string(i);
        friends.replace(0, stamp.size(), stamp);
        store.setString("__facebook__userid__" + std::to_string(i % 10) + "__friends__list__key__", friends);
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DurableStringWrite)->Arg(64)->Arg(16 * 1024)->UseRealTime();

void BM_IntRead(benchmark::State& state)
{
    StoreFolder folder;
    engine::UserDefault store(folder.file());
    const auto names = keys();
    for (size_t k = 0; k < names.size(); ++k) {
        store.setInt(names[k], static_cast<int>(k));
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getInt(names[i % names.size()]));
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_IntRead);

void BM_StringRead(benchmark::State& state)
{
    StoreFolder folder;
    engine::UserDefault store(folder.file());
    store.setString("__apps__xml__reservoir__key__", std::string(4096, 'x'));
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getString("__apps__xml__reservoir__key__"));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_StringRead);

void BM_MissingKeyRead(benchmark::State& state)
{
    StoreFolder folder;
    engine::UserDefault store(folder.file());
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getInt("__never__written__", 200));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MissingKeyRead);

} // namespace

BENCHMARK_MAIN();
