#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "race/RaceManager.h"

namespace {

TEST(RaceManagerValuesTest, FormatTimeWritesMinutesSecondsHundredths) {
  struct Case {
    float time;
    const char* expected;
  };
  const Case cases[] = {
      {59.5f, "00:59:50"},
      {61.5f, "01:01:50"},
      {75.25f, "01:15:25"},
      {3600, "60:00:00"},
      {6000, "100:00:00"},  // minutes are not wrapped at 60
      {0, "00:00:00"},
      {1.999f, "00:01:99"},  // truncated, never rounded up to the next second
      // The product is taken in single precision: 0.29f * 100 is exactly 29 as a float but
      // 28.99999... in double, and 1.15f likewise.
      {0.29f, "00:00:29"},
      {1.15f, "00:01:15"},
      // Negative times: minutes floor, seconds and hundredths truncate and keep the sign.
      {-1.5f, "-01:-01:-50"},
      {-0.25f, "-01:00:-25"},
      {-75.25f, "-02:-15:-25"},
  };
  for (const Case& c : cases) EXPECT_EQ(RaceManager::FormatTime(c.time), c.expected) << "time " << c.time;
}

TEST(RaceManagerValuesTest, FormatTimeOfABrokenClockDoesNotOverflow) {
  EXPECT_EQ(RaceManager::FormatTime(std::numeric_limits<float>::quiet_NaN()), "00:00:00");
  // Saturated at the int range: the figure is wrong but finite.
  EXPECT_EQ(RaceManager::FormatTime(std::numeric_limits<float>::infinity()), "2147483647:07:47");
}

TEST(RaceManagerValuesTest, SetValueClampsACountIntoOneToTheLimit) {
  struct Case {
    int val, otherVal, expected;
  };
  const Case cases[] = {
      {6, 4, 4}, {9, 4, 4}, {3, 3, 3}, {2, 3, 2}, {1, 3, 1}, {0, 3, 1}, {-5, 3, 1}, {4, 0, 0}, {0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaceManager::SetValue(c.val, c.otherVal), c.expected) << c.val << ", " << c.otherVal;
  }
}

TEST(RaceManagerValuesTest, ReplaceStringRemovesEveryOccurrence) {
  struct Case {
    const char* value;
    const char* toRemove;
    const char* expected;
  };
  const Case cases[] = {
      {"PlayerBus(Clone)", "(Clone)", "PlayerBus"},
      {"Bus(Clone)(Clone)", "(Clone)", "Bus"},
      {"Bus", "(Clone)", "Bus"},
      // One pass from left to right: what the removal joins together stays.
      {"((Clone)Clone)", "(Clone)", "(Clone)"},
      {"aaa", "aa", "a"},
      {"", "x", ""},
      {"Bus", "", "Bus"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaceManager::ReplaceString(c.value, c.toRemove), c.expected) << c.value << " - " << c.toRemove;
  }
}

TEST(RaceManagerValuesTest, LineReaderSplitsAtEveryKindOfLineEnd) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Ann\r\nBo\n\nCy\n", {"Ann", "Bo", "", "Cy"}},
      {"Ann\rBo\rCy", {"Ann", "Bo", "Cy"}},
      {"Ann\r\n\r\nBo", {"Ann", "", "Bo"}},
      {"Ann\n\r", {"Ann", ""}},
      {"\n", {""}},
      {"", {}},
      {"  Ann Lee \t\n", {"  Ann Lee \t"}},
  };
  for (const Case& c : cases) {
    RaceManager::LineReader reader(c.text);
    std::vector<std::string> lines;
    while (auto line = reader.ReadLine()) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines) << "text '" << c.text << "'";
  }
}

}  // namespace
