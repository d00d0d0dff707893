/*
 * Tables of inputs and expected results for cutting text into lines and for reading a text as a
 * 32-bit number. Each row is checked on its own, and a failure prints the row's name or text.
 */
#include <gtest/gtest.h>

#include "base/IntText.h"
#include "base/TextLines.h"

namespace corvalen {
namespace {

using Lines = std::vector<std::string>;

// A line end closes a line and does not open another, so "a\nb\n" gives two lines, not three. The
// NUL case passes its length, 9, because a plain literal would already end at the NUL.
TEST(SplitLines, EndsLinesAtCrLfLoneCrOrLoneLf) {
  const struct {
    const char* name;
    std::string data;
    Lines lines;
  } cases[] = {
      {"empty data", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone LF", "a\nb\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"last line without an end", "a\r\nb", {"a", "b"}},
      {"blank line kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"only a line end", "\r\n", {""}},
      {"stops at NUL", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {"blanks kept", " a \r\n", {" a "}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.data), c.lines) << c.name;
}

// The whole text must be the number: blanks may lead but not follow. One past either 32-bit limit
// gives no value rather than a clamped one.
TEST(TextToInt, AcceptsLeadingBlanksAndOneSignOnly) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"30", 30},
      {" 30", 30},
      {"   -7", -7},
      {"+5", 5},
      {"0", 0},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"30 ", std::nullopt},
      {"3 0", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace corvalen
