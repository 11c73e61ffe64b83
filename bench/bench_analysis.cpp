// bench_analysis: the first half of an analysis run on the benchmark history (3000 stocks
// x 2520 trading days): the relative series and quality indicators with the two loads,
// then the whole driver run with every step built so far, for two windows:
//   portfolio  the new-portfolio preset: all days displayed, the last 40 analysed;
//   market     the market-analysis preset over the last 252 days.
// Each run is a child process of its own, so its peak memory is its own.
//
//   bench_analysis [--work DIR] [--csv PATH] [--keep]
//
// The History.mdb is built once in DIR (default /tmp/korvalin-bench) from the CSV of
// make_bench_history (generated when missing) with one prepared bulk insert.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "analysis/AnalyzeMarket.h"
#include "analysis/RelativeQuality.h"
#include "analysis/TrendApproximation.h"
#include "db/Database.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "setup/WorkingMatrices.h"
#include "shell/Session.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace korvalin;

namespace {

class SilentInterface : public UserInterface {
public:
    void MessageBox(const std::string& text, const std::string&) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string ChooseFile(const std::string&, const std::string&) override { return {}; }
    void Beep() override {}
    void SetCaption(const std::string&) override {}
    void SetProgress(float) override {}
    void SetBusy(bool) override {}
    void ProcessEvents() override {}
    [[noreturn]] void EndProgram(int status) override { std::exit(status); }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// History (Symbol, TradeDate, Price, Volume, SplitsCoef, DateNum) and TradeDates from the
// CSV lines, every date a trading day, the rows in symbol and date order as the import
// leaves them.
void BuildHistory(const std::string& csv, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    struct Row {
        int symbol;
        int date;
        double price, volume;
    };
    std::map<std::string, int> symbols, dates;
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<Row> rows;
    {
        std::ifstream in(csv);
        std::string line;
        std::vector<std::string> symbolOf, dateOf;
        while (std::getline(in, line)) {
            const auto a = line.find(','), b = line.find(',', a + 1), c = line.find(',', b + 1);
            auto sym = symbols.emplace(line.substr(0, a), static_cast<int>(symbols.size())).first->second;
            auto date = dates.emplace(line.substr(a + 1, b - a - 1), static_cast<int>(dates.size())).first->second;
            rows.push_back({sym, date, std::strtod(line.c_str() + b + 1, nullptr), std::strtod(line.c_str() + c + 1, nullptr)});
        }
    }
    // Ranks in text order: the DateNum of a date, the sort key of a symbol.
    std::vector<int> symbolRank(symbols.size()), dateNum(dates.size());
    std::vector<const std::string*> symbolText(symbols.size()), dateText(dates.size());
    int rank = 0;
    for (const auto& [text, id] : symbols) symbolRank[id] = rank++, symbolText[id] = &text;
    rank = 0;
    for (const auto& [text, id] : dates) dateNum[id] = ++rank, dateText[id] = &text;
    std::sort(rows.begin(), rows.end(), [&](const Row& x, const Row& y) {
        if (x.symbol != y.symbol) return symbolRank[x.symbol] < symbolRank[y.symbol];
        return dateNum[x.date] < dateNum[y.date];
    });
    std::vector<long> counts(dates.size(), 0);
    fs::remove(path);
    db::Database db = db::Database::Create(path, db::OpenOptions{.journal = false});
    db.execute("CREATE TABLE History (Symbol TEXT, TradeDate DATE, Price DOUBLE, Volume DOUBLE, SplitsCoef SINGLE, DateNum INTEGER)");
    db.execute("CREATE TABLE TradeDates (TradeDate DATE, SymbolCount INTEGER, DateNum INTEGER)");
    db.execute("CREATE TABLE SplitsEvents (Symbol TEXT, TradeDate DATE, SplitsCoef SINGLE)");
    db::Statement insert = db.prepare("INSERT INTO History VALUES (?, ?, ?, ?, 1, ?)");
    for (const Row& r : rows) {
        ++counts[static_cast<std::size_t>(r.date)];
        insert.bindStatic(1, *symbolText[static_cast<std::size_t>(r.symbol)]);
        insert.bindStatic(2, *dateText[static_cast<std::size_t>(r.date)]);
        insert.bind(3, r.price);
        insert.bind(4, r.volume);
        insert.bind(5, static_cast<std::int64_t>(dateNum[static_cast<std::size_t>(r.date)]));
        insert.run();
    }
    db::Statement tradeDates = db.prepare("INSERT INTO TradeDates VALUES (?, ?, ?)");
    for (const auto& [text, id] : dates) {
        tradeDates.bindStatic(1, text);
        tradeDates.bind(2, static_cast<std::int64_t>(counts[static_cast<std::size_t>(id)]));
        tradeDates.bind(3, static_cast<std::int64_t>(dateNum[static_cast<std::size_t>(id)]));
        tradeDates.run();
    }
    insert = db::Statement();
    tradeDates = db::Statement();
    db.close();
    std::printf("built %s: %zu stocks, %zu trading days in %.1f s\n", path.c_str(), symbols.size(), dates.size(),
                Seconds(start));
}

int RunOne(const std::string& work, const std::string& name) {
    SilentInterface ui;
    Session s(ui, RegionalSettings{});
    s.DataDir = work + "/";
    s.HistoryDbName = "History";
    s.HistoryDbFile = "History.mdb";
    s.HistoryDbPath = s.DataDir + "History.mdb";
    s.ResultsDir = s.DataDir + "RESULTS-" + name + "/";
    s.ResultsDbPath = s.ResultsDir + "Results.mdb";

    auto start = std::chrono::steady_clock::now();
    LoadCalendar(s);
    const double calendar = Seconds(start);
    ProcessingParameters dialog(s);
    const long upper = s.Analysis.Calendar.upperDateNum;
    if (name == "portfolio") {
        dialog.SetPortfolioPicking();
    } else {
        dialog.SetMarketAnalysis();
        dialog.SetDays(static_cast<double>(upper - 251), static_cast<double>(upper), static_cast<double>(upper - 251),
                       static_cast<double>(upper));
    }
    dialog.StoreWindows(s);
    const AnalysisWindows& w = s.Analysis.Windows;

    start = std::chrono::steady_clock::now();
    AllocateMatrices(s.Analysis.Matrices, s.Analysis.Calendar.HistorySymbolCount, w.DayCount);
    const TrendParameters trend = ChooseTrendParameters(w.AnalyzeTo - w.AnalyzeFrom + 1);
    s.Analysis.TrendTolerance = trend.tolerance;
    BuildTrendBasis(s, kTrendBasisColumn, trend.termCount);
    PrepareResultsFolder(s.ResultsDir);
    CreateFreshResultsDatabase(s.ResultsDbPath);
    const double setup = Seconds(start);

    start = std::chrono::steady_clock::now();
    BuildRelativeAndQuality(s);
    const double build = Seconds(start);
    start = std::chrono::steady_clock::now();
    LoadRelativeSeries(s, kRelPriceColumn);
    const double loadRelative = Seconds(start);
    start = std::chrono::steady_clock::now();
    LoadQualityMatrix(s);
    const double loadQuality = Seconds(start);
    start = std::chrono::steady_clock::now();
    ReplaceSeriesByTrend(s, s.Analysis.TrendTolerance, 1);
    const double trendFits = Seconds(start);

    const WorkingMatrices& m = s.Analysis.Matrices;
    const double matrixMb =
        (static_cast<double>(m.SeriesMatrix.rows()) + kQualityRows) * m.SeriesMatrix.columns() * 4.0 / (1024.0 * 1024.0);
    std::printf("%s: displayed %ld days (DateNum %ld..%ld), analysed rows %ld..%ld, %d stocks, %d trend terms\n",
                name.c_str(), w.DayCount, w.DisplayFrom, w.DisplayTo, w.AnalyzeFrom, w.AnalyzeTo, m.StockCount,
                s.Analysis.TrendTermCount);
    std::printf("  LoadCalendar %.2f s, matrices + basis + results folder %.2f s\n", calendar, setup);
    std::printf("  BuildRelativeAndQuality %.2f s, LoadRelativeSeries %.2f s, LoadQualityMatrix %.2f s: %.2f s together\n",
                build, loadRelative, loadQuality, build + loadRelative + loadQuality);
    std::printf("  ReplaceSeriesByTrend %.2f s\n", trendFits);
    std::printf("  peak memory %.0f MB (matrices %.0f MB)\n", PeakMegabytes(), matrixMb);

    // The whole driver with every step built so far (correlation limit of the preset).
    start = std::chrono::steady_clock::now();
    AnalyzeMarketSteps(s);
    std::printf("  whole AnalyzeMarket run %.2f s (correlation limit %.7g), peak memory %.0f MB\n", Seconds(start),
                static_cast<double>(s.Analysis.CorrelationLimit), PeakMegabytes());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string work = "/tmp/korvalin-bench", csv, run;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--work" && i + 1 < argc) work = argv[++i];
        else if (a == "--csv" && i + 1 < argc) csv = argv[++i];
        else if (a == "--run" && i + 1 < argc) run = argv[++i];
        else if (a == "--keep") keep = true;
    }
    try {
        if (!run.empty()) return RunOne(work, run);
        fs::create_directories(work);
        const std::string history = work + "/History.mdb";
        if (!fs::exists(history)) {
            if (csv.empty()) csv = work + "/BenchHist.csv";
            if (!fs::exists(csv)) {
                const std::string generator = (fs::path(argv[0]).parent_path() / "make_bench_history").string();
                if (Spawn({generator, "--out", csv}) != 0) {
                    std::fprintf(stderr, "could not run %s\n", generator.c_str());
                    return 1;
                }
            }
            BuildHistory(csv, history);
        }
        const std::string self = fs::canonical("/proc/self/exe").string();
        for (const char* name : {"portfolio", "market"})
            if (Spawn({self, "--work", work, "--run", name}) != 0) return 1;
        if (!keep)
            for (const char* name : {"portfolio", "market"}) fs::remove_all(work + "/RESULTS-" + name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_analysis: %s\n", e.what());
        return 1;
    }
    return 0;
}
