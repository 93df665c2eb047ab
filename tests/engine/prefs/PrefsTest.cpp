/*
 * Checks a store of typed int, float and string values kept in an SQLite file. Helpers write raw
 * bytes or run SQL on a file directly, to make stores that the Prefs setters would not write; the
 * tests then open them with Prefs and look at the values read, the lines logged and the files left
 * in the folder. What was saved is proved by closing a store and opening the same path again, so
 * the order of destroying and reopening matters throughout. LogCapture objects are created just
 * before the call whose messages count.
 */
#include "engine/prefs/Prefs.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/ReadOnlyFile.h"
#include "support/TempDir.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using testing_support::ReadOnlyFile;
using namespace std::string_literals;

// Replaces whatever the file held. The stream closes on return, so the bytes are there for the
// next open.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that cannot be opened reads as an empty string, not as a failure, so a caller that needs
// content must check for it.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files in the folder whose names start with the prefix.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& item : fs::directory_iterator(folder)) {
    if (item.path().filename().string().starts_with(prefix)) found.push_back(item.path());
  }
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

// Splits captured lines by level, so a test can ask for exactly one warning and no errors.
std::vector<LogLine> LinesAt(const LogCapture& capture, LogLevel level) {
  std::vector<LogLine> lines;
  for (const LogLine& line : capture.Lines()) {
    if (line.level == level) lines.push_back(line);
  }
  return lines;
}

// Builds an SQLite file the way some other program might have.
void WriteSqlite(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  // An ASSERT in a helper returns from the helper only. The calling test is marked as failed but
  // goes on with whatever file there is.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  // Copy the message before it is freed, and close the database before the final check, so that a
  // failing statement leaves no open handle behind.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Gives each test a folder of its own and a store path in it where nothing exists yet. Console
// logging is off while a test runs, as many of them provoke warnings and errors on purpose.
class PrefsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsoleEnabled(false); }
  void TearDown() override { Log::SetConsoleEnabled(true); }

  testing_support::TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialised in declaration
  // order.
  fs::path file = dir / "prefs.db";
};

