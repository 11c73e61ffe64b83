// Tables as CSV files: every cell reads back as the value stored, in the chosen separator and
// decimal sign; RFC 4180 quoting; the tables chosen by name; each file replaced only whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/ResultsSchema.h"
#include "db/Database.h"
#include "export/TableExport.h"
#include "support/CliRunner.h"
#include "support/HistoryFixture.h"
#include "support/TempDir.h"
#include "support/TradingDays.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using Csv = std::vector<std::vector<std::string>>;

// An RFC 4180 reader: fields split at the separator, a quoted field up to its lone closing
// quote with doubled quotes made one, records ended by CR LF. Anything else fails the test.
Csv ParseCsv(const std::string& bytes, char separator) {
    // `field` and `record` collect the parts until a separator or CR LF closes them, and both must
    // be empty again at the end. After a fault the records read so far are returned, so the caller
    // goes on with a short result that has already failed the test.
    Csv records;
    std::vector<std::string> record;
    std::string field;
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == '"') {
            // The loop has no condition of its own: it leaves at the lone closing quote, with `i`
            // one past it, or at the end of the bytes. For "a""b" in the file, the second quote is
            // followed by another, so one quote is kept and both are passed, giving a"b.
            for (++i;; ++i) {
                if (i >= bytes.size()) {
                    ADD_FAILURE() << "quoted field without its end";
                    return records;
                }
                if (bytes[i] == '"') {
                    if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field += bytes[i];
                }
            }
        }
        while (i < bytes.size() && bytes[i] != separator && bytes[i] != '\r' && bytes[i] != '\n') field += bytes[i++];
        // A separator closes a field but not the record. For `a,` before CR LF, the next round
        // starts at the CR, reads nothing and pushes an empty second field, so a null in the last
        // column still counts as a cell.
        if (i < bytes.size() && bytes[i] == separator) {
            record.push_back(field);
            field.clear();
            ++i;
            continue;
        }
        // `i` may equal the size here, which compare accepts, finding an empty text that differs
        // from CR LF. That catches a last record with no line end as well as a lone CR or LF.
        if (bytes.compare(i, 2, "\r\n") != 0) {
            ADD_FAILURE() << "record not ended by CR LF at byte " << i;
            return records;
        }
        record.push_back(field);
        field.clear();
        records.push_back(record);
        record.clear();
        i += 2;
    }
    // Reached with a non-empty record when the bytes stop right after a separator: `a,` pushes
    // "a", and the loop ends before the second field is closed.
    EXPECT_TRUE(record.empty() && field.empty()) << "last record without its line end";
    return records;
}

