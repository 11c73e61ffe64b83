// bench_report: WriteResultsReport on the results of a whole analysis of the benchmark
// history (History.mdb as bench_analysis builds it from make_bench_history): the
// market-analysis preset over the last 252 days with its correlation limit, so that every
// block has its rows (the categories, three portfolios, the trend groups with all 3000
// stocks in "All"). The report is written three times; the figures are each write, and the
// splits list alone.
//
//   bench_report [--history PATH]
#include <QGuiApplication>
#include <memory>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "charts/ChartRenderer.h"
#include "analysis/AnalyzeMarket.h"
#include "report/ResultsReport.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "shell/Session.h"
#include "splits/SplitCoefficients.h"

int main(int argc, char** argv) {
    // The analysis paints its charts: drawing text needs a QGuiApplication (offscreen).
    const std::unique_ptr<QGuiApplication> painting = korvalin::StartChartPainting(argc, argv);
    using namespace korvalin;
    std::string history = "/tmp/korvalin-bench/History.mdb";
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--history") history = argv[i + 1];
    if (!std::filesystem::exists(history)) {
        std::printf("  no %s: run bench_analysis first to build the benchmark history\n", history.c_str());
        return 0;
    }
    bench::BenchUserInterface ui(false);
    Session s(ui, RegionalSettings{});
    bench::SetUpMarketRun(s, history, "RESULTS-report");
    RunAnalysis(s);

    for (int run = 1; run <= 3; ++run) {
        const auto start = bench::Clock::now();
        WriteResultsReport(s);
        const double seconds = bench::Seconds(start);
        std::printf("  WriteResultsReport %.3f s (%d stocks, correlation limit %.4f, %ju bytes)\n", seconds,
                    s.Analysis.Matrices.StockCount, static_cast<double>(s.Analysis.CorrelationLimit),
                    static_cast<std::uintmax_t>(std::filesystem::file_size(s.ReportPath)));
    }
    // The splits list walks the whole of History; the rest of the report reads Results.mdb.
    const auto start = bench::Clock::now();
    const long entries = splits::BuildSplitsList(s, s.HistoryDbPath);
    std::printf("  of which BuildSplitsList alone %.3f s (%ld entries)\n", bench::Seconds(start), entries);
    std::filesystem::remove_all(s.ResultsDir);
    return 0;
}
