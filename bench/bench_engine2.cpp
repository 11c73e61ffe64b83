// The correlations and trend groups, and the whole analysis run, each in a process of its
// own so that its peak memory is its own:
//   synthetic  3000 candidates (no filter) over 252 analysed days, on trend curves of
//              generated series (a market factor, twelve sector factors, each stock's own
//              walk): BuildCorrelations and BuildTrendGroups for each limit;
//   whole      AnalyzeMarket on the benchmark history (History.mdb as bench_analysis
//              builds it from make_bench_history) with the market-analysis preset over the
//              last 252 days, for each limit; then the correlations and trend groups again
//              on the run's own trend curves and flags, timed alone.
//
//   bench_engine2 [--stocks N] [--days N] [--limit X]... [--history PATH]
#include <QGuiApplication>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "charts/ChartRenderer.h"
#include "analysis/AnalyzeMarket.h"
#include "analysis/Correlations.h"
#include "analysis/ResultsSchema.h"
#include "analysis/TrendApproximation.h"
#include "analysis/TrendGroups.h"
#include "db/Database.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "setup/WorkingMatrices.h"
#include "shell/Session.h"

using korvalin::bench::Seconds;
using korvalin::bench::Spawn;
// Messages of the commands are kept quiet.
struct QuietUserInterface : korvalin::bench::BenchUserInterface {
    QuietUserInterface() : BenchUserInterface(false) {}
};


namespace {

using namespace korvalin;
using Clock = std::chrono::steady_clock;

// A fixed pseudo-random sequence (splitmix64), the same on every machine.
struct Random {
    std::uint64_t state;
    double Uniform() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * (1.0 / 9007199254740992.0);
    }
    double Normal() {
        double u = Uniform();
        while (u <= 0.0) u = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * Uniform());
    }
};

// Times the two steps on the session's trend curves and flags, in a fresh Results.mdb.
void TimeCorrelationsAndGroups(Session& s, float limit, const std::string& label) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvalin-bench-engine2";
    std::filesystem::create_directories(folder);
    s.ResultsDbPath = (folder / "Results.mdb").string();
    std::filesystem::remove(s.ResultsDbPath);
    db::Database::Create(s.ResultsDbPath, {.journal = false}).close();

    auto start = Clock::now();
    const CorrelationRows rows =
        BuildCorrelations(s, s.Analysis.Windows, s.ResultsDbPath, results::kCorrelations, limit);
    const double correlations = Seconds(start);
    start = Clock::now();
    BuildTrendGroups(s, s.ResultsDbPath, rows);
    const double groups = Seconds(start);

    db::Database db = db::Database::Open(s.ResultsDbPath);
    db::Result count = db.query("SELECT count(DISTINCT CASE WHEN GroupNum >= 1 THEN GroupNum END) AS G, "
                                "sum(GroupNum = -1) AS O, sum(GroupNum = 0 OR GroupNum >= -1) AS C FROM Groups "
                                "WHERE GroupNum <> -5 AND GroupNum <> -3");
    std::printf("  %s limit %.7g: %ld candidates; BuildCorrelations %.3f s (%zu rows), BuildTrendGroups %.3f s"
                " (%ld groups, %ld orphans); together %.3f s; peak memory %.0f MB\n",
                label.c_str(), static_cast<double>(limit), static_cast<long>(count.field("C").asDouble()), correlations,
                rows.size(), groups, static_cast<long>(count.field("G").asDouble()),
                static_cast<long>(count.field("O").asDouble()), correlations + groups, korvalin::bench::PeakMemoryMb());
    db.close();
    std::filesystem::remove_all(folder);
}

