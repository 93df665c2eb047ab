/*
 * Runs the prefs command as a separate program and checks its output, messages and exit codes: 0
 * for success, 1 for a failure such as a missing key, 2 for bad usage. A value set by one run is
 * read by a later one, so the tests show what the store file keeps and not what a process
 * remembers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

using Outcome = testing_support::ProgramOutcome;

// Runs `omnibus prefs ARGS...`, optionally with XDG_DATA_HOME set.
class PrefsCommandTest : public ::testing::Test {
 protected:
  // Puts the command word in front; without dataHome the environment map stays empty.
  Outcome Run(std::vector<std::string> args, std::optional<std::string> dataHome = std::nullopt) {
    args.insert(args.begin(), "prefs");
    std::map<std::string, std::optional<std::string>> environment;
    if (dataHome) environment["XDG_DATA_HOME"] = *dataHome;
    Outcome outcome = testing_support::RunOmnibus(args, environment);
    // Code -1 with no output is treated as a run that did not work at all, and its error text
    // becomes the failure message.
    if (outcome.code == -1 && outcome.out.empty()) ADD_FAILURE() << outcome.err;
    return outcome;
  }

  // The same with --prefs pointing at this test's store.
  Outcome RunOnStore(std::vector<std::string> args) {
    // The option goes in front of the subcommand, so set becomes prefs --prefs STORE set.
    args.insert(args.begin(), {"--prefs", store.string()});
    return Run(std::move(args));
  }

  testing_support::TempDir dir;
  fs::path store = dir / "prefs.db";
};

TEST_F(PrefsCommandTest, SetThenGetPrintsTheValue) {
  const Outcome set = RunOnStore({"set", "Laps", "int", "3"});
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out, "");
  const Outcome get = RunOnStore({"get", "Laps"});
  EXPECT_EQ(get.code, 0) << get.err;
  EXPECT_EQ(get.out, "3\n");
  EXPECT_EQ(get.err, "");
}

TEST_F(PrefsCommandTest, ValuesOfEachTypeReadBackAsWritten) {
  struct Case {
    const char* type;
    const char* value;
    const char* printed;
  };
  // The integers are the two ends of the 32-bit range. Floats print with up to nine significant
  // digits, enough to restore the same float, so 0.1 shows as 0.100000001. Negative values, and
  // the string -3, must not be taken for options.
  const Case cases[] = {
      {"int", "-2147483648", "-2147483648"}, {"int", "2147483647", "2147483647"},
      {"float", "0.1", "0.100000001"},       {"float", "-2.5e-3", "-0.00249999994"},
      {"float", "inf", "inf"},                {"string", "No Name", "No Name"},
      {"string", "", ""},                     {"string", "-3", "-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    // The same key changes type from row to row, so set must replace type and value together.
    ASSERT_EQ(RunOnStore({"set", "k", c.type, c.value}).code, 0);
    const Outcome get = RunOnStore({"get", "k"});
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, std::string(c.printed) + "\n");
  }
}

TEST_F(PrefsCommandTest, ListShowsKeyTypeAndValueSortedOneLineEach) {
  // The keys are stored in the reverse of the listed order, so the sorting shows. The tab in this
  // value is printed as a backslash and a t, which keeps it apart from the tabs between columns.
  ASSERT_EQ(RunOnStore({"set", "uname", "string", "Ada\tLovelace"}).code, 0);
  ASSERT_EQ(RunOnStore({"set", "music", "float", "0.5"}).code, 0);
  ASSERT_EQ(RunOnStore({"set", "Laps", "int", "3"}).code, 0);
  const Outcome list = RunOnStore({"list"});
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out, "Laps\tint\t3\nmusic\tfloat\t0.5\nuname\tstring\tAda\\tLovelace\n");

  EXPECT_EQ(RunOnStore({"reset"}).code, 0);
  const Outcome empty = RunOnStore({"list"});
  EXPECT_EQ(empty.code, 0);
  EXPECT_EQ(empty.out, "");
}

TEST_F(PrefsCommandTest, MissingKeyIsAFailure) {
  const Outcome get = RunOnStore({"get", "Laps"});
  EXPECT_EQ(get.code, 1);
  EXPECT_EQ(get.out, "");
  EXPECT_NE(get.err.find("Laps"), std::string::npos) << get.err;
}

TEST_F(PrefsCommandTest, BadUsageExitsTwoWithAUsageLineAndStoresNothing) {
  // 3x, 3.0 and the leading space show that the whole text must fit the type. Two integers lie one
  // past either limit, and 1e39 overflows a float although inf itself is accepted. The empty row
  // runs with --prefs STORE and no subcommand.
  const std::vector<std::vector<std::string>> cases = {
      {"set", "Laps", "int", "3x"},
      {"set", "Laps", "int", "2147483648"},
      {"set", "Laps", "int", "-2147483649"},
      {"set", "Laps", "int", ""},
      {"set", "Laps", "int", "3.0"},
      {"set", "music", "float", "loud"},
      {"set", "music", "float", "1e39"},
      {"set", "music", "float", " 1"},
      {"set", "Laps", "double", "3"},
      {"set", "Laps", "int"},
      {"get"},
      {"get", "a", "b"},
      {"list", "extra"},
      {"frobnicate"},
      {},
      {"--verbose", "list"},
      {"list", "--prefs"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string joined;
    for (const std::string& arg : args) joined += "[" + arg + "]";
    SCOPED_TRACE(joined);
    const Outcome outcome = RunOnStore(args);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find("usage: omnibus prefs"), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(RunOnStore({"list"}).out, "");
}

TEST_F(PrefsCommandTest, HelpPrintsUsageAndSucceeds) {
  for (const char* flag : {"--help", "-h"}) {
    const Outcome help = Run({flag});
    EXPECT_EQ(help.code, 0);
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    EXPECT_EQ(help.out.rfind("usage: omnibus prefs", 0), 0u) << help.out;
  }
  // Help wins even after a complete get command, which would otherwise look up the key.
  EXPECT_EQ(Run({"get", "Laps", "--help"}).code, 0);
}

TEST_F(PrefsCommandTest, DoubleDashLetsAValueStartWithDashes) {
  ASSERT_EQ(RunOnStore({"set", "--", "uname", "string", "--help"}).code, 0);
  EXPECT_EQ(RunOnStore({"get", "uname"}).out, "--help\n");
}

TEST_F(PrefsCommandTest, WithoutPrefsOptionUsesTheDataHome) {
  const fs::path dataHome = dir / "data";
  ASSERT_EQ(Run({"set", "Laps", "int", "5"}, dataHome.string()).code, 0);
  EXPECT_TRUE(fs::is_regular_file(dataHome / "omnibus" / "prefs.db"));
  // Reads the file by its path, in the --prefs=PATH form and without the data home, which shows
  // that the first run wrote to this store.
  EXPECT_EQ(Run({"--prefs=" + (dataHome / "omnibus" / "prefs.db").string(), "get", "Laps"}).out, "5\n");
}

TEST_F(PrefsCommandTest, StoreThatCannotBeOpenedIsAFailure) {
  fs::create_directory(store);
  const Outcome list = RunOnStore({"list"});
  EXPECT_EQ(list.code, 1);
  EXPECT_NE(list.err.find(store.string()), std::string::npos) << list.err;
}

TEST_F(PrefsCommandTest, InvalidStoreIsMovedAsideWithAWarningAndTheCommandGoesOn) {
  {
    std::ofstream(store, std::ios::binary) << "not a store";
  }
  const Outcome set = RunOnStore({"set", "Laps", "int", "2"});
  EXPECT_EQ(set.code, 0);
  EXPECT_NE(set.err.find("warning: "), std::string::npos) << set.err;
  EXPECT_NE(set.err.find(".corrupt-"), std::string::npos) << set.err;
  // Answered by the fresh store that took the place of the invalid file.
  EXPECT_EQ(RunOnStore({"get", "Laps"}).out, "2\n");
}

}  // namespace
