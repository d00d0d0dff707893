/*
 * Holds duration writing and reading to one fixed-width text, then runs them against each other.
 * The reader works by character position, so the round trip is checked only up to 99:59:59.999; a
 * third hour digit would shift the later fields.
 */
#include <gtest/gtest.h>

#include "core/TimeText.h"

namespace corvalen {
namespace {

struct FormatCase {
  int32_t ms;
  const char* text;
};

// 83456 ms is 1 x 60000 + 23 x 1000 + 456, hence 00:01:23.456. Negative input gives dashes, which
// ParseDuration in turn reads as -1.
TEST(FormatDuration, WritesHoursMinutesSecondsMillis) {
  const FormatCase cases[] = {
      {0, "00:00:00.000"},
      {-1, "--:--:--.---"},
      {INT32_MIN, "--:--:--.---"},
      {83456, "00:01:23.456"},
      {59999, "00:00:59.999"},
      {60000, "00:01:00.000"},
      {3600000, "01:00:00.000"},
      {359999999, "99:59:59.999"},
      // Past the two-digit field every hour digit is written.
      {360000000, "100:00:00.000"},
      {INT32_MAX, "596:31:23.647"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.ms), c.text) << c.ms;
}

struct ReadCase {
  const char* name;
  const char* text;
  // The duration, or a code for the first field that cannot be read: -1 hours, -2 minutes, -3
  // seconds, -4 millis.
  int32_t ms;
};

// Outer blanks go before positions are counted. Fields are summed without range checks: 99 x 60000
// + 99 x 1000 + 999 = 6039999.
TEST(ParseDuration, ReadsFieldsByPosition) {
  const ReadCase cases[] = {
      {"plain", "00:01:23.456", 83456},
      {"outer blanks removed", "  00:01:23.456  ", 83456},
      {"control characters trimmed", "\t00:01:23.456\r\n", 83456},
      {"separators not looked at", "00-01-23,456", 83456},
      {"one-digit hour reads the colon", "1:02:03.004", -1},
      {"seconds field empty", "00:01", -3},
      {"millis field empty", "00:00:00", -4},
      {"empty text", "", -1},
      {"only blanks", "   ", -1},
      {"negative time text", "--:--:--.---", -1},
      {"two-digit millis not scaled", "00:00:00.12", 12},
      {"minutes and seconds not range-checked", "00:99:99.999", 6039999},
      {"anything after position 12 ignored", "00:00:01.000xyz", 1000},
      {"sign allowed", "+1:00:00.000", 3600000},
      {"negative minutes", "00:-1:00.000", -2},
      {"letter in seconds", "00:00:a0.000", -3},
      {"letter in millis", "00:00:00.0x0", -4},
      {"blank inside a field after digits", "0 :00:00.000", -1},
      {"leading blank inside a field", "00: 1:00.000", 60000},
      {"largest readable", "99:59:59.999", 359999999},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDuration(c.text), c.ms) << c.name;
}

TEST(ParseDuration, ReadsBackEveryFormattedDuration) {
  // A prime stride visits every field value many times without a full 360-million sweep.
  for (int64_t ms = 0; ms <= 359999999; ms += 997) {
    // ASSERT ends the test at the first mismatch, instead of reporting some 360,000 of them.
    ASSERT_EQ(ParseDuration(FormatDuration(static_cast<int32_t>(ms))), ms);
  }
  // Every millisecond of the first 100 seconds, including the carry from 59.999 into the minutes.
  for (int32_t ms = 0; ms < 100000; ++ms) ASSERT_EQ(ParseDuration(FormatDuration(ms)), ms);
  // The stride's last stop is 359999751, so the upper end needs its own check.
  EXPECT_EQ(ParseDuration(FormatDuration(359999999)), 359999999);
}

}  // namespace
}  // namespace corvalen
