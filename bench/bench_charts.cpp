// Paints and saves chart bitmaps of 252 displayed days: the time per bitmap and its bytes.
// Then, on the benchmark history (History.mdb as bench_analysis builds it from
// make_bench_history), the analysis of the market preset over the last 252 days with its
// correlation limit, and the chart series tables of its results with their charts: each
// step timed in several runs on a fresh copy of the run's Results.mdb, with the median.
//
// With --splits-list, only BuildSplitsList on the history, timed in each run.
//
// bench_charts [--bitmaps 300] [--history PATH] [--runs 5] [--splits-list]
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "analysis/AnalysisRequest.h"
#include "analysis/AnalyzeMarket.h"
#include "analysis/ResultsSchema.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartSeries.h"
#include "charts/ChartSeriesSchema.h"
#include "db/Database.h"
#include "report/ResultsReport.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "setup/WorkingMatrices.h"
#include "shell/Session.h"
#include "splits/SplitCoefficients.h"

using namespace korvalin;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

std::string Figures(const std::vector<double>& v) {
    std::string text;
    for (const double x : v) text += (text.empty() ? "" : " ") + std::to_string(x).substr(0, 5);
    return text + " s, median " + std::to_string(Median(v)).substr(0, 5) + " s";
}

// The whole-market figures: the analysis alone, then each series step on a copy of its results.
void TimeWholeMarket(const std::string& history, int runs) {
    if (!std::filesystem::exists(history)) {
        std::printf("  no %s: run bench_analysis first to build the benchmark history\n", history.c_str());
        return;
    }
    bench::BenchUserInterface ui(false);
    Session s(ui, RegionalSettings{});
    s.AppDir = bench::ProgramDir() + "/";
    bench::SetUpMarketRun(s, history, "RESULTS-charts");

    std::vector<double> analysis;
    for (int run = 0; run < runs; ++run) {
        const auto start = bench::Clock::now();
        bench::EndOnFatal(RunAnalysis(s));
        analysis.push_back(bench::Seconds(start));
    }
    const std::string pristine = s.DataDir + "Results-charts-pristine.mdb";
    std::filesystem::copy_file(s.ResultsDbPath, pristine, std::filesystem::copy_options::overwrite_existing);

    // The run's own chart and report steps again, each on a copy of its results with the
    // tables they build dropped, so that their share of the run shows.
    std::vector<double> tgroup, tgroupPaint, category, categoryPaint, portfolioPaint, report, splitsList, extras;
    auto timed = [](std::vector<double>& into, const std::function<void()>& step) {
        const auto start = bench::Clock::now();
        step();
        const double seconds = bench::Seconds(start);
        into.push_back(seconds);
        return seconds;
    };
    const AnalysisRequest request = CaptureAnalysisRequest(s);
    for (int run = 0; run < runs; ++run) {
        std::filesystem::copy_file(pristine, s.ResultsDbPath, std::filesystem::copy_options::overwrite_existing);
        {
            db::Database db = db::Database::Open(s.ResultsDbPath, {.journal = false});
            for (const char* table : {kTGroupSeriesTable, kGroupItemsCountTable, kCategorySeriesTable})
                db.execute(std::string("DROP TABLE ") + table);
            db.close();
        }
        double sum = 0;
        // As the run does: the trend-group series' read of Relative serves the category series.
        RelativeReading relativeRead;
        sum += timed(tgroup, [&] { BuildTGroupSeries(s, request, SeriesBuild::InMemory, &relativeRead); });
        sum += timed(tgroupPaint, [&] { PaintSeriesCharts(s, request, kTGroupSeriesTable, kChartNameColumn); });
        sum += timed(category, [&] { BuildCategorySeries(s, request, SeriesBuild::InMemory, &relativeRead); });
        sum += timed(categoryPaint, [&] { PaintSeriesCharts(s, request, kCategorySeriesTable, kCategoryNameColumn); });
        sum += timed(portfolioPaint, [&] {
            for (const char* n : {"1", "2", "3"})
                PaintSeriesCharts(s, request, results::PortfolioSerieTable(n), kChartNameColumn);
        });
        sum += timed(report, [&] { WriteResultsReport(s, request); });
        extras.push_back(sum);
        timed(splitsList, [&] { splits::BuildSplitsList(s, s.HistoryDbPath); });
    }
    long bitmaps = 0;
    for (const auto& e : std::filesystem::directory_iterator(s.ResultsDir))
        if (e.path().extension() == ".bmp") ++bitmaps;
    // In the run the splits list is read meanwhile (from the run's start), so only the rest of
    // the report adds to the run's time.
    const double whole = Median(analysis), added = Median(extras) - Median(splitsList);
    std::printf("whole market (%d stocks, market preset over the last 252 days, limit %.7g), %d runs:\n",
                s.Analysis.Matrices.StockCount, static_cast<double>(s.Analysis.CorrelationLimit), runs);
    std::printf("  whole analysis with series, charts, report  %s\n", Figures(analysis).c_str());
    std::printf("  BuildTGroupSeries                           %s\n", Figures(tgroup).c_str());
    std::printf("  PaintSeriesCharts TGroupSeries              %s\n", Figures(tgroupPaint).c_str());
    std::printf("  BuildCategorySeries                         %s\n", Figures(category).c_str());
    std::printf("  PaintSeriesCharts CategorySeries            %s\n", Figures(categoryPaint).c_str());
    std::printf("  PaintSeriesCharts Portfolio1..3Serie        %s\n", Figures(portfolioPaint).c_str());
    std::printf("  WriteResultsReport                          %s\n", Figures(report).c_str());
    std::printf("  BuildSplitsList alone (the report's part)   %s\n", Figures(splitsList).c_str());
    std::printf("  %ld bitmaps; series, charts and report (the list read meanwhile) %.3f s of %.3f s: %.2f times the "
                "analysis without them\n",
                bitmaps, added, whole, whole / std::max(whole - added, 1e-9));
    if (std::getenv("KORVALIN_BENCH_KEEP")) return;
    std::filesystem::remove(pristine);
    std::filesystem::remove_all(s.ResultsDir);
}

