/*
 * Turns a run into a paged PDF in two steps. Of() copies tables, texts, chart points and page size
 * into a ResultsSheet; Paint() then lays them out from that copy alone, and Write() hands the
 * bytes to an atomic file write. PageFlow does the layout: it keeps one downward position in the
 * writer's dots, which headings, text lines, tables and the chart advance, and starts a new page
 * when the next piece would pass the bottom. The order of the calls in Paint() is the order of the
 * document.
 */
#include "ui/ResultsSheet.h"

#include <QBuffer>
#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "core/AtomicFile.h"
#include "core/StintBook.h"
#include "core/TimeText.h"
#include "core/LapStats.h"
#include "ui/LapChartDrawing.h"
#include "ui/StintTableTexts.h"
#include "ui/WindowLook.h"

namespace corvalen {
namespace {

constexpr int kDotsPerInch = 300;
constexpr double kMargin = 15.0;     // mm, on every side
constexpr double kChartHeight = 95;  // mm
// Column widths are measured on this many rows at most: a full run's rows all look alike.
constexpr int kMeasuredRows = 400;

// An inch is 25.4 mm, so the chart's 95 mm come to about 1122 dots at 300 per inch.
double Dots(double mm) { return mm / 25.4 * kDotsPerInch; }

// Writes down a page from the top, starting a new page where the next thing does not fit.
class PageFlow {
 public:
  PageFlow(QPdfWriter& writer, QPainter& painter, const QFont& font)
      : writer_(writer), painter_(painter), font_(font) {
    const QRectF page = writer.pageLayout().paintRectPixels(kDotsPerInch);
    // The painter's origin already lies inside the margins, so only the size of the printable area
    // is kept, not its offset.
    area_ = QRectF(0, 0, page.width(), page.height());
    y_ = area_.top();
    painter_.setFont(font_);
    // Measured against the writer, not the screen, so that the point size becomes dots at the
    // sheet's resolution.
    line_ = QFontMetricsF(font_, &writer_).height() * 1.25;
  }

  double Line() const { return line_; }
  const QRectF& Area() const { return area_; }

  // Room for `height` more from here, on this page or the next.
  double Take(double height) {
    // With the bottom at 3000 and y_ at 2950, a line of 60 would end at 3010, so it goes to the
    // top of a new page. A piece taller than a page breaks only if something is above it;
    // otherwise it would leave a blank page behind.
    if (y_ + height > area_.bottom() && y_ > area_.top()) NewPage();
    const double at = y_;
    y_ += height;
    return at;
  }
  // May pass the bottom without a page break; the next Take() or table row then starts the new
  // page.
  void Skip(double height) { y_ += height; }
  void NewPage() {
    writer_.newPage();
    y_ = area_.top();
  }

