/*
 * Tests the UserDefault key-value store on SQLite files in temporary folders. Most tests write
 * through one store object and read through a second one opened later on the same path, so that
 * the values must come from the file and not from memory. Child processes that kill themselves
 * show what is kept when no destructor runs. Other tests damage the file's pages directly, or give
 * a path that cannot be used, and check that the store still opens and takes values.
 */
#include "engine/platform/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "support/TempDirectory.h"

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::UserDefault;

class UserDefaultTest : public ::testing::Test {
protected:
    // Must be declared before path, whose initialiser calls dir.file(); members are set up in the
    // order of their declaration.
    testsupport::TempDirectory dir;
    std::string path = dir.file("UserDefault.sqlite");
};

TEST_F(UserDefaultTest, TypedValuesRoundTripAndSurviveReopening)
{
    // The length of 3 keeps the zero byte and the "b" after it, which a plain string literal would
    // lose.
    const std::string withNul("a\0b", 3);
    {
        // The block closes this store before the next one opens the same file.
        UserDefault store(path);
        ASSERT_TRUE(store.isPersistent());
        store.setInt("_c_n_", 200);
        store.setInt("min", INT_MIN);
        store.setInt("max", INT_MAX);
        store.setBool("sound", false);
        store.setBool("first", true);
        store.setFloat("offset", 0.1f);
        store.setFloat("tiny", FLT_MIN);
        store.setDouble("time", 1766830000.123456789);
        store.setDouble("huge", -1e300);
        store.setString("name", "钢琴 player");
        store.setString("empty", "");
        store.setString("nul", withNul);
    }
    UserDefault store(path);
    EXPECT_EQ(store.getInt("_c_n_"), 200);
    EXPECT_EQ(store.getInt("min"), INT_MIN);
    EXPECT_EQ(store.getInt("max"), INT_MAX);
    // The defaults are the opposite of the stored values, so a key that was not found cannot pass
    // for a correct one.
    EXPECT_FALSE(store.getBool("sound", true));
    EXPECT_TRUE(store.getBool("first", false));
    // Compared for exact equality: the trip through the file may not change even the last bit.
    EXPECT_EQ(store.getFloat("offset"), 0.1f);
    EXPECT_EQ(store.getFloat("tiny"), FLT_MIN);
    EXPECT_EQ(store.getDouble("time"), 1766830000.123456789);
    EXPECT_EQ(store.getDouble("huge"), -1e300);
    EXPECT_EQ(store.getString("name"), "钢琴 player");
    EXPECT_EQ(store.getString("empty", "default"), "");
    EXPECT_EQ(store.getString("nul"), withNul);
}

TEST_F(UserDefaultTest, MissingKeysAndUnreadableValuesGiveTheDefault)
{
    UserDefault store(path);
    EXPECT_EQ(store.getInt("none", 7), 7);
    EXPECT_TRUE(store.getBool("none", true));
    EXPECT_EQ(store.getFloat("none", 1.0f), 1.0f);
    EXPECT_EQ(store.getDouble("none", 2.5), 2.5);
    EXPECT_EQ(store.getString("none", "{}"), "{}");

    store.setString("word", "not a number");
    store.setString("partly", "12abc");
    EXPECT_EQ(store.getInt("word", -1), -1);
    // The whole text has to be a number. Taking the leading 12 out of "12abc" would be wrong here.
    EXPECT_EQ(store.getInt("partly", -1), -1);
    EXPECT_EQ(store.getDouble("word", 3.0), 3.0);

    // Numbers convert between the numeric types and to text.
    store.setInt("count", 42);
    store.setDouble("ratio", 2.75);
    EXPECT_EQ(store.getDouble("count"), 42.0);
    // The fraction is cut off, not rounded: 2.75 gives 2.
    EXPECT_EQ(store.getInt("ratio"), 2);
    EXPECT_EQ(store.getString("count"), "42");
    EXPECT_EQ(store.getString("ratio"), "2.75");
    store.setDouble("big", 1e30);
    // A value beyond the range of int is held at the limit, as a plain conversion from 1e30 would
    // be undefined in C++.
    EXPECT_EQ(store.getInt("big"), INT_MAX);
}

