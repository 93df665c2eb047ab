/*
 * Keeps typed key-value preferences in one SQLite table and mirrors them in memory: reads are
 * answered from the map, while a set or delete writes the database first and touches the map only
 * after the statement succeeded. Opening a file inspects it before anything is prepared: an
 * invalid store is renamed aside and replaced by an empty one, rows that break their type are
 * copied aside and deleted, and a failure of another kind yields no store. Then the statements are
 * prepared once for reuse by later changes, and the rows are loaded into the map. In-memory stores
 * skip the inspection and the load.
 */
#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Not owned: SetCurrent just stores the pointer, and the destructor of the store it points at sets
// it back to null, so it does not dangle.
Prefs* currentPrefs = nullptr;

// The value column has no declared type, so SQLite converts nothing and a value comes back in the
// storage class it was bound with. Inspect compares files against these columns, so a change here
// needs the same change there.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

// A store that opened but cannot be trusted is moved aside; any other failure is the caller's.
enum class Verdict { Valid, Invalid, Failed };

// A row of a sound store that does not hold what its type says (only a file we did not write
// can have one): set aside on its own, so one bad row costs no good ones.
struct BadRow {
  // The delete goes by this and not by the key, which may be no text at all and is shortened for
  // the warning.
  sqlite3_int64 rowid = 0;
  std::string key;  // as shown in the warning
};

struct Check {
  Verdict verdict = Verdict::Valid;
  std::string reason;
  // Set when the database has no prefs table, as in a newly created file; Prepare then creates it.
  bool needsTable = false;
  std::vector<BadRow> badRows;
};

