// Paints and saves chart bitmaps of 252 displayed days: the time per bitmap and its bytes.
// bench_charts [--bitmaps 300]
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "charts/ChartRenderer.h"
#include "setup/WorkingMatrices.h"
#include "shell/Session.h"

using namespace korvalin;

int main(int argc, char** argv) {
    int bitmaps = 300;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--bitmaps") == 0) bitmaps = std::atoi(argv[i + 1]);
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
    return 0;
}