  void Heading(const QString& text, double scale = 1.3) {
    QFont bold = font_;
    bold.setBold(true);
    bold.setPointSizeF(font_.pointSizeF() * scale);
    const double height = QFontMetricsF(bold, &writer_).height() * 1.4;
    // A heading keeps a few lines of what it heads on its page.
    const double at = Take(height + line_ * 3) ;
    // The three lines were asked for only to force an early page break; the position goes back to
    // just below the heading so what follows can use them.
    y_ = at + height;
    painter_.setFont(bold);
    painter_.drawText(QRectF(area_.left(), at, area_.width(), height),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    painter_.setFont(font_);
  }

  void Text(const QString& text) {
    const double at = Take(line_);
    painter_.drawText(QRectF(area_.left(), at, area_.width(), line_), Qt::AlignLeft | Qt::AlignVCenter,
                      text);
  }

  void TableOf(const ResultsSheet::Table& table) {
    const int columns = static_cast<int>(table.headers.size());
    const QFontMetricsF metrics(font_, &writer_);
    const double swatch = table.colours.empty() ? 0 : line_ * 0.9;
    const double gap = line_ * 0.8;
    std::vector<double> widths(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) widths[c] = metrics.horizontalAdvance(table.headers[c]);
    // A later row with a wider text does not widen its column; the text is elided when it is
    // drawn.
    const int measured = std::min<int>(static_cast<int>(table.rows.size()), kMeasuredRows);
    for (int r = 0; r < measured; ++r)
      for (int c = 0; c < columns; ++c)
        widths[c] = std::max(widths[c], metrics.horizontalAdvance(table.rows[r][c]));
    // The swatch sits inside the first column, so its room is added before the total is taken.
    widths[0] += swatch;
    double total = gap * (columns - 1);
    for (double w : widths) total += w;
    // Too wide for the page: the widest columns give up room, their texts cut short.
    const double scale = total > area_.width() ? area_.width() / total : 1.0;
    for (double& w : widths) w *= scale;
    const double spacing = gap * scale;

    // Draws one line of cells; a negative `colour` means no swatch, as for the header.
    const auto row = [&](const QStringList& cells, int colour, bool header) {
      const double at = Take(line_);
      double x = area_.left();
      for (int c = 0; c < columns; ++c) {
        double left = x;
        if (c == 0 && colour >= 0) {
          painter_.fillRect(QRectF(x, at + line_ * 0.2, swatch * 0.7, line_ * 0.6),
                            StintTableTexts::Colour(colour));
          left += swatch;
        }
        const bool text = std::find(table.textColumns.begin(), table.textColumns.end(), c) !=
                          table.textColumns.end();
        // The swatch moves only the left edge; the right edge stays on the column's, so the
        // columns after it remain aligned.
        const QRectF cell(left, at, x + widths[c] - left, line_);
        painter_.drawText(cell, (text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                          metrics.elidedText(cells[c], Qt::ElideRight, cell.width()));
        x += widths[c] + spacing;
      }
      if (header) {
        // By now x is one gap past the last column, so the gap is taken off to end the rule at the
        // table's edge.
        painter_.drawLine(QPointF(area_.left(), at + line_), QPointF(x - spacing, at + line_));
      }
    };

    QFont bold = font_;
    bold.setBold(true);
    const auto header = [&] {
      painter_.setFont(bold);
      row(table.headers, -1, true);
      painter_.setFont(font_);
    };
    header();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      // Tested here, ahead of the Take() in row(), because a page break made there would leave the
      // new page without its header.
      if (y_ + line_ > area_.bottom()) {
        NewPage();
        header();
      }
      row(table.rows[r], table.colours.empty() ? -1 : table.colours[r], false);
    }
    Skip(line_);
  }

 private:
  QPdfWriter& writer_;
  QPainter& painter_;
  QFont font_;
  QRectF area_;
  double y_ = 0;
  double line_ = 0;
};

QString Time(int32_t ms) { return Local(FormatDuration(ms)); }

}  // namespace

QPageSize ResultsSheet::PageSizeFor(const QLocale& locale) {
  // Only the US system gives Letter; the British imperial one gets A4 like the metric one.
  return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                           : QPageSize::A4);
}

ResultsSheet ResultsSheet::Of(const LapTable& table, const std::vector<DriverFigures>& figures,
                              StintBook& book, bool ended) {
  ResultsSheet sheet;
  sheet.title = QStringLiteral("Results");
  // The start's time of day as the Lap list shows it; the date is the sheet's own.
  const QString start = table.Count() > 0 && table.Row(0).made == RowKind::Start
                            ? Local(table.Row(0).time)
                            : QStringLiteral("not started");
  sheet.started = QStringLiteral("Start %1, sheet of %2")
                      .arg(start, QLocale().toString(QDateTime::currentDateTime(),
                                                     QLocale::ShortFormat));

  sheet.summary.headers = {QStringLiteral("Driver"), QStringLiteral("Laps"),
                           QStringLiteral("Best"),   QStringLiteral("Average"),
                           QStringLiteral("Last"),   QStringLiteral("Gap")};
  // This order numbers the drivers: the summary, stints and totals all take their colour index
  // from it, so a driver has the same swatch in each.
  const std::vector<DriverTotals>& drivers = book.Drivers(table);
  sheet.summary.textColumns = {0};
  // Column numbers into the headers below: 9 and 6 are the Rules columns of StintHeaders() and
  // TotalsHeaders(), and must move with them.
  sheet.stints.textColumns = {0, 9};
  sheet.totals.textColumns = {0, 6};
  sheet.laps.textColumns = {1, 4, 5};
  for (const DriverFigures& f : figures) {
    sheet.summary.rows.push_back({StintTableTexts::DriverName(f.driver), QString::number(f.laps),
                                  Time(f.best), Time(f.average), Time(f.last), Time(f.gap)});
    sheet.summary.colours.push_back(StintTableTexts::IndexOf(drivers, f.driver));
  }

  const std::vector<Stint>& stints = book.Stints(table);
  sheet.stints.headers = StintTableTexts::StintHeaders();
  sheet.stints.rows = StintTableTexts::StintRows(stints);
  for (const Stint& s : stints) sheet.stints.colours.push_back(StintTableTexts::IndexOf(drivers, s.driver));
  sheet.totals.headers = StintTableTexts::TotalsHeaders();
  sheet.totals.rows = StintTableTexts::TotalsRows(drivers, ended);
  // Totals have one row per driver in the same order, so the row number is the colour index.
  for (std::size_t i = 0; i < drivers.size(); ++i) sheet.totals.colours.push_back(static_cast<int>(i));

  sheet.laps.headers = {QStringLiteral("Lap"),      QStringLiteral("Time"),
                        QStringLiteral("Split"),    QStringLiteral("Lap time"),
                        QStringLiteral("Driver"),   QStringLiteral("Comment")};
  // The lap table's colours stay empty, so its rows get no swatch and no room for one.
  sheet.laps.rows.reserve(static_cast<std::size_t>(table.Count()));
  for (int i = 0; i < table.Count(); ++i) {
    const LapRecord& row = table.Row(i);
    sheet.laps.rows.push_back({Local(row.lap).trimmed(), Local(row.time), Local(row.split),
                               Local(row.lapTime), Local(row.driver), Local(row.comment)});
  }

  sheet.chart = LapChartPoints::From(table, stints);
  sheet.font = WindowFont(12);
  // A size in points is needed: Heading() multiplies pointSizeF(), which is -1 for a font sized in
  // pixels.
  sheet.font.setPointSizeF(8.5);
  sheet.pageSize = PageSizeFor(QLocale());
  return sheet;
}

QByteArray ResultsSheet::Paint() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setTitle(title);
  writer.setCreator(QStringLiteral("Corvalen"));
  // Resolution, page size and margins are set before PageFlow is made, since it reads its area and
  // line height from the writer once.
  writer.setResolution(kDotsPerInch);
  writer.setPageSize(pageSize);
  writer.setPageMargins(QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Millimeter);
  QPainter painter(&writer);
  PageFlow flow(writer, painter, font);