// Extended result codes keep the primary code in the low eight bits: SQLITE_CORRUPT_INDEX is 779,
// and 779 & 0xff is 11, SQLITE_CORRUPT. Connection::Open turns extended codes on, so a plain
// comparison would miss such cases.
bool IsCorruption(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Call it before using the connection again, since sqlite3_errmsg describes the latest call. A
// locked file, for example, gives Failed, not Invalid.
Check FromError(sqlite3* db, int code) {
  return {IsCorruption(code) ? Verdict::Invalid : Verdict::Failed, sqlite3_errmsg(db)};
}

// Owns one prepared statement; Reset makes it ready for the next use.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Finalizing null does nothing, so a Statement that was never prepared can be destroyed too.
  ~Statement() { sqlite3_finalize(stmt_); }

  // Call it once per object: a second call would overwrite stmt_ without finalizing the first
  // statement.
  int Prepare(sqlite3* db, const char* sql) { return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  sqlite3_stmt* Get() const { return stmt_; }
  void Reset() const {
    sqlite3_reset(stmt_);
    // A reset alone keeps the bindings, and those made by BindText point into memory of the caller
    // that may soon be gone.
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a cached statement however the call using it ends.
class ResetOnExit {
 public:
  explicit ResetOnExit(const Statement& statement) : statement_(statement) {}
  ~ResetOnExit() { statement_.Reset(); }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  const Statement& statement_;
};

// An empty view may have no data pointer, which SQLite would store as NULL instead of "".
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so the text must stay alive and
  // unchanged until the statement is reset.
  return sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                           SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  // The text is fetched before the byte count, as fetching it may convert the value and the count
  // must match the converted form. Using the count keeps embedded zero bytes; NULL becomes an
  // empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  const int bytes = sqlite3_column_bytes(stmt, column);
  return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

using Value = Prefs::Value;

// A row's value as the type it claims, or nothing when the row does not hold what its type
// says (only a file we did not write can have such rows).
std::optional<Value> ReadValue(sqlite3_stmt* stmt, int typeColumn, int valueColumn) {
  // Storage classes are checked before values are read, because SQLite's column functions convert
  // silently: the text "12" would otherwise pass as the integer 12.
  if (sqlite3_column_type(stmt, typeColumn) != SQLITE_INTEGER) return std::nullopt;
  const sqlite3_int64 type = sqlite3_column_int64(stmt, typeColumn);
  const int storage = sqlite3_column_type(stmt, valueColumn);
  Value value;
  switch (type) {
    case static_cast<int>(Prefs::Type::Int): {
      if (storage != SQLITE_INTEGER) return std::nullopt;
      const sqlite3_int64 number = sqlite3_column_int64(stmt, valueColumn);
      // SQLite integers have 64 bits: 3000000000 is a valid one but exceeds a 32-bit int, so the
      // row is refused instead of wrapped.
      if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        return std::nullopt;
      }
      value.type = Prefs::Type::Int;
      value.intValue = static_cast<int>(number);
      return value;
    }
    case static_cast<int>(Prefs::Type::Float): {
      value.type = Prefs::Type::Float;
      // SQLite keeps no NaN: a stored NaN comes back as NULL.
      if (storage == SQLITE_NULL) {
        value.floatValue = std::numeric_limits<float>::quiet_NaN();
        return value;
      }
      // An integer 3 under the float type is refused as well: SetFloat binds a double, so its 3 is
      // stored as 3.0.
      if (storage != SQLITE_FLOAT) return std::nullopt;
      const double number = sqlite3_column_double(stmt, valueColumn);
      // Infinities pass, as a float can hold them. A finite 1e39 is above FLT_MAX, about 3.4e38,
      // and has no float value near it, so the row is refused.
      if (std::isfinite(number) && std::fabs(number) > FLT_MAX) return std::nullopt;
      value.floatValue = static_cast<float>(number);
      return value;
    }
    case static_cast<int>(Prefs::Type::String):
      if (storage != SQLITE_TEXT) return std::nullopt;
      value.type = Prefs::Type::String;
      value.text = ColumnText(stmt, valueColumn);
      return value;
    default:
      return std::nullopt;
  }
}

// Whole-file check first (it also reads the header, so garbage fails here), then the one
// table with our columns, then every row.
Check Inspect(sqlite3* db) {
  {
    // The statement of each check lives in its own block, so it is finalized before the next check
    // starts and none is left open when Open closes the connection.
    Statement integrity;
    int rc = integrity.Prepare(db, "PRAGMA integrity_check");
    if (rc != SQLITE_OK) return FromError(db, rc);
    rc = sqlite3_step(integrity.Get());
    if (rc != SQLITE_ROW) return FromError(db, rc);
    std::string result = ColumnText(integrity.Get(), 0);
    // A sound database gives the single row "ok"; otherwise the first row already names a problem,
    // so one step is enough.
    if (result != "ok") return {Verdict::Invalid, "integrity check failed: " + result};
  }

  bool hasTable = false;
  {
    Statement schema;
    int rc = schema.Prepare(db, "SELECT type, name FROM sqlite_master");
    if (rc != SQLITE_OK) return FromError(db, rc);
    while ((rc = sqlite3_step(schema.Get())) == SQLITE_ROW) {
      const std::string type = ColumnText(schema.Get(), 0);
      const std::string name = ColumnText(schema.Get(), 1);
      // The index let through below is the one SQLite makes itself for the TEXT PRIMARY KEY. Any
      // other table, index, view or trigger makes the whole file Invalid.
      if (type == "table" && name == "prefs") {
        hasTable = true;
      } else if (!(type == "index" && name == "sqlite_autoindex_prefs_1")) {
        return {Verdict::Invalid, "unexpected " + type + " \"" + name + "\""};
      }
    }
    if (rc != SQLITE_DONE) return FromError(db, rc);
  }
  // An empty schema is valid: a file that opening has just created ends here, with no columns or
  // rows to check.
  if (!hasTable) return {Verdict::Valid, {}, true};

  {
    struct Column {
      const char* name;
      const char* type;
      int primaryKey;
    };
    // Name, declared type in upper case, and position in the primary key, where 0 means not part
    // of it. The type of value is empty because kCreateTable declares none.
    constexpr Column kColumns[] = {{"key", "TEXT", 1}, {"type", "INTEGER", 0}, {"value", "", 0}};
    Statement info;
    int rc = info.Prepare(db, "SELECT name, upper(type), pk FROM pragma_table_info('prefs')");
    if (rc != SQLITE_OK) return FromError(db, rc);
    size_t index = 0;
    bool sameShape = true;
    while ((rc = sqlite3_step(info.Get())) == SQLITE_ROW) {
      // The index test comes first, so a fourth column is never looked up in the array. After a
      // mismatch the loop still runs on, so that rc can tell a finished query from a failed one.
      if (index >= std::size(kColumns) || ColumnText(info.Get(), 0) != kColumns[index].name ||
          ColumnText(info.Get(), 1) != kColumns[index].type ||
          sqlite3_column_int(info.Get(), 2) != kColumns[index].primaryKey) {
        sameShape = false;
      }
      ++index;
    }
    if (rc != SQLITE_DONE) return FromError(db, rc);
    // The count catches missing columns: with just key and type present, sameShape stays true but
    // index ends at 2, not 3.
    if (!sameShape || index != std::size(kColumns)) {
      return {Verdict::Invalid, "the prefs table has different columns"};
    }
  }

  {
    Statement rows;
    int rc = rows.Prepare(db, "SELECT key, type, value, rowid FROM prefs");
    if (rc != SQLITE_OK) return FromError(db, rc);
    // The verdict stays Valid whatever the rows hold; bad ones are merely listed, and Open passes
    // the list to SetBadRowsAside.
    Check check;
    while ((rc = sqlite3_step(rows.Get())) == SQLITE_ROW) {
      const bool textKey = sqlite3_column_type(rows.Get(), 0) == SQLITE_TEXT;
      if (!textKey || !ReadValue(rows.Get(), 1, 2)) {
        std::string key = "\"" + ColumnText(rows.Get(), 0).substr(0, 80) + "\"";
        if (!textKey) key += " (not a text key)";
        check.badRows.push_back({sqlite3_column_int64(rows.Get(), 3), std::move(key)});
      }
    }
    if (rc != SQLITE_DONE) return FromError(db, rc);
    return check;
  }
}

// Runs from the year down to the second in UTC, so names built from it sort by time. Two calls
// within one second give the same text, which CorruptName settles with its counter.
std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Appends to the file name itself, where the / operator would add a path component, so the result
// stays in the same directory as the file.
fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  fs::path result = file;
  result += suffix;
  return result;
}

// Links are not followed, so a link whose target is gone still counts as a taken name.
bool Exists(const fs::path& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

// The first free `<name>.corrupt-<stamp>[-N]`. SQLite's own journal files need no move: it
// rolls back or deletes them itself before the file is judged.
fs::path CorruptName(const fs::path& file) {
  const fs::path base = WithSuffix(file, ".corrupt-" + UtcStamp());
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate = attempt == 0 ? base : WithSuffix(base, "-" + std::to_string(attempt));
    if (!Exists(candidate)) return candidate;
  }
}

std::string Quoted(const fs::path& path) {
  return path.empty() ? std::string("the in-memory store") : "\"" + path.string() + "\"";
}

// Closes the database after the statements declared after it are finalized.
struct Database {
  sqlite3* db = nullptr;
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  // A failed sqlite3_open_v2 can still leave a handle that needs closing, and closing null does
  // nothing, so this covers both outcomes.
  ~Database() { sqlite3_close(db); }
};

// Keeps a copy of the whole file aside, unchanged, then deletes the bad rows from the store,
// so the good keys stay where the game reads them. A store that cannot be changed keeps its
// bad rows, which reads skip.
void SetBadRowsAside(sqlite3* db, const fs::path& file, const std::vector<BadRow>& badRows) {
  std::string keys;
  for (const BadRow& row : badRows) keys += (keys.empty() ? "" : ", ") + row.key;
  const std::string what = "Preferences store " + Quoted(file) + " holds " + std::to_string(badRows.size()) +
                           (badRows.size() == 1 ? " row" : " rows") + " whose value does not match its type (" + keys +
                           ")";
  if (sqlite3_db_readonly(db, "main") == 1) {
    Log::Warning(what + "; the file is read-only, so they stay there and are not read");
    return;
  }
  const fs::path aside = CorruptName(file);
  std::error_code ec;
  // Made before the transaction, so the copy still holds the rows about to be deleted; if it
  // fails, nothing is deleted.
  fs::copy_file(file, aside, ec);
  if (ec) {
    Log::Warning(what + "; they are not read, and stay in the file since no copy of it could be kept: " + ec.message());
    return;
  }
  // IMMEDIATE takes the write lock now, so a lock held by another process shows up here and not
  // halfway through the deletes. From here on `removed` carries the success of the steps so far,
  // and the first failure skips the rest.
  bool removed = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  {
    Statement remove;
    removed = removed && remove.Prepare(db, "DELETE FROM prefs WHERE rowid = ?1") == SQLITE_OK;
    for (const BadRow& row : badRows) {
      if (!removed) break;
      sqlite3_bind_int64(remove.Get(), 1, row.rowid);
      removed = sqlite3_step(remove.Get()) == SQLITE_DONE;
      remove.Reset();
    }
  }
  removed = removed && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!removed) {
    // Copied before the ROLLBACK, which would replace the connection's message. If BEGIN itself
    // failed there is nothing to roll back, and the result of that call is ignored.
    const std::string error = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    Log::Warning(what + "; kept a copy of the file as " + Quoted(aside) + ", but cannot remove them (" + error +
                 "), so they stay there and are not read");
    return;
  }
  Log::Warning(what + "; kept a copy of the whole file as " + Quoted(aside) +
               " and removed those rows; every other key is kept");
}

}  // namespace

