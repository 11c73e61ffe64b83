// Times the whole import of the benchmark history (by default 3000 stocks x 2520 days,
// 7.56 million lines, made by make_bench_history when the file is missing): the column
// analysis, the loading of History1 and the building of the history tables. In the same
// run it times the sqlite3 command-line tool's .import of the same file into a plain
// four-column table, and prints the ratio and the peak memory.
//
//   bench_import [--stocks N] [--days N] [--file PATH] [--statements]
//
// --statements also times the table building done by the chain of set statements on the
// engine (as for a user's own database), on a copy of the loaded History1.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "db/Database.h"
#include "import/ColumnAnalysis.h"
#include "history/DataSource.h"
#include "import/HistoryTables.h"
#include "import/ImportPipeline.h"
#include "import/ImportReport.h"
#include "shell/Session.h"
#include "shell/UserInterface.h"

using korvalin::bench::Seconds;
using korvalin::bench::ProgramDir;
// Messages of the commands are kept quiet.
struct QuietUserInterface : korvalin::bench::BenchUserInterface {
    QuietUserInterface() : BenchUserInterface(false) {}
};

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

int main(int argc, char** argv) {
    using namespace korvalin;
    long stocks = 3000, days = 2520;
    bool statements = false;
    const fs::path work = fs::temp_directory_path() / "korvalin-bench-import";
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--statements") statements = true;
        else if (a == "--stocks" && i + 1 < argc) stocks = std::atol(argv[++i]);
        else if (a == "--days" && i + 1 < argc) days = std::atol(argv[++i]);
        else if (a == "--file" && i + 1 < argc) file = argv[++i];
        else {
            std::fputs("Usage: bench_import [--stocks N] [--days N] [--file PATH] [--statements]\n", stderr);
            return 1;
        }
    }
    fs::create_directories(work);
    if (file.empty()) {
        file = (work / ("BenchHist-" + std::to_string(stocks) + "x" + std::to_string(days) + ".csv")).string();
        if (!fs::exists(file)) {
            const std::string command = Quoted(ProgramDir() + "/make_bench_history") + " --stocks " + std::to_string(stocks) +
                                        " --days " + std::to_string(days) + " --out " + Quoted(file);
            auto start = Clock::now();
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "bench_import: could not make %s\n", file.c_str());
                return 2;
            }
            std::printf("generated %s in %.2f s\n", file.c_str(), Seconds(start));
        }
    }

    QuietUserInterface ui;
    Session s(ui, RegionalSettings{});
    StartSession(s, work.string());
    s.DataStructure = 1;
    s.ImportPath = fs::absolute(file).string();
    DerivePaths(s);
    const std::string historyDb = s.HistoryDbPath;

    const auto total = Clock::now();
    auto start = Clock::now();
    const ColumnAnalysis analysis = AnalyzeImportFile(s, s.ImportPath);
    const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, analysis.ColumnTypes, s.Regional);
    if (!mapping) {
        std::fprintf(stderr, "bench_import: the columns of %s are not SYMBOL,DATE,PRICE,VOLUME\n", file.c_str());
        return 2;
    }
    const double analysisSeconds = Seconds(start);

    start = Clock::now();
    const int dateColumn = 3;
    HistoryRowStore rows(mapping->ColumnTypes[dateColumn] == kTypeDate ? db::TypeCode::Date : db::TypeCode::Text);
    rows.Reserve(static_cast<size_t>(fs::file_size(file) / 16 + 16));
    ImportSummary summary;
    summary.textData = true;
    ImportRecord record(historyDb);
    CreateImportTable(s, historyDb, *mapping);
    ImportTextFile(s, historyDb, "History1", s.ImportPath, *mapping, summary, &rows, &record);
    const double loadSeconds = Seconds(start);

    start = Clock::now();
    HistoryBuildOptions options;
    options.rows = &rows;
    bench::EndOnFatal(BuildHistoryTables(s, historyDb, options));
    const double buildSeconds = Seconds(start);

    // The list of rejected lines and the data-quality summary (the split estimation's walk among it).
    start = Clock::now();
    summary.history1Stocks = record.stocks();
    summary.history1Days = record.days();
    record.Commit();
    summary.rejectedPath = record.path();
    const DataQuality quality = MeasureDataQuality(historyDb, summary, RegionalSettings{});
    WriteTextFileAtomically(ImportSummaryPath(historyDb), DataQualityText(quality));
    const double reportSeconds = Seconds(start);
    const double totalSeconds = Seconds(total);
    const double peak = korvalin::bench::PeakMemoryMb();

    long historyRows = 0;
    {
        db::Database db = db::Database::Open(historyDb);
        historyRows = static_cast<long>(db.query("SELECT COUNT(*) FROM History").field(0).number);
    }

    // The plain .import of the same file by the sqlite3 tool.
    const fs::path plainDb = work / "plain-import.db";
    fs::remove(plainDb);
    const fs::path script = work / "plain-import.sql";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fprintf(f, "CREATE TABLE Quotes (Symbol TEXT, TradeDate TEXT, Price DOUBLE, Volume DOUBLE);\n"
                        ".mode csv\n.import %s Quotes\n", file.c_str());
        std::fclose(f);
    }
    start = Clock::now();
    const std::string plainCommand = "sqlite3 " + Quoted(plainDb.string()) + " < " + Quoted(script.string());
    const int plainStatus = std::system(plainCommand.c_str());
    const double plainSeconds = Seconds(start);
    fs::remove(plainDb);

    std::printf("lines: %ld read, %ld rejected; History rows: %ld\n", summary.linesRead, summary.linesRejected, historyRows);
    std::printf("column analysis:          %7.2f s\n", analysisSeconds);
    std::printf("loading History1:         %7.2f s\n", loadSeconds);
    std::printf("building the tables:      %7.2f s\n", buildSeconds);
    std::printf("import summary:           %7.2f s   (%ld suspected splits in %ld stocks)\n", reportSeconds,
                quality.suspectedSplits, quality.suspectedSplitStocks);
    std::printf("whole import:             %7.2f s   (target 20 s)\n", totalSeconds);
    std::printf("peak memory:              %7.0f MB  (target 500 MB)\n", peak);
    if (plainStatus == 0) {
        std::printf("sqlite3 .import:          %7.2f s\n", plainSeconds);
        std::printf("loading / .import:        %7.2f    (target 1.5)\n", loadSeconds / plainSeconds);
    } else {
        std::printf("sqlite3 .import:          not run (sqlite3 missing or failed)\n");
    }

    if (statements) {
        // The statement chain over the same History1, on a copy holding History1 alone.
        const fs::path copy = work / "statements.mdb";
        fs::remove(copy);
        {
            db::Database db = db::Database::Create(copy.string(), db::OpenOptions{.journal = false});
            db.execute("CREATE TABLE History1( Symbol TEXT, TradeDate DATE, Price DOUBLE, Volume DOUBLE );");
            db.execute("ATTACH DATABASE ? AS loaded", {db::Value::Text(historyDb)});
            db.execute("INSERT INTO History1 SELECT * FROM loaded.History1");
        }
        start = Clock::now();
        bench::EndOnFatal(BuildHistoryTables(s, copy.string(), {}));
        std::printf("tables by the statements: %7.2f s\n", Seconds(start));
        fs::remove(copy);
    }
    EndSession(s);
    fs::remove(historyDb);
    return 0;
}