  flow.Heading(title, 1.8);
  flow.Text(started);
  flow.Skip(flow.Line());
  flow.Heading(QStringLiteral("Driver summary"));
  flow.TableOf(summary);
  flow.Heading(QStringLiteral("Stints"));
  flow.TableOf(stints);
  flow.Heading(QStringLiteral("Drivers' totals"));
  flow.TableOf(totals);
  flow.Heading(QStringLiteral("Lap chart"));
  // Taken as one piece, so the chart is never split over two pages.
  const double top = flow.Take(Dots(kChartHeight));
  DrawLapChart(painter, QRectF(flow.Area().left(), top, flow.Area().width(), Dots(kChartHeight)),
               chart, font);
  flow.Skip(flow.Line());
  flow.Heading(QStringLiteral("Laps"));
  flow.TableOf(laps);
  // Ending the painter writes the rest of the PDF into the buffer; the bytes are not a whole
  // document before this.
  painter.end();
  return bytes;
}

bool ResultsSheet::Write(const std::string& path) const {
  // If no bytes come out, `path` is not touched. The view passed on borrows from `pdf`, which
  // lives until the write returns.
  const QByteArray pdf = Paint();
  return !pdf.isEmpty() &&
         WriteFileAtomically(path, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
}

}  // namespace corvalen