struct Prefs::Connection {
  // Has to stay ahead of the statements: members are destroyed in reverse order, and sqlite3_close
  // refuses to close a connection that still has statements.
  Database database;
  // An alias, not a second handle: what sqlite3_open_v2 writes through it is what Database closes.
  sqlite3*& db = database.db;
  Statement upsert;
  Statement remove;
  Statement removeAll;
  Statement all;

  std::string Error() const { return sqlite3_errmsg(db); }

  static std::unique_ptr<Connection> Open(const char* name, std::string& error) {
    auto connection = std::make_unique<Connection>();
    const int rc = sqlite3_open_v2(name, &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      // SQLite usually returns a handle even on failure, so that its message can be read; without
      // one, only the code can be turned into text.
      error = connection->db ? sqlite3_errmsg(connection->db) : sqlite3_errstr(rc);
      return nullptr;
    }
    sqlite3_extended_result_codes(connection->db, 1);
    // Another process (the game and the command line) may hold the file for a moment.
    sqlite3_busy_timeout(connection->db, 2000);
    return connection;
  }

  // Full sync in rollback-journal mode: a set that returned survives a crash or power loss.
  bool Prepare(bool needsTable, std::string& error) {
    // The chain stops at the first failure, so Error() still describes that step. The table must
    // come before the four statements, since SQLite looks up table names while preparing.
    if (sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        (needsTable && sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) ||
        upsert.Prepare(db,
                       "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value") != SQLITE_OK ||
        remove.Prepare(db, "DELETE FROM prefs WHERE key = ?1") != SQLITE_OK ||
        removeAll.Prepare(db, "DELETE FROM prefs") != SQLITE_OK ||
        all.Prepare(db, "SELECT key, type, value FROM prefs ORDER BY key") != SQLITE_OK) {
      error = Error();
      return false;
    }
    return true;
  }
};

