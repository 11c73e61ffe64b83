// bench_analysis: the first half of an analysis run on the benchmark history (3000 stocks
// x 2520 trading days): the relative series and quality indicators with the two loads,
// then the whole driver run with every step built so far, for two windows:
//   portfolio  the new-portfolio preset: all days displayed, the last 40 analysed;
//   market     the market-analysis preset over the last 252 days.
// Each run is a child process of its own, so its peak memory is its own.
//
//   bench_analysis [--work DIR] [--csv PATH] [--keep]
//
// The History.mdb is made once in DIR (default /tmp/korvalin-bench) by the import of the
// CSV of make_bench_history (generated when missing) and the split estimation.
#include <QGuiApplication>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "charts/ChartRenderer.h"
#include "analysis/AnalysisRequest.h"
#include "analysis/AnalyzeMarket.h"
#include "analysis/RelativeQuality.h"
#include "analysis/ResultsSchema.h"
#include "analysis/TrendApproximation.h"
#include "db/Database.h"
#include "import/ColumnAnalysis.h"
#include "history/DataSource.h"
#include "import/ImportPipeline.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "setup/WorkingMatrices.h"
#include "shell/Session.h"
#include "splits/SplitEstimation.h"

using korvalin::bench::Seconds;
using korvalin::bench::Spawn;
// Messages of the commands go to standard error.
struct SilentInterface : korvalin::bench::BenchUserInterface {
    SilentInterface() : BenchUserInterface(true) {}
};


namespace fs = std::filesystem;
using namespace korvalin;

namespace {

// The History.mdb of the CSV as the import makes it (beside the file), with the split
// coefficients the estimation sets; neither is part of the figures.
void ImportHistory(const std::string& csv, const std::string& work) {
    SilentInterface ui;
    Session s(ui, RegionalSettings{});
    s.LogFile.Begin(work + "/TorvaneLog.txt");
    auto start = std::chrono::steady_clock::now();
    s.DataStructure = 1;
    s.ImportPath = fs::absolute(csv).string();
    DerivePaths(s);
    const ColumnAnalysis analysis = AnalyzeImportFile(s, s.ImportPath);
    const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, analysis.ColumnTypes, s.Regional);
    if (!mapping) throw std::runtime_error("the columns of " + csv + " were refused");
    const ImportSummary summary = RunImport(s, *mapping);
    if (!summary.completed) throw std::runtime_error("the import of " + csv + " did not complete");
    std::printf("import of %s: %ld lines in %.1f s\n", csv.c_str(), summary.linesRead, Seconds(start));
    start = std::chrono::steady_clock::now();
    const auto estimate = splits::EstimateSplits(s, s.HistoryDbPath);
    std::printf("split estimation: %ld events in %.1f s\n", estimate.events, Seconds(start));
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
    const AnalysisRequest run = CaptureAnalysisRequest(s);
    BuildTrendBasis(s, run.Windows, run.TrendBasisColumn, run.TrendTermCount);
    PrepareResultsFolder(run.ResultsDir);
    db::CreateEmptyDatabase(run.ResultsDbPath);
    const double setup = Seconds(start);

    start = std::chrono::steady_clock::now();
    const RelativePass pass = BuildRelativeAndQuality(s, run);
    const double build = Seconds(start);
    start = std::chrono::steady_clock::now();
    LoadRelativeSeries(s, run, results::kRelPrice, &pass);
    const double loadRelative = Seconds(start);
    start = std::chrono::steady_clock::now();
    LoadQualityMatrix(s, run);
    const double loadQuality = Seconds(start);
    start = std::chrono::steady_clock::now();
    ReplaceSeriesByTrend(s, run.Windows, run.TrendTolerance, 1);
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
    std::printf("  peak memory %.0f MB (matrices %.0f MB)\n", korvalin::bench::PeakMemoryMb(), matrixMb);

    // The whole driver with every step built so far (correlation limit of the preset).
    start = std::chrono::steady_clock::now();
    AnalyzeMarketSteps(s);
    std::printf("  whole AnalyzeMarket run %.2f s (correlation limit %.7g), peak memory %.0f MB\n", Seconds(start),
                static_cast<double>(s.Analysis.CorrelationLimit), korvalin::bench::PeakMemoryMb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The analysis paints its charts: drawing text needs a QGuiApplication (offscreen).
    const std::unique_ptr<QGuiApplication> painting = korvalin::StartChartPainting(argc, argv);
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
            if (fs::absolute(csv).parent_path() != fs::absolute(work)) {
                std::fprintf(stderr, "the CSV must lie in the work folder %s\n", work.c_str());
                return 1;
            }
            ImportHistory(csv, work);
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
