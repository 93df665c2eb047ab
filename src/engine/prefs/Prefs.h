#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The preferences store: everything the game keeps between runs. Each string key holds one
// 32-bit int, one float or one string, and a value keeps its type: reading it as another type
// gives the reader's default. Every set is committed before it returns.
//
// Opening reads the whole store into memory, and every read is answered from there: the game
// reads some keys several times a frame. A change goes to the file first and reaches the
// memory only once it is committed, so what a read returns is always what is on disk. The
// file belongs to this one object while it is open: a change made by another process (or a
// second store on the same file) is not seen until the file is opened again, and the two
// writers' values mix key by key. Nothing here serves that case.
//
// Opening a file that is not a valid store moves it aside to `<name>.corrupt-<UTC time>` with
// one warning and starts empty, so nothing is lost silently. A sound store with a few rows that
// do not hold what their type says (a mistyped value, an int past 32 bits) keeps its good keys:
// a copy of the whole file goes to the same kind of name, the bad rows are removed, and one
// warning names their keys. A file that cannot be opened at
// all (no permission, a directory in the way) makes Open return nullptr with an error line.
// A read-only file opens read-only: reads work, and every change fails with an error line and
// returns false, leaving the file as it was.
class Prefs {
 public:
  // Stored in the file: the numbers never change.
  enum class Type { Int = 1, Float = 2, String = 3 };

  struct Entry {
    std::string key;
    Type type = Type::Int;
    std::string value;  // as text; floats with enough digits to read back exactly
  };

  // One stored value; only the field of its type is meaningful.
  struct Value {
    Type type = Type::Int;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string text;
  };

  static std::unique_ptr<Prefs> Open(const std::filesystem::path& file);
  // A private store of its own that lives only as long as the object.
  static std::unique_ptr<Prefs> OpenInMemory();
  // $XDG_DATA_HOME/omnibus/prefs.db, else $HOME/.local/share/omnibus/prefs.db; empty when
  // neither is set (an empty or relative XDG_DATA_HOME counts as unset).
  static std::filesystem::path DefaultPath();

  // The store game code reads and writes; not owned, may be null.
  static Prefs* Current();
  static void SetCurrent(Prefs* prefs);

  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int GetInt(std::string_view key) const { return GetInt(key, 0); }
  int GetInt(std::string_view key, int defaultValue) const;
  float GetFloat(std::string_view key) const { return GetFloat(key, 0.0f); }
  float GetFloat(std::string_view key, float defaultValue) const;
  std::string GetString(std::string_view key) const { return GetString(key, std::string_view()); }
  std::string GetString(std::string_view key, std::string_view defaultValue) const;

  // Each returns true once the change is on disk; false (with an error line) when it is not.
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  bool HasKey(std::string_view key) const;
  std::optional<Entry> Find(std::string_view key) const;
  // Every key, sorted by its bytes.
  std::vector<Entry> Entries() const;

  bool IsReadOnly() const;
  const std::filesystem::path& Path() const { return path_; }

  static const char* TypeName(Type type);
  static std::string FormatFloat(float value);

 private:
  struct Connection;
  Prefs(std::unique_ptr<Connection> connection, std::filesystem::path path);

  // Fills the memory from the file; false (with an error line) when it cannot be read.
  bool Load();
  const Value* Lookup(std::string_view key) const;
  void Remember(std::string_view key, Value value);
  static std::string TextOf(const Value& value);

  std::unique_ptr<Connection> connection_;
  std::filesystem::path path_;
  // Every stored key, ordered by its bytes as the file's key column is.
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
