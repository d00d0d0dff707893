#include "core/CsvExport.h"

#include <string_view>

#include "core/TimeText.h"

namespace corvalen {
namespace {

// "-12", "+3.5": a plain decimal number, which a spreadsheet reads as that number and nothing else.
bool IsPlainNumber(const std::string& text) {
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  const std::size_t digitsAt = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digitsAt) return false;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fractionAt = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == fractionAt) return false;
  }
  return i == text.size();
}

// Spreadsheets run a cell that begins with one of these as a formula ("=HYPERLINK(...)", "@SUM",
// "-2+3"), so such a text goes out behind an apostrophe, which they take as "this is text" and
// do not show. Numbers stay numbers.
bool WouldRun(const std::string& text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos)
    return false;
  return !IsPlainNumber(text);
}

void AppendField(std::string& out, const std::string& raw) {
  const std::string value = WouldRun(raw) ? "'" + raw : raw;
  if (value.find_first_of(",\"\r\n") == std::string::npos) {
    out += value;
    return;
  }
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string Seconds(const std::string& lapTime) {
  const int32_t ms = ParseDuration(lapTime);
  if (ms < 0) return {};
  std::string millis = std::to_string(ms % 1000);
  millis.insert(0, 3 - millis.size(), '0');
  return std::to_string(ms / 1000) + "." + millis;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

std::string FormatCsv(const LapTable& table,
                      const std::function<std::string(const std::string&)>& utf8) {
  std::string out = "lap,time of day,split time,lap time,lap seconds,driver,comment\r\n";
  for (int r = 0; r < table.Last(); ++r) {
    const LapRecord& row = table.Row(r);
    const std::string fields[] = {Trimmed(row.lap), utf8(row.time),       row.split,
                                  row.lapTime,      Seconds(row.lapTime), utf8(row.driver),
                                  utf8(row.comment)};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      if (i) out += ',';
      AppendField(out, fields[i]);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace corvalen
