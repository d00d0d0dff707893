#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Settings.h"

namespace corvalen {

// Only the default name itself is looked up beside the program; any other setting is a path of
// its own (absolute, or relative to the current directory).
std::string WordListPath(const std::string& setting, const std::string& defaultName,
                         const std::string& programFolder);

// The entries of one word list file, one per line, blanks kept; nothing when it cannot be read.
std::optional<std::vector<std::string>> ReadWordList(const std::string& path);

struct WordLists {
  std::vector<std::string> drivers;
  std::vector<std::string> comments;
};

// Refills both lists from their files; a list whose file cannot be read keeps its entries.
void ReadWordLists(const Settings& settings, WordLists& lists);

}  // namespace corvalen
