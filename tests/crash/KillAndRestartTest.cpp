// A play session killed with SIGKILL at random moments and started again on
// the same store: the store stays sound, the game starts every time, and no
// progress the game had shown as done is lost or counted twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Fields = std::map<std::string, std::string>;

// Splits on whitespace and keeps the words that hold an '=', cut at the first one: "buy price=20
// lives=3" gives price and lives, and the bare word "buy" is dropped. A value can't contain a
// space, and a repeated key keeps its last value.
Fields parseFields(const std::string& text)
{
    Fields fields;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        const auto eq = word.find('=');
        if (eq != std::string::npos) {
            fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    return fields;
}

// "3,0,12" gives {3, 0, 12}. Text that is no number reads as 0, so the "missing" of `field`
// becomes a list of one 0, while an empty string gives an empty list.
std::vector<long> numbers(const std::string& list)
{
    std::vector<long> out;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        out.push_back(std::strtol(item.c_str(), nullptr, 10));
    }
    return out;
}

// A missing field reads as "missing", which no stored value equals.
std::string field(const Fields& f, const std::string& key)
{
    const auto it = f.find(key);
    return it == f.end() ? "missing" : it->second;
}

// A missing field reads as -1 and text that is no number as 0. A line without a ledger therefore
// fails the test for 0 in `judge` and `runLane` instead of passing as balanced.
long number(const Fields& f, const std::string& key)
{
    const auto it = f.find(key);
    return it == f.end() ? -1 : std::strtol(it->second.c_str(), nullptr, 10);
}

// Why `now` (read at a restart) is not what the game had shown (`shown`) or
// the whole of the step begun after it (`begun`, empty when none); empty
// when it is.
std::string judge(const Fields& shown, const std::string& begun, const Fields& now)
{
    // Comes before the comparison, because coins that don't add up are a fault even when nothing
    // else has changed.
    if (number(now, "ledger") != 0) {
        return "the coins are off by " + field(now, "ledger") + " from what the store's counters account for";
    }
    // Lives are not in this list: a change in lives alone counts as no change, and the purchase
    // branch is the one that compares them.
    const std::vector<std::string> progress = {"coins", "level", "exp", "sound", "lang", "rec", "unl"};
    bool same = true;
    for (const auto& key : progress) {
        same = same && field(shown, key) == field(now, key);
    }
    // A step that was begun but left no trace passes here, whatever its kind. The branches below
    // see only states that differ from what was shown.
    if (same) {
        return {};
    }
    if (begun.empty()) {
        return "the store changed after the last step shown";
    }
    const Fields step = parseFields(begun);
    // Gives the first key that differs, or an empty string, so a branch can return the result
    // directly as its verdict.
    auto unchanged = [&](std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            if (field(shown, key) != field(now, key)) {
                return std::string(key) + " changed";
            }
        }
        return std::string();
    };
    // `rfind` with position 0 tests for a prefix. With 100 coins shown and price=20, the store
    // must now hold exactly 80; since something has changed, coins still at 100 are a fault too.
    if (begun.rfind("buy", 0) == 0) {
        if (number(now, "coins") != number(shown, "coins") - number(step, "price")) {
            return "a purchase took other than its price";
        }
        // With 2 lives shown and lives=3 in the step, at least 5 are needed; more than that is
        // accepted.
        if (number(now, "lives") < number(shown, "lives") + number(step, "lives")) {
            return "a purchase paid without its lives";
        }
        return unchanged({"level", "exp", "sound", "lang", "rec", "unl"});
    }
    if (begun.rfind("settings", 0) == 0) {
        // Each setting is judged by itself, so a kill between the two writes, with the new sound
        // and the old language, still passes.
        for (const char* key : {"sound", "lang"}) {
            if (field(now, key) != field(shown, key) && field(now, key) != field(step, key)) {
                return std::string(key) + " is neither the old nor the new setting";
            }
        }
        return unchanged({"coins", "level", "exp", "rec", "unl"});
    }
    if (begun.rfind("game", 0) == 0 || begun.rfind("result", 0) == 0) {
        // A step that names no song gives -1, which equals no index, and then no record may change
        // at all.
        const long song = number(step, "song");
        const std::vector<long> before = numbers(field(shown, "rec"));
        const std::vector<long> after = numbers(field(now, "rec"));
        // Equal sizes also keep `after[i]` within range in the loop below.
        if (before.size() != after.size()) {
            return "the records changed shape";
        }
        for (size_t i = 0; i < before.size(); ++i) {
            // The song played may keep or raise its record, the others must stay equal. For song=1
            // and records 5,7 a restart with 5,9 passes, while 6,7 or 5,6 is a fault.
            if (static_cast<long>(i) == song ? after[i] < before[i] : after[i] != before[i]) {
                return "the record of song " + std::to_string(i) + " went from " + std::to_string(before[i]) +
                       " to " + std::to_string(after[i]);
            }
        }
        // A higher level excuses lower EXP: level 3 with 90 EXP may become level 4 with 5, but not
        // level 3 with 80.
        const bool levelUp = number(now, "level") > number(shown, "level");
        if (number(now, "level") < number(shown, "level") ||
            (!levelUp && number(now, "exp") < number(shown, "exp"))) {
            return "the level or EXP went back";
        }
        if (number(now, "coins") < number(shown, "coins")) {
            return "a result took coins";
        }
        // Lower coins were refused above, so a difference here means coins were added while level,
        // EXP and records all stood still.
        if (number(now, "exp") == number(shown, "exp") && !levelUp && after == before &&
            number(now, "coins") != number(shown, "coins")) {
            return "coins paid without the rest of the result";
        }
        // The unlocks are left out on purpose of this list: a result may change them, but not the
        // settings.
        return unchanged({"sound", "lang"});
    }
    // A new kind of step needs its own branch above, or a kill that lands after its write is
    // reported here.
    return "an unknown step: " + begun;
}