Prefs::Prefs(std::unique_ptr<Connection> connection, fs::path path)
    : connection_(std::move(connection)), path_(std::move(path)) {}

Prefs::~Prefs() {
  if (currentPrefs == this) currentPrefs = nullptr;
}

std::unique_ptr<Prefs> Prefs::Open(const fs::path& file) {
  if (file.empty()) {
    Log::Error("Cannot open the preferences store: no path given");
    return nullptr;
  }
  auto fail = [&](const std::string& reason) {
    Log::Error("Cannot open preferences store " + Quoted(file) + ": " + reason);
    return std::unique_ptr<Prefs>();
  };

  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // A missing file passes, as SQLite will create it; a directory or device stops here, before
  // anything could rename it.
  if (fs::exists(status) && !fs::is_regular_file(status)) return fail("it is not a regular file");
  // A bare name such as prefs.db has no directory to create. For a directory that exists the call
  // returns false without an error, so the test is on ec and not on the result.
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) return fail("cannot create " + Quoted(file.parent_path()) + ": " + ec.message());
  }

  // SQLite reads a name starting with "file:" as a URI with options; an absolute path never is.
  const fs::path absolute = fs::absolute(file, ec);
  if (ec) return fail(ec.message());

  std::string error;
  auto connection = Connection::Open(absolute.c_str(), error);
  if (!connection) return fail(error);
  Check check = Inspect(connection->db);
  // Leaves the file where it is: a store that is locked or could not be read may still be sound,
  // and only an Invalid one is moved.
  if (check.verdict == Verdict::Failed) return fail(check.reason);

  if (check.verdict == Verdict::Invalid) {
    // Closes the file before it is renamed; an open connection would go on using the moved file.
    connection.reset();
    const fs::path aside = CorruptName(file);
    fs::rename(file, aside, ec);
    if (ec) return fail("it is not a valid store (" + check.reason + ") and cannot be moved aside: " + ec.message());
    Log::Warning("Preferences store " + Quoted(file) + " is not a valid store (" + check.reason +
                 "); moved it to " + Quoted(aside) + " and started an empty one");
    connection = Connection::Open(absolute.c_str(), error);
    if (!connection) return fail(error);
    // The old file is out of the way, so this normally sees a new, empty database and reports
    // needsTable. Anything but Valid now ends the attempt, so no second file is moved aside.
    check = Inspect(connection->db);
    if (check.verdict != Verdict::Valid) return fail(check.reason);
  }

  // Comes before Load, which then normally meets good rows only; if the rows could not be deleted,
  // Load skips them.
  if (!check.badRows.empty()) SetBadRowsAside(connection->db, file, check.badRows);

  // SQLite may open a file read-only when it cannot write to it, so opening alone proves nothing.
  // A read-only store that has its table goes on and can be read.
  if (check.needsTable && sqlite3_db_readonly(connection->db, "main") == 1) {
    return fail("the file is read-only and holds no store yet");
  }
  if (!connection->Prepare(check.needsTable, error)) return fail(error);
  std::unique_ptr<Prefs> prefs(new Prefs(std::move(connection), file));
  if (!prefs->Load()) return nullptr;
  return prefs;
}

