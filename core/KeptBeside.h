#pragma once

#include <string>
#include <string_view>

namespace corvalen {

// A lap data file about to be written from a run that lacks some of its rows (the program ended
// after the file took a change and before the run database did) is kept first: copied beside it
// as "<stem>.set-aside-<stamp><extension>" (never over another file), so the next save, which
// replaces the file with the run's rows, loses nothing. Returns the copy's path; empty when the
// file holds no whole line `contents` lacks, does not exist, or could not be copied.
std::string KeepBesideIfItHoldsMore(const std::string& path, std::string_view contents,
                                    const std::string& stamp);

}  // namespace corvalen
