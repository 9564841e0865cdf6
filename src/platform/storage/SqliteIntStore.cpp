/*
 * Keeps integers in a map and mirrors each write into one SQLite table, so reads are answered from
 * memory and the file matters only at opening and in SetInt. The constructor runs Open, which
 * calls TryOpen and, when the file proves damaged, MoveAside and then TryOpen once more. TryOpen
 * checks the file, fills the map through Load and prepares the upsert statement last. A null
 * upsert_ is what makes SetInt write to memory alone, so each failed opening ends in Close.
 */
#include "platform/storage/SqliteIntStore.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace yf {

namespace fs = std::filesystem;

namespace {

// Faults that mean the bytes are not a store we can use, as opposed to a file we cannot reach
// right now (locked, no permission, I/O error), which must be left alone.
bool IsDamage(int rc) {
    // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff is 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace

// Open may report a fault at once, so report_ has to be in place before the body runs. No fault
// code comes back from here; callers ask persistent() or refused().
SqliteIntStore::SqliteIntStore(fs::path path, Report report) : path_(std::move(path)), report_(std::move(report)) {
    Open();
}

SqliteIntStore::~SqliteIntStore() { Close(); }

fs::path SqliteIntStore::DefaultPath() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An XDG_DATA_HOME that is unset, empty or relative falls through to HOME.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "yardfront" / "store.sqlite";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / "yardfront" / "store.sqlite";
    return {};
}

void SqliteIntStore::Fault(const std::string& message) {
    if (report_)
        report_(message);
    else
        std::fprintf(stderr, "yardfront: %s\n", message.c_str());
}

// Safe to repeat, since both pointers are nulled. values_ is left alone, so what was loaded or set
// stays readable after the file is gone.
void SqliteIntStore::Close() {
    // The statement belongs to the connection and goes first; otherwise sqlite3_close_v2 would
    // keep the connection alive until it is finalized.
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteIntStore::Open() {
    // The default is stored back into path_, so path() and the fault messages name the real file.
    if (path_.empty()) path_ = DefaultPath();
    if (path_.empty()) {
        Fault("no place for the store: neither XDG_DATA_HOME nor HOME is set; values last only for this run");
        return;
    }
    std::error_code ec;
    // A bare file name has no parent, and there is then no folder to make. A folder that already
    // exists is not an error and leaves ec clear.
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    if (ec) {
        Fault("store " + Quoted(path_) + ": cannot make its folder (" + ec.message() +
              "); values last only for this run");
        return;
    }

    std::string fault;
    // Only Unusable leaves the switch and goes on to move the file; the other results return with
    // the file in its place.
    switch (TryOpen(fault)) {
        case OpenResult::Ok:
            return;
        // values_ may hold rows here: a read-only file is loaded before it is given up.
        case OpenResult::Unopenable:
            Fault("store " + Quoted(path_) + " cannot be used (" + fault +
                  "); values last only for this run and the file is left as it is");
            return;
        case OpenResult::Foreign:
            // refused_ is kept without the leading "store", which is added only for the report.
            refused_ = Quoted(path_) + " is not a Yardfront store: it holds " + fault +
                       "; the file is left as it is";
            Fault("store " + *refused_ + " and values last only for this run");
            return;
        case OpenResult::Unusable:
            break;
    }

    fs::path movedTo;
    std::string moveFault;
    // TryOpen has closed its connection by now, so the file is renamed while this object has no
    // handle on it.
    if (!MoveAside(movedTo, moveFault)) {
        Fault("store " + Quoted(path_) + " is damaged (" + fault + ") and cannot be moved aside (" + moveFault +
              "); values last only for this run and the file is left as it is");
        return;
    }
    std::string again;
    // The name is free after the move, so this second attempt creates a new file. It is not
    // repeated: a failure here settles on memory only.
    if (TryOpen(again) != OpenResult::Ok) {
        Close();
        // A failed attempt may have loaded rows before it stopped; the run starts empty instead.
        values_.clear();
        Fault("store " + Quoted(path_) + " is damaged (" + fault + "); moved it to " + Quoted(movedTo) +
              ", but no new store can be made (" + again + "); values last only for this run");
        return;
    }
    Fault("store " + Quoted(path_) + " is damaged (" + fault + "); moved it to " + Quoted(movedTo) +
          " and started an empty store");
}

// On Ok, db_ and upsert_ are both live. On any other result both are null and fault holds the
// reason. The steps run from reading to writing, so a damaged, read-only or foreign file is turned
// away before CREATE TABLE could touch it.
SqliteIntStore::OpenResult SqliteIntStore::TryOpen(std::string& fault) {
    values_.clear();
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite normally hands back a handle even when opening fails, and the message lives in
        // it. It is copied before Close frees the handle; without a handle only the code can be
        // translated.
        fault = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        Close();
        return OpenResult::Unopenable;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another copy of the game may hold the file for a moment.
    sqlite3_busy_timeout(db_, 2000);

    // The first read of the file is where SQLite finds out whether it is a database at all.
    sqlite3_stmt* check = nullptr;
    // A sound file yields a single row, "ok"; otherwise the rows describe problems, and the first
    // is enough for the report.
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            verdict = text ? reinterpret_cast<const char*>(text) : "";
            // A row is success here, so the tests below see only real errors. The verdict itself
            // is judged afterwards.
            rc = SQLITE_OK;
        }
    }
    // The text is taken before finalize and Close, which may change or free it.
    if (rc != SQLITE_OK && rc != SQLITE_DONE) fault = sqlite3_errmsg(db_);
    sqlite3_finalize(check);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        Close();
        return IsDamage(rc) ? OpenResult::Unusable : OpenResult::Unopenable;
    }
    if (verdict != "ok") {
        fault = "integrity check: " + verdict;
        Close();
        return OpenResult::Unusable;
    }

    // SQLite falls back to read-only access when the system forbids writing, so a successful open
    // does not prove that the file can be written.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        // Keep what can be read; writes stay in memory and the file is not touched.
        std::string ignored;
        // Close keeps values_, so these rows serve the whole run. Load's own error text is dropped
        // in favour of the read-only reason.
        Load(ignored);
        Close();
        fault = "the file is read-only";
        return OpenResult::Unopenable;
    }

    // Only the store's own table may be there: adding it to someone else's database would change
    // their file.
    if (std::string foreign = ForeignObjects(); !foreign.empty()) {
        fault = foreign;
        Close();
        return OpenResult::Foreign;
    }

    char* message = nullptr;
    rc = sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS ints (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
                      nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message is SQLite's own allocation: copied first, then released with sqlite3_free,
        // which accepts null.
        fault = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        Close();
        return IsDamage(rc) ? OpenResult::Unusable : OpenResult::Unopenable;
    }
    if (!Load(fault)) {
        Close();
        return OpenResult::Unusable;
    }
    // Prepared once and reused by each SetInt. ON CONFLICT (key) needs a unique constraint on key,
    // so an existing ints table without one fails here and not at the first write.
    rc = sqlite3_prepare_v2(db_,
                            "INSERT INTO ints (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                            -1, &upsert_, nullptr);
    if (rc != SQLITE_OK) {
        // A table of that name but another shape: some other program's file.
        fault = std::string("not a Yardfront store: ") + sqlite3_errmsg(db_);
        Close();
        return OpenResult::Unusable;
    }
    return OpenResult::Ok;
}

