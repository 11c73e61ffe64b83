#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ImportTestSupport.h"
#include "db/Database.h"
#include "history/DataSource.h"
#include "import/ColumnAnalysis.h"
#include "import/ImportPipeline.h"
#include "import/ImportReport.h"
#include "import/LineReader.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using test::ImportSession;
using test::TradingDayIso;

ImportSummary ImportText(ImportSession& t, const std::string& path, int structure = 1) {
    t.Select(structure, path);
    const ColumnAnalysis a = AnalyzeImportFile(t.s, t.s.ImportPath);
    const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, a.ColumnTypes, t.s.Regional);
    EXPECT_TRUE(mapping) << "column entries refused";
    if (!mapping) return {};
    return RunImport(t.s, *mapping);
}

// A file as the program writes its text files: lines ended by CR LF, Windows-1252 (the dash 0x97).
std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (size_t p; (p = out.find("\u2014")) != std::string::npos;) out.replace(p, 3, "\x97");
    return out;
}

std::string Quote(const std::string& symbol, int day, const char* price = "10.5", const char* volume = "1000") {
    return symbol + "," + TradingDayIso(day) + "," + price + "," + volume + "\n";
}

// The demonstration sample's figures, found by reading the file with a short script of its
// own (Python): a line loads when it has four fields, a name, an ISO date and two numbers,
// and repeats no stock and date before it; the build's rules then applied by hand (days
// with more stocks than half the average, stocks with at least 0.9 of the average days,
// both limits in single precision), and the split rule walked newest first on what is kept.
// The generator's list of planted splits agrees: six, of which RGWP's is a pseudo split.
TEST(ImportReport, DemoSampleSummaryHasThePlantedDropsAndRejections) {
    const char* data = std::getenv("KORVALIN_TEST_DATA");
    if (!data) GTEST_SKIP() << "run through ctest";
    ImportSession t;
    const std::string sample = t.dir.file(kDemoSampleFile);
    fs::copy_file(std::string(data) + "/" + kDemoSampleFile, sample);
    const ImportSummary summary = ImportText(t, sample);
    ASSERT_TRUE(summary.completed);
    const DataQuality& q = summary.quality;
    EXPECT_EQ(q.linesRead, 38656);
    EXPECT_EQ(q.linesRejected, 6);
    EXPECT_EQ(q.linesRepeated, 0);
    EXPECT_EQ(q.history1Rows, 38650);
    EXPECT_EQ(q.history1Stocks, 126);
    EXPECT_EQ(q.history1Days, 320);
    EXPECT_EQ(q.rowsSkipped, 230);
    EXPECT_EQ(q.pricesNotPositive, 0);
    EXPECT_EQ(q.volumesNotPositive, 230);
    EXPECT_EQ(q.marketDaysKept, 312);
    EXPECT_EQ(q.marketDaysDropped, 8);
    EXPECT_EQ(q.stocksKept, 123);
    EXPECT_EQ(q.stocksDropped, 3);
    EXPECT_EQ(q.firstDroppedStocks, (std::vector<std::string>{"ESVR", "QUZY", "RSTG"}));
    EXPECT_EQ(q.historyRows, 38105);
    EXPECT_EQ(q.suspectedSplits, 5);
    EXPECT_EQ(q.suspectedSplitStocks, 5);

    const std::string rejectedPath = t.dir.file(kImportRejectedFile);
    EXPECT_EQ(summary.qualityText,
              "Import summary\n"
              "Lines read: 38656\n"
              "6 lines rejected \u2014 see " +
                  rejectedPath +
                  "\n"
                  "  duplicates dropped (a stock and trade date repeated in its file): 0\n"
                  "  beyond the length limits (line or stock name): 0\n"
                  "History1: 38650 rows, 126 stocks, 320 trading days\n"
                  "Rows skipped for a price or volume not above zero: 230 (price: 0, volume: 230)\n"
                  "Market days kept by the day limit: 312, dropped: 8\n"
                  "Stocks dropped by the minimum-days rule: 3 (ESVR, QUZY, RSTG); kept: 123\n"
                  "History: 38105 rows\n"
                  "Suspected splits not yet applied: 5 in 5 stocks (DNBJ 2023-07-07 x2, KJWO 2024-01-11 x2, "
                  "ORHM 2023-04-10 x2, WMAV 2023-08-30 x2, YTTU 2023-10-23 x1.5)\n");
    // The same text beside History.mdb, in the program's text format; the quick pass wrote no event.
    EXPECT_EQ(test::ReadAll(t.dir.file(kImportSummaryFile)), Crlf(summary.qualityText));
    EXPECT_EQ(test::Rows(t.s.HistoryDbPath, "SELECT COUNT(*) FROM SplitsEvents")[0][0], "0");
    EXPECT_EQ(test::Rows(t.s.HistoryDbPath, "SELECT COUNT(*) FROM History WHERE SplitsCoef <> 1")[0][0], "0");
    EXPECT_EQ(test::ReadAll(rejectedPath),
              Crlf("File\tLine\tReason\tText\n"
                   "DemoHist.txt\t1\titems do not match the column types\tSymbol,Date,Price,Volume\n"
                   "DemoHist.txt\t4028\titems do not match the column types\tWXYZ,2023-02-30,12.50,1000\n"
                   "DemoHist.txt\t9329\titems do not match the column types\tFARV,2023-04-19,n/a,1200\n"
                   "DemoHist.txt\t18082\titems do not match the column types\tVSDE,2023-07-31,17.25\n"
                   "DemoHist.txt\t25651\titems do not match the column types\tMJON,2023-10-25,21.10,3400,extra\n"
                   "DemoHist.txt\t35147\titems do not match the column types\tend of page 7\n"));
}

