#include "analysis/AnalyzeMarket.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <system_error>

#include "analysis/AnalysisRequest.h"
#include "analysis/Categories.h"
#include "analysis/Correlations.h"
#include "analysis/GroupStatistics.h"
#include "analysis/PortfolioSelection.h"
#include "analysis/RelativeQuality.h"
#include "analysis/ResultsSchema.h"
#include "analysis/TrendApproximation.h"
#include "analysis/TrendGroups.h"
#include "charts/ChartSeries.h"
#include "charts/ChartSeriesSchema.h"
#include "db/Database.h"
#include "report/ResultsReport.h"
#include "setup/WorkingMatrices.h"
#include "splits/SplitCoefficients.h"
#include "shell/Errors.h"
#include "shell/Failures.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace fs = std::filesystem;

namespace {

constexpr int kMostTrendTerms = 50;
constexpr float kLongWindowTolerance = 0.0002f;

// The levels of the three finer categorisations (money volume, distance below the highest
// and above the lowest price).
constexpr int kFineCategoryLevels = 3;
// The work column through which each stock's trend is fitted.
constexpr int kTrendScratchColumn = 1;
constexpr const char* kPortfolioNumbers[] = {"1", "2", "3"};

constexpr const char* kResultsFolderRefusalStart = "The results folder ";
constexpr const char* kResultsFolderRefusalEnd =
    " is a link or not a folder: nothing was deleted or written there. Make it a folder of its own, please!";

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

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

std::optional<std::string> ResultsFolderRefusal(const std::string& resultsDir) {
    struct stat status {};
    // Without its trailing separator: "RESULTS/" would name the target of a link.
    if (::lstat(WithoutTrailingSeparators(resultsDir).c_str(), &status) != 0) return std::nullopt;
    if (S_ISDIR(status.st_mode)) return std::nullopt;
    return ResultsFolderRefusalText(resultsDir);
}

std::string ResultsFolderRefusalText(const std::string& resultsDir) {
    return kResultsFolderRefusalStart + resultsDir + kResultsFolderRefusalEnd;
}

void PrepareResultsFolder(const std::string& resultsDir) {
    const std::string dir = WithoutTrailingSeparators(resultsDir);
    struct stat status {};
    if (::lstat(dir.c_str(), &status) != 0) {
        if (errno != ENOENT) throw FileError(err::PathFileAccess, resultsDir, std::strerror(errno));
        std::error_code ec;
        if (!fs::create_directories(dir, ec) && ec) throw FileError(err::PathNotFound, resultsDir, ec.message());
    }
    // The folder is opened without following a link and its entries are looked at and
    // removed through that descriptor: a link put in its place meanwhile is refused, and no
    // name is resolved again on the way to the unlink.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            throw FileError(err::PathFileAccess, resultsDir, ResultsFolderRefusalText(resultsDir));
        throw FileError(err::PathFileAccess, resultsDir, std::strerror(errno));
    }
    DIR* entries = ::fdopendir(dirFd);
    if (!entries) {
        const int failure = errno;
        ::close(dirFd);
        throw FileError(err::PathFileAccess, resultsDir, std::strerror(failure));
    }
    // The directory stream owns the descriptor from here on.
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(entries, ::closedir);
    errno = 0;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        struct stat entryStatus {};
        // Only the regular files directly in the folder are the program's own: links (to
        // files or folders), sub-folders and anything else stay.
        if (name != "." && name != ".." && ::fstatat(dirFd, name.c_str(), &entryStatus, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(entryStatus.st_mode) && ::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT)
            throw FileError(err::PathFileAccess, resultsDir + name, std::strerror(errno));
        errno = 0;
    }
    if (errno != 0) throw FileError(err::PathFileAccess, resultsDir, std::strerror(errno));
}

std::optional<FatalEnd> RunAnalysis(Session& s) {
    AllocateMatrices(s.Analysis.Matrices, s.Analysis.Calendar.HistorySymbolCount, s.Analysis.Windows.DayCount);
    return AnalyzeMarket(s);
}

std::optional<FatalEnd> AnalyzeMarket(Session& s) {
    return RunGuarded(s, [&] { AnalyzeMarketSteps(s); });
}