// Compares a file with its table cell by cell: the header holds the column names; a null is
// an empty field, a whole number its digits, text its bytes, and any other number reads back
// (with the decimal sign made a point) as the stored double, or as its 32-bit value in a
// SINGLE column.
void ExpectFileHoldsTable(const std::string& csvPath, const std::string& dbPath, const std::string& table,
                          char separator, char decimal) {
    // The ASSERT checks leave this helper but not the test that called it, so a caller carries on
    // after a failed comparison.
    SCOPED_TRACE(table);
    ASSERT_TRUE(fs::exists(csvPath)) << csvPath;
    const Csv csv = ParseCsv(test::ReadAll(csvPath), separator);
    db::Database db = db::Database::Open(dbPath, {.readOnly = true});
    // There is no ORDER BY, so the file must hold its rows in the order this plain SELECT gives
    // them.
    db::Statement rows = db.prepare("SELECT * FROM " + db::QuoteName(table));
    const int columns = rows.columnCount();
    ASSERT_FALSE(csv.empty());
    ASSERT_EQ(csv[0].size(), static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) EXPECT_EQ(csv[0][c], rows.columnName(c));
    // Index 0 is the header, so data starts at 1. After the loop `line` is the table's row count
    // plus one, which must equal the number of records: 6 rows end at 7.
    size_t line = 1;
    for (; rows.step(); ++line) {
        ASSERT_LT(line, csv.size()) << "the file has fewer rows than the table";
        ASSERT_EQ(csv[line].size(), static_cast<size_t>(columns)) << "row " << line;
        for (int c = 0; c < columns; ++c) {
            const std::string& field = csv[line][c];
            SCOPED_TRACE("row " + std::to_string(line) + " column " + rows.columnName(c) + ": " + field);
            // SQLite keeps a storage class with each value, not with the column, so the expected
            // text is chosen cell by cell.
            switch (rows.columnStorageClass(c)) {
                case db::StorageClass::Null:
                    EXPECT_EQ(field, "");
                    break;
                case db::StorageClass::Integer:
                    EXPECT_EQ(field, std::to_string(rows.columnInt(c)));
                    break;
                case db::StorageClass::Real: {
                    // The other sign must not appear at all, which rules out grouping marks and a
                    // point left in a file with decimal commas.
                    EXPECT_EQ(field.find(decimal == '.' ? ',' : '.'), std::string::npos);
                    std::string text = field;
                    for (char& ch : text)
                        if (ch == decimal) ch = '.';
                    // from_chars takes a point whatever the locale is, hence the replacement
                    // above. It stops quietly at the first character it can't use, so the end
                    // pointer must be checked to prove that the whole field is a number.
                    double read = 0;
                    const auto end = std::from_chars(text.data(), text.data() + text.size(), read);
                    ASSERT_EQ(end.ptr, text.data() + text.size());
                    // A SINGLE column's text has just enough digits for a 32-bit value. 0.70710677
                    // read as a double is not the stored 0.7071067690849304, but narrowing it with
                    // ToSingle gives that value again.
                    const bool single = db::TypeCodeOfDeclaredType(*rows.columnDeclaredType(c)) == db::TypeCode::Single;
                    EXPECT_EQ(single ? db::ToSingle(read) : read, rows.columnDouble(c));
                    break;
                }
                default:
                    EXPECT_EQ(field, rows.columnText(c));
            }
        }
    }
    EXPECT_EQ(line, csv.size()) << "the file has more rows than the table";
}

// A symbol that needs every kind of quoting.
const std::string kAwkwardSymbol = "A,B \"C\"\r\nD;E\tF";

// A data folder: History.mdb (three stocks, one of them kAwkwardSymbol, two split events)
// and RESULTS/Results.mdb with a table of SINGLE values and one of doubles, whole numbers,
// dates and nulls.
struct ExportFolder {
    // The paths below are built from `dir`, so it has to stay declared before them. `csv` is only
    // a path: the constructor makes RESULTS but not the CSV folder, which lets tests check that a
    // refused export leaves none behind.
    test::TempDir dir;
    std::string data = dir.file("data");
    std::string history = dir.file("data/History.mdb");
    std::string results = dir.file("data/RESULTS/Results.mdb");
    std::string csv = dir.file("data/RESULTS/CSV");

