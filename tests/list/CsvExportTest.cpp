/*
 * Pins the exact text FormatCsv makes of a lap table: a header, then a row for each finished lap,
 * with CRLF after each record. Fields are quoted where they hold a quote, comma or line break, and
 * inner quotes are doubled.
 */
#include "list/CsvExport.h"

#include "tests/list/ListFixture.h"

namespace corvalen {
namespace {

class CsvExportTest : public test::ListFixture {};

// Leaves texts unchanged, so the expected bytes show the formatter's work alone.
std::string Same(const std::string& text) { return text; }

TEST_F(CsvExportTest, ByteExactWithQuotingWhereNeeded) {
  host.clock = "9:05:01";
  sw.SetCurrentDriver("Al \"Flash\" Diaz");
  sw.SetPendingComment("dry, warm");
  Run({83456});
  sw.SetCurrentDriver("Kim");
  sw.SetPendingComment("line\nbreak");
  // The lap time is the difference of the splits: 150.000 - 83.456 = 66.544 seconds.
  sw.LapCapture(150000);
  EXPECT_EQ(FormatCsv(sw.Table(), &Same),
            "lap,time of day,split time,lap time,lap seconds,driver,comment\r\n"
            "0,9:05:01,00:00:00.000,00:00:00.000,0.000,\"Al \"\"Flash\"\" Diaz\",\"dry, warm\"\r\n"
            "1,9:05:01,00:01:23.456,00:01:23.456,83.456,\"Al \"\"Flash\"\" Diaz\",\r\n"
            "2,9:05:01,00:02:30.000,00:01:06.544,66.544,Kim,\"line\nbreak\"\r\n");
}

TEST_F(CsvExportTest, HeaderAloneWithoutFinishedLapsAndTextsTurnedToUtf8) {
  EXPECT_EQ(FormatCsv(sw.Table(), &Same),
            "lap,time of day,split time,lap time,lap seconds,driver,comment\r\n");
  sw.SetCurrentDriver("x");
  Run({1000});
  const std::string csv = FormatCsv(sw.Table(), [](const std::string& t) { return "<" + t + ">"; });
  EXPECT_NE(csv.find(",<x>,"), std::string::npos) << csv;
}

}  // namespace
}  // namespace corvalen
