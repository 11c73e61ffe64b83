#include "analysis/AnalyzeMarket.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "analysis/Categories.h"
#include "analysis/Correlations.h"
#include "analysis/GroupStatistics.h"
#include "analysis/PortfolioSelection.h"
#include "analysis/RelativeQuality.h"
#include "analysis/TrendApproximation.h"
#include "analysis/TrendGroups.h"
#include "db/Database.h"
#include "setup/WorkingMatrices.h"
#include "shell/Errors.h"
#include "shell/Failures.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace fs = std::filesystem;

namespace {

constexpr int kMostTrendTerms = 50;
constexpr float kLongWindowTolerance = 0.0002f;

}  // namespace

TrendParameters ChooseTrendParameters(long n) {
    if (n >= 5 && n <= 6) return {3, 0.00002f};
    if (n >= 7 && n <= 10) return {4, 0.00004f};
    if (n >= 11 && n <= 20) return {5, 0.00008f};
    if (n >= 21 && n <= 30) return {6, 0.00016f};
    const double terms = std::nearbyint(static_cast<double>(n) / 5.0);  // halves to even
    return {static_cast<int>(std::min(terms, static_cast<double>(kMostTrendTerms))), kLongWindowTolerance};
}

int MoneyCategoryLevels(int stockCount) {
    if (stockCount <= 50) return 1;
    if (stockCount <= 200) return 2;
    if (stockCount <= 600) return 3;
    if (stockCount <= 2000) return 4;
    return 5;
}

void PrepareResultsFolder(const std::string& resultsDir) {
    std::error_code ec;
    const fs::path dir(resultsDir);
    if (fs::is_directory(dir, ec)) {
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.is_directory(ec)) continue;
            if (!fs::remove(entry.path(), ec) && ec)
                throw FileError(err::PathFileAccess, entry.path().string(), ec.message());
        }
        if (ec) throw FileError(err::PathFileAccess, resultsDir, ec.message());
        return;
    }
    if (!fs::create_directories(dir, ec) && ec) throw FileError(err::PathNotFound, resultsDir, ec.message());
}

void RunAnalysis(Session& s) {
    AllocateMatrices(s.Analysis.Matrices, s.Analysis.Calendar.HistorySymbolCount, s.Analysis.Windows.DayCount);
    AnalyzeMarket(s);
}

void AnalyzeMarket(Session& s) {
    RunGuarded(s, [&] { AnalyzeMarketSteps(s); });
}

void AnalyzeMarketSteps(Session& s) {
    AnalysisState& a = s.Analysis;
    ProgressReset(s);
    // A quote is stored only in a row below DayCapacity; a longer displayed window would
    // lose its last days and read past the columns. Failing before the results folder is
    // touched keeps the earlier results.
    if (a.Windows.DayCount >= a.Matrices.DayCapacity)
        throw Error(err::SubscriptOutOfRange, StandardErrorDescription(err::SubscriptOutOfRange) + " (" +
                                                  std::to_string(a.Windows.DayCount) + " displayed trading days, at most " +
                                                  std::to_string(std::max(a.Matrices.DayCapacity - 1, 0)) + ")");

    const TrendParameters trend = ChooseTrendParameters(a.Windows.AnalyzeTo - a.Windows.AnalyzeFrom + 1);
    a.TrendTermCount = trend.termCount;
    a.TrendTolerance = trend.tolerance;
    BuildTrendBasis(s, kTrendBasisColumn, a.TrendTermCount);

    PrepareResultsFolder(s.ResultsDir);
    db::CreateEmptyDatabase(s.ResultsDbPath);

    BuildRelativeAndQuality(s);
    LoadRelativeSeries(s, kRelPriceColumn);
    LoadQualityMatrix(s);
    ProgressReset(s);

    // Money-volume categories, the filters and the membership flags.
    if (a.Matrices.StockCount > 0) {
        const int levels = MoneyCategoryLevels(a.Matrices.StockCount);
        const CategoryIntervals money = SplitIntoCategories(a.Matrices, 6, 23, levels);
        WriteIntervalsTable(s, money, "DVintervals", "AverageDayMoney", "0.");
    }
    SplitIntoCategories(a.Matrices, 6, 20, 3);
    SplitIntoCategories(a.Matrices, 9, 21, 3);
    SplitIntoCategories(a.Matrices, 10, 22, 3);
    ProgressReset(s);
    WriteQualityNew(s);
    ApplyMoneyFilter(s);

    // Trend groups; a negative correlation limit disables them.
    if (a.CorrelationLimit >= 0.0f) {
        ReplaceSeriesByTrend(s, a.TrendTolerance, 1);
        const CorrelationRows correlations = BuildCorrelations(s, s.ResultsDbPath, "Correlations", a.CorrelationLimit);
        BuildTrendGroups(s, s.ResultsDbPath, correlations);
        BuildTgroupAnalysis(s);
        // BuildTGroupSeries(s);
        // PaintSeriesCharts(s, "TgroupSeries", "ChartName");
    }

    // Categories: statistics and charts.
    BuildCategoryAnalysis(s);
    // BuildCategorySeries(s);
    // PaintSeriesCharts(s, "CategorySeries", "CategoryName");

    // The three portfolios.
    for (const char* n : {"1", "2", "3"}) {
        SelectPortfolio(s, n);
        BuildPortfolioAnalysis(s, n);
        // PaintSeriesCharts(s, std::string("Portfolio") + n + "Serie", "ChartName");
    }

    // WriteResultsReport(s);

    s.ui.ProcessEvents();
    ProgressEnd(s);
}

}  // namespace korvalin
