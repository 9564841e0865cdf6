#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/storage/IntStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace yf {

// The integer store in an SQLite file. Every SetInt is its own committed transaction.
//
// Faults never stop the game and never destroy the user's file: a file that is not a readable
// store is moved aside to NAME.corrupt-<n> and a fresh one is made in its place; a path that cannot
// be opened at all is left as it is and the store runs in memory for this run. A database that
// holds tables of its own (another program's file) is refused: left untouched, in memory for this
// run, and `refused` says why. Each fault is reported once, naming the file and what is wrong.
class SqliteIntStore : public IntStore {
public:
    // Receives one line per fault; when empty the line goes to stderr.
    using Report = std::function<void(const std::string& message)>;

    // Opens the store at `path` (the default path when empty), creating it and its folder.
    explicit SqliteIntStore(std::filesystem::path path = {}, Report report = {});
    ~SqliteIntStore() override;
    SqliteIntStore(const SqliteIntStore&) = delete;
    SqliteIntStore& operator=(const SqliteIntStore&) = delete;

    // $XDG_DATA_HOME/yardfront/store.sqlite, else ~/.local/share/yardfront/store.sqlite; empty
    // when neither names a place.
    static std::filesystem::path DefaultPath();

    bool HasKey(const std::string& key) override;
    void SetInt(const std::string& key, int value) override;
    int GetInt(const std::string& key, int defaultValue = 0) override;

    const std::filesystem::path& path() const { return path_; }
    // False when the file could not be used and values last only for this run.
    bool persistent() const { return db_ != nullptr; }
    // Why the file was refused as another program's database; nothing otherwise.
    const std::optional<std::string>& refused() const { return refused_; }

private:
    enum class OpenResult { Ok, Unusable, Unopenable, Foreign };
    // Names of the file's own schema objects that are not the store's.
    std::string ForeignObjects();
    void Open();
    OpenResult TryOpen(std::string& fault);
    bool Load(std::string& fault);
    void Close();
    bool MoveAside(std::filesystem::path& movedTo, std::string& fault);
    void Fault(const std::string& message);

    std::filesystem::path path_;
    Report report_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    // Mirrors the file, so reads never fail and a store without a file still works.
    std::map<std::string, int> values_;
    bool writeFaultReported_ = false;
    std::optional<std::string> refused_;
};

}  // namespace yf
