/*
 * Builds the lap data file's text in memory, row by row, and puts a failed save's errno into
 * words; nothing here touches the disk.
 */
#include "core/LapFile.h"

#include <cerrno>
#include <cstring>

namespace corvalen {

void AppendLapLine(std::string& out, const LapRecord& row) {
  out += row.lap;
  out += ',';
  out += row.time;
  out += ',';
  out += row.split;
  out += ',';
  out += row.lapTime;
  out += ",\"";
  out += row.driver;
  out += "\",\"";
  out += row.comment;
  // Any change to this layout, line end included, makes rows of files already saved differ from
  // the run's when KeepBesideIfItHoldsMore compares whole lines.
  out += "\"\r\n";
}

std::string FormatLapFile(const LapTable& table) {
  const int rows = table.Count() - 1;
  std::string out;
  // An empty table gives -1 here, which the cast below would turn into a huge size.
  if (rows <= 0) return out;
  // One allocation for a typical row length, however long the run.
  out.reserve(static_cast<std::size_t>(rows) * 64);
  for (int r = 0; r < rows; ++r) AppendLapLine(out, table.Row(r));
  return out;
}

std::string SaveFailedMessage(const std::string& stamp) {
  return "Can not open SAVE file." + stamp + ".txt";
}

std::string SaveFailureCause(int error) {
  switch (error) {
    case 0:
      return {};
    case ENOSPC:
      return "the disk is full";
    case EDQUOT:
      return "the disk quota is used up";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "the disk is read-only";
    case ENOENT:
    case ENOTDIR:
      return "the folder does not exist";
    case EIO:
      return "the disk reported an error";
    case ENAMETOOLONG:
      return "the name is too long";
    default:
      // The returned string copies strerror's text, which a later call may overwrite.
      return std::strerror(error);
  }
}

}  // namespace corvalen
