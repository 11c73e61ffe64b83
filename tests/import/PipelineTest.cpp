#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "ImportTestSupport.h"
#include "db/Database.h"
#include "history/DataSource.h"
#include "import/ColumnAnalysis.h"
#include "import/HistoryTables.h"
#include "import/ImportPipeline.h"
#include "import/LineReader.h"
#include "shell/Errors.h"
#include "shell/Failures.h"

namespace korvalin {
namespace {

using test::ImportSession;
using test::Rows;
using test::Table;
using test::TradingDayIso;

// Analyses the file, confirms the column dialog with the entries and runs the import.
ImportSummary ImportText(ImportSession& t, const std::string& path, int structure = 1,
                         const std::array<std::string, 4>& entries = {"2", "3", "4", "5"}) {
    t.Select(structure, path);
    const ColumnAnalysis a = AnalyzeImportFile(t.s, t.s.ImportPath);
    const auto mapping = AcceptColumnEntries(entries, a.ColumnTypes, t.s.Regional);
    EXPECT_TRUE(mapping) << "column entries refused";
    if (!mapping) return {};
    return RunImport(t.s, *mapping);
}

// The History.mdb an import built, and its tables then.
struct ImportedHistory {
    std::string db;
    std::vector<std::string> tables;
};

ImportedHistory ImportOnce(ImportSession& t, const std::string& path, int structure = 1) {
    ImportText(t, path, structure);
    return {t.s.HistoryDbPath, test::Tables(t.s.HistoryDbPath)};
}

std::string Line(const std::string& symbol, const std::string& date, double price, double volume) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s,%s,%g,%g\n", symbol.c_str(), date.c_str(), price, volume);
    return buffer;
}

std::string Symbol(int i) {
    char buffer[16];  // room for any int
    std::snprintf(buffer, sizeof buffer, "S%02d", i);
    return buffer;
}

long Count(const std::string& db, const std::string& sql) {
    return std::stol(Rows(db, sql).at(0).at(0));
}

// Builds the history tables anew with the statement chain, in another file, from the
// History1 of the database an import built in memory; returns the other file.
std::string BuildByStatements(ImportSession& t, const std::string& fast) {
    const std::string literal = t.dir.file("literal.mdb");
    {
        db::Database d = db::Database::Create(literal);
        const auto sql = Rows(fast, "SELECT sql FROM sqlite_master WHERE name = 'History1'");
        d.execute(sql.at(0).at(0));
        d.execute("ATTACH DATABASE ? AS fast", {db::Value::Text(fast)});
        d.execute("INSERT INTO History1 SELECT * FROM fast.History1");
        d.close();
    }
    HistoryBuildOptions options;
    options.userDatabase = true;
    BuildHistoryTables(t.s, literal, options);
    return literal;
}

TEST(Import, TenStocksOverFiftyDays) {
    ImportSession t;
    const ImportSummary summary = ImportText(t, t.dir.write("q.csv", test::QuoteLines(10, 50)));
    const std::string db = t.s.HistoryDbPath;
    EXPECT_TRUE(summary.completed);
    EXPECT_EQ(summary.linesRead, 500);
    EXPECT_EQ(summary.linesRejected, 0);
    EXPECT_EQ(test::Tables(db), (std::vector<std::string>{"DaysCount", "History", "History1", "SplitsEvents",
                                                          "TradeDates", "TradeDates1"}));
    EXPECT_EQ(test::Columns(db, "History"),
              (std::vector<std::string>{"Symbol TEXT", "TradeDate DATE", "Price DOUBLE", "Volume DOUBLE",
                                        "SplitsCoef SINGLE", "DateNum INTEGER"}));
    EXPECT_EQ(test::Columns(db, "History1"),
              (std::vector<std::string>{"Symbol TEXT", "TradeDate DATE", "Price DOUBLE", "Volume DOUBLE"}));
    EXPECT_EQ(test::Columns(db, "SplitsEvents"),
              (std::vector<std::string>{"Symbol TEXT", "TradeDate DATE", "SplitsCoef SINGLE"}));
    EXPECT_EQ(test::Columns(db, "TradeDates"),
              (std::vector<std::string>{"TradeDate DATE", "SymbolCount INTEGER", "DateNum INTEGER"}));
    EXPECT_EQ(test::Columns(db, "TradeDates1"), (std::vector<std::string>{"TradeDate DATE", "SymbolCount INTEGER"}));
    EXPECT_EQ(test::Columns(db, "DaysCount"), (std::vector<std::string>{"Symbol TEXT", "DaysCount INTEGER"}));

    const Table days = Rows(db, "SELECT TradeDate, SymbolCount, DateNum FROM TradeDates ORDER BY rowid");
    ASSERT_EQ(days.size(), 50u);
    for (int d = 0; d < 50; ++d)
        EXPECT_EQ(days[d], (std::vector<std::string>{TradingDayIso(d), "10", std::to_string(d + 1)}));
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History"), 500);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History WHERE SplitsCoef = 1"), 500);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM SplitsEvents"), 0);
    EXPECT_EQ(Rows(db, "SELECT COUNT(*), MIN(DaysCount), MAX(DaysCount) FROM DaysCount")[0],
              (std::vector<std::string>{"10", "50", "50"}));
    // Stock by stock, day by day; each row's number is its day's.
    const Table history = Rows(db, "SELECT Symbol, TradeDate, Price, Volume, DateNum FROM History ORDER BY rowid");
    EXPECT_EQ(history[0], (std::vector<std::string>{"S01", "2024-01-01", "11.5", "1000", "1"}));
    EXPECT_EQ(history[51], (std::vector<std::string>{"S02", "2024-01-02", "13.5", "1010", "2"}));
    EXPECT_EQ(history[499][0], "S10");
    EXPECT_EQ(history[499][4], "50");
    EXPECT_EQ(
        Count(
            db,
            "SELECT COUNT(*) FROM History h JOIN TradeDates d ON h.TradeDate = d.TradeDate AND h.DateNum <> d.DateNum"),
        0);

    EXPECT_EQ(t.ui.messages.back().text, "End of historical data importing!    Do not forget stock splits adjustment!");
    EXPECT_EQ(t.ui.messages.back().title, "Korvalin v2.0");
    const auto log = t.LogLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[1].starts_with("Time: ") && log[1].ends_with(" Import file path: " + t.s.ImportPath)) << log[1];
}

