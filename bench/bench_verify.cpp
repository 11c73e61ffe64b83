// bench_verify: the portfolio picking strategy verification of 500 stocks over 260 trading
// days with an update step of 20 (11 analyses, each with its charts and report), as the
// main menu runs it. Prints the whole run and each iteration's parts: the analysis (the
// whole driver), reading the four profits with the line, and the removal of Results.mdb.
// A second run repaints each iteration's category and portfolio bitmaps and rewrites its
// report after the driver, to show what of the analysis those two parts cost.
//
//   bench_verify [--work DIR]
//
// The History.mdb is imported once in DIR/verify (default /tmp/korvalin-bench) from a CSV
// the benchmark writes (same bytes every time); the import is not part of the figures.
#include <QGuiApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "analysis/AnalysisRequest.h"
#include "analysis/ResultsSchema.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartSeries.h"
#include "charts/ChartSeriesSchema.h"
#include "history/DataSource.h"
#include "import/ColumnAnalysis.h"
#include "import/ImportPipeline.h"
#include "report/ResultsReport.h"
#include "shell/Session.h"
#include "verification/VerifyPortfolioPicking.h"

namespace fs = std::filesystem;
using namespace korvalin;
using bench::Clock;
using bench::Seconds;

namespace {

constexpr int kStocks = 500;
constexpr int kDays = 260;
constexpr const char* kStep = "20";

// Answers the update step; everything else stays quiet.
struct StepInterface : bench::BenchUserInterface {
    StepInterface() : BenchUserInterface(false) {}
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
        return kStep;
    }
};

// 500 stocks on 260 weekdays from 2024-01-01: a drift and a swing of their own each.
void WriteHistoryCsv(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (int k = 0; k < kStocks; ++k) {
        for (int d = 0; d < kDays; ++d) {
            const int week = d / 5, weekday = d % 5;
            const int dayOfYear = week * 7 + weekday;  // 0 = Monday 2024-01-01
            static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31, 28, 31};
            int month = 0, day = dayOfYear;
            while (day >= monthDays[month]) day -= monthDays[month++];
            const int year = 2024 + month / 12;
            const double price =
                (20.0 + (k % 37)) * std::exp(0.002 * ((k % 11) - 5) * d) * (1.0 + 0.05 * std::sin(0.1 * d + k));
            const double volume = 1000.0 + 37.0 * ((k * 7919) % 1000) + 5.0 * d;
            char line[96];
            std::snprintf(line, sizeof line, "S%03d,%04d-%02d-%02d,%.2f,%.0f\r\n", k + 1, year, month % 12 + 1, day + 1,
                          price, volume);
            out << line;
        }
    }
}

void ImportHistory(Session& s, const std::string& csv) {
    s.DataStructure = 1;
    s.ImportPath = fs::absolute(csv).string();
    DerivePaths(s);
    if (fs::exists(s.HistoryDbPath)) return;
    const ColumnAnalysis analysis = AnalyzeImportFile(s, s.ImportPath);
    const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, analysis.ColumnTypes, s.Regional);
    s.LogFile.Begin(fs::path(csv).parent_path().string() + "/TorvaneLog.txt");
    const ImportSummary summary = mapping ? RunImport(s, *mapping) : ImportSummary{};
    if (!summary.completed) {
        std::fprintf(stderr, "the import of %s failed: %s%s\n", csv.c_str(), summary.refusal.c_str(),
                     summary.fatal ? summary.fatal->text.c_str() : "");
        fs::remove(s.HistoryDbPath);
        std::exit(1);
    }
}

struct IterationTimes {
    double analysis = 0, read = 0, removal = 0, bitmaps = 0, report = 0;
};

// One verification; with `parts` the bitmaps and the report are made once more after each
// driver run and timed on their own.
std::vector<IterationTimes> Verify(Session& s, bool parts, double& total) {
    std::vector<IterationTimes> times;
    Clock::time_point mark;
    VerificationOptions options;
    options.phase = [&](const VerificationIteration& it, VerificationOptions::Phase p) {
        using Phase = VerificationOptions::Phase;
        if (p == Phase::Starting) {
            times.emplace_back();
        } else if (p == Phase::Analyzed) {
            times.back().analysis = Seconds(mark);
            if (parts) {
                const AnalysisRequest run = CaptureAnalysisRequest(s);
                auto start = Clock::now();
                PaintSeriesCharts(s, run, kCategorySeriesTable, kCategoryNameColumn);
                for (const char* n : {"1", "2", "3"})
                    PaintSeriesCharts(s, run, results::PortfolioSerieTable(n), kChartNameColumn);
                times.back().bitmaps = Seconds(start);
                start = Clock::now();
                WriteResultsReport(s, run);
                times.back().report = Seconds(start);
            }
        } else if (p == Phase::Read) {
            times.back().read = Seconds(mark);
        } else {
            times.back().removal = Seconds(mark);
        }
        (void)it;
        mark = Clock::now();
    };
    const auto start = Clock::now();
    const VerificationReport report = VerifyPortfolioPicking(s, options);
    total = Seconds(start);
    if (report.end != VerificationReport::End::Completed) {
        if (report.fatal) bench::EndOnFatal(report.fatal);
        std::fprintf(stderr, "the verification did not run\n");
        std::exit(1);
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    std::string work = "/tmp/korvalin-bench";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--work") == 0) work = argv[i + 1];
    work += "/verify";
    fs::create_directories(work);
    int appArgc = 1;
    char appName[] = "bench_verify";
    char* appArgv[] = {appName, nullptr};
    const std::unique_ptr<QGuiApplication> painting = StartChartPainting(appArgc, appArgv);

    StepInterface ui;
    Session s(ui, RegionalSettings{});
    const std::string csv = work + "/VerifyHist.csv";
    if (!fs::exists(csv)) WriteHistoryCsv(csv);
    ImportHistory(s, csv);

    double total = 0;
    const std::vector<IterationTimes> clean = Verify(s, false, total);
    std::printf("verification of %d stocks x %d days, step %s: %zu iterations in %.3f s (%.1f ms each)\n", kStocks,
                kDays, kStep, clean.size(), total, 1000.0 * total / static_cast<double>(clean.size()));
    std::printf("iteration  analysis ms  read ms  removal ms\n");
    for (size_t i = 0; i < clean.size(); ++i)
        std::printf("%9zu  %11.1f  %7.2f  %10.2f\n", i + 1, 1000 * clean[i].analysis, 1000 * clean[i].read,
                    1000 * clean[i].removal);

    double again = 0;
    const std::vector<IterationTimes> parts = Verify(s, true, again);
    double bitmaps = 0, report = 0;
    for (const IterationTimes& t : parts) {
        bitmaps += t.bitmaps;
        report += t.report;
    }
    std::printf("within each analysis (second run): bitmaps %.1f ms, report %.1f ms per iteration\n",
                1000 * bitmaps / static_cast<double>(parts.size()), 1000 * report / static_cast<double>(parts.size()));
    std::printf("peak memory %.0f MB\n", bench::PeakMemoryMb());
    return 0;
}