// Gives the first row of SQLite's own check, which is "ok" for a sound database, or a text saying
// how far the check got.
std::string integrityOf(const std::string& path)
{
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    // Without the create flag a missing file is an error, not a new empty database that would pass
    // the check. Write access lets SQLite roll back a journal the killed process left behind.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        verdict = "cannot check";
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            // Copied into the string here, because the column's memory belongs to the statement
            // and goes with the finalize below.
            verdict = text ? text : "";
        }
        // Has to come before the close, which refuses while a statement is open. Both calls accept
        // null, so the failed paths can run through them too.
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return verdict;
}

// One store, killed and restarted `kills` times; what it saw.
struct Lane {
    // A torn store stays torn in every later run: only the first faults are kept.
    void fault(const std::string& text)
    {
        // Counts past the five that are kept, so the printed total stays true when the list is cut
        // short.
        ++faultCount;
        if (faults.size() < 5) {
            faults.push_back(text);
        }
    }
    int faultCount = 0;
    // `kills` and `seed` are set before the lane starts; `runLane` reads these two and fills in
    // the rest.
    int kills = 0;
    unsigned seed = 0;
    std::map<std::string, int> phases;
    int integrityFailures = 0;
    int startFailures = 0;
    int levelUps = 0;
    int purchases = 0;
    int syncKills = 0;
    int results = 0;
    std::vector<std::string> faults;
};

// The whole lines of one run; a line still being written is left for later.
std::vector<std::string> linesOfRun(const std::string& logPath, int run)
{
    std::ifstream in(logPath, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    // All runs of a lane share one log. The space after the number keeps run 3 from also taking
    // the lines of run 30.
    const std::string prefix = "R" + std::to_string(run) + " ";
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line.substr(prefix.size()));
        }
    }
    return lines;
}

