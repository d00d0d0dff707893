/*
 * Times laps on a stopwatch with a fixed clock text, passes its table to FormatCsv and compares
 * the result byte for byte. The second argument converts each driver and comment text on its way
 * out; Same leaves them alone, so quoting and the formula guard show by themselves.
 */
#include "core/CsvExport.h"
#include "tests/core/ListFixture.h"

namespace corvalen {
namespace {

class CsvExportTest : public test::ListFixture {};

std::string Same(const std::string& text) { return text; }

TEST_F(CsvExportTest, ByteExactWithQuotingWhereNeeded) {
  host.clock = "9:05:01";
  sw.SetCurrentDriver("Al \"Flash\" Diaz");
  sw.SetPendingComment("dry, warm");
  // The pending comment goes to one row only, while the driver stays for the next, so row 1 has Al
  // again with no comment. Row 2's lap time is 150000 - 83456 = 66544 ms, written as 66.544.
  Run({83456});
  sw.SetCurrentDriver("Kim");
  sw.SetPendingComment("line\nbreak");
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
  // The marks around x show that the converter's result, not the stored text, is exported.
  const std::string csv = FormatCsv(sw.Table(), [](const std::string& t) { return "<" + t + ">"; });
  EXPECT_NE(csv.find(",<x>,"), std::string::npos) << csv;
}

// A text cell that a spreadsheet would run as a formula goes out behind an apostrophe; numbers,
// and texts that only hold such a character further in, go out as they are.
TEST_F(CsvExportTest, TextsThatWouldRunAsFormulasGetAnApostrophe) {
  // A sign followed by a plain number passes, as in "-12" and "+3.5"; "-" and "-.5" have no digit
  // after the sign and are guarded.
  const struct {
    const char* text;
    const char* cell;
  } cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+cmd", "'+cmd"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tindent", "'\tindent"},
      {"\rline", "\"'\rline\""},
      {"-12", "-12"},
      {"+3.5", "+3.5"},
      {"-", "'-"},
      {"-.5", "'-.5"},
      {"1-2", "1-2"},
      {"a=b", "a=b"},
      {"", ""},
  };
  host.clock = "=NOW()";
  for (const auto& c : cases) {
    // A new stopwatch for each case, so row 0 is the row with this case's texts.
    Stopwatch run{settings, host};
    run.Reset(0);
    run.SetCurrentDriver(c.text);
    run.SetPendingComment(c.text);
    run.LapCapture(0);
    run.LapCapture(1000);
    const std::string csv = FormatCsv(run.Table(), &Same);
    const std::string start = csv.substr(csv.find("\r\n") + 2);
    // The row's end is found by the start of row 1, since a quoted cell may itself hold line break
    // characters; the 2 keeps the CR LF.
    EXPECT_EQ(
        start.substr(0, start.find("\r\n1,") + 2),
        std::string("0,'=NOW(),00:00:00.000,00:00:00.000,0.000,") + c.cell + "," + c.cell + "\r\n")
        << c.text;
  }
}

}  // namespace
}  // namespace corvalen