TEST(Import, DaysWithFewStocksAndStocksWithFewDaysAreDropped) {
    {
        // One stock on 30 of the 50 days: average 48, limit 43.2.
        ImportSession t;
        std::string text = test::QuoteLines(9, 50);
        for (int d = 0; d < 30; ++d) text += Line("S10", TradingDayIso(d), 5, 100);
        ImportText(t, t.dir.write("q.csv", text));
        const std::string db = t.s.HistoryDbPath;
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History WHERE Symbol = 'S10'"), 0);
        EXPECT_EQ(Rows(db, "SELECT DaysCount FROM DaysCount WHERE Symbol = 'S10'")[0][0], "30");
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History"), 450);
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM TradeDates"), 50);
    }
    {
        // A day on which 2 of 10 stocks traded is no market day; the numbering runs on.
        ImportSession t;
        std::string text = test::QuoteLines(10, 6);
        text += Line("S01", "2024-01-13", 5, 100) + Line("S02", "2024-01-13", 5, 100);
        ImportText(t, t.dir.write("q.csv", text));
        const std::string db = t.s.HistoryDbPath;
        EXPECT_EQ(Rows(db, "SELECT SymbolCount FROM TradeDates1 WHERE TradeDate = '2024-01-13'")[0][0], "2");
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM TradeDates WHERE TradeDate = '2024-01-13'"), 0);
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History WHERE TradeDate = '2024-01-13'"), 0);
        EXPECT_EQ(Rows(db, "SELECT MAX(DateNum), COUNT(*) FROM TradeDates")[0], (std::vector<std::string>{"6", "6"}));
    }
}

TEST(Import, ADayWithExactlyTheDayLimitOfStocksIsNoMarketDay) {
    // 9 stocks on 4 days, 4 of them on a 5th: 40 rows over 5 days, average 8, limit 4.
    ImportSession t;
    std::string text = test::QuoteLines(9, 4);
    for (int i = 1; i <= 4; ++i) text += Line(Symbol(i), TradingDayIso(4), 5, 100);
    ImportText(t, t.dir.write("q.csv", text));
    const std::string fast = t.s.HistoryDbPath;
    const std::string literal = BuildByStatements(t, fast);
    for (const std::string& db : {fast, literal}) {
        EXPECT_EQ(Rows(db, "SELECT SymbolCount FROM TradeDates1 WHERE TradeDate = '" + TradingDayIso(4) + "'"),
                  (Table{{"4"}}));
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM TradeDates"), 4) << db;
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History"), 36) << db;
    }
}

TEST(Import, StockLimitIsNinetyPercentOfTheAverageInSinglePrecision) {
    const struct {
        int days, shortDays;
        bool shortKept;
    } cases[] = {
        {100, 80, false},  // 100, 100, 80: average 93.33, limit 84
        {70, 60, true},    // 70, 70, 60: 0.9 x 66.67 is 60.00000000000001 in double, 60 in single precision
    };
    EXPECT_GT(0.9 * (200.0 / 3.0), 60.0);
    for (const auto& c : cases) {
        ImportSession t;
        std::string text;
        for (int d = 0; d < c.days; ++d) {
            text += Line("A", TradingDayIso(d), 10, 100) + Line("B", TradingDayIso(d), 10, 100);
            if (d < c.shortDays) text += Line("C", TradingDayIso(d), 10, 100);
        }
        ImportText(t, t.dir.write("q.csv", text));
        const std::string db = t.s.HistoryDbPath;
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM TradeDates"), c.days);
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History WHERE Symbol = 'C'"), c.shortKept ? c.shortDays : 0)
            << c.days;
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM DaysCount"), 3);
    }
    EXPECT_EQ(LimitText(static_cast<float>(0.5 * 45.5)), " 22.75");
    EXPECT_EQ(LimitValue(static_cast<float>(0.9 * 48.0)), 43.2);
}

TEST(Import, RowsWithoutPriceOrVolumeStayInHistory1Only) {
    ImportSession t;
    std::string text = test::QuoteLines(4, 10);
    text += Line("S01", "2024-01-15", 0, 100) + Line("S02", "2024-01-15", 10, 0) + Line("S03", "2024-01-15", -1, 100);
    ImportText(t, t.dir.write("q.csv", text));
    const std::string db = t.s.HistoryDbPath;
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History1"), 43);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM TradeDates1 WHERE TradeDate = '2024-01-15'"), 0);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History WHERE NOT (Price > 0 AND Volume > 0)"), 0);
}

TEST(Import, NumericDatesAreNumberedInNumericOrder) {
    ImportSession t;
    std::string text;
    for (const char* date : {"20000103", "991231", "991230", "20000104"})
        for (const char* s : {"A", "B"}) text += std::string(s) + "," + date + ",10,100\n";
    ImportText(t, t.dir.write("q.csv", text));
    const std::string db = t.s.HistoryDbPath;
    EXPECT_EQ(test::Columns(db, "TradeDates")[0], "TradeDate DOUBLE");
    EXPECT_EQ(test::Columns(db, "History")[1], "TradeDate DOUBLE");
    EXPECT_EQ(Rows(db, "SELECT TradeDate, DateNum FROM TradeDates ORDER BY rowid"),
              (Table{{"991230", "1"}, {"991231", "2"}, {"20000103", "3"}, {"20000104", "4"}}));
    EXPECT_EQ(Rows(db, "SELECT TradeDate FROM History WHERE Symbol = 'B' ORDER BY rowid"),
              (Table{{"991230"}, {"991231"}, {"20000103"}, {"20000104"}}));
}

