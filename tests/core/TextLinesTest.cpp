/*
 * Pins down how file bytes become lines and numbers. Of the two integer readers, one takes the
 * whole text as a number or refuses it, the other takes the digits it begins with and ignores the
 * rest. Failure is an empty optional, so a real 0 stays distinct from unreadable text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/IntText.h"
#include "core/TextLines.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

using Lines = std::vector<std::string>;

// CR and LF make one end only in that order: in "a\n\rb" the LF closes "a", then the CR closes an
// empty line.
TEST(SplitLines, EndsLinesAtCrLfLoneCrOrLoneLf) {
  const struct {
    const char* name;
    // A std::string built with its length, since a C string would end at the NUL: all 9 bytes
    // reach the splitter, which still returns the "b" begun before it.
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

// One past either 32-bit limit gives no value rather than a clamped one.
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

// Unlike TextToInt, numbers too large for 32 bits clamp to the nearer limit.
TEST(LeadingInteger, ReadsWhatAFormattedScanReads) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"45s", 45},
      {"  -3x", -3},
      {"+7", 7},
      {"x45", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},
      {"\t12", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.value) << '"' << c.text << '"';
}

// Settings files are read whole but never waited on: what is not a regular file is unreadable,
// and a file is read only up to the bound for what it holds.
TEST(ReadWholeFile, RegularFilesOnlyAndUpToTheBound) {
  test::TempDir dir;
  dir.Write("plain.txt", "abcdef");
  EXPECT_EQ(ReadWholeFile(dir.File("plain.txt"), 100), "abcdef");
  EXPECT_EQ(ReadWholeFile(dir.File("plain.txt"), 4), "abcd");
  // Nothing writes to this FIFO, so an ordinary blocking open for reading would hang the test
  // here.
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(ReadWholeFile(dir.File("fifo"), 100).has_value());
  EXPECT_FALSE(ReadWholeFile(dir.Path(), 100).has_value()) << "a folder";
  EXPECT_FALSE(ReadWholeFile(dir.File("missing"), 100).has_value());
  EXPECT_FALSE(ReadWholeFile("", 100).has_value());
}

}  // namespace
}  // namespace corvalen