// Every reason a line is rejected, with its file name and line number; control characters
// escaped, a long line shortened. The next import replaces the list, an import that ends
// fatally leaves it (and History.mdb) as they were, and no temporary file stays behind.
// The summary is read by a person: under a decimal-comma locale the factors of the suspected
// splits carry the comma (the shipped sample itself is read with points whatever the locale).
TEST(ImportReport, SuspectedSplitFactorsUseTheUsersDecimalSeparator) {
    const char* data = std::getenv("KORVALIN_TEST_DATA");
    if (!data) GTEST_SKIP() << "run through ctest";
    const auto german = RegionalSettings::Named("de_DE");
    if (!german) GTEST_SKIP() << "no de_DE locale";
    ImportSession t;
    t.s.Regional = *german;
    const std::string sample = t.dir.file(kDemoSampleFile);
    fs::copy_file(std::string(data) + "/" + kDemoSampleFile, sample);
    const ImportSummary summary = ImportText(t, sample);
    ASSERT_TRUE(summary.completed);
    EXPECT_NE(summary.qualityText.find("YTTU 2023-10-23 x1,5)"), std::string::npos) << summary.qualityText;
    EXPECT_NE(summary.qualityText.find("DNBJ 2023-07-07 x2,"), std::string::npos) << summary.qualityText;
}

TEST(ImportReport, RejectedLinesAreListedAndReplacedByTheNextCompletedImport) {
    ImportSession t;
    std::string text;
    for (int d = 0; d < 6; ++d) text += Quote("AA", d) + Quote("BB", d);
    text += Quote("AA", 2, "11.0");                                        // line 13: repeated
    text += "CC,2024-01-02,x,100\n";                                       // 14: mismatch
    text += std::string(300, 'N') + "," + TradingDayIso(1) + ",10,100\n";  // 15: long name
    text += "Z\x1b[2J," + TradingDayIso(1) + ",1\n";                       // 16: escaped
    text += std::string(LineReader::MaxLineLength + 10, 'L') + "\n";       // 17: beyond the limit
    text += Quote("BB", 7, "0") + Quote("AA", 7, "5", "0");                // loaded, then skipped
    const std::string first = t.dir.write("q.csv", text);
    const ImportSummary summary = ImportText(t, first);
    ASSERT_TRUE(summary.completed);
    EXPECT_EQ(summary.linesRejected, 5);
    const std::string rejected = t.dir.file(kImportRejectedFile);
    EXPECT_EQ(summary.rejectedPath, rejected);
    const std::string expected = Crlf(
        "File\tLine\tReason\tText\n"
        "q.csv\t13\tstock and trade date repeated in the file\tAA," +
        TradingDayIso(2) +
        ",11.0,1000\n"
        "q.csv\t14\titems do not match the column types\tCC,2024-01-02,x,100\n"
        "q.csv\t15\tstock name beyond the length limit\t" +
        std::string(200, 'N') +
        "...\n"
        "q.csv\t16\titems do not match the column types\tZ\\x1b[2J," +
        TradingDayIso(1) +
        ",1\n"
        "q.csv\t17\tline beyond the length limit\t" +
        std::string(200, 'L') + "... (line of " + std::to_string(LineReader::MaxLineLength + 10) +
        " characters, beyond the limit)\n");
    EXPECT_EQ(test::ReadAll(rejected), expected);
    EXPECT_EQ(summary.quality.history1Rows, 14);
    EXPECT_EQ(summary.quality.rowsSkipped, 2);
    EXPECT_EQ(summary.quality.pricesNotPositive, 1);
    EXPECT_EQ(summary.quality.volumesNotPositive, 1);

    // A fatal end (no line loads) keeps the list of the History.mdb that stays.
    const std::string none = t.dir.write("none.csv", "A,2024-01-02,10,100,1\nA,2024-01-03,10,100,x\n");
    t.Select(1, none);
    const ColumnAnalysis a = AnalyzeImportFile(t.s, t.s.ImportPath);
    const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, a.ColumnTypes, t.s.Regional);
    ASSERT_TRUE(mapping);
    const std::string summaryBefore = test::ReadAll(t.dir.file(kImportSummaryFile));
    EXPECT_TRUE(RunImport(t.s, *mapping).fatal);
    EXPECT_EQ(test::ReadAll(rejected), expected);
    EXPECT_EQ(test::ReadAll(t.dir.file(kImportSummaryFile)), summaryBefore);

    // A clean import says so in the file instead of leaving the earlier list.
    std::string clean;
    for (int d = 0; d < 4; ++d) clean += Quote("AA", d);
    EXPECT_TRUE(ImportText(t, t.dir.write("clean.csv", clean)).completed);
    EXPECT_EQ(test::ReadAll(rejected), Crlf("No line was rejected.\n"));
    for (const auto& entry : fs::directory_iterator(t.dir.path()))
        EXPECT_EQ(entry.path().string().find(kReportTempSuffix), std::string::npos) << entry.path();
}