    ExportFolder() {
        std::vector<test::QuoteRow> quotes;
        for (int d = 1; d <= 5; ++d) {
            quotes.push_back({"AAA", test::DayIso(d), 10.0 + d * 0.1, 1000.0 + d});
            quotes.push_back({kAwkwardSymbol, test::DayIso(d), 1.0 / 3.0 * d, 1e20});
        }
        fs::create_directories(dir.file("data/RESULTS"));
        test::MakeHistoryDb(history, quotes);
        {
            db::Database h = db::Database::Open(history);
            h.execute("INSERT INTO SplitsEvents VALUES (?, ?, ?)",
                      {db::Value::Text(kAwkwardSymbol), db::Value::Date("2024-01-03"), db::Value::Number(0.5)});
            h.execute("INSERT INTO SplitsEvents VALUES (?, ?, ?)",
                      {db::Value::Text("AAA"), db::Value::Date("2024-01-04 12:30:00"), db::Value::Null()});
        }
        db::Database r = db::Database::Create(results, {.journal = false});
        r.execute(results::kCreateRelative);
        const double values[] = {0.70710677, 100.0, -0.004, 1.0 / 3.0, 123456.789, 3e-9};
        int n = 0;
        // A braced list is evaluated left to right, so the symbol is picked with `n` before `++n`
        // raises it. The first row is kAwkwardSymbol with DateNum 1, the second AAA with DateNum
        // 2, and so on in turn. Tests rely on this order for the first lines of the file.
        for (const double v : values)
            r.execute("INSERT INTO Relative VALUES (?, ?, ?, ?)",
                      {db::Value::Text(n % 2 ? "AAA" : kAwkwardSymbol), db::Value::Number(++n),
                       db::Value::Number(db::ToSingle(v)), db::Value::Number(db::ToSingle(-v * 7))});
        r.execute("CREATE TABLE Figures (Name TEXT, Profit DOUBLE, Members INTEGER, Since DATE)");
        // These rows reach the limits: the largest finite double, the smallest 64-bit integer,
        // nulls and empty texts. An empty text and a null both become an empty field, so the file
        // does not tell them apart. The ISO dates stay text in the DATE column because SQLite
        // can't turn them into numbers without loss.
        r.execute(
            "INSERT INTO Figures VALUES ('Category1', 0.1, 3, '2024-01-02'), ('Empty', NULL, 0, NULL), "
            "('Big', 1.7976931348623157e308, -9223372036854775808, '2024-01-05 10:00:00'), "
            "('', 2.5, NULL, '')");
    }
    std::string In(const std::string& table) const { return csv + "/" + table + ".csv"; }
};

