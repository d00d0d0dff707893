/*
 * Puts a lap time into words by rounding it to tenths, splitting that into minutes, seconds and
 * one tenth, and wording each part from two small tables.
 */
#include "core/SpokenLap.h"

#include <algorithm>

namespace corvalen {
namespace {

const char* const kOnes[] = {"zero",    "one",     "two",       "three",    "four",
                             "five",    "six",     "seven",     "eight",    "nine",
                             "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                             "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty",
                             "sixty", "seventy", "eighty", "ninety"};

// 0 to 999 in words.
std::string Words(int n) {
  // The remainder goes through Words again: 245 gives "two hundred forty-five", and 200 stops at
  // "two hundred".
  if (n >= 100) {
    const int rest = n % 100;
    return std::string(kOnes[n / 100]) + " hundred" + (rest ? " " + Words(rest) : "");
  }
  if (n < 20) return kOnes[n];
  return std::string(kTens[n / 10]) + (n % 10 ? std::string("-") + kOnes[n % 10] : "");
}

// The seconds after the minutes, as they are said on a clock: "oh five", "twenty-three".
std::string ClockSeconds(int s) {
  if (s == 0) return "oh oh";
  if (s < 10) return std::string("oh ") + kOnes[s];
  return Words(s);
}

}  // namespace

std::string SpokenLapTime(int32_t ms, const std::string& driver) {
  if (ms < 0) return {};
  // Rounding comes before the split so that a carry reaches the minutes: 59950 ms is 600 tenths,
  // said as "one oh oh point zero". The 64-bit sum keeps the added 50 from overflowing.
  const int64_t tenths = (int64_t{ms} + 50) / 100;
  const int tenth = static_cast<int>(tenths % 10);
  const int64_t seconds = tenths / 10;
  // Held at 999, the most Words is written for; an int32_t of milliseconds can reach 35791
  // minutes.
  const int minutes = static_cast<int>(std::min<int64_t>(seconds / 60, 999));
  std::string text = minutes == 0 ? Words(static_cast<int>(seconds))
                                  : Words(minutes) + " " + ClockSeconds(seconds % 60);
  text += std::string(" point ") + kOnes[tenth];
  return driver.empty() ? text : driver + ", " + text;
}

}  // namespace corvalen