std::unique_ptr<Prefs> Prefs::OpenInMemory() {
  std::string error;
  auto connection = Connection::Open(":memory:", error);
  // A new in-memory database is empty, so the table has to be created, and there are no rows to
  // inspect or load.
  if (!connection || !connection->Prepare(true, error)) {
    Log::Error("Cannot open an in-memory preferences store: " + error);
    return nullptr;
  }
  // The empty path makes Quoted say "the in-memory store" in later messages.
  return std::unique_ptr<Prefs>(new Prefs(std::move(connection), {}));
}

// A relative or empty XDG_DATA_HOME is passed over in favour of HOME. With neither usable the
// result is an empty path, which Open refuses with an error.
fs::path Prefs::DefaultPath() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / "omnibus" / "prefs.db";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "omnibus" / "prefs.db";
  return {};
}

Prefs* Prefs::Current() { return currentPrefs; }
void Prefs::SetCurrent(Prefs* prefs) { currentPrefs = prefs; }

std::string Prefs::TextOf(const Value& value) {
  switch (value.type) {
    case Type::Int: return std::to_string(value.intValue);
    case Type::Float: return FormatFloat(value.floatValue);
    case Type::String: return value.text;
  }
  return {};
}

const char* Prefs::TypeName(Type type) {
  switch (type) {
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
  }
  return "int";
}