// One stored value can have two shortest texts. ToSingle(0.70710677) needs 0.7071067690849304 to
// be found again as a double, but 0.70710677 is enough to find it as a 32-bit value; `single`
// allows the shorter one. Whole numbers carry no decimal sign, and exponents keep at least two
// digits.
TEST(CsvText, NumbersAreTheShortestTextOfTheStoredValue) {
    struct Case {
        double value;
        bool single;
        char decimal;
        const char* text;
    } cases[] = {
        {db::ToSingle(0.70710677), true, '.', "0.70710677"},
        {db::ToSingle(0.70710677), false, '.', "0.7071067690849304"},
        {0.7071067811865476, true, '.', "0.7071067811865476"},  // not a 32-bit value: the double's digits
        {0.1, false, ',', "0,1"},
        {5.0, false, '.', "5"},
        {-0.004, false, ',', "-0,004"},
        {1e20, false, '.', "1e+20"},
        {db::ToSingle(3e-9), true, ',', "3e-09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvNumberText(c.value, c.single, c.decimal), c.text) << c.value << " single " << c.single;
}

// Whether a comma, semicolon or tab forces quotes depends on the separator in use, so "a,b" stays
// plain under a semicolon. A quote, CR or LF forces them under any separator, and blanks at the
// ends are kept without quotes.
TEST(CsvText, FieldsWithSeparatorQuoteOrLineBreakAreQuoted) {
    struct Case {
        const char* field;
        char separator;
        const char* text;
    } cases[] = {
        {"plain", ',', "plain"},
        {"", ',', ""},
        {"a,b", ',', "\"a,b\""},
        {"a,b", ';', "a,b"},
        {"a;b", ';', "\"a;b\""},
        {"a\tb", '\t', "\"a\tb\""},
        {"say \"hi\"", ';', "\"say \"\"hi\"\"\""},
        {"line\nbreak", ',', "\"line\nbreak\""},
        {"cr\rhere", ';', "\"cr\rhere\""},
        {" blanks ", ',', " blanks "},
    };
    for (const Case& c : cases) {
        // AppendCsvField adds to the text it is given, so each case starts with an empty line.
        std::string line;
        AppendCsvField(line, c.field, c.separator);
        EXPECT_EQ(line, c.text) << c.field;
    }
}

TEST(CliExport, EveryResultsTableByDefaultReadsBackCellByCell) {
    ExportFolder f;
    const test::CliRun run = test::RunCli({"export", f.data});
    ASSERT_EQ(run.status, 0) << run.out;
    // The fixture creates Relative before Figures, so the expected order of the report is not the
    // order of creation.
    EXPECT_EQ(run.out,
              f.In("Figures") + ": 4 rows\n" + f.In("Relative") + ": 6 rows\nExported 2 tables to " + f.csv + "\n");
    ExpectFileHoldsTable(f.In("Figures"), f.results, "Figures", ',', '.');
    ExpectFileHoldsTable(f.In("Relative"), f.results, "Relative", ',', '.');
    // The awkward symbol, the 32-bit value and the ISO dates as the file shows them.
    const std::string relative = test::ReadAll(f.In("Relative"));
    // The first record spans two physical lines, because the symbol's own CR LF sits inside the
    // quotes. Its last number is -7 times 0.70710677 narrowed to 32 bits, written as -4.9497476.
    const std::string start =
        "Symbol,DateNum,RelPrice,RelVolume\r\n\"A,B "
        "\"\"C\"\"\r\nD;E\tF\",1,0.70710677,-4.9497476\r\nAAA,2,100,-700\r\n";
    EXPECT_EQ(relative.substr(0, start.size()), start);
    const std::string figures = test::ReadAll(f.In("Figures"));
    // A null leaves nothing between the separators, while the stored 0 is written, so zero and
    // null stay distinct.
    EXPECT_NE(figures.find("\r\nEmpty,,0,\r\n"), std::string::npos) << figures;
    EXPECT_NE(figures.find(",2024-01-05 10:00:00\r\n"), std::string::npos) << figures;
    // Neither History.mdb's tables nor a temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.csv), fs::directory_iterator()), 2);
}

TEST(CliExport, DecimalCommaTakesTheSemicolonAndRefusesTheComma) {
    ExportFolder f;
    // The path of History.mdb serves in place of the data folder, and the files still land in
    // RESULTS/CSV. No separator is given, so the semicolon expected below comes from the decimal
    // comma alone.
    const test::CliRun run = test::RunCli({"export", f.history, "--decimal", ","});
    ASSERT_EQ(run.status, 0) << run.out;
    ExpectFileHoldsTable(f.In("Relative"), f.results, "Relative", ';', ',');
    ExpectFileHoldsTable(f.In("Figures"), f.results, "Figures", ';', ',');
    EXPECT_NE(test::ReadAll(f.In("Relative")).find(";2;100;-700\r\n"), std::string::npos);

    const test::CliRun tab =
        test::RunCli({"export", f.data, "--decimal=,", "--separator", "tab", "--to", f.dir.file("t")});
    ASSERT_EQ(tab.status, 0) << tab.out;
    ExpectFileHoldsTable(f.dir.file("t/Figures.csv"), f.results, "Figures", '\t', ',');

    // A comma asked for by name is refused rather than replaced by a semicolon, and the refusal
    // comes before the target folder is made.
    const test::CliRun refused =
        test::RunCli({"export", f.data, "--decimal", ",", "--separator", ",", "--to", f.dir.file("no")}, true);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("A decimal comma needs another separator than the comma (a semicolon or a tab)."),
              std::string::npos)
        << refused.out;
    EXPECT_FALSE(fs::exists(f.dir.file("no")));
}

TEST(CliExport, NamedTablesOnlyAndHistoryTablesOnRequest) {
    ExportFolder f;
    const std::string to = f.dir.file("out");
    // Table names match in any letter case, but the files take the table's own spelling:
    // "splitsevents" gives SplitsEvents.csv.
    const test::CliRun run = test::RunCli({"export", f.data, "--tables", "relative,History,splitsevents", "--to", to});
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(to)) files.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so the names are sorted before
    // they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"History.csv", "Relative.csv", "SplitsEvents.csv"}));
    ExpectFileHoldsTable(to + "/Relative.csv", f.results, "Relative", ',', '.');
    ExpectFileHoldsTable(to + "/History.csv", f.history, "History", ',', '.');
    ExpectFileHoldsTable(to + "/SplitsEvents.csv", f.history, "SplitsEvents", ',', '.');

    // History's tables need no results.
    fs::remove(f.results);
    EXPECT_EQ(test::RunCli({"export", f.data, "--tables", "History"}).status, 0);
    ExpectFileHoldsTable(f.In("History"), f.history, "History", ',', '.');
}

