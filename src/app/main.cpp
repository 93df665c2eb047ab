#include <cstdio>
#include <string>
#include <vector>

#include "app/Commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::puts("usage: omnibus <run|prefs> [options]");
    return 2;
  }
  if (args[0] == "prefs") return app::PrefsCommand({args.begin() + 1, args.end()});
  return 0;
}
