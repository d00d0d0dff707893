/*
 * Turns each word list setting into a path, reads that file up to a size bound and replaces the
 * list with its lines.
 */
#include "core/WordLists.h"

#include "core/TextLines.h"

namespace corvalen {

std::string WordListPath(const std::string& setting, const std::string& defaultName,
                         const std::string& programFolder) {
  // Joined without a separator, so programFolder must end in one.
  return setting == defaultName ? programFolder + setting : setting;
}

std::optional<std::vector<std::string>> ReadWordList(const std::string& path) {
  const auto data = ReadWholeFile(path, kWordListBytes);
  // An empty file passes this check and gives an empty list, which clears the old entries.
  if (!data) return std::nullopt;
  return SplitLines(*data);
}

void ReadWordLists(const Settings& settings, WordLists& lists) {
  if (auto words = ReadWordList(
          WordListPath(settings.DriversFile, DefaultDriversFile, settings.ProgramFolder)))
    lists.drivers = std::move(*words);
  if (auto words = ReadWordList(
          WordListPath(settings.CommentsFile, DefaultCommentsFile, settings.ProgramFolder)))
    lists.comments = std::move(*words);
}

}  // namespace corvalen
