#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvalen {

// Durations in milliseconds written as "HH:MM:SS.mmm"; "--:--:--.---" for a negative one.
// From 100 hours on, every hour digit is written ("100:00:00.000"), which ParseDuration does not read.
std::string FormatDuration(int32_t ms);

// Reads a time text back: the milliseconds, or -1 to -4 for the first unreadable or negative field
// (hours, minutes, seconds, milliseconds). Fields are taken by position, separators ignored, and
// minutes and seconds are not range-checked.
int32_t ParseDuration(std::string_view text);

}  // namespace corvalen