// Each round starts the program, judges its first snapshot against `shown` and `begun` from the
// rounds before, kills it, checks the store and reads from the log what was shown up to the kill.
// It touches no lane but its own, so the threads need no lock.
void runLane(const std::string& folder, Lane& lane)
{
    fs::create_directories(folder);
    const std::string log = folder + "/session.log";
    const std::string store = folder + "/UserDefault.sqlite";
    std::mt19937 rng(lane.seed);
    // Empty until the first snapshot arrives, so the first start has nothing to be judged against.
    Fields shown;
    std::string begun;
    // One run more than there are kills: with 50 kills, run 50 is there to judge the restart after
    // the last of them.
    for (int run = 0; run <= lane.kills; ++run) {
        // Half the kills come right after a sync of the store (between two
        // durable writes, start-up included), half at a random time.
        const bool last = run == lane.kills;
        const bool atSync = !last && rng() % 2 == 0;
        const unsigned syncs = atSync ? std::uniform_int_distribution<unsigned>(1, 25)(rng) : 0;
        lane.syncKills += atSync;
        // Built before the fork: the child of a threaded process only execs.
        const std::string runText = std::to_string(run);
        // Gives each run its own seed: lane seed 7 and run 3 make 7003. A large seed wraps around,
        // which is well defined for unsigned numbers.
        const std::string seedText = std::to_string(lane.seed * 1000u + static_cast<unsigned>(run));
        const std::string syncText = std::to_string(syncs);
        const pid_t child = fork();
        // `execl` returns only when it fails. `_exit` then ends the copy without flushing the
        // parent's buffers or running its exit handlers, and the exit status is reported below as
        // a session that ended by itself.
        if (child == 0) {
            ::execl(CRASHPLAY_PATH, CRASHPLAY_PATH, folder.c_str(), log.c_str(), runText.c_str(),
                    seedText.c_str(), syncText.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The restart check: it reads the store and reaches the main scene
        // (unless it was meant to die on the way).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool started = false;
        bool exited = false; // reaped: its pid must not be signalled again
        int status = 0;
        // Ends at the "started" line, at a "failed" line, when the child has gone, or after 60
        // seconds.
        while (!started && !exited && std::chrono::steady_clock::now() < deadline) {
            const auto lines = linesOfRun(log, run);
            started = std::find(lines.begin(), lines.end(), "started") != lines.end();
            if (!started && !lines.empty() && lines.back().rfind("failed", 0) == 0) {
                break;
            }
            // With WNOHANG the call gives 0 while the child still runs. A child seen to have
            // started is not reaped here but by one of the waits below.
            exited = !started && ::waitpid(child, &status, WNOHANG) == child;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Read again, since the child may have written more between the loop's last look and its
        // end.
        const auto first = linesOfRun(log, run);
        const bool diedOnPurpose =
            atSync && exited && (first.empty() || first.back().rfind("failed", 0) != 0);
        if (!started && !diedOnPurpose) {
            ++lane.startFailures;
            lane.fault("run " + std::to_string(run) + " did not start" +
                       (first.empty() ? "" : ": " + first.back()));
        }
        // A run killed before its first line leaves `shown` and `begun` as they were, so the next
        // run is judged against the same state.
        if (!first.empty() && first.front().rfind("snapshot", 0) == 0) {
            const Fields now = parseFields(first.front());
            if (field(now, "store") != "file") {
                lane.fault("run " + std::to_string(run) + " found no usable store file");
            }
            if (!shown.empty()) {
                const std::string why = judge(shown, begun, now);
                if (!why.empty()) {
                    lane.fault("run " + std::to_string(run) + ": " + why + " (begun: " + begun + ")");
                }
            }
            // The snapshot becomes the new base, whether it was judged good or not, so one fault
            // isn't reported again at every later restart.
            shown = now;
            begun.clear();
        }
        if (!exited && atSync) {
            // Its own kill comes at its sync; a session that syncs less dies below.
            for (int i = 0; i < 1500 && !exited; ++i) {
                exited = ::waitpid(child, &status, WNOHANG) == child;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } else if (!exited && !last) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 900)(rng)));
            exited = ::waitpid(child, &status, WNOHANG) == child;
        }
        // The blocking wait makes sure the process is gone, and its file locks with it, before the
        // store is opened for the check.
        if (!exited) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        // Only our kill may end a session: an exit of its own is a crash, a
        // sanitizer's report or a step that failed.
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            lane.fault("run " + std::to_string(run) + " ended by itself (status " + std::to_string(status) +
                       ")" + (linesOfRun(log, run).empty() ? "" : ": " + linesOfRun(log, run).back()));
        }
        // Leaves before the phase is counted, so the phases add up to the number of kills.
        if (last) {
            break;
        }

        const std::string verdict = integrityOf(store);
        if (verdict != "ok") {
            ++lane.integrityFailures;
            lane.fault("after kill " + std::to_string(run) + " the store's check says: " + verdict);
        }
        // What the game had shown before the kill, and the step it was in.
        std::string phase = "start-up";
        // Replays the run in order: "begin" opens a step and "shown" closes it, so `begun` stays
        // filled only when the kill fell inside a step.
        for (const std::string& line : linesOfRun(log, run)) {
            if (line.rfind("shown ", 0) == 0) {
                const Fields next = parseFields(line);
                if (number(next, "ledger") != 0) {
                    lane.fault("run " + std::to_string(run) + " showed coins off by " +
                               field(next, "ledger") + ": " + line);
                }
                // Has to run before `shown = next`, as it compares the new level with the one
                // shown before.
                lane.levelUps += !shown.empty() && number(next, "level") > number(shown, "level");
                lane.purchases += line.rfind("shown buy", 0) == 0;
                lane.results += line.rfind("shown result", 0) == 0;
                shown = next;
                begun.clear();
                // 6 is the length of "shown ". In "shown buy coins=80" the next space is at 9, so
                // 3 characters are taken and the phase is "buy shown".
                phase = line.substr(6, line.find(' ', 6) - 6) + " shown";
            } else if (line.rfind("begin ", 0) == 0) {
                begun = line.substr(6);
                phase = begun.substr(0, begun.find(' '));
            } else if (line == "started") {
                phase = "main scene";
            }
        }
        ++lane.phases[phase];
    }
    // A store found damaged at a start would have been set aside beside it.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            lane.fault("a start set the store aside as damaged: " + entry.path().string());
        }
    }
}

