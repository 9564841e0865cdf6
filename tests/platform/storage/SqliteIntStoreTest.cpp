/*
 * Runs SqliteIntStore on real files in a fresh temporary folder and checks how it treats a sound
 * file, a foreign database, a damaged file, an unusable path and rows that are no usable integer.
 * Where a case needs an existing file, WriteAll or Exec prepares it before the fixture's Open
 * makes the store. Messages from the stores of one test collect in one shared list, so it has to
 * be cleared before a later opening is counted. A store is destroyed before its file is opened
 * again, so that what is read back must come from disk.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/storage/SqliteIntStore.h"

namespace yf::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string. Binary mode keeps the bytes unchanged for
// exact comparison.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before this returns. The parent folder must exist already.
void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Runs SQL on a file directly, to prepare what a store finds.
void Exec(const fs::path& p, const char* sql) {
    // ASSERT needs a void function and ends just this helper when it fails. sqlite3_open creates a
    // missing file but not a missing folder, so callers make the folder first.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class SqliteIntStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and pattern
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "yf-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The data folder is not created here, so a store opened on this path has to make it
        // itself.
        file = dir / "data" / "store.sqlite";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The callback holds the fixture's address, so a store must not outlive the fixture. The
    // unique_ptr lets a test end the store at a chosen point.
    std::unique_ptr<SqliteIntStore> Open(const fs::path& p) {
        return std::make_unique<SqliteIntStore>(p, [this](const std::string& m) { reports.push_back(m); });
    }

    fs::path dir;
    fs::path file;
    std::vector<std::string> reports;
};

TEST_F(SqliteIntStoreTest, ValuesAreKeptAcrossReopening) {
    {
        auto store = Open(file);
        EXPECT_TRUE(store->persistent());
        EXPECT_FALSE(store->HasKey("LevelIndex"));
        EXPECT_EQ(store->GetInt("LevelIndex"), 0);
        EXPECT_EQ(store->GetInt("LevelIndex", 7), 7);
        store->SetInt("LevelIndex", 5);
        store->SetInt("LevelIndex", -3);
        // This key would break or change a statement it was pasted into, so reading 9 back shows
        // that it is handled as data.
        store->SetInt("it's \"quoted\"; DROP TABLE ints", 9);
        EXPECT_TRUE(store->HasKey("LevelIndex"));
        EXPECT_EQ(store->GetInt("LevelIndex", 7), -3);
    }
    auto store = Open(file);
    EXPECT_EQ(store->GetInt("LevelIndex", 7), -3);
    EXPECT_EQ(store->GetInt("it's \"quoted\"; DROP TABLE ints"), 9);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// Another program's database is refused and left byte for byte as it was, also when it happens to
// have a table of the store's name beside its own; the store's own file is no such thing.
TEST_F(SqliteIntStoreTest, ADatabaseWithOtherTablesIsRefusedAndLeftAlone) {
    fs::create_directories(file.parent_path());
    // The ints table has the columns the store expects, so contacts is what marks the file as
    // foreign.
    Exec(file, "CREATE TABLE contacts (name TEXT); CREATE TABLE ints (key TEXT PRIMARY KEY NOT NULL, value INTEGER "
               "NOT NULL); INSERT INTO ints VALUES ('LevelIndex', 4);");
    const std::string before = ReadAll(file);
    {
        auto store = Open(file);
        ASSERT_TRUE(store->refused().has_value());
        EXPECT_NE(store->refused()->find("is not a Yardfront store: it holds table 'contacts'"), std::string::npos)
            << *store->refused();
        EXPECT_FALSE(store->persistent());
        store->SetInt("LevelIndex", 2);
        // The answer is 2, not the 4 in the file, so a refused store works from memory and does
        // not read the foreign table.
        EXPECT_EQ(store->GetInt("LevelIndex"), 2);
    }
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
    ASSERT_EQ(reports.size(), 1u);

    fs::remove(file);
    { Open(file)->SetInt("LevelIndex", 1); }
    EXPECT_FALSE(Open(file)->refused());
}

TEST_F(SqliteIntStoreTest, ADamagedFileIsMovedAsideOnceAndReplacedByAnEmptyStore) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    // The first file has no SQLite header. The second is a valid database whose one table has the
    // store's name but other columns, and it counts as damaged, not as refused.
    const Case cases[] = {
        {"garbage bytes", [](const fs::path& p) { WriteAll(p, std::string(3000, '\x5a') + "not a database"); }},
        {"another program's table", [](const fs::path& p) { Exec(p, "CREATE TABLE ints (name TEXT, n REAL)"); }},
    };
    // Files moved aside stay in the folder, so the second case has to get the suffix .corrupt-2.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        reports.clear();
        fs::create_directories(file.parent_path());
        c.damage(file);
        std::string before = ReadAll(file);
        fs::path aside = file;
        aside += ".corrupt-" + std::to_string(n);

        auto store = Open(file);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(file.string()), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find(aside.string()), std::string::npos) << reports[0];
        EXPECT_EQ(ReadAll(aside), before) << "the user's bytes are kept, earlier ones not overwritten";
        EXPECT_TRUE(store->persistent());
        EXPECT_FALSE(store->HasKey("LevelIndex"));
        store->SetInt("LevelIndex", 4);
        store.reset();
        EXPECT_EQ(Open(file)->GetInt("LevelIndex"), 4);
        EXPECT_EQ(reports.size(), 1u) << "the new store is sound";
        fs::remove(file);
    }
}

TEST_F(SqliteIntStoreTest, AnUnusablePathIsReportedOnceAndTheStoreRunsInMemory) {
    struct Case {
        const char* name;
        fs::path path;
        // What stands in the way and must still exist afterwards.
        fs::path keep;
    };
    fs::create_directories(dir / "is-a-folder");
    WriteAll(dir / "plain-file", "mine");
    const Case cases[] = {
        {"the path is a folder", dir / "is-a-folder", dir / "is-a-folder"},
        {"the folder is a file", dir / "plain-file" / "store.sqlite", dir / "plain-file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        auto store = Open(c.path);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(c.path.string()), std::string::npos) << reports[0];
        EXPECT_FALSE(store->persistent());
        store->SetInt("LevelIndex", 2);
        EXPECT_EQ(store->GetInt("LevelIndex"), 2);
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_TRUE(fs::exists(c.keep));
    }
    EXPECT_EQ(ReadAll(dir / "plain-file"), "mine");
}

TEST_F(SqliteIntStoreTest, AStoredValueThatIsNoIntegerIsNamedAndReadsAsMissing) {
    fs::create_directories(file.parent_path());
    // SQLite keeps 'abc' as text even in an INTEGER column. 10000000000 is stored as an integer
    // but is above 2147483647, the largest 32-bit int.
    Exec(file,
         "CREATE TABLE ints (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
         "INSERT INTO ints VALUES ('LevelIndex', 'abc'), ('Big', 10000000000), ('Kept', 3);");
    auto store = Open(file);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("'Big'"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("'LevelIndex' holds text"), std::string::npos) << reports[1];
    EXPECT_FALSE(store->HasKey("LevelIndex"));
    EXPECT_EQ(store->GetInt("Kept"), 3);
    store->SetInt("LevelIndex", 0);
    store->SetInt("Big", 1);
    store.reset();
    reports.clear();
    // The fallback of 8 tells a stored 0 from a missing key.
    EXPECT_EQ(Open(file)->GetInt("LevelIndex", 8), 0);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SqliteIntStoreTest, TheDefaultPathFollowsTheXdgRules) {
    // The value is copied because a later setenv may invalidate getenv's pointer. An unset
    // variable stays distinct from an empty one, so both can be restored.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    std::optional<std::string> xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    struct Case {
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    // An absolute XDG_DATA_HOME wins, a relative or empty one is passed over for HOME, and with
    // neither set the path is empty.
    const Case cases[] = {
        {"/data", "/home/u", "/data/yardfront/store.sqlite"},
        {"relative", "/home/u", "/home/u/.local/share/yardfront/store.sqlite"},
        {"", "/home/u", "/home/u/.local/share/yardfront/store.sqlite"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(SqliteIntStore::DefaultPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    set("HOME", home ? home->c_str() : nullptr);

    // With no place at all the store still works, for this run.
    set("XDG_DATA_HOME", nullptr);
    std::optional<std::string> keepHome = saved("HOME");
    set("HOME", nullptr);
    // The store is opened while both variables are unset. They are restored before the checks, so
    // a failing check cannot leave them changed.
    auto store = Open({});
    set("HOME", keepHome ? keepHome->c_str() : nullptr);
    set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    EXPECT_EQ(reports.size(), 1u);
    store->SetInt("LevelIndex", 1);
    EXPECT_EQ(store->GetInt("LevelIndex"), 1);
}

}  // namespace
}  // namespace yf::test