TEST(PrefsTypesTest, ValueKeepsItsTypeAndOtherTypesReadTheDefault) {
  struct Case {
    const char* name;
    std::function<void(Prefs&)> store;
    int intRead;        // GetInt(key, -7)
    float floatRead;    // GetFloat(key, -7.5f)
    std::string stringRead;  // GetString(key, "fallback")
    int intPlain;       // GetInt(key)
    float floatPlain;   // GetFloat(key)
    std::string stringPlain;  // GetString(key)
  };
  // Nothing is converted between types: 3.0 does not read as an int, nor "12" as a number. The
  // last write decides the type, and a key that is missing or of another type gives the caller's
  // default, or 0, 0.0 or an empty string when none is passed. The defaults of -7 and -7.5 tell a
  // stored zero from a missing key.
  const Case cases[] = {
      {"absent", [](Prefs&) {}, -7, -7.5f, "fallback", 0, 0.0f, ""},
      {"int", [](Prefs& p) { p.SetInt("k", 42); }, 42, -7.5f, "fallback", 42, 0.0f, ""},
      {"int zero", [](Prefs& p) { p.SetInt("k", 0); }, 0, -7.5f, "fallback", 0, 0.0f, ""},
      {"int limits", [](Prefs& p) { p.SetInt("k", INT32_MIN); }, INT32_MIN, -7.5f, "fallback", INT32_MIN, 0.0f, ""},
      {"float", [](Prefs& p) { p.SetFloat("k", 2.5f); }, -7, 2.5f, "fallback", 0, 2.5f, ""},
      {"whole float", [](Prefs& p) { p.SetFloat("k", 3.0f); }, -7, 3.0f, "fallback", 0, 3.0f, ""},
      {"numeric string", [](Prefs& p) { p.SetString("k", "12"); }, -7, -7.5f, "12", 0, 0.0f, "12"},
      {"empty string", [](Prefs& p) { p.SetString("k", ""); }, -7, -7.5f, "", 0, 0.0f, ""},
      {"null view", [](Prefs& p) { p.SetString("k", std::string_view()); }, -7, -7.5f, "", 0, 0.0f, ""},
      {"int then string", [](Prefs& p) { p.SetInt("k", 5); p.SetString("k", "five"); }, -7, -7.5f, "five", 0, 0.0f, "five"},
      {"string then float", [](Prefs& p) { p.SetString("k", "x"); p.SetFloat("k", 1.25f); }, -7, 1.25f, "fallback", 0, 1.25f, ""},
      {"float then int", [](Prefs& p) { p.SetFloat("k", 1.25f); p.SetInt("k", 9); }, 9, -7.5f, "fallback", 9, 0.0f, ""},
      {"deleted", [](Prefs& p) { p.SetInt("k", 5); p.DeleteKey("k"); }, -7, -7.5f, "fallback", 0, 0.0f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto prefs = Prefs::OpenInMemory();
    ASSERT_NE(prefs, nullptr);
    c.store(*prefs);
    EXPECT_EQ(prefs->GetInt("k", -7), c.intRead);
    EXPECT_EQ(prefs->GetFloat("k", -7.5f), c.floatRead);
    EXPECT_EQ(prefs->GetString("k", "fallback"), c.stringRead);
    EXPECT_EQ(prefs->GetInt("k"), c.intPlain);
    EXPECT_EQ(prefs->GetFloat("k"), c.floatPlain);
    EXPECT_EQ(prefs->GetString("k"), c.stringPlain);
    // The expectation hangs on the case names: renaming "absent" or "deleted", or adding another
    // case that ends without the key, needs a change here too.
    EXPECT_EQ(prefs->HasKey("k"), std::string(c.name) != "absent" && std::string(c.name) != "deleted");
    // Storing a key again with another type must replace its entry, not add a second one beside
    // it.
    EXPECT_LE(prefs->Entries().size(), 1u);
  }
}

TEST(PrefsTypesTest, EntriesAreSortedWithTypesAndTexts) {
  auto prefs = Prefs::OpenInMemory();
  prefs->SetString("uname", "No Name");
  prefs->SetFloat("music", 0.1f);
  prefs->SetInt("Laps", -3);
  prefs->SetInt("Total_Currency", 250);
  const std::vector<Prefs::Entry> entries = prefs->Entries();
  ASSERT_EQ(entries.size(), 4u);
  // Byte order: upper case sorts before lower case.
  EXPECT_EQ(entries[0].key, "Laps");
  EXPECT_EQ(entries[0].type, Prefs::Type::Int);
  EXPECT_EQ(entries[0].value, "-3");
  EXPECT_EQ(entries[1].key, "Total_Currency");
  EXPECT_EQ(entries[2].key, "music");
  EXPECT_EQ(entries[2].type, Prefs::Type::Float);
  // Nine significant digits, the number needed for any float to survive the trip through text. The
  // nearest float to 0.1 is slightly above it, hence the trailing 1.
  EXPECT_EQ(entries[2].value, "0.100000001");
  EXPECT_EQ(entries[3].key, "uname");
  EXPECT_EQ(entries[3].type, Prefs::Type::String);
  EXPECT_EQ(entries[3].value, "No Name");

  EXPECT_TRUE(prefs->DeleteAll());
  EXPECT_TRUE(prefs->Entries().empty());
  EXPECT_FALSE(prefs->HasKey("Laps"));
}

// A key set in one in-memory store must not show up in another opened in the same process.
TEST(PrefsTypesTest, InMemoryStoresAreSeparate) {
  auto first = Prefs::OpenInMemory();
  auto second = Prefs::OpenInMemory();
  first->SetInt("Laps", 3);
  EXPECT_FALSE(second->HasKey("Laps"));
}

TEST(PrefsTypesTest, DestroyingTheCurrentStoreClearsIt) {
  auto prefs = Prefs::OpenInMemory();
  auto other = Prefs::OpenInMemory();
  Prefs::SetCurrent(prefs.get());
  // Destroying a store that is not the current one must leave the current one in place. SetCurrent
  // gets a plain pointer and the test keeps ownership, so without the clearing checked below
  // Current() would dangle.
  other.reset();
  EXPECT_EQ(Prefs::Current(), prefs.get());
  prefs.reset();
  EXPECT_EQ(Prefs::Current(), nullptr);
}

TEST_F(PrefsFileTest, FloatsReadBackBitForBitAfterReopening) {
  // Values that a detour through text or a careless comparison would lose: negative zero, the
  // smallest denormal, both infinities and the extremes. 16777217 is 2^24 + 1, which a float
  // cannot hold, so the literal is already 16777216 here.
  const float values[] = {0.1f,      1.0f / 3.0f, -0.0f, FLT_MIN, std::numeric_limits<float>::denorm_min(),
                          FLT_MAX,   -FLT_MAX,    std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 16777217.0f, 123.456f};
  {
    auto prefs = Prefs::Open(file);
    ASSERT_NE(prefs, nullptr);
    for (size_t i = 0; i < std::size(values); ++i) ASSERT_TRUE(prefs->SetFloat("f" + std::to_string(i), values[i]));
    // Checked only for being a NaN and for its type, not for its bits. SQLite turns a NaN bound as
    // a real into NULL, so sign and payload are not something to rely on.
    ASSERT_TRUE(prefs->SetFloat("nan", -std::numeric_limits<float>::quiet_NaN()));
    // Read from memory before the reopen, the same bits.
    for (size_t i = 0; i < std::size(values); ++i) {
      // Compared as bits because -0.0 == 0.0 would hide a lost sign. The default of 99 is not
      // among the values, so a missing key fails as well.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(prefs->GetFloat("f" + std::to_string(i), 99.0f)),
                std::bit_cast<std::uint32_t>(values[i]));
    }
    EXPECT_TRUE(std::isnan(prefs->GetFloat("nan", 1.0f)));
  }
  auto prefs = Prefs::Open(file);
  ASSERT_NE(prefs, nullptr);
  for (size_t i = 0; i < std::size(values); ++i) {
    const float read = prefs->GetFloat("f" + std::to_string(i), 99.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(values[i])) << values[i];
    // The printed text reads back to the same float.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(prefs->Find("f" + std::to_string(i))->value.c_str(), nullptr)),
              std::bit_cast<std::uint32_t>(values[i]));
  }
  EXPECT_TRUE(std::isnan(prefs->GetFloat("nan", 1.0f)));
  EXPECT_EQ(prefs->Find("nan")->type, Prefs::Type::Float);
}

