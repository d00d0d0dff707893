#pragma once

#include <cstdint>
#include <string>

namespace corvalen {

// A lap time as a person takes it in at once, in the words a speech engine reads: tenths of a
// second, rounded; under a minute the seconds ("forty-five point seven"), from a minute on the
// minutes and the two digits of the seconds ("one twenty-three point four", "one oh five point
// two"). The driver's name, when there is one, comes first. Empty for a time that is none
// (negative).
std::string SpokenLapTime(int32_t ms, const std::string& driver);

}  // namespace corvalen
