#pragma once

#include <QByteArray>
#include <QFont>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "core/LapChartPoints.h"

namespace corvalen {

class StintBook;
struct DriverFigures;
class LapTable;

// The results sheet of a run, a PDF to hand round after the race: the run's date and start, the
// driver summary, the stints and the drivers' totals, the lap chart and the lap list, over as
// many pages as they take. Its contents are copied from the run on the window's thread; the
// painting and the writing take no part of the run and may go on any thread.
struct ResultsSheet {
  struct Table {
    QStringList headers;
    std::vector<QStringList> rows;
    std::vector<int> colours;  // a driver's colour index per row; empty: no swatches
    std::vector<int> textColumns;  // written from the left; the others are figures, on the right
  };

  QString title;
  QString started;  // the date and the start's time of day
  Table summary, stints, totals, laps;
  LapChartPoints chart;
  QFont font;          // the window's face, sized by the sheet
  QPageSize pageSize;  // A4, or Letter where the locale measures in inches

  // A copy of the run as it is now: its rows, its drivers' figures and the stints `book` keeps.
  // `ended`: the run is not running, and the drivers under the minimum drive time are marked.
  static ResultsSheet Of(const LapTable& table, const std::vector<DriverFigures>& figures,
                         StintBook& book, bool ended);
  // A4 or Letter, by the measurement system of the locale.
  static QPageSize PageSizeFor(const QLocale& locale);

  // The PDF's bytes.
  QByteArray Paint() const;
  // Paints the sheet and replaces `path` with it as a whole; false when it could not be written.
  bool Write(const std::string& path) const;
};

}  // namespace corvalen