TEST_F(PrefsFileTest, KeysAndValuesWithQuotesOrSqlAreStoredAsData) {
  // The s suffix on "with\0nul" keeps the bytes after the NUL; as a plain literal the key would
  // end at "with". The empty string is a valid key too.
  const std::vector<std::string> keys = {
      "x'); DROP TABLE prefs; --", "\"quoted\"", "it's", "", "with\0nul"s, "BestTimeGamePlay 1", "%s%n", "Ünïcödé",
      "a\tb\nc"};
  {
    auto prefs = Prefs::Open(file);
    ASSERT_NE(prefs, nullptr);
    for (const std::string& key : keys) ASSERT_TRUE(prefs->SetString(key, "value of " + key + "' OR 1=1 --"));
  }
  auto prefs = Prefs::Open(file);
  ASSERT_NE(prefs, nullptr);
  for (const std::string& key : keys) EXPECT_EQ(prefs->GetString(key), "value of " + key + "' OR 1=1 --");
  // The key with a NUL inside must not have been cut short at it.
  EXPECT_FALSE(prefs->HasKey("with"));
  std::vector<std::string> sorted = keys;
  // std::string compares as unsigned bytes, the same order that Entries() promises, so the key
  // starting with a non-ASCII letter comes last and the empty key first.
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> listed;
  for (const Prefs::Entry& entry : prefs->Entries()) listed.push_back(entry.key);
  EXPECT_EQ(listed, sorted);
}

