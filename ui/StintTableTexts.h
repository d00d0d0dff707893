#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/StintBook.h"

namespace corvalen {

// The texts of the stint table and the drivers' totals, cell by cell: the Stints window, its copy
// and the results sheet show the same words.
struct StintTableTexts {
  static QStringList StintHeaders();
  static QStringList TotalsHeaders();
  static std::vector<QStringList> StintRows(const std::vector<Stint>& stints);
  // A driver under the minimum drive time is marked once the run has ended (`ended`): during the
  // race every driver starts under it.
  static std::vector<QStringList> TotalsRows(const std::vector<DriverTotals>& drivers, bool ended);

  // A drive time, which may run past the 24 days a lap time can hold.
  static QString DriveTime(int64_t ms);
  static QString DriverName(const std::string& driver);
  // The driver's colour, as the lap chart draws it.
  static QColor Colour(int driverIndex);
  // The place of `driver` among the drivers in the order they first drove; 0 when absent.
  static int IndexOf(const std::vector<DriverTotals>& drivers, const std::string& driver);
};

}  // namespace corvalen