// A date with a midnight time is the same day as the date alone (files of a directory may
// write it either way); a time of day later than midnight is a value of its own.
TEST(Import, ADateWithAMidnightTimeIsTheSameTradingDay) {
    ImportSession t;
    std::string text;
    for (int d = 0; d < 10; ++d) {
        for (int i = 1; i <= 6; ++i) {
            std::string date = TradingDayIso(d);
            if (d == 4 && i > 3) date += i == 4 ? " 00:00:00" : i == 5 ? " 0:00" : " 12:00 AM";
            text += Line(Symbol(i), date, 10 + i, 100);
        }
    }
    text += Line(Symbol(1), TradingDayIso(9) + " 16:30:00", 11, 100);
    ImportText(t, t.dir.write("q.csv", text));
    const std::string db = t.s.HistoryDbPath;
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History1 WHERE TradeDate = '" + TradingDayIso(4) + "'"), 6);
    EXPECT_EQ(Rows(db, "SELECT SymbolCount FROM TradeDates1 WHERE TradeDate LIKE '" + TradingDayIso(4) + "%'"),
              (Table{{"6"}}));
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM TradeDates"), 10);
    EXPECT_EQ(Count(db, "SELECT COUNT(DISTINCT DateNum) FROM History WHERE TradeDate LIKE '" + TradingDayIso(4) + "%'"),
              1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM TradeDates1 WHERE TradeDate = '" + TradingDayIso(9) + " 16:30:00'"), 1);
}

TEST(Import, LinesOfAnotherShapeAreRejectedAndLogged) {
    ImportSession t;
    // Six fields: the sixth a number that is not imported.
    std::string text;
    for (int d = 0; d < 20; ++d)
        for (const char* s : {"A", "B"}) text += std::string(s) + "," + TradingDayIso(d) + ",10,100,7\n";
    std::string many = "A,2024-02-01,10,100,7";
    for (int i = 7; i <= 20; ++i) many += ",1";
    const std::vector<std::string> bad = {
        "A,2024-02-01,10,100",      // a field missing
        "A,2024-02-01,10,100,7,8",  // a field more
        "A,2024-02-01,10,100,x",    // a text where the number stands, in a column not imported
        "A,2024-02-01,ten,100,7",   // a text for the price
        many,                       // more than 19 fields
        "A," + std::string((1 << 20) - 11, 'z') + ",10,100,7",  // a line of a MiB, the longest read whole
    };
    for (const auto& b : bad) text += b + "\n";
    const ImportSummary summary = ImportText(t, t.dir.write("q.csv", text));
    EXPECT_EQ(summary.linesRejected, static_cast<long>(bad.size()));
    EXPECT_EQ(Count(t.s.HistoryDbPath, "SELECT COUNT(*) FROM History1"), 40);
    const auto log = t.LogLines();
    std::vector<std::string> rejected;
    for (const auto& l : log)
        if (l.starts_with("Rejected line: ")) rejected.push_back(l.substr(15));
    EXPECT_EQ(rejected, bad);
}

// A stock's rows given again in a file: they are rejected like mismatching lines. Counted,
// the stock had three times the days of the others, and the stock limit (90% of the
// average) dropped every other stock.
TEST(Import, ASecondRowOfAStockForOneDayIsRejected) {
    const struct {
        const char* name;
        std::string date;     // a trade date in the form of this column type
        std::string sameDay;  // the same day written another way, or empty
    } cases[] = {
        {"DATE", "2024-01-03", "2024-01-03 00:00:00"},
        {"NUM", "20240103", "20240103.0"},
        {"TEXT", "d2024-01-03", ""},
    };
    for (const auto& c : cases) {
        ImportSession t;
        auto dateOf = [&](int d) {
            std::string iso = TradingDayIso(d);
            if (c.date.size() == 8) iso.erase(std::remove(iso.begin(), iso.end(), '-'), iso.end());
            return c.date[0] == 'd' ? "d" + iso : iso;
        };
        std::string text;
        for (int i = 1; i <= 5; ++i)
            for (int d = 0; d < 20; ++d) text += Line(Symbol(i), dateOf(d), 10 + i, 100);
        std::vector<std::string> repeated;
        for (int copy = 0; copy < 2; ++copy)
            for (int d = 0; d < 20; ++d) repeated.push_back(Line(Symbol(3), dateOf(d), 99, 5));
        if (!c.sameDay.empty()) repeated.push_back(Line(Symbol(1), c.sameDay, 98, 5));
        for (const auto& r : repeated) text += r;
        const ImportSummary summary = ImportText(t, t.dir.write("q.csv", text));
        const std::string db = t.s.HistoryDbPath;
        ASSERT_TRUE(summary.completed) << c.name;
        EXPECT_EQ(summary.linesRejected, static_cast<long>(repeated.size())) << c.name;
        EXPECT_EQ(summary.linesRepeated, static_cast<long>(repeated.size())) << c.name;
        EXPECT_EQ(Rows(db, "SELECT Symbol, DaysCount FROM DaysCount ORDER BY Symbol"),
                  (Table{{"S01", "20"}, {"S02", "20"}, {"S03", "20"}, {"S04", "20"}, {"S05", "20"}}))
            << c.name;
        // The first row of the day is the one kept.
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History WHERE Price = 13"), 20) << c.name;
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM History1"), 100) << c.name;
        std::vector<std::string> logged;
        for (const auto& l : t.LogLines())
            if (l.starts_with("Rejected line: ")) logged.push_back(l.substr(15) + "\n");
        EXPECT_EQ(logged, repeated) << c.name;
    }
}

// Two copies of a file in a directory double every stock alike: each file is checked on
// its own, and the stocks and days kept are those of one copy.
TEST(Import, AWholeFileGivenTwiceKeepsEveryStock) {
    ImportSession t;
    const std::string sample = t.dir.write("quotes/a.txt", test::QuoteLines(4, 10));
    t.dir.write("quotes/b.txt", test::QuoteLines(4, 10));
    const ImportSummary summary = ImportText(t, sample, 2);
    EXPECT_EQ(summary.linesRejected, 0);
    EXPECT_EQ(Rows(t.s.HistoryDbPath, "SELECT Symbol, DaysCount FROM DaysCount ORDER BY Symbol"),
              (Table{{"S01", "20"}, {"S02", "20"}, {"S03", "20"}, {"S04", "20"}}));
    EXPECT_EQ(Count(t.s.HistoryDbPath, "SELECT COUNT(*) FROM TradeDates"), 10);
}

// One field of several MiB: the line is rejected and logged by its start and length, and a
// stock name beyond the sane length is rejected too.
TEST(Import, LinesAndStockNamesBeyondTheLimitsAreRejected) {
    ImportSession t;
    std::string text = test::QuoteLines(3, 10);
    const std::string huge = "S01,2024-02-01,10," + std::string(4 * LineReader::MaxLineLength, '7');
    const std::string longName(kMaxSymbolLength + 1, 'N');
    const std::string longestName(kMaxSymbolLength - 1, 'M');
    text += huge + "\n";
    text += longName + ",2024-01-02,10,100\n";
    text += longestName + "\xE9,2024-01-02,10,100\n";  // 255 characters (256 bytes of UTF-8)
    const ImportSummary summary = ImportText(t, t.dir.write("q.csv", text));
    EXPECT_EQ(summary.linesRejected, 2);
    EXPECT_EQ(summary.linesOverLimit, 2);
    EXPECT_EQ(Count(t.s.HistoryDbPath, "SELECT COUNT(*) FROM History1"), 31);
    EXPECT_EQ(Count(t.s.HistoryDbPath, "SELECT COUNT(*) FROM History1 WHERE Symbol = '" + longestName + "\xC3\xA9'"),
              1);
    std::vector<std::string> logged;
    for (const auto& l : t.LogLines())
        if (l.starts_with("Rejected line: ")) logged.push_back(l.substr(15));
    EXPECT_EQ(logged, (std::vector<std::string>{huge.substr(0, LineReader::KeptLength) + kLongLineLogTail +
                                                    std::to_string(huge.size()) + kLongLineLogUnit,
                                                longName + ",2024-01-02,10,100"}));
}

TEST(Import, DirectoryOfFilesWithTheStockNameInTheFileName) {
    ImportSession t;
    auto stockFile = [&](const std::string& name, bool extraColumn) {
        std::string text;
        for (int d = 0; d < 10; ++d) text += TradingDayIso(d) + ",10,100" + (extraColumn ? ",1" : "") + "\n";
        return t.dir.write("quotes/" + name, text);
    };
    const std::string sample = stockFile("aaa.csv", false);
    stockFile("bbb.csv", false);
    stockFile("ccc.CSV", false);
    stockFile("ddd.csv", true);
    t.dir.write("quotes/notes.txt", "not quotes\n");
    const ImportSummary summary = ImportText(t, sample, 2, {"1", "2", "3", "4"});
    const std::string folder = t.dir.path().string() + "/quotes/";
    EXPECT_EQ(summary.files, (std::vector<std::string>{folder + "aaa.csv", folder + "bbb.csv", folder + "ccc.CSV",
                                                       folder + "ddd.csv"}));
    EXPECT_EQ(summary.linesRejected, 10);
    const std::string db = t.s.HistoryDbPath;
    EXPECT_EQ(db, folder + "History.mdb");
    EXPECT_EQ(Rows(db, "SELECT Symbol, DaysCount FROM DaysCount ORDER BY Symbol"),
              (Table{{"AAA", "10"}, {"BBB", "10"}, {"CCC", "10"}}));
    const std::string menu = "Korvalin - main menu.";
    EXPECT_EQ(t.ui.captions, (std::vector<std::string>{
                                 menu + "     Imported file: aaa.csv", menu + "     Imported file: bbb.csv",
                                 menu + "     Imported file: ccc.CSV", menu + "     Imported file: ddd.csv", menu}));
    int paths = 0, rejected = 0;
    for (const auto& l : t.LogLines()) {
        paths += l.find(" Import file path: ") != std::string::npos;
        rejected += l.starts_with("Rejected line: ");
    }
    EXPECT_EQ(paths, 4);
    EXPECT_EQ(rejected, 10);
}

// The session log lies beside the program, which may be the data folder (the sample is
// there): a ".txt" directory import must not read the log it is writing. Read as data, a
// log longer than one read block grew with every line rejected from it, without end.
TEST(Import, DirectoryImportSkipsTheSessionLog) {
    ImportSession t;
    ASSERT_EQ(t.s.LogFile.path(), t.dir.path().string() + "/TorvaneLog.txt");
    const std::string sample = t.dir.write("a.txt", test::QuoteLines(3, 10));
    t.dir.write("b.txt", test::QuoteLines(3, 10));
    const ImportSummary summary = ImportText(t, sample, 2);
    const std::string folder = t.dir.path().string() + "/";
    EXPECT_EQ(summary.files, (std::vector<std::string>{folder + "a.txt", folder + "b.txt"}));
    EXPECT_EQ(summary.linesRejected, 0);
    for (const auto& l : t.LogLines()) EXPECT_FALSE(l.starts_with("Rejected line: ")) << l;
}

// The program's own files in the data folder are never read as quotes, whatever the
// extension: the folder's lock (extension "lock") and History.mdb.korvalin-new, which the
// import itself is writing meanwhile (extension "korvalin-new"; with no other file the
// import then has no quotes at all).
TEST(Import, DirectoryImportSkipsTheProgramsOwnFiles) {
    const struct {
        const char* extension;
        std::vector<std::string> quoteFiles;  // taken, in name order
    } cases[] = {
        {"lock", {"a.lock", "b.lock"}},
        {"korvalin-new", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        ImportSession t;
        const std::string folder = t.dir.path().string() + "/quotes/";
        t.dir.write("quotes/.korvalin.lock", "4242 import of historical data\n");
        t.dir.write("quotes/History.mdb.korvalin-new", "left by a killed import\n");
        t.dir.write("quotes/other.korvalin-new", "S01,2024-01-01,10,100\n");
        std::string sample = folder + "other.korvalin-new";
        for (const auto& name : c.quoteFiles) sample = t.dir.write("quotes/" + name, test::QuoteLines(2, 5));
        const ImportSummary summary = ImportText(t, sample, 2);
        std::vector<std::string> taken;
        for (const auto& name : c.quoteFiles) taken.push_back(folder + name);
        EXPECT_EQ(summary.files, taken);
        EXPECT_EQ(summary.linesRejected, 0);
    }
}

TEST(Import, RepeatedImportGivesTheSameDatabase) {
    ImportSession t;
    const std::string path = t.dir.write("q.csv", test::QuoteLines(5, 20));
    ImportText(t, path);
    const std::string db = t.s.HistoryDbPath;
    {
        db::Database d = db::Database::Open(db);
        d.execute("INSERT INTO SplitsEvents VALUES ('S01', '2024-01-03', 2)");
    }
    std::vector<Table> first;
    for (const auto& table : test::Tables(db)) first.push_back(Rows(db, "SELECT * FROM " + table + " ORDER BY rowid"));
    ImportText(t, path);
    std::vector<Table> second;
    for (const auto& table : test::Tables(db)) second.push_back(Rows(db, "SELECT * FROM " + table + " ORDER BY rowid"));
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM SplitsEvents"), 0);
    first[3].clear();  // the split edit is lost (SplitsEvents is the fourth table in name order)
    EXPECT_EQ(first, second);
}

TEST(Import, SymbolsAndPathsAreTakenAsTheyAre) {
    ImportSession t;
    const std::vector<std::string> symbols = {"O'Brien; DROP TABLE History1;--", "A\"B\"C", "B\xC3\xA4r AG", "%_*"};
    std::string text;
    for (int d = 0; d < 5; ++d)
        for (const auto& s : symbols) {
            // Windows-1252 in the file, UTF-8 in the database.
            std::string fileSymbol = s == "B\xC3\xA4r AG" ? "B\xE4r AG" : s;
            text +=
                (s[0] == 'O' ? "\"" + fileSymbol + "\"" : fileSymbol) + "," + TradingDayIso(d) + ",\"1,234.5\",100\n";
        }
    const std::string path = t.dir.write("my quotes \xC3\x96l/kurse \xC3\xA4.csv", text);
    ImportText(t, path);
    const std::string db = t.s.HistoryDbPath;
    EXPECT_EQ(db, t.dir.path().string() + "/my quotes \xC3\x96l/History.mdb");
    Table expected;
    for (const auto& s : symbols) expected.push_back({s, "5"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Rows(db, "SELECT Symbol, DaysCount FROM DaysCount ORDER BY rowid"), expected);
    EXPECT_EQ(Rows(db, "SELECT DISTINCT Price FROM History"), (Table{{"1234.5"}}));
}

// The fatal end of an import that must end the session.
FatalEnd FatalOf(const ImportSummary& summary) {
    EXPECT_TRUE(summary.fatal) << "the import did not end fatally";
    EXPECT_FALSE(summary.completed);
    return summary.fatal.value_or(FatalEnd{});
}

TEST(Import, NoMatchingLineEndsWithTheFatalReportAtPosition31) {
    ImportSession t;
    // The sixth column holds numbers, texts and dates alike, so it has no type, and every line has it.
    std::string text;
    const char* sixth[] = {"1", "x", "2024-01-02"};
    for (int d = 0; d < 9; ++d) text += "A," + TradingDayIso(d) + ",10,100," + sixth[d % 3] + "\n";
    t.dir.write("q.csv", text);
    const FatalEnd end = FatalOf(ImportText(t, t.dir.file("q.csv")));
    EXPECT_TRUE(end.errorReport);
    EXPECT_EQ(end.text, "Korvalin error handler:\n\rPosition:  31  Error:  94   Invalid use of Null");
    EXPECT_EQ(t.LogLines().back().find(" End of log file."), std::string::npos);  // closed without its end line
}

TEST(Import, TypeMismatchesEndTheProgramWithTheirOwnMessage) {
    const struct {
        std::array<std::string, 4> entries;
        const char* message;
        const char* logLine;
    } cases[] = {
        {{"6", "3", "4", "5"}, kSymbolMismatchText, kSymbolMismatchLog},  // a number column as stock name
        {{"3", "4", "2", "5"}, kTypeMismatchText, kTypeMismatchLog},      // a text column as price
    };
    for (const auto& c : cases) {
        ImportSession t;
        const std::string path = t.dir.write("q.csv", "A,2024-01-02,10.5,100,7\nB,2024-01-02,11,200,8\n");
        const FatalEnd end = FatalOf(ImportText(t, path, 1, c.entries));
        EXPECT_EQ(end.text, c.message);
        EXPECT_FALSE(end.errorReport);  // its own message box, with the program's title
        EXPECT_EQ(t.LogLines().back(), c.logLine);
    }
}

// A user's own History.mdb with History1 and a further column.
std::string MakeUserDatabase(const std::string& path) {
    db::Database d = db::Database::Create(path);
    d.execute("CREATE TABLE History1 (Symbol TEXT, TradeDate DATE, Price DOUBLE, Volume DOUBLE, Exchange TEXT)");
    for (int d2 = 0; d2 < 10; ++d2)
        for (const char* s : {"A", "B", "C"})
            d.execute("INSERT INTO History1 VALUES (?, ?, ?, ?, 'XETRA')",
                      {db::Value::Text(s), db::Value::Date(TradingDayIso(d2)), db::Value::Number(10 + d2),
                       db::Value::Number(s[0] == 'C' && d2 > 6 ? 0 : 100)});
    d.close();
    return path;
}

TEST(Import, UserDatabaseKeepsItsColumnsAndASecondImportEndsFatally) {
    ImportSession t;
    const std::string path = MakeUserDatabase(t.dir.file("History.mdb"));
    t.Select(3, path);
    const Table before = Rows(path, "SELECT * FROM History1 ORDER BY rowid");
    const ImportSummary summary = RunImport(t.s, ColumnMapping{});
    EXPECT_TRUE(summary.completed);
    EXPECT_EQ(test::Columns(path, "History"),
              (std::vector<std::string>{"Symbol TEXT", "TradeDate DATE", "Price DOUBLE", "Volume DOUBLE",
                                        "Exchange TEXT", "SplitsCoef SINGLE", "DateNum INTEGER"}));
    // C has 7 days with a volume, A and B 10: the limit is 8.1.
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM History WHERE Exchange = 'XETRA'"), 20);
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM History WHERE Symbol = 'C'"), 0);

    const std::vector<std::string> tables = test::Tables(path);
    t.Select(3, path);
    const FatalEnd end = FatalOf(RunImport(t.s, ColumnMapping{}));
    EXPECT_TRUE(end.text.starts_with("Korvalin error handler:\n\rPosition:  31  Error:  3010")) << end.text;
    EXPECT_EQ(Rows(path, "SELECT * FROM History1 ORDER BY rowid"), before);
    EXPECT_EQ(test::Tables(path), tables);  // no History2 left behind by the failed attempt
}

// A user's History1 may hold values of the wrong kind as SQLite stores them. In a DOUBLE
// column texts and blobs pass "Price>0", and the split estimation and the analysis would
// read them as 0 or as their leading digits ("12,5" as 12); a DATE trade date is numbered
// in the order of its ISO text, so "12/31/2020" would put 01/01/2021 first. Either ends
// with the type mismatch, its line logged, and the file unchanged.
TEST(Import, AUserDatabaseWithAValueOfTheWrongKindEndsWithTheTypeMismatch) {
    const std::string numberDay = TradingDayIso(3);
    const std::string numberLine = std::string(kNotANumberLog) + "B  " + numberDay;
    const std::string dateLine = std::string(kNotADateLog) + "C  ";
    const struct {
        std::string update;
        std::string logLine;  // the line before the mismatch line
        bool wholeLine;       // else its start
    } cases[] = {
        {"SET Price = '12,5' WHERE Symbol = 'B' AND TradeDate = '" + numberDay + "'", numberLine, true},
        {"SET Price = '' WHERE Symbol = 'B' AND TradeDate = '" + numberDay + "'", numberLine, true},
        {"SET Volume = x'00' WHERE Symbol = 'B' AND TradeDate = '" + numberDay + "'", numberLine, true},
        {"SET Volume = 'many' WHERE Symbol = 'B' AND TradeDate = '" + numberDay + "'", numberLine, true},
        {"SET TradeDate = '12/31/2020' WHERE Symbol = 'C' AND rowid = 3", dateLine, false},
        {"SET TradeDate = '2020-1-5' WHERE Symbol = 'C' AND rowid = 3", dateLine, false},
        {"SET TradeDate = x'00' WHERE Symbol = 'C' AND rowid = 3", dateLine, false},
    };
    for (const auto& c : cases) {
        ImportSession t;
        const std::string path = MakeUserDatabase(t.dir.file("History.mdb"));
        {
            db::Database d = db::Database::Open(path);
            d.execute("UPDATE History1 " + c.update);
            d.close();
        }
        const std::string bytes = test::ReadAll(path);
        t.Select(3, path);
        EXPECT_EQ(FatalOf(RunImport(t.s, ColumnMapping{})).text, kTypeMismatchText) << c.update;
        const auto log = t.LogLines();
        ASSERT_GE(log.size(), 2u) << c.update;
        EXPECT_EQ(log.back(), kTypeMismatchLog) << c.update;
        const std::string& line = log[log.size() - 2];
        EXPECT_TRUE(c.wholeLine ? line == c.logLine : line.starts_with(c.logLine)) << c.update << ": " << line;
        EXPECT_EQ(test::ReadAll(path), bytes) << c.update;
    }
}

// Nulls are dropped like a zero price; ISO dates with a time of day pass.
TEST(Import, AUserDatabaseWithNullsOrIsoTimesOfDayIsImported) {
    const struct {
        std::vector<std::string> updates;
        std::vector<db::Value> params;  // of the first update
        std::optional<long> rowsOfA;    // History rows of stock A, where the case counts them
    } cases[] = {
        {{"UPDATE History1 SET Price = NULL WHERE Symbol = 'A' AND TradeDate = ?"},
         {db::Value::Date(TradingDayIso(2))},
         9},
        {{"UPDATE History1 SET TradeDate = TradeDate || ' 00:00:00' WHERE Symbol = 'A'",
          "UPDATE History1 SET TradeDate = NULL WHERE Symbol = 'C' AND rowid = 3"},
         {},
         std::nullopt},
    };
    for (const auto& c : cases) {
        ImportSession t;
        const std::string path = MakeUserDatabase(t.dir.file("History.mdb"));
        {
            db::Database d = db::Database::Open(path);
            for (size_t i = 0; i < c.updates.size(); ++i)
                d.execute(c.updates[i], i == 0 ? c.params : std::vector<db::Value>{});
            d.close();
        }
        t.Select(3, path);
        EXPECT_TRUE(RunImport(t.s, ColumnMapping{}).completed) << c.updates[0];
        if (c.rowsOfA) {
            EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM History WHERE Symbol = 'A'"), *c.rowsOfA);
        }
    }
}

// A failed build leaves the user's own database as it was, so that the import can be
// retried once the data are put right.
TEST(Import, AFailedBuildOfAUserDatabaseCanBeRetried) {
    ImportSession t;
    const std::string path = t.dir.file("History.mdb");
    {
        db::Database d = db::Database::Create(path);
        d.execute("CREATE TABLE History1 (Symbol TEXT, TradeDate DATE, Price DOUBLE, Volume DOUBLE)");
        d.close();
    }
    t.Select(3, path);
    EXPECT_EQ(FatalOf(RunImport(t.s, ColumnMapping{})).text,  // no rows: no average
              "Korvalin error handler:\n\rPosition:  31  Error:  94   Invalid use of Null");
    EXPECT_EQ(test::Tables(path), std::vector<std::string>{"History1"});

    {
        db::Database d = db::Database::Open(path);
        for (int day = 0; day < 5; ++day)
            d.execute("INSERT INTO History1 VALUES ('A', ?, 10, 100)", {db::Value::Date(TradingDayIso(day))});
        d.close();
    }
    t.Select(3, path);
    EXPECT_TRUE(RunImport(t.s, ColumnMapping{}).completed);
    EXPECT_EQ(Count(path, "SELECT COUNT(*) FROM History"), 5);
}

TEST(Import, AFileThatIsNoHistoryDatabaseChangesNothing) {
    ImportSession t;
    const std::string sqliteWithout = t.dir.file("other/History.mdb");
    std::filesystem::create_directories(t.dir.path() / "other");
    db::Database::Create(sqliteWithout).close();
    for (const std::string& path : {t.dir.write("text/History.mdb", "Symbol,TradeDate\nA,2024-01-02\n"),
                                    t.dir.write("access/History.mdb", std::string("\0\1\0\0Standard Jet DB\0", 20)),
                                    t.dir.write("empty/History.mdb", ""), sqliteWithout}) {
        const std::string bytes = test::ReadAll(path);
        t.Select(3, path);
        const ImportSummary summary = RunImport(t.s, ColumnMapping{});
        EXPECT_FALSE(summary.completed) << path;
        EXPECT_FALSE(summary.fatal) << path;
        EXPECT_TRUE(summary.refusal.starts_with(kNotAHistoryDatabaseText)) << summary.refusal;
        EXPECT_EQ(test::ReadAll(path), bytes) << path;
    }
}

// A history database that another program holds locked is no wrong file: the import fails
// with the engine's "database is locked" instead of the warning that would send the user to
// check the file, and the database is left as it is.
TEST(Import, ALockedUserDatabaseFailsAsLockedNotAsNoHistoryDatabase) {
    ImportSession t;
    const std::string path = t.dir.file("own/History.mdb");
    std::filesystem::create_directories(t.dir.path() / "own");
    {
        db::Database d = db::Database::Create(path);
        d.execute("CREATE TABLE History1 (Symbol TEXT, TradeDate DATE, Price DOUBLE, Volume DOUBLE)");
        d.close();
    }
    const std::string bytes = test::ReadAll(path);
    // Another connection of its own takes the exclusive lock in place of its usual transaction.
    db::Database other = db::Database::Open(path);
    other.execute("COMMIT");
    other.execute("BEGIN EXCLUSIVE");
    t.Select(3, path);
    try {
        const ImportSummary summary = RunImport(t.s, ColumnMapping{});
        ADD_FAILURE() << "the import of a locked database did not fail: " << summary.refusal;
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isBusy()) << e.number() << " " << e.description();
    }
    other.execute("ROLLBACK");
    other.close();
    EXPECT_EQ(test::ReadAll(path), bytes);
}

// The history tables are built in History.mdb beside the chosen file; a database of another
// name (or "history.mdb" on a file system that tells letter cases apart) is refused, and
// neither it nor a History.mdb beside it is touched.
TEST(Import, AUserDatabaseNotNamedHistoryMdbIsRefused) {
    ImportSession t;
    const std::string besides = MakeUserDatabase(t.dir.file("History.mdb"));
    t.Select(3, besides);
    ASSERT_TRUE(RunImport(t.s, ColumnMapping{}).completed);
    for (const std::string name : {"mydata.mdb", "history.mdb"}) {
        const std::string chosen = MakeUserDatabase(t.dir.file(name));
        const std::string chosenBytes = test::ReadAll(chosen), besidesBytes = test::ReadAll(besides);
        t.Select(3, chosen);
        const ImportSummary summary = RunImport(t.s, ColumnMapping{});
        EXPECT_FALSE(summary.completed) << name;
        EXPECT_TRUE(summary.refusal.starts_with(kImportDbNameText)) << summary.refusal;
        EXPECT_EQ(test::ReadAll(chosen), chosenBytes) << name;
        EXPECT_EQ(test::ReadAll(besides), besidesBytes) << name;
    }
}

TEST(Import, ATextFileNamedHistoryMdbIsNotDeletedBeforeItIsRead) {
    ImportSession t;
    const std::string path = t.dir.write("History.mdb", test::QuoteLines(3, 5));
    t.Select(1, path);
    const ColumnAnalysis a = AnalyzeImportFile(t.s, t.s.ImportPath);
    const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, a.ColumnTypes, t.s.Regional);
    ASSERT_TRUE(mapping);
    const ImportSummary summary = RunImport(t.s, *mapping);
    EXPECT_FALSE(summary.completed);
    EXPECT_TRUE(summary.refusal.starts_with(kImportIsHistoryDbText)) << summary.refusal;
    EXPECT_EQ(test::ReadAll(path), test::QuoteLines(3, 5));
}

// The old History.mdb is replaced only when the file to import can be read: a file that
// went away after the column dialog opened, or an import confirmed after an existing
// database was chosen for analysis instead, fails without the loss of the database and
// of its split edits.
TEST(Import, AnImportFileThatCannotBeReadLeavesTheOldDatabase) {
    for (const bool databaseChosenInstead : {false, true}) {
        ImportSession t;
        const std::string path = t.dir.write("quotes/q.csv", test::QuoteLines(3, 5));
        const auto [db, tables] = ImportOnce(t, path);
        ASSERT_EQ(tables.size(), 6u);

        const ColumnAnalysis a = AnalyzeImportFile(t.s, t.s.ImportPath);
        const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, a.ColumnTypes, t.s.Regional);
        ASSERT_TRUE(mapping);
        if (databaseChosenInstead) {
            t.s.ImportPath.clear();
            t.s.HistoryDbPath = db;
            DerivePaths(t.s);
        } else {
            std::filesystem::remove(path);
        }
        EXPECT_THROW(RunImport(t.s, *mapping), FileError) << databaseChosenInstead;
        EXPECT_EQ(test::Tables(db), tables) << databaseChosenInstead;
    }
}