TEST_F(PrefsFileTest, EverySetIsCommittedBeforeItReturns) {
  auto writer = Prefs::Open(file);
  // Stays open while other stores read the same file, so a write still pending in it would be
  // missing from what they see.
  ASSERT_NE(writer, nullptr);
  // A store opened afresh reads the file, so it sees only what was committed.
  auto onDisk = [&] { return Prefs::Open(file); };

  ASSERT_TRUE(writer->SetInt("Total_Currency", 1500));
  EXPECT_EQ(onDisk()->GetInt("Total_Currency"), 1500);
  ASSERT_TRUE(writer->SetFloat("music", 0.25f));
  EXPECT_EQ(onDisk()->GetFloat("music"), 0.25f);
  ASSERT_TRUE(writer->SetString("uname", "Ada"));
  EXPECT_EQ(onDisk()->GetString("uname"), "Ada");
  ASSERT_TRUE(writer->DeleteKey("music"));
  EXPECT_FALSE(onDisk()->HasKey("music"));

  // Closing the writer must add or lose nothing: the same two keys are expected afterwards.
  writer.reset();
  auto reopened = Prefs::Open(file);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetInt("Total_Currency"), 1500);
  EXPECT_EQ(reopened->GetString("uname"), "Ada");
  EXPECT_EQ(reopened->Entries().size(), 2u);
  ASSERT_TRUE(reopened->DeleteAll());
  reopened.reset();
  EXPECT_TRUE(Prefs::Open(file)->Entries().empty());
}

TEST_F(PrefsFileTest, OpenCreatesMissingFolders) {
  // Neither of the two folders exists yet; opening has to make both, and without logging anything.
  const fs::path nested = dir / "share" / "omnibus" / "prefs.db";
  LogCapture capture;
  auto prefs = Prefs::Open(nested);
  ASSERT_NE(prefs, nullptr);
  EXPECT_TRUE(fs::is_regular_file(nested));
  EXPECT_TRUE(prefs->SetInt("f", 1));
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PrefsFileTest, PathLookingLikeAnSqliteUriIsAPlainFileName) {
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  // Taken as a URI this would name a database in memory, and the value would be gone after
  // closing. Finding 3 after a reopen, and a file of this very name, shows that the path is used
  // literally.
  const fs::path odd = "file:prefs.db?mode=memory";
  {
    auto prefs = Prefs::Open(odd);
    ASSERT_NE(prefs, nullptr);
    prefs->SetInt("Laps", 3);
  }
  auto reopened = Prefs::Open(odd);
  // Restored before the checks on the reopened store, so a failure there does not leave later
  // tests in this folder.
  fs::current_path(before);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetInt("Laps"), 3);
  EXPECT_TRUE(fs::is_regular_file(dir / odd));
}

// A store filled enough to span several pages, so cutting it in half loses real data.
std::string FilledStoreBytes(const fs::path& scratch) {
  {
    // The inner scope closes the store before its bytes are read. The values alone come to 20000
    // bytes.
    auto prefs = Prefs::Open(scratch);
    for (int i = 0; i < 200; ++i) prefs->SetString("key" + std::to_string(i), std::string(100, 'v'));
  }
  return ReadBytes(scratch);
}