std::string SqliteIntStore::ForeignObjects() {
    sqlite3_stmt* list = nullptr;
    std::string names;
    int count = 0;
    // Names starting with sqlite_ are SQLite's own, such as the automatic index behind the text
    // primary key. The underscore is escaped because LIKE takes a bare one as any character.
    if (sqlite3_prepare_v2(db_,
                           "SELECT type, name FROM sqlite_master WHERE name <> 'ints' "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                           -1, &list, nullptr) != SQLITE_OK)
        return {};
    while (sqlite3_step(list) == SQLITE_ROW) {
        const unsigned char* type = sqlite3_column_text(list, 0);
        const unsigned char* name = sqlite3_column_text(list, 1);
        // Five are named and the rest counted: seven objects give five names and " and 2 more".
        if (++count <= 5)
            names += std::string(names.empty() ? "" : ", ") + (type ? reinterpret_cast<const char*>(type) : "?") +
                     " '" + (name ? reinterpret_cast<const char*>(name) : "") + "'";
    }
    sqlite3_finalize(list);
    if (count > 5) names += " and " + std::to_string(count - 5) + " more";
    return names;
}

bool SqliteIntStore::Load(std::string& fault) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM ints ORDER BY key", -1, &select, nullptr);
    if (rc != SQLITE_OK) {
        fault = std::string("not a Yardfront store: ") + sqlite3_errmsg(db_);
        sqlite3_finalize(select);
        return false;
    }
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const unsigned char* keyText = sqlite3_column_text(select, 0);
        if (!keyText) continue;
        // The byte count is used so that a key with a zero byte inside is not cut short.
        std::string key(reinterpret_cast<const char*>(keyText), static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        // The type is asked before the value is read, as a conversion by sqlite3_column_int64
        // would make it undefined.
        int type = sqlite3_column_type(select, 1);
        sqlite3_int64 v = sqlite3_column_int64(select, 1);
        // Read as 64 bits so the range can be tested: 2147483648 is reported as too large instead
        // of wrapping to a negative int.
        if (type == SQLITE_INTEGER && v >= INT_MIN && v <= INT_MAX) {
            values_[key] = static_cast<int>(v);
            continue;
        }
        // The row stays in the file; the next SetInt of the key overwrites it.
        std::string what = type == SQLITE_INTEGER ? std::to_string(v) + " (too large)"
                           : type == SQLITE_FLOAT ? "a fractional number"
                           : type == SQLITE_TEXT  ? "text"
                           : type == SQLITE_NULL  ? "nothing"
                                                  : "binary data";
        Fault("store " + Quoted(path_) + ": key '" + key + "' holds " + what +
              " instead of a 32-bit integer; it reads as missing until it is written again");
    }
    // The loop also ends on an error, so anything but SQLITE_DONE means that rows may be missing.
    if (rc != SQLITE_DONE) {
        fault = sqlite3_errmsg(db_);
        sqlite3_finalize(select);
        return false;
    }
    sqlite3_finalize(select);
    return true;
}