TEST(CliExport, RefusalsNameWhatIsMissingAndWriteNothing) {
    ExportFolder f;
    const std::string to = f.dir.file("out");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--tables", "Relative,Nothing"},
         "Unknown table: Nothing. The tables to export are: Figures, Relative, History, SplitsEvents"},
        {{"--tables", "TradeDates"}, "Unknown table: TradeDates."},
        {{"--tables", ","}, "--tables names no table"},
        {{"--separator", "|"}, "--separator must be , or ; or tab"},
        {{"--decimal", "x"}, "--decimal must be . or ,"},
    };
    // Each case puts its arguments after a valid target. The missing folder afterwards shows that
    // the arguments are checked first: even "Relative,Nothing", whose first name is known, exports
    // nothing.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"export", f.data, "--to", to};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::CliRun run = test::RunCli(args, true);
        EXPECT_EQ(run.status, 1) << c.says;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(to)) << c.says;
    }
    // Without --tables the export needs the results file, so its absence is an error here, while
    // naming History alone works without it.
    fs::remove(f.results);
    const test::CliRun none = test::RunCli({"export", f.data}, true);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("No results to export: " + f.results + " does not exist."), std::string::npos) << none.out;
    EXPECT_FALSE(fs::exists(f.csv));
}

TEST(WriteCsv, AFileIsReplacedOnlyWhenTheNewOneIsWhole) {
    ExportFolder f;
    const std::string target = f.dir.file("Relative.csv");
    const std::string part = target + kExportPartSuffix;
    f.dir.write("Relative.csv", "the old file\r\n");
    db::Database results = db::Database::Open(f.results, {.readOnly = true});

    // A file larger than the process may write: the write fails part way.
    struct sigaction ignore {
    }, old{};
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write return an error instead, which WriteCsv has to report as FileError.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit limit{}, kept{};
    getrlimit(RLIMIT_FSIZE, &kept);
    limit = kept;
    // The header takes 35 bytes and the first row 44, so 64 bytes run out within the first row.
    // Just the soft limit is lowered; the hard one stays, so the old value can be set again
    // without privileges.
    limit.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_THROW(WriteCsv(results, "Relative", target, {}), FileError);
    // The limit and the signal handling belong to the whole process, so both are put back before
    // anything else is written.
    setrlimit(RLIMIT_FSIZE, &kept);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_EQ(test::ReadAll(target), "the old file\r\n");
    EXPECT_FALSE(fs::exists(part));

    // A file left by an export cut off is taken over; a folder in its place is not removed.
    f.dir.write("Relative.csv.korvalin-new", "half a fi");
    // The leftover's name is spelled out above, so it must stay equal to `part` for this step to
    // meet an existing file. The result is the number of data rows, without the header.
    EXPECT_EQ(WriteCsv(results, "Relative", target, {}), 6);
    EXPECT_FALSE(fs::exists(part));
    ExpectFileHoldsTable(target, f.results, "Relative", ',', '.');
    fs::create_directory(part);
    // The target still holds Relative from the step before, and this call asks for Figures, so the
    // last comparison would show any change made by the failed export.
    EXPECT_THROW(WriteCsv(results, "Figures", target, {}), FileError);
    EXPECT_TRUE(fs::is_directory(part));
    ExpectFileHoldsTable(target, f.results, "Relative", ',', '.');
}

// A slash, a backslash and a line break each become an underscore, while dots stay. "../x" turns
// into the single name ".._x", which no longer climbs to the parent folder.
TEST(WriteCsv, TableNamesCannotLeaveTheFolder) {
    EXPECT_EQ(CsvFilePath("/out", "../x"), "/out/.._x.csv");
    EXPECT_EQ(CsvFilePath("/out", "a\\b\nc"), "/out/a_b_c.csv");
}

}  // namespace
}  // namespace korvalin