TEST_F(PrefsFileTest, InvalidFileIsMovedAsideWithOneWarningAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  // Two files that are not databases, one cut in half, and three valid databases whose tables are
  // not exactly the expected one. The last shows that the right table is not enough: a further
  // table marks the file as another program's.
  const Case cases[] = {
      {"garbage bytes", [](const fs::path& p) { WriteBytes(p, "this is not a database, just some text\n"s + std::string(5000, '\x7f')); }},
      {"garbage after an SQLite header", [](const fs::path& p) { WriteBytes(p, "SQLite format 3\0"s + std::string(4000, '\x55')); }},
      {"truncated store",
       [](const fs::path& p) {
         // The scratch store lies in the same folder, but its name does not start with the prefix
         // counted below.
         const std::string bytes = FilledStoreBytes(p.parent_path() / "scratch.db");
         WriteBytes(p, bytes.substr(0, bytes.size() / 2));
       }},
      {"table of another shape",
       [](const fs::path& p) { WriteSqlite(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT); INSERT INTO prefs VALUES('Laps', '3');"); }},
      {"another program's database", [](const fs::path& p) { WriteSqlite(p, "CREATE TABLE scores(name, points); INSERT INTO scores VALUES('a', 1);"); }},
      {"our table beside another",
       [](const fs::path& p) { WriteSqlite(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value); CREATE TABLE extra(x);"); }},
  };
  // Eight digits, T, six digits and Z, with nothing after. The folder is new for each case, so no
  // numbered suffix is expected.
  const std::regex asideName(R"(prefs\.db\.corrupt-\d{8}T\d{6}Z)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir folder;
    const fs::path store = folder / "prefs.db";
    c.make(store);
    // Taken before the open, to prove that the file moved aside is the old one byte for byte.
    const std::string oldBytes = ReadBytes(store);
    ASSERT_FALSE(oldBytes.empty());

    LogCapture capture;
    auto prefs = Prefs::Open(store);
    ASSERT_NE(prefs, nullptr);

    const std::vector<fs::path> aside = FilesStartingWith(folder.path(), "prefs.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(aside[0].filename().string(), asideName)) << aside[0];
    EXPECT_EQ(ReadBytes(aside[0]), oldBytes);

    const std::vector<LogLine> warnings = LinesAt(capture, LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // The warning must name both the store and the place where the old file went, so that a user
    // can find the data again.
    EXPECT_NE(warnings[0].text.find("\"" + store.string() + "\""), std::string::npos) << warnings[0].text;
    EXPECT_NE(warnings[0].text.find(aside[0].string()), std::string::npos) << warnings[0].text;
    EXPECT_TRUE(LinesAt(capture, LogLevel::Error).empty());

    EXPECT_TRUE(prefs->Entries().empty());
    EXPECT_EQ(prefs->GetInt("Laps", 7), 7);
    ASSERT_TRUE(prefs->SetInt("Laps", 4));
    // Closed before the reopen, so that the second open reads what is in the file.
    prefs.reset();

    // The fresh store is valid: reopening warns no more and keeps the new value.
    LogCapture again;
    auto reopened = Prefs::Open(store);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("Laps"), 4);
    EXPECT_TRUE(again.Lines().empty());
    // Still the one from the first open: a healthy store is not moved aside again.
    EXPECT_EQ(FilesStartingWith(folder.path(), "prefs.db.corrupt-").size(), 1u);
  }
}

// One mistyped row costs no good key: the whole file is copied aside unchanged, the bad rows
// leave the store, and one warning names them.
TEST_F(PrefsFileTest, MistypedRowsAreSetAsideAndTheGoodKeysKept) {
  struct Case {
    const char* rows;
    const char* named;  // how the warning names the bad row
  };
  // Type 1 is read as int and type 3 as string. The rows are text under int, 4294967296 (2^32,
  // beyond a 32-bit int), an unknown type 7, a blob under string, and a blob as the key. The last
  // is still named by its bytes, with a note that it is not text.
  const Case cases[] = {
      {"('Laps', 1, 'three')", "\"Laps\""},
      {"('Laps', 1, 4294967296)", "\"Laps\""},
      {"('Laps', 7, 3)", "\"Laps\""},
      {"('Laps', 3, x'00ff')", "\"Laps\""},
      {"(x'4c617073', 1, 3)", "\"Laps\" (not a text key)"},
  };
  const std::regex asideName(R"(prefs\.db\.corrupt-\d{8}T\d{6}Z)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    testing_support::TempDir folder;
    const fs::path store = folder / "prefs.db";
    // The table has the expected shape, so the file as a whole is accepted and only the row is at
    // fault. Two good rows go in beside it to show that they survive.
    const std::string sql = std::string("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                                        "INSERT INTO prefs VALUES('Total_Currency', 1, 500), ('uname', 3, 'Ada'), ") +
                            c.rows + ";";
    WriteSqlite(store, sql.c_str());
    const std::string oldBytes = ReadBytes(store);

    LogCapture capture;
    auto prefs = Prefs::Open(store);
    ASSERT_NE(prefs, nullptr);
    const std::vector<fs::path> aside = FilesStartingWith(folder.path(), "prefs.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(aside[0].filename().string(), asideName)) << aside[0];
    EXPECT_EQ(ReadBytes(aside[0]), oldBytes) << "the copy aside is the file as it was";
    const std::vector<LogLine> warnings = LinesAt(capture, LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find("1 row whose value does not match its type (" + std::string(c.named) + ")"),
              std::string::npos)
        << warnings[0].text;
    EXPECT_NE(warnings[0].text.find(aside[0].string()), std::string::npos) << warnings[0].text;
    EXPECT_TRUE(LinesAt(capture, LogLevel::Error).empty());
    // The two good rows; the bad one is neither listed nor found by key.
    EXPECT_EQ(prefs->Entries().size(), 2u);
    EXPECT_EQ(prefs->GetInt("Total_Currency"), 500);
    EXPECT_EQ(prefs->GetString("uname"), "Ada");
    EXPECT_FALSE(prefs->HasKey("Laps"));
    ASSERT_TRUE(prefs->SetInt("Laps", 4));
    prefs.reset();

    LogCapture again;
    auto reopened = Prefs::Open(store);
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(again.Lines().empty()) << "the bad row is gone from the store";
    // The two kept rows and the new Laps, which takes the key that the bad row had used.
    EXPECT_EQ(reopened->Entries().size(), 3u);
    EXPECT_EQ(reopened->GetInt("Laps"), 4);
  }
}

TEST_F(PrefsFileTest, AReadOnlyStoreWithAMistypedRowReadsTheGoodKeysAndChangesNothing) {
  const fs::path store = dir / "prefs.db";
  WriteSqlite(store, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                     "INSERT INTO prefs VALUES('Total_Currency', 1, 500), ('Laps', 1, 'three');");
  const std::string oldBytes = ReadBytes(store);
  ReadOnlyFile readOnly(store);
  // File permissions do not hold for every user or file system, and without them the test would
  // prove nothing.
  if (!readOnly.Done()) GTEST_SKIP() << "cannot make a file read-only here";
  LogCapture capture;
  auto prefs = Prefs::Open(store);
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->GetInt("Total_Currency"), 500);
  EXPECT_FALSE(prefs->HasKey("Laps"));
  // The bad row is still reported once, but with no copy aside: the row cannot be removed from
  // this file, so its only record stays where it is.
  ASSERT_EQ(LinesAt(capture, LogLevel::Warning).size(), 1u);
  EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.db.corrupt-").empty());
  EXPECT_EQ(ReadBytes(store), oldBytes);
}

// Has to give the same stamp format as the names made when a file is moved aside, or the names
// taken below would not collide. The text is 16 characters plus the terminator, well within the
// buffer.
std::string UtcStamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

TEST_F(PrefsFileTest, MovingAsideNeverOverwritesAnEarlierCorruptFile) {
  // Taken names for the next few seconds, so the move must pick a numbered one.
  const auto now = std::chrono::system_clock::now();
  std::vector<fs::path> taken;
  // The stamp has a resolution of one second, and the open happens a little after now was read.
  // Five names in a row cover an open that starts up to about four seconds late.
  for (int second = 0; second < 5; ++second) {
    taken.push_back(dir / ("prefs.db.corrupt-" + UtcStamp(now + std::chrono::seconds(second))));
    WriteBytes(taken.back(), "earlier " + std::to_string(second));
  }
  WriteBytes(file, "garbage");
  auto prefs = Prefs::Open(file);
  ASSERT_NE(prefs, nullptr);

  for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(ReadBytes(taken[i]), "earlier " + std::to_string(i));
  int numbered = 0;
  for (const fs::path& path : taken) {
    if (fs::exists(path.string() + "-1")) {
      ++numbered;
      EXPECT_EQ(ReadBytes(path.string() + "-1"), "garbage");
    }
  }
  // Exactly one: the move adds "-1" to the name for the second it happened in, and the other four
  // names stay without a numbered partner.
  EXPECT_EQ(numbered, 1);
}

TEST_F(PrefsFileTest, EmptyFileIsAFreshStore) {
  // SQLite takes a file of zero bytes as a valid empty database, so this is a new store and not a
  // corrupt one.
  WriteBytes(file, "");
  LogCapture capture;
  auto prefs = Prefs::Open(file);
  ASSERT_NE(prefs, nullptr);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_TRUE(prefs->SetInt("Laps", 1));
  EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.db.corrupt-").empty());
}

TEST_F(PrefsFileTest, PathThatCannotBeOpenedIsAnErrorAndNothingMoves) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> make;  // returns the store path to open
    const char* kept;  // a file inside the folder that must stay as it was
  };
  // In these cases the path itself is unusable, which differs from a file with bad content: the
  // open gives null and one error, and nothing may be renamed or replaced, since what is in the
  // way is not a store.
  const Case cases[] = {
      {"a directory in the way",
       [](const fs::path& folder) {
         fs::create_directory(folder / "prefs.db");
         WriteBytes(folder / "prefs.db" / "inside", "kept");
         return folder / "prefs.db";
       },
       "prefs.db/inside"},
      {"a file where a folder should be",
       [](const fs::path& folder) {
         WriteBytes(folder / "omnibus", "kept");
         return folder / "omnibus" / "prefs.db";
       },
       "omnibus"},
      {"a device", [](const fs::path&) { return fs::path("/dev/null"); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir folder;
    const fs::path store = c.make(folder.path());
    LogCapture capture;
    EXPECT_EQ(Prefs::Open(store), nullptr);
    const std::vector<LogLine> errors = LinesAt(capture, LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find(store.string()), std::string::npos) << errors[0].text;
    EXPECT_TRUE(LinesAt(capture, LogLevel::Warning).empty());
    EXPECT_TRUE(FilesStartingWith(folder.path(), "prefs.db.corrupt-").empty());
    if (c.kept) {
      EXPECT_EQ(ReadBytes(folder / c.kept), "kept");
    }
  }
  // A device renamed or replaced by a fresh store would no longer be a character file.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(PrefsFileTest, ReadOnlyFileReadsButRefusesChangesLoudly) {
  {
    // Written and closed while the file can still be changed; the protection comes afterwards.
    auto prefs = Prefs::Open(file);
    prefs->SetInt("Laps", 3);
  }
  const std::string bytes = ReadBytes(file);
  ReadOnlyFile readOnly(file);
  if (!readOnly.Done()) GTEST_SKIP() << "cannot make a file read-only here";

  LogCapture capture;
  auto prefs = Prefs::Open(file);
  ASSERT_NE(prefs, nullptr);
  EXPECT_TRUE(prefs->IsReadOnly());
  EXPECT_EQ(prefs->GetInt("Laps"), 3);
  EXPECT_TRUE(capture.Lines().empty());

  EXPECT_FALSE(prefs->SetInt("Laps", 5));
  EXPECT_FALSE(prefs->DeleteAll());
  const std::vector<LogLine> errors = LinesAt(capture, LogLevel::Error);
  // One for each refused change, the set and the delete.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].text.find(file.string()), std::string::npos) << errors[0].text;
  // A refused set must not change the value in memory either, or reads would disagree with the
  // file until the next open.
  EXPECT_EQ(prefs->GetInt("Laps"), 3);
  EXPECT_EQ(ReadBytes(file), bytes);
}

// Sets or unsets one variable for the test and restores it afterwards.
class ScopedEnv {
 public:
  // The old value is copied before setenv, which may invalidate the pointer from getenv. No value
  // means unset, which differs from an empty string. The name is kept as a pointer, so it must
  // outlive the object; a literal does. The environment belongs to the whole process, so other
  // threads see the change.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that did not exist before is removed again, not left behind as empty.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly over a later change.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PrefsDefaultPathTest, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* name;
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    fs::path expected;
  };
  // An unset, empty or relative data home falls back to .local/share under the home folder, and an
  // absolute one is enough without a home. With neither usable the path is empty.
  const Case cases[] = {
      {"data home set", "/data", "/home/ada", "/data/omnibus/prefs.db"},
      {"data home empty", "", "/home/ada", "/home/ada/.local/share/omnibus/prefs.db"},
      {"data home unset", std::nullopt, "/home/ada", "/home/ada/.local/share/omnibus/prefs.db"},
      {"data home relative", "data", "/home/ada", "/home/ada/.local/share/omnibus/prefs.db"},
      {"data home without home", "/data", std::nullopt, "/data/omnibus/prefs.db"},
      {"neither", std::nullopt, std::nullopt, fs::path()},
      {"empty home", "", "", fs::path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both are restored at the end of each round, so one case does not leak into the next.
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(Prefs::DefaultPath(), c.expected);
  }
}

TEST(PrefsDefaultPathTest, OpeningNoPathIsAnError) {
  LogCapture capture;
  // An empty path is what DefaultPath() returns without a usable folder, so passing that result
  // straight to Open ends in null and one logged error.
  EXPECT_EQ(Prefs::Open(fs::path()), nullptr);
  EXPECT_EQ(LinesAt(capture, LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace engine