bool SqliteIntStore::MoveAside(fs::path& movedTo, std::string& fault) {
    std::error_code ec;
    for (int n = 1; n <= 1000; ++n) {
        fs::path target = path_;
        target += ".corrupt-" + std::to_string(n);
        // Renaming can replace an existing file, so taken names are skipped: with .corrupt-1
        // present the file becomes .corrupt-2. symlink_status also counts a dangling link as
        // taken.
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        fs::rename(path_, target, ec);
        if (ec) {
            fault = ec.message();
            return false;
        }
        // A journal left beside the bad file belongs to it; SQLite would replay it into the new one.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            fs::path side = path_;
            side += suffix;
            if (!fs::exists(fs::symlink_status(side, ec))) continue;
            // The suffix follows the new name, as in store.sqlite.corrupt-1-wal, so SQLite still
            // finds the journal if the moved file is opened.
            fs::path sideTarget = target;
            sideTarget += suffix;
            fs::rename(side, sideTarget, ec);
        }
        movedTo = target;
        return true;
    }
    fault = "every name up to .corrupt-1000 is taken";
    return false;
}

bool SqliteIntStore::HasKey(const std::string& key) { return values_.count(key) != 0; }

int SqliteIntStore::GetInt(const std::string& key, int defaultValue) {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void SqliteIntStore::SetInt(const std::string& key, int value) {
    // Memory comes first, so the value can be read back even when the write below fails.
    values_[key] = value;
    if (!upsert_) return;
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, value);
    int rc = sqlite3_step(upsert_);
    // Read before the reset and any later call on db_ can replace it.
    std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    // A stepped statement must be reset before it can be bound again; clearing the bindings then
    // releases the copied key.
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    // Reported once: a full disk would otherwise repeat the line on every write.
    if (rc != SQLITE_DONE && !writeFaultReported_) {
        writeFaultReported_ = true;
        Fault("store " + Quoted(path_) + ": cannot save '" + key + "' (" + error +
              "); the value lasts only for this run, and later write faults are not reported");
    }
}

}  // namespace yf