int RunSynthetic(int stocks, int days, float limit) {
    QuietUserInterface ui;
    Session s(ui, RegionalSettings{});
    AnalysisWindows& w = s.Analysis.Windows;
    w.DisplayFrom = 1;
    w.DisplayTo = days;
    w.DayCount = days;
    w.AnalyzeFrom = 1;
    w.AnalyzeTo = days;
    WorkingMatrices& m = s.Analysis.Matrices;
    AllocateMatrices(m, stocks, days);
    m.StockCount = stocks;

    // Relative prices (100 on the first day) of walks made of a market, a sector and an own part.
    Random rng{20240102};
    const int sectors = 12;
    std::vector<std::vector<double>> factor(sectors + 1, std::vector<double>(days + 1, 0.0));
    for (auto& f : factor)
        for (int d = 2; d <= days; ++d) f[d] = f[d - 1] + 0.01 * rng.Normal();
    for (int i = 1; i <= stocks; ++i) {
        const int sector = 1 + i % sectors;
        double own = 0.0;
        for (int d = 1; d <= days; ++d) {
            if (d > 1) own += 0.012 * rng.Normal();
            const double logPrice = 0.6 * factor[0][d] + 1.0 * factor[sector][d] + own;
            m.SeriesMatrix(d, m.StockColumnBase + i) = static_cast<float>(100.0 * std::exp(logPrice));
        }
    }
    const int terms = std::min(50, static_cast<int>(std::nearbyint(days / 5.0)));
    BuildTrendBasis(s, w, kTrendBasisColumn, terms);
    ReplaceSeriesByTrend(s, w, 0.0002f, 1);
    TimeCorrelationsAndGroups(s, limit, "synthetic " + std::to_string(stocks) + " stocks x " + std::to_string(days) + " days,");
    return 0;
}

int RunWhole(const std::string& history, const std::string& limitText) {
    QuietUserInterface ui;
    Session s(ui, RegionalSettings{});
    // The preset's own limit is the square root of 0.5; any other is set over it.
    std::optional<double> limit;
    if (limitText != "0.7071068") limit = std::strtod(limitText.c_str(), nullptr);
    bench::SetUpMarketRun(s, history, "RESULTS-engine2", limit);
    const AnalysisWindows& w = s.Analysis.Windows;

    const auto start = Clock::now();
    bench::EndOnFatal(RunAnalysis(s));
    const double whole = Seconds(start);
    std::printf("  whole run limit %.7g (MoneyFilter %d): RunAnalysis %.2f s for %d stocks, displayed and analysed %ld days;"
                " peak memory %.0f MB\n",
                static_cast<double>(s.Analysis.CorrelationLimit), s.MoneyFilter, whole, s.Analysis.Matrices.StockCount,
                w.DayCount, korvalin::bench::PeakMemoryMb());
    std::filesystem::remove_all(s.ResultsDir);
    TimeCorrelationsAndGroups(s, s.Analysis.CorrelationLimit, "same trend curves alone,");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The analysis paints its charts: drawing text needs a QGuiApplication (offscreen).
    const std::unique_ptr<QGuiApplication> painting = korvalin::StartChartPainting(argc, argv);
    int stocks = 3000, days = 252;
    std::vector<std::string> limitTexts;
    std::string history = "/tmp/korvalin-bench/History.mdb", mode;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--stocks") stocks = std::atoi(argv[i + 1]);
        else if (a == "--days") days = std::atoi(argv[i + 1]);
        else if (a == "--limit") limitTexts.push_back(argv[i + 1]);
        else if (a == "--history") history = argv[i + 1];
        else if (a == "--mode") mode = argv[i + 1];
    }
    if (mode == "synthetic") return RunSynthetic(stocks, days, std::strtof(limitTexts.at(0).c_str(), nullptr));
    if (mode == "whole") return RunWhole(history, limitTexts.at(0));

    if (limitTexts.empty()) limitTexts = {"0.7071068", "0"};
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    for (const std::string& limit : limitTexts)
        if (Spawn({self, "--mode", "synthetic", "--stocks", std::to_string(stocks), "--days", std::to_string(days),
                   "--limit", limit}) != 0)
            return 1;
    if (!std::filesystem::exists(history)) {
        std::printf("  no %s: run bench_analysis first to build the benchmark history\n", history.c_str());
        return 0;
    }
    for (const std::string& limit : limitTexts)
        if (Spawn({self, "--mode", "whole", "--history", history, "--limit", limit}) != 0) return 1;
    return 0;
}
