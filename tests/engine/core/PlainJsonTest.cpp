/*
 * Holds the quick JSON reader to the full nlohmann parser: whatever it accepts must give the same
 * document, and whatever it refuses must leave the output alone. Both sides are compared as dumped
 * text, over the asset and fixture files and over hand-picked edge cases.
 */
#include "engine/core/PlainJson.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Resources.h"

namespace {

using Json = nlohmann::json;

// The full parser's document, written out with every number's kind (5, 5.0, -5 differ).
std::string FullParse(const std::string& text) { return Json::parse(text).dump(); }

TEST(PlainJsonTest, EveryShippedFileReadsAsTheFullParserReadsIt) {
  int files = 0;
  for (const char* root : {OMNIBUS_TEST_ASSETS, OMNIBUS_TEST_FIXTURES}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".json") continue;
      const auto text = engine::ReadFile(entry.path());
      ASSERT_TRUE(text) << entry.path();
      Json document;
      if (!engine::ReadPlainJson(*text, document, 512)) continue;  // left to the full parser
      ++files;
      // Compares dumps because nlohmann's own equality treats 5 and 5.0 as the same number.
      EXPECT_EQ(document.dump(), FullParse(*text)) << entry.path();
    }
  }
  // Refused files are skipped above, so without this floor a reader that refused everything would
  // pass.
  EXPECT_GT(files, 50) << "the scenes, templates and layouts take the quick path";
}

TEST(PlainJsonTest, NumbersStringsAndKeysComeOutAsTheFullParserMakesThem) {
  // Includes the limits of 64-bit integers and a repeated key, where the full parser keeps the
  // last value.
  const char* texts[] = {
      "0", "-0", "-0.0", "7", "-7", "18446744073709551615", "-9223372036854775808", "0.1", "1e5", "1E+2",
      "-1.5e-3", "2.5E-308", "1.7976931348623157e308", "123456789.123456789", "3.0", "true", "false", "null",
      "\"\"", R"("a\"b\\c\/d\be\ff\ng\rh\ti")", "[]", "{}", "[[], {}, [[1]]]", R"({"b": 1, "a": [1, 2.5, "x"], "c": {}})",
      R"({"k": 1, "k": 2})", R"("\u00e9t\u00C9 \u20ac \ud83d\ude8c \u0000 \u0041")", " \t\r\n[1 , 2]\n ", R"({"nested": {"deeper": {"deepest": [true, null]}}})",
  };
  for (const char* text : texts) {
    Json document;
    ASSERT_TRUE(engine::ReadPlainJson(text, document, 512)) << text;
    EXPECT_EQ(document.dump(), FullParse(text)) << text;
  }
}

TEST(PlainJsonTest, WhatItDoesNotTakeIsLeftToTheFullParser) {
  const std::string deep = std::string(513, '[') + std::string(513, ']');
  const std::string deepest = std::string(512, '[') + std::string(512, ']');
  // Some of these are valid JSON that the quick reader still declines, such as raw UTF-8 bytes in
  // a string. 18446744073709551616 is one past the largest unsigned 64-bit integer, and 1e400 is
  // beyond the range of a double.
  const char* refused[] = {
      "",           " ",          "[1,]",        "{\"a\" 1}",     "{\"a\": 1,}", "01",        "1.",         ".5",
      "+1",         "1e",         "-",           "--1",           "tru",         "nul",       "[1] 2",      "\"open",
      "\"a\\x\"",   "\"\\u00g9\"", "\"\\ud83d\"", "\"\\ude8c\"", "\"\\ud83d\\u0041\"", "\"\\u12\"", "\"caf\xc3\xa9\"", "\"tab\there\"", "1e400",     "-1e400",    "1e-400",
      "18446744073709551616", "-9223372036854775809", "\xef\xbb\xbf{}", "{\"a\": }", "[",
  };
  for (const char* text : refused) {
    // A marker value, so a refusal that had already written part of a document would show.
    Json document = "untouched";
    EXPECT_FALSE(engine::ReadPlainJson(text, document, 512)) << text;
    EXPECT_EQ(document, "untouched") << text;
  }
  Json document;
  EXPECT_FALSE(engine::ReadPlainJson(deep, document, 512)) << "one level past the limit";
  EXPECT_TRUE(engine::ReadPlainJson(deepest, document, 512)) << "at the limit";
}

}  // namespace
