#include "core/SpokenLap.h"

#include <gtest/gtest.h>

namespace corvalen {
namespace {

TEST(SpokenLapTime, SaidAsARacerSaysIt) {
  const struct {
    int32_t ms;
    const char* driver;
    const char* said;
  } cases[] = {
      {83400, "", "one twenty-three point four"},
      {83449, "", "one twenty-three point four"},
      {83450, "", "one twenty-three point five"},  // tenths, rounded
      {65200, "", "one oh five point two"},
      {120000, "", "two oh oh point zero"},
      {45670, "", "forty-five point seven"},
      {9040, "", "nine point zero"},
      {59960, "", "one oh oh point zero"},  // rounds up into the next minute
      {0, "", "zero point zero"},
      {3725100, "", "sixty-two oh five point one"},  // an hour and more: the minutes in all
      {83400, "Bob Smith", "Bob Smith, one twenty-three point four"},
      {-1, "Bob", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SpokenLapTime(c.ms, c.driver), c.said) << c.ms;
}

}  // namespace
}  // namespace corvalen