TEST_F(UserDefaultTest, ReadsSeeTheLastWriteAndEveryWriteIsCounted)
{
    UserDefault store(path);
    EXPECT_EQ(store.writeCount(), 0u);
    store.setInt("_l_n_", 5);
    EXPECT_EQ(store.getInt("_l_n_"), 5);
    store.setInt("_l_n_", 4);
    EXPECT_EQ(store.getInt("_l_n_"), 4);
    store.setInt("_l_n_", 4); // unchanged, but still a write: callers skip it themselves
    EXPECT_EQ(store.writeCount(), 3u);
    (void)store.getInt("_l_n_");
    EXPECT_EQ(store.writeCount(), 3u);
}

TEST_F(UserDefaultTest, NumbersDoNotDependOnTheLocale)
{
    // Text written "%.16f" in the C locale, as the game stores its times.
    const std::string stored = "1766830000.1234569549560547";
    // setlocale() returns null for a name that is not installed, so a second spelling is tried
    // before the test is skipped.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE")) {
        GTEST_SKIP() << "locale de_DE is not installed (localedef -i de_DE -f UTF-8 de_DE.UTF-8); "
                        "the locale case is not tested";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5"); // the locale is really in force
    {
        UserDefault store(path);
        store.setFloat("speed", 1.5f);
        store.setDouble("when", 0.125);
        store.setString("__last__time__key__", stored);
    }
    UserDefault store(path);
    EXPECT_EQ(store.getFloat("speed"), 1.5f);
    EXPECT_EQ(store.getDouble("when"), 0.125);
    EXPECT_EQ(store.getString("__last__time__key__"), stored);
    // The text has a dot while the locale uses a comma. A conversion that followed the locale
    // would stop at the dot and return 1766830000.
    EXPECT_EQ(store.getDouble("__last__time__key__"), 1766830000.1234569549560547);
    EXPECT_EQ(store.getString("when"), "0.125");
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, "C");
}

TEST_F(UserDefaultTest, WriteSurvivesTheProcessBeingKilledRightAfterIt)
{
    constexpr int kWrites = 50;
    // The child opens its own store after the fork, so no SQLite connection is shared between the
    // two processes.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefault store(path);
        for (int i = 0; i < kWrites; ++i) {
            store.setInt("key" + std::to_string(i), i * 3);
        }
        store.setString("last", "written just before the kill");
        ::kill(::getpid(), SIGKILL);
        ::_exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Makes sure that the child died by a signal. Had it exited in the normal way, the test would
    // say nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    UserDefault store(path);
    for (int i = 0; i < kWrites; ++i) {
        // The default of -1 cannot be mistaken for a written value, since i * 3 is never negative.
        EXPECT_EQ(store.getInt("key" + std::to_string(i), -1), i * 3) << i;
    }
    EXPECT_EQ(store.getString("last"), "written just before the kill");
}

TEST_F(UserDefaultTest, AKillKeepsAGroupOfWritesWholeOrNotAtAll)
{
    struct Case {
        bool killInsideTheGroup;
        int expectedCoins;
        bool expectedUnlocked;
    };
    // Killed inside the group, the child must leave the old state of 100 coins and nothing
    // unlocked. Killed after it, both writes must be there: 100 - 60 = 40 coins, and unlocked.
    for (const Case& c : {Case{true, 100, false}, Case{false, 40, true}}) {
        // Each case starts without the database or the write-ahead log of the one before.
        fs::remove(path);
        fs::remove(path + "-wal");
        // The temporary store closes at the end of this statement, so the 100 coins are in the
        // file, and no connection is open, when the process forks.
        UserDefault(path).setInt("coins", 100);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UserDefault store(path);
            {
                UserDefault::WriteGroup purchase(store);
                store.setInt("coins", store.getInt("coins") - 60);
                {
                    // This group ends before the kill, yet it may not commit by itself. If it did,
                    // the first case would find 40 coins and the unlocked flag.
                    UserDefault::WriteGroup nested(store); // joins the outer group
                    store.setBool("unlocked", true);
                }
                if (store.getInt("coins") != 40 || !store.getBool("unlocked")) {
                    ::_exit(3); // reads inside the group must see its writes
                }
                if (c.killInsideTheGroup) {
                    ::kill(::getpid(), SIGKILL);
                }
            }
            ::kill(::getpid(), SIGKILL);
            ::_exit(0); // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that failed its own check left with status 3 instead of being killed, and is
        // caught and reported here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);

        UserDefault store(path);
        EXPECT_EQ(store.getInt("coins"), c.expectedCoins) << c.killInsideTheGroup;
        EXPECT_EQ(store.getBool("unlocked"), c.expectedUnlocked) << c.killInsideTheGroup;
    }
}

