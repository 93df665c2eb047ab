// Opening addresses and quitting: the address reaches the opener as one argument, never
// through a shell, and nothing waits for the opener.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/platform/Application.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace {

using engine::Application;

class ApplicationTest : public testing_support::EngineTest {
 protected:
  ~ApplicationTest() override { Application::SetUrlOpener({"xdg-open"}); }

  // An opener that writes its one argument (the address) into `file` after `delay` seconds.
  void OpenWith(const std::filesystem::path& file, const std::string& delay = "0") {
    Application::SetUrlOpener({"/bin/sh", "-c", "sleep " + delay + "; printf '%s' \"$1\" > \"$0\"", file.string()});
  }

  // The file's text once it exists (waits up to ten seconds for the opener to write it).
  static std::string WaitForFile(const std::filesystem::path& file) {
    for (int k = 0; k < 1000 && !std::filesystem::exists(file); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testing_support::TempDir dir;
};

TEST_F(ApplicationTest, TheAddressReachesTheOpenerAsOneArgumentWithNothingRead) {
  // What a shell would run or split stays text.
  const std::string address = "https://example.com/a?b=$(touch${IFS}x)&c=`id`;d='e'|f";
  const auto written = dir / "opened";
  OpenWith(written);
  ASSERT_TRUE(Application::OpenURL(address));
  EXPECT_EQ(WaitForFile(written), address);
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  EXPECT_TRUE(log.Contains("Opening " + address));
}

TEST_F(ApplicationTest, OpeningReturnsBeforeTheOpenerHasDone) {
  const auto written = dir / "opened";
  OpenWith(written, "1");
  ASSERT_TRUE(Application::OpenURL("https://example.com/"));
  EXPECT_FALSE(std::filesystem::exists(written));  // the opener is still asleep
  EXPECT_EQ(WaitForFile(written), "https://example.com/");
}

TEST_F(ApplicationTest, AddressesOfTheWrongShapeAreRefused) {
  const auto written = dir / "opened";
  OpenWith(written);
  for (const std::string address : {"", "example.com", "-x https://a", "https://a b", "https://a\nb", ":nothing",
                                    "1http://a", "https:"}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(Application::IsOpenableUrl(address));
    EXPECT_FALSE(Application::OpenURL(address));
  }
  EXPECT_TRUE(log.Contains("Not an address to open: \"example.com\""));
  for (const std::string address : {"https://example.com/privacy", "http://a", "mailto:team@example.com"}) {
    EXPECT_TRUE(Application::IsOpenableUrl(address)) << address;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(written));
}

TEST_F(ApplicationTest, WithoutAnOpenerOrWithAMissingOneNothingOpens) {
  Application::SetUrlOpener({});
  EXPECT_FALSE(Application::OpenURL("https://example.com/"));
  EXPECT_TRUE(log.Contains("Address not opened (no opener here): https://example.com/"));
  Application::SetUrlOpener({"/nonexistent/opener"});
  EXPECT_FALSE(Application::OpenURL("https://example.com/"));
  EXPECT_EQ(log.StartingWith("Could not start /nonexistent/opener to open https://example.com/: ").size(), 1u);
}

TEST_F(ApplicationTest, QuitEndsTheRunAtTheEndOfTheFrame) {
  EXPECT_FALSE(engine().quitRequested());
  Application::Quit();
  EXPECT_TRUE(engine().quitRequested());
}

}  // namespace
