// Measures every bus the player can pick on a flat road and prints the handling table of
// docs/tuning.md; with --docs FILE it writes the table into that file between its markers.
//
//   build/release/tools/handling/omnibus_measure_buses [--docs docs/tuning.md] [--assets DIR]

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Handling.h"

namespace {

constexpr const char* kBegin = "<!-- measured: begin -->\n";
constexpr const char* kEnd = "<!-- measured: end -->";

bool WriteInto(const std::string& path, const std::string& table) {
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  std::string doc = text.str();
  const size_t begin = doc.find(kBegin);
  const size_t end = doc.find(kEnd);
  if (begin == std::string::npos || end == std::string::npos || end < begin) return false;
  doc.replace(begin + std::string(kBegin).size(), end - begin - std::string(kBegin).size(), table);
  std::ofstream(path) << doc;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string docs;
  std::string assets = OMNIBUS_HANDLING_ASSETS;
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    if (word == "--docs" && k + 1 < argc) {
      docs = argv[++k];
    } else if (word == "--assets" && k + 1 < argc) {
      assets = argv[++k];
    } else {
      std::fprintf(stderr, "usage: omnibus_measure_buses [--docs FILE] [--assets DIR]\n");
      return 2;
    }
  }
  std::vector<handling::Figures> rows;
  for (const std::string& bus : handling::ShippedBuses()) rows.push_back(handling::Measure(assets, bus));
  const std::string table = handling::Table(rows);
  std::fputs(table.c_str(), stdout);
  if (!docs.empty() && !WriteInto(docs, table)) {
    std::fprintf(stderr, "omnibus_measure_buses: %s has no %s ... %s markers\n", docs.c_str(), "<!-- measured: begin -->",
                 kEnd);
    return 1;
  }
  return 0;
}