void TimeSplitsList(const std::string& history, int runs) {
    bench::BenchUserInterface ui(false);
    Session s(ui, RegionalSettings{});
    std::vector<double> seconds;
    long entries = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = bench::Clock::now();
        entries = splits::BuildSplitsList(s, history);
        seconds.push_back(bench::Seconds(start));
    }
    std::printf("BuildSplitsList (%ld entries, %zu bytes)  %s\n", entries, s.SplitsListText.size(),
                Figures(seconds).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    int bitmaps = 300;
    int runs = 5;
    std::string history = "/tmp/korvalin-bench/History.mdb";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--bitmaps") == 0) bitmaps = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--history") == 0) history = argv[i + 1];
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--splits-list") == 0) {
            TimeSplitsList(history, runs);
            return 0;
        }
    const std::unique_ptr<QGuiApplication> app = StartChartPainting(argc, argv);

    bench::BenchUserInterface ui(false);
    Session s(ui, RegionalSettings{});
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "korvalin_bench_charts";
    std::filesystem::create_directories(dir);
    s.ResultsDir = dir.string() + "/";
    s.AppDir = bench::ProgramDir() + "/";
    constexpr long kDays = 252;
    AnalysisWindows& w = s.Analysis.Windows;
    w.DisplayFrom = 1;
    w.DisplayTo = kDays;
    w.DayCount = kDays;
    w.AnalyzeFrom = 40;
    w.AnalyzeTo = 200;
    s.Analysis.Calendar.TradeDateTexts.assign(kDays + 11, "2024-01-01");
    AllocateMatrices(s.Analysis.Matrices, 10, kDays);

    ChartCanvas canvas(s.AppDir);
    LayoutCharts(canvas);
    const auto start = bench::Clock::now();
    std::uintmax_t bytes = 0;
    for (int b = 0; b < bitmaps; ++b) {
        for (int r = 1; r <= kDays; ++r) {
            s.Analysis.Matrices.SeriesMatrix(r, 1) = static_cast<float>(100.0 + 20.0 * std::sin(0.05 * r + b));
            s.Analysis.Matrices.SeriesMatrix(r, 2) =
                static_cast<float>(100.0 + 60.0 * std::cos(0.11 * r * (1 + b % 3)));
        }
        const std::string name = "TrendGroup " + std::to_string(b + 1);
        SaveChartBitmap(s, canvas, name);
        bytes += std::filesystem::file_size(ChartBitmapPath(s.ResultsDir, name));
    }
    const double seconds = bench::Seconds(start);
    std::printf("charts: %d bitmaps of %ld days, %.3f ms per bitmap, %.0f bytes per bitmap, font %s\n", bitmaps, kDays,
                1000.0 * seconds / bitmaps, static_cast<double>(bytes) / bitmaps,
                canvas.FontFamily().toStdString().c_str());
    if (!std::getenv("KORVALIN_BENCH_KEEP")) std::filesystem::remove_all(dir);
    TimeWholeMarket(history, runs);
    return 0;
}
