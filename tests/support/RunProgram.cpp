/*
 * Starts a child process with a chosen environment, waits for it and returns its exit code and
 * output. RunOmnibus puts the built executable in front of the arguments, and StoredValue uses
 * that to read one preference through the command line.
 */
#include "support/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/TempDir.h"

extern char** environ;

namespace testing_support {
namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ProgramOutcome RunProgram(const std::vector<std::string>& argvIn,
                          const std::map<std::string, std::optional<std::string>>& environment) {
  // posix_spawn wants writable char pointers, hence the copy. Neither `args` nor `variables` may
  // change once pointers into them are taken. The list must hold at least the program.
  std::vector<std::string> args = argvIn;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    // Drops every inherited variable the caller names, with or without a value; the next loop adds
    // back those with one. Given A="1" and B=nullopt, the child gets A=1 and no B.
    if (!environment.count(name)) variables.push_back(variable);
  }
  for (const auto& [name, value] : environment) {
    if (value) variables.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  // Output goes to files, so the child cannot block on a full pipe while this process waits. The
  // folder vanishes on return, so both files are read before that.
  TempDir dir;
  const auto outFile = dir / "stdout";
  const auto errFile = dir / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // Does not search PATH, so the first argument must be a path to the program.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ProgramOutcome outcome;
  if (spawned != 0) {
    outcome.err = "cannot run " + args[0];
    return outcome;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code and gives -1.
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = ReadBytes(outFile);
  outcome.err = ReadBytes(errFile);
  return outcome;
}

ProgramOutcome RunOmnibus(const std::vector<std::string>& args,
                          const std::map<std::string, std::optional<std::string>>& environment) {
  std::vector<std::string> argv{OMNIBUS_EXECUTABLE};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, environment);
}

std::string StoredValue(const std::filesystem::path& prefs, const std::string& key) {
  const ProgramOutcome got = RunOmnibus({"prefs", "--prefs", prefs.string(), "get", key});
  std::string value = got.out;
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return got.code == 0 ? value : "(absent)";
}

}  // namespace testing_support
