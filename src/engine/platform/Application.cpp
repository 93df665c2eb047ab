#include "engine/platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {

std::vector<std::string>& Opener() {
  static std::vector<std::string> command{"xdg-open"};
  return command;
}

}  // namespace

void Application::Quit() {
  if (Engine::Exists()) Engine::Current().Quit();
}

bool Application::IsOpenableUrl(std::string_view url) {
  // scheme = letter *( letter / digit / "+" / "-" / "." ) ":" , then at least one character.
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= url.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t k = 1; k < colon; ++k) {
    const unsigned char c = static_cast<unsigned char>(url[k]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  for (const char ch : url) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 0x7f) return false;
  }
  return true;
}

bool Application::OpenURL(std::string_view url) {
  const std::string address(url);
  if (!IsOpenableUrl(address)) {
    Log::Error("Not an address to open: \"" + address + "\"");
    return false;
  }
  const std::vector<std::string>& command = Opener();
  if (command.empty()) {
    Log::Info("Address not opened (no opener here): " + address);
    return false;
  }
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(const_cast<char*>(address.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (failed != 0) {
    Log::Error("Could not start " + command.front() + " to open " + address + ": " + std::strerror(failed));
    return false;
  }
  Log::Info("Opening " + address);
  // The opener may run as long as it likes; a waiter of its own collects it when it ends, so
  // it never lingers as a zombie and the game never waits for it.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

void Application::SetUrlOpener(std::vector<std::string> command) { Opener() = std::move(command); }

const std::vector<std::string>& Application::UrlOpener() { return Opener(); }

}  // namespace engine