void AnalyzeMarketSteps(Session& s) {
    // Everything the run depends on is taken from the session here, once.
    const AnalysisRequest run = CaptureAnalysisRequest(s);
    const AnalysisWindows& w = run.Windows;
    AnalysisState& a = s.Analysis;
    ProgressReset(s);
    // A quote is stored only in a row below DayCapacity; a longer displayed window would
    // lose its last days and read past the columns. Failing before the results folder is
    // touched keeps the earlier results.
    if (w.DayCount >= a.Matrices.DayCapacity)
        throw Error(err::SubscriptOutOfRange, StandardErrorDescription(err::SubscriptOutOfRange) + " (" +
                                                  std::to_string(w.DayCount) + " displayed trading days, at most " +
                                                  std::to_string(std::max(a.Matrices.DayCapacity - 1, 0)) + ")");

    // The trend parameters stay in the session after the run.
    a.TrendTermCount = run.TrendTermCount;
    a.TrendTolerance = run.TrendTolerance;
    BuildTrendBasis(s, w, run.TrendBasisColumn, run.TrendTermCount);

    // History.mdb does not change during a run: the report's splits list, a scan of the
    // whole table, is read meanwhile on connections of its own.
    std::future<splits::SplitsList> splitsList =
        std::async(std::launch::async, [path = run.HistoryDbPath, regional = s.Regional] {
            return splits::ComputeSplitsList(path, regional);
        });

    PrepareResultsFolder(run.ResultsDir);
    db::CreateEmptyDatabase(run.ResultsDbPath);

    const RelativePass relative = BuildRelativeAndQuality(s, run);
    LoadRelativeSeries(s, run, results::kRelPrice, &relative);
    LoadQualityMatrix(s, run);
    ProgressReset(s);

    // Money-volume categories, the filters and the membership flags.
    if (a.Matrices.StockCount > 0) {
        const int levels = MoneyCategoryLevels(a.Matrices.StockCount);
        const CategoryIntervals money =
            SplitIntoCategories(a.Matrices, kQualityDayMoneyRow, kQualityMoneyCategoryRow, levels);
        WriteIntervalsTable(s, run, money, results::kDVintervals, kIntervalsVariable, kIntervalsNumberFormat);
    }
    SplitIntoCategories(a.Matrices, kQualityDayMoneyRow, kQualityFineMoneyRow, kFineCategoryLevels);
    SplitIntoCategories(a.Matrices, kQualityBelowHighRow, kQualityBelowHighCategoryRow, kFineCategoryLevels);
    SplitIntoCategories(a.Matrices, kQualityAboveLowRow, kQualityAboveLowCategoryRow, kFineCategoryLevels);
    ProgressReset(s);
    WriteQualityNew(s, run);
    ApplyMoneyFilter(s, run);

    // The trend-group series' read of Relative serves the category series too: nothing in
    // between writes Relative.
    RelativeReading relativeRead;
    // Trend groups; a negative correlation limit disables them.
    if (run.CorrelationLimit >= 0.0f) {
        ReplaceSeriesByTrend(s, w, run.TrendTolerance, kTrendScratchColumn);
        const CorrelationRows correlations =
            BuildCorrelations(s, w, run.ResultsDbPath, results::kCorrelations, run.CorrelationLimit);
        BuildTrendGroups(s, run.ResultsDbPath, correlations);
        BuildTgroupAnalysis(s, run);
        BuildTGroupSeries(s, run, SeriesBuild::InMemory, &relativeRead);
        PaintSeriesCharts(s, run, kTGroupSeriesTable, kChartNameColumn);
    }

    BuildCategoryAnalysis(s, run);
    BuildCategorySeries(s, run, SeriesBuild::InMemory, &relativeRead);
    PaintSeriesCharts(s, run, kCategorySeriesTable, kCategoryNameColumn);

    for (const char* n : kPortfolioNumbers) {
        SelectPortfolio(s, run, n, &relative.Rows);
        BuildPortfolioAnalysis(s, run, n);
        PaintSeriesCharts(s, run, results::PortfolioSerieTable(n), kChartNameColumn);
    }

    WriteResultsReport(s, run, splitsList);

    s.ui.ProcessEvents();
    ProgressEnd(s);
}

}  // namespace korvalin