// A directory of two copies of a file: the stocks and days of History1 are counted once,
// the rejected lines of each file under its own name.
TEST(ImportReport, DirectoryFilesShareTheStocksAndDaysAndNameTheirRejections) {
    ImportSession t;
    std::string text;
    for (int d = 0; d < 5; ++d) text += Quote("AA", d) + Quote("BB", d);
    text += "bad line\n";
    t.dir.write("d/a.csv", text);
    t.dir.write("d/b.csv", text);
    const ImportSummary summary = ImportText(t, t.dir.file("d/a.csv"), 2);
    ASSERT_TRUE(summary.completed);
    EXPECT_EQ(summary.quality.history1Rows, 20);
    EXPECT_EQ(summary.quality.history1Stocks, 2);
    EXPECT_EQ(summary.quality.history1Days, 5);
    EXPECT_EQ(test::ReadAll(t.dir.file("d/ImportRejected.txt")),
              Crlf("File\tLine\tReason\tText\n"
                   "a.csv\t11\titems do not match the column types\tbad line\n"
                   "b.csv\t11\titems do not match the column types\tbad line\n"));
}

// A user's own History1 gets the figures of its rows (counted by the engine; a null price
// is skipped like a zero), no figures of lines, and the rejected list says none was.
TEST(ImportReport, UserDatabaseGetsTheFiguresOfItsRows) {
    ImportSession t;
    const std::string user = t.dir.file("History.mdb");
    {
        db::Database db = db::Database::Create(user);
        db.execute("CREATE TABLE History1 (Symbol TEXT, TradeDate DATE, Price DOUBLE, Volume DOUBLE)");
        for (int d = 0; d < 10; ++d)
            for (const char* symbol : {"A", "B", "C"})
                db.execute("INSERT INTO History1 VALUES (?, ?, 10, 100)",
                           {db::Value::Text(symbol), db::Value::Date(TradingDayIso(d))});
        // D trades on two days only: dropped by the minimum-days rule.
        db.execute("INSERT INTO History1 VALUES ('D', ?, 10, 100), ('D', ?, 10, 100)",
                   {db::Value::Date(TradingDayIso(0)), db::Value::Date(TradingDayIso(1))});
        db.execute("INSERT INTO History1 VALUES ('A', ?, NULL, 100), ('B', ?, 10, 0)",
                   {db::Value::Date(TradingDayIso(10)), db::Value::Date(TradingDayIso(10))});
    }
    t.dir.write(kImportRejectedFile, "an earlier list\r\n");
    t.Select(3, user);
    const ImportSummary summary = RunImport(t.s, ColumnMapping{});
    ASSERT_TRUE(summary.completed);
    const DataQuality& q = summary.quality;
    EXPECT_FALSE(q.textData);
    EXPECT_EQ(q.history1Rows, 34);
    EXPECT_EQ(q.history1Stocks, 4);
    EXPECT_EQ(q.history1Days, 11);
    EXPECT_EQ(q.rowsSkipped, 2);
    EXPECT_EQ(q.pricesNotPositive, 1);
    EXPECT_EQ(q.volumesNotPositive, 1);
    EXPECT_EQ(q.stocksDropped, 1);
    EXPECT_EQ(q.firstDroppedStocks, std::vector<std::string>{"D"});
    EXPECT_EQ(summary.qualityText.find("Lines read"), std::string::npos) << summary.qualityText;
    EXPECT_NE(summary.qualityText.find("Stocks dropped by the minimum-days rule: 1 (D); kept: 3\n"), std::string::npos)
        << summary.qualityText;
    EXPECT_EQ(test::ReadAll(t.dir.file(kImportRejectedFile)), Crlf("No line was rejected.\n"));
}

// More than five names end the list with ", ..."; one rejected line reads in the singular.
TEST(ImportReport, SummaryTextShortensItsListsAndCountsInWords) {
    DataQuality q;
    q.linesRejected = 1;
    q.rejectedPath = "/d/ImportRejected.txt";
    q.stocksDropped = 7;
    q.firstDroppedStocks = {"A", "B", "C", "D", "E"};
    const std::string text = DataQualityText(q);
    EXPECT_NE(text.find("\n1 line rejected \u2014 see /d/ImportRejected.txt\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Stocks dropped by the minimum-days rule: 7 (A, B, C, D, E, ...); kept: 0\n"),
              std::string::npos)
        << text;
    q.stocksDropped = 5;
    EXPECT_NE(DataQualityText(q).find("(A, B, C, D, E); kept"), std::string::npos);
}

}  // namespace
}  // namespace korvalin