// A directory import opens every file before the old History.mdb is deleted: one that cannot
// be read would otherwise end the import with the old database gone and half a new one.
TEST(Import, ADirectoryWithAFileThatCannotBeReadLeavesTheOldDatabase) {
    ImportSession t;
    const std::string first = t.dir.write("quotes/a.csv", test::QuoteLines(3, 5));
    const std::string second = t.dir.write("quotes/b.csv", test::QuoteLines(3, 5));
    const auto [db, tables] = ImportOnce(t, first, 2);
    ASSERT_EQ(tables.size(), 6u);
    std::filesystem::permissions(second, std::filesystem::perms::none);
    if (::access(second.c_str(), R_OK) == 0) GTEST_SKIP() << "the file stays readable (run as root)";
    EXPECT_THROW(ImportText(t, first, 2), FileError);
    EXPECT_EQ(test::Tables(db), tables);
}

// A journal left beside the old History.mdb is deleted with it; one that cannot be deleted
// (here a folder in its place) fails the import before the old database is touched.
TEST(Import, AStaleJournalIsDeletedAndOneThatCannotBeLeavesTheOldDatabase) {
    for (const bool removable : {true, false}) {
        ImportSession t;
        const std::string path = t.dir.write("quotes/q.csv", test::QuoteLines(3, 5));
        const auto [db, tables] = ImportOnce(t, path);
        ASSERT_EQ(tables.size(), 6u);
        const std::string journal = db + "-journal";
        if (removable)
            t.dir.write("quotes/History.mdb-journal", "not a journal of the new file");
        else
            std::filesystem::create_directories(journal + "/kept");

        if (removable) {
            EXPECT_TRUE(ImportText(t, path).completed);
            EXPECT_FALSE(std::filesystem::exists(journal));
        } else {
            EXPECT_THROW(ImportText(t, path), FileError);
            EXPECT_TRUE(std::filesystem::exists(journal + "/kept"));
            std::filesystem::remove_all(journal);  // SQLite opens no database beside it
        }
        EXPECT_EQ(test::Tables(db), tables) << removable;
    }
}