// Nine significant digits are enough for every finite float to read back unchanged: 0.1f gives
// 0.100000001, while 0.5f stays 0.5.
std::string Prefs::FormatFloat(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// The pointer leads into values_ and is good only until that key is erased or the map is cleared;
// callers here copy from it at once.
const Prefs::Value* Prefs::Lookup(std::string_view key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

std::optional<Prefs::Entry> Prefs::Find(std::string_view key) const {
  const Value* value = Lookup(key);
  if (!value) return std::nullopt;
  return Entry{std::string(key), value->type, TextOf(*value)};
}

// Types are not converted: if the key was saved as the float 2.0, this returns defaultValue and
// not 2. GetFloat and GetString are just as strict.
int Prefs::GetInt(std::string_view key, int defaultValue) const {
  const Value* value = Lookup(key);
  return value && value->type == Type::Int ? value->intValue : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
  const Value* value = Lookup(key);
  return value && value->type == Type::Float ? value->floatValue : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
  const Value* value = Lookup(key);
  return value && value->type == Type::String ? value->text : std::string(defaultValue);
}

// True for any stored type, so a key can exist while GetInt still returns its default.
bool Prefs::HasKey(std::string_view key) const { return Lookup(key) != nullptr; }

std::vector<Prefs::Entry> Prefs::Entries() const {
  std::vector<Entry> entries;
  entries.reserve(values_.size());
  for (const auto& [key, value] : values_) entries.push_back({key, value.type, TextOf(value)});
  return entries;
}

namespace {

// Runs a bound statement that gives no rows, so SQLITE_DONE is the one success. The message is
// read here, before the caller's ResetOnExit touches the statement, and on false the callers leave
// values_ as it was.
bool Finish(sqlite3* db, const Statement& statement, const std::string& what, const fs::path& path) {
  const int rc = sqlite3_step(statement.Get());
  if (rc == SQLITE_DONE) return true;
  Log::Error("Cannot " + what + " in " + Quoted(path) + ": " + sqlite3_errmsg(db));
  return false;
}

}  // namespace

bool Prefs::SetInt(std::string_view key, int value) {
  const Statement& upsert = connection_->upsert;
  // Declared before the binds, so the failed return below also resets the statement for the next
  // set.
  ResetOnExit reset(upsert);
  BindText(upsert.Get(), 1, key);
  // This number goes into the file and ReadValue matches on it, so renumbering Prefs::Type would
  // misread existing stores. Type and value are written by one upsert: saving 5 over a string
  // replaces both together.
  sqlite3_bind_int(upsert.Get(), 2, static_cast<int>(Type::Int));
  sqlite3_bind_int(upsert.Get(), 3, value);
  if (!Finish(connection_->db, upsert, "save preference \"" + std::string(key) + "\"", path_)) return false;
  Remember(key, Value{Type::Int, value, 0.0f, {}});
  return true;
}

bool Prefs::SetFloat(std::string_view key, float value) {
  const Statement& upsert = connection_->upsert;
  ResetOnExit reset(upsert);
  BindText(upsert.Get(), 1, key);
  sqlite3_bind_int(upsert.Get(), 2, static_cast<int>(Type::Float));
  // The double of a float is exact, so the float reads back bit for bit.
  sqlite3_bind_double(upsert.Get(), 3, static_cast<double>(value));
  if (!Finish(connection_->db, upsert, "save preference \"" + std::string(key) + "\"", path_)) return false;
  // The file keeps a NaN as NULL, which reads back as the quiet NaN: remember what a reopen reads.
  Remember(key, Value{Type::Float, 0, std::isnan(value) ? std::numeric_limits<float>::quiet_NaN() : value, {}});
  return true;
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
  const Statement& upsert = connection_->upsert;
  ResetOnExit reset(upsert);
  BindText(upsert.Get(), 1, key);
  sqlite3_bind_int(upsert.Get(), 2, static_cast<int>(Type::String));
  // An empty value is stored as text of length zero, not as NULL, so it passes ReadValue's text
  // check on the next open.
  BindText(upsert.Get(), 3, value);
  if (!Finish(connection_->db, upsert, "save preference \"" + std::string(key) + "\"", path_)) return false;
  Remember(key, Value{Type::String, 0, 0.0f, std::string(value)});
  return true;
}

// Deleting a key that is not there succeeds: the DELETE matches no row and still ends in
// SQLITE_DONE.
bool Prefs::DeleteKey(std::string_view key) {
  const Statement& remove = connection_->remove;
  ResetOnExit reset(remove);
  BindText(remove.Get(), 1, key);
  if (!Finish(connection_->db, remove, "delete preference \"" + std::string(key) + "\"", path_)) return false;
  // Found first and erased by iterator, since erasing directly by a string_view needs C++23.
  if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
  return true;
}

bool Prefs::DeleteAll() {
  const Statement& removeAll = connection_->removeAll;
  ResetOnExit reset(removeAll);
  if (!Finish(connection_->db, removeAll, "delete all preferences", path_)) return false;
  values_.clear();
  return true;
}

void Prefs::Remember(std::string_view key, Value value) {
  // The lookup works on the view; a std::string key is built only when the key is new.
  if (const auto found = values_.find(key); found != values_.end()) {
    found->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

bool Prefs::Load() {
  const Statement& all = connection_->all;
  ResetOnExit reset(all);
  values_.clear();
  int rc;
  while ((rc = sqlite3_step(all.Get())) == SQLITE_ROW) {
    if (sqlite3_column_type(all.Get(), 0) != SQLITE_TEXT) continue;  // a bad row that could not be removed
    // The same test as in Inspect, so a row reported as bad there is skipped here and its key
    // reads as absent.
    if (std::optional<Value> value = ReadValue(all.Get(), 1, 2)) values_.emplace(ColumnText(all.Get(), 0), std::move(*value));
  }
  // The loop also ends on an error, with perhaps only some of the rows in values_; Open then drops
  // the whole store instead of returning a partial one.
  if (rc == SQLITE_DONE) return true;
  Log::Error("Cannot read preferences from " + Quoted(path_) + ": " + connection_->Error());
  return false;
}

// Lets a caller learn in advance that sets and deletes will fail; reads still work, as they come
// from values_.
bool Prefs::IsReadOnly() const { return sqlite3_db_readonly(connection_->db, "main") == 1; }

}  // namespace engine