// An unset or empty variable gives the fallback; text that is no number gives 0.
unsigned envNumber(const char* name, unsigned fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

TEST(KillAndRestartTest, NoKillDamagesTheStoreStopsTheStartOrLosesOrDoublesShownProgress)
{
    // Four stores side by side keep 200 kills affordable.
    const unsigned kills = envNumber("ARPENWELL_CRASH_KILLS", 200);
    const unsigned seed = envNumber("ARPENWELL_CRASH_SEED", 20261227);
    constexpr unsigned kLanes = 4;
    std::printf("kill-and-restart: %u kills, seed %u (ARPENWELL_CRASH_KILLS, ARPENWELL_CRASH_SEED)\n", kills,
                seed);
    const fs::path root = fs::temp_directory_path() / ("arpenwell-crash-" + std::to_string(::getpid()));
    // Sized once before the threads start, because each thread holds a reference into it that
    // growing the vector would break.
    std::vector<Lane> lanes(kLanes);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < kLanes; ++i) {
        // The first lanes take the remainder: 10 kills over 4 lanes are 3, 3, 2 and 2.
        lanes[i].kills = static_cast<int>(kills / kLanes + (i < kills % kLanes ? 1 : 0));
        lanes[i].seed = seed + i;
        threads.emplace_back(runLane, (root / ("store" + std::to_string(i))).string(), std::ref(lanes[i]));
    }
    for (auto& thread : threads) {
        thread.join();
    }

    // Added up after the joins, so no lane is still writing. The faults become test failures
    // below, on the main thread.
    Lane total;
    for (const Lane& lane : lanes) {
        total.kills += lane.kills;
        total.integrityFailures += lane.integrityFailures;
        total.startFailures += lane.startFailures;
        total.levelUps += lane.levelUps;
        total.purchases += lane.purchases;
        total.syncKills += lane.syncKills;
        total.results += lane.results;
        for (const auto& [phase, n] : lane.phases) {
            total.phases[phase] += n;
        }
        total.faultCount += lane.faultCount;
        total.faults.insert(total.faults.end(), lane.faults.begin(), lane.faults.end());
    }
    std::printf("kill-and-restart: %d kills, %d integrity checks failed, %d starts failed, %d faults\n",
                total.kills, total.integrityFailures, total.startFailures, total.faultCount);
    std::printf("kill-and-restart: %d kills right after a sync of the store, %d at a random time\n",
                total.syncKills, total.kills - total.syncKills);
    std::printf("kill-and-restart: shown before the kills: %d results, %d level-ups, %d purchases\n",
                total.results, total.levelUps, total.purchases);
    for (const auto& [phase, n] : total.phases) {
        std::printf("kill-and-restart: killed during %-16s %d\n", phase.c_str(), n);
    }
    for (const std::string& fault : total.faults) {
        ADD_FAILURE() << fault;
    }
    EXPECT_EQ(total.integrityFailures, 0);
    EXPECT_EQ(total.startFailures, 0);
    // Guards against a run whose kills all came too early to put any result at risk.
    EXPECT_GT(total.results, 0) << "the session never reached a result";
    if (total.faults.empty()) {
        fs::remove_all(root);
    } else {
        std::printf("kill-and-restart: stores and logs kept in %s\n", root.c_str());
    }
}

} // namespace