// The chain done in memory on the loaded rows and the chain of statements run on the
// engine over the same History1 leave the same tables.
TEST(Import, InMemoryChainEqualsTheStatementChain) {
    const struct {
        const char* name;
        std::string (*date)(int);
    } formats[] = {
        {"DATE", [](int d) { return TradingDayIso(d); }},
        {"DOUBLE",
         [](int d) {
             std::string iso = TradingDayIso(d);
             return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
         }},
        {"TEXT", [](int d) { return "day-" + std::to_string(1000 + d); }},
    };
    for (const auto& f : formats) {
        ImportSession t;
        std::string text;
        for (int d = 0; d < 40; ++d) {
            for (int i = 1; i <= 12; ++i) {
                if (i == 12 && d < 15) continue;      // listed late
                if (i == 11 && d % 4 != 0) continue;  // too few days
                if (d == 20 && i > 3) continue;       // a holiday with three stocks
                const double volume = (i + d) % 17 == 0 ? 0 : 100 + i * d;
                text += Line(Symbol(i), f.date(d), 10 + i + d * 0.25, volume);
            }
        }
        ImportText(t, t.dir.write("q.csv", text));
        const std::string fast = t.s.HistoryDbPath;
        EXPECT_EQ(test::Columns(fast, "History1")[1], std::string("TradeDate ") + f.name);

        const std::string literal = BuildByStatements(t, fast);

        EXPECT_EQ(test::Tables(literal), test::Tables(fast)) << f.name;
        for (const auto& table : test::Tables(fast)) {
            EXPECT_EQ(test::Columns(literal, table), test::Columns(fast, table)) << f.name << " " << table;
            // The type words as declared, letter case included.
            const std::string declared = "SELECT name, type FROM pragma_table_info('" + table + "')";
            EXPECT_EQ(Rows(literal, declared), Rows(fast, declared)) << f.name << " " << table;
            // The storage class of every value (a 1 kept as a whole number or as 1.0).
            std::string storage;
            for (const auto& column : Rows(fast, declared))
                storage += (storage.empty() ? "" : " || ',' || ") + ("typeof(\"" + column[0] + "\")");
            const std::string order = table == "DaysCount" ? "Symbol" : "rowid";
            storage = "SELECT " + storage + " FROM " + table + " ORDER BY " + order;
            EXPECT_EQ(Rows(literal, storage), Rows(fast, storage)) << f.name << " " << table;
            EXPECT_EQ(Rows(literal, "SELECT * FROM " + table + " ORDER BY " + order),
                      Rows(fast, "SELECT * FROM " + table + " ORDER BY " + order))
                << f.name << " " << table;
        }
        EXPECT_GT(Count(fast, "SELECT COUNT(*) FROM History"), 300) << f.name;
        EXPECT_EQ(Count(fast, "SELECT COUNT(*) FROM History WHERE Symbol = 'S11'"), 0) << f.name;
    }
}

}  // namespace
}  // namespace korvalin