// Root page of a table or index in a closed store file.
int rootPageOf(const std::string& path, const std::string& name)
{
    // Looks the name up in SQLite's own list of tables and indexes. Returns 0 if it is not there;
    // real pages count from 1.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const int page = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return page;
}

// Overwrites one page with zeros and leaves the size of the file as it was. Pages count from 1 and
// are taken to be 4096 bytes long, so page 3 starts at byte 8192. Opening for both reading and
// writing keeps the rest of the content.
void zeroPage(const std::string& path, int page)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(page - 1) * 4096);
    const std::string zeros(4096, '\0');
    file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

// Lists the databases that were set aside. A write-ahead log moved along with one is left out, so
// each damaged store counts once.
std::vector<std::string> asideFiles(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

TEST_F(UserDefaultTest, DamagedFileIsSetAsideAndStartUpGoesOn)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        // True where the rows themselves are still intact. Losing the index page leaves the table
        // readable, whereas without the table page or the header the test expects the default.
        bool valuesRecovered;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& file) { std::ofstream(file, std::ios::trunc) << "this is no store at all\n"; },
         false},
        {"table page wiped", [](const std::string& file) { zeroPage(file, rootPageOf(file, "kv")); }, false},
        {"index page wiped",
         [](const std::string& file) { zeroPage(file, rootPageOf(file, "sqlite_autoindex_kv_1")); }, true},
        {"header wiped", [](const std::string& file) { zeroPage(file, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so that asideFiles() finds only the file that this case set
        // aside.
        testsupport::TempDirectory folder;
        const std::string file = folder.file("UserDefault.sqlite");
        {
            UserDefault store(file);
            store.setInt("_c_n_", 900);
            store.setString("name", "kept");
        }
        // If a write-ahead log were left, SQLite could restore pages from it and undo the damage
        // done next.
        ASSERT_FALSE(fs::exists(file + "-wal")); // everything is in the main file
        c.damage(file);
        // Taken before the store is opened again, to show below that the damaged file was kept at
        // its full size.
        const auto damagedSize = fs::file_size(file);

        engine::LogCapture log;
        UserDefault store(file);
        EXPECT_TRUE(store.isPersistent());
        EXPECT_TRUE(log.contains("is damaged")) << log.text();
        const auto aside = asideFiles(folder.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::file_size(aside[0]), damagedSize);
        EXPECT_TRUE(log.contains(aside[0])) << log.text();

        if (c.valuesRecovered) {
            EXPECT_EQ(store.getInt("_c_n_", 200), 900);
            EXPECT_EQ(store.getString("name"), "kept");
        } else {
            EXPECT_EQ(store.getInt("_c_n_", 200), 200);
        }
        // Whether or not values were recovered, the store that replaced the damaged one must take
        // new writes.
        store.setInt("_c_n_", 250);
        EXPECT_EQ(store.getInt("_c_n_"), 250);
    }
}

TEST_F(UserDefaultTest, UnusableFolderKeepsValuesInMemoryForTheRun)
{
    // A regular file stands where the path needs a folder, so no database can be created below it.
    std::ofstream(dir.file("plain-file")) << "x";
    engine::LogCapture log;
    UserDefault store(dir.file("plain-file/UserDefault.sqlite"));
    EXPECT_FALSE(store.isPersistent());
    EXPECT_TRUE(log.contains("in memory")) << log.text();
    store.setBool("sound", true);
    EXPECT_TRUE(store.getBool("sound"));
    // The store must not have removed or replaced the file that was in its way.
    EXPECT_TRUE(fs::is_regular_file(dir.file("plain-file")));
}

TEST_F(UserDefaultTest, ProcessWideStoreLivesInTheWritablePath)
{
    auto& files = engine::FileUtils::getInstance();
    files.setWritablePath(dir.file("writable"));
    // The writable path has to be set before this call, as the shared store takes its place from
    // it.
    UserDefault::getInstance().setInt("_p_l_", 3);
    EXPECT_EQ(UserDefault::getInstance().filePath(), dir.file("writable/UserDefault.sqlite"));
    UserDefault::destroyInstance();
    // The first instance was destroyed, so this value is read by a new one from the same file.
    EXPECT_EQ(UserDefault::getInstance().getInt("_p_l_"), 3);
    // Both the shared store and the path outlive a test, so they are reset while the temporary
    // folder still exists.
    UserDefault::destroyInstance();
    files.setWritablePath("");
}

} // namespace
