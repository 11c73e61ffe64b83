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
#include "shell/Cancellation.h"
#include "shell/Errors.h"
#include "shell/Failures.h"
#include "shell/Progress.h"
#include "shell/Session.h"
#include "splits/SplitCoefficients.h"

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

constexpr const char* kNewResultsSuffix = ".korvalin-new";
constexpr const char* kOldResultsSuffix = ".korvalin-old";

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

[[noreturn]] void FailOn(const std::string& path, int failure = errno) {
    throw FileError(err::PathFileAccess, path, std::strerror(failure));
}

bool Present(const std::string& path, struct stat& status) {
    if (::lstat(path.c_str(), &status) == 0) return true;
    if (errno != ENOENT) FailOn(path);
    return false;
}

// A folder opened without following a link, as a directory stream that owns the descriptor.
using FolderStream = std::unique_ptr<DIR, int (*)(DIR*)>;
FolderStream OpenFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) FailOn(dir);
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        const int failure = errno;
        ::close(fd);
        FailOn(dir, failure);
    }
    return FolderStream(entries, ::closedir);
}

// Calls f(name, status) for each entry of the folder but "." and "..".
template <class F>
void ForEachEntry(DIR* entries, const std::string& dir, F f) {
    errno = 0;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        struct stat status {};
        if (name != "." && name != ".." && ::fstatat(::dirfd(entries), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            f(name, status);
        errno = 0;
    }
    if (errno != 0) FailOn(dir);
}

void SyncPath(const std::string& path, bool folder) {
    // A folder may be reached through a link (a data folder that is one); a file is the run's own.
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NOFOLLOW) | O_CLOEXEC);
    if (fd < 0) FailOn(path);
    const int synced = ::fsync(fd);
    const int failure = errno;
    ::close(fd);
    if (synced != 0) FailOn(path, failure);
}

// The previous results once the new ones are in place: the user's links and sub-folders move
// on into the results folder (a name the run has taken keeps the run's file; a link of that
// name goes, a sub-folder stays behind and keeps the old folder), the program's files go.
void DisposeOldResults(const std::string& oldDir, const std::string& resultsDir) {
    const FolderStream from = OpenFolder(oldDir);
    const FolderStream to = OpenFolder(resultsDir);
    const int fromFd = ::dirfd(from.get()), toFd = ::dirfd(to.get());
    ForEachEntry(from.get(), oldDir, [&](const std::string& name, const struct stat& status) {
        struct stat taken {};
        const bool free = ::fstatat(toFd, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
        if (!S_ISREG(status.st_mode) && free) {
            if (::renameat(fromFd, name.c_str(), toFd, name.c_str()) != 0) FailOn(oldDir + "/" + name);
        } else if (!S_ISDIR(status.st_mode)) {
            if (::unlinkat(fromFd, name.c_str(), 0) != 0 && errno != ENOENT) FailOn(oldDir + "/" + name);
        }
    });
    if (::rmdir(oldDir.c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST) FailOn(oldDir);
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

std::string NewResultsDir(const std::string& resultsDir) {
    return WithoutTrailingSeparators(resultsDir) + kNewResultsSuffix + "/";
}

std::string OldResultsDir(const std::string& resultsDir) {
    return WithoutTrailingSeparators(resultsDir) + kOldResultsSuffix + "/";
}

std::string StartResultsBuild(const std::string& resultsDir) {
    const std::string dir = WithoutTrailingSeparators(resultsDir);
    const std::string newDir = WithoutTrailingSeparators(NewResultsDir(resultsDir));
    const std::string oldDir = WithoutTrailingSeparators(OldResultsDir(resultsDir));
    struct stat status {};
    struct stat oldStatus {};
    bool present = Present(dir, status);
    // A run cut off between its renames: without the results folder the old one holds the
    // previous results whole and goes back; beside it, the new results were in place already.
    const bool oldPresent = Present(oldDir, oldStatus);
    // Anything else of the old folder's name is none of the program's folders: a link there
    // goes itself, so that the rename at the end is not refused.
    if (oldPresent && !S_ISDIR(oldStatus.st_mode) && ::unlink(oldDir.c_str()) != 0) FailOn(oldDir);
    if (oldPresent && S_ISDIR(oldStatus.st_mode)) {
        if (!present) {
            if (::rename(oldDir.c_str(), dir.c_str()) != 0) FailOn(oldDir);
            present = Present(dir, status);
        } else if (S_ISDIR(status.st_mode)) {
            DisposeOldResults(oldDir, dir);
        }
    }
    if (present && !S_ISDIR(status.st_mode))
        throw FileError(err::PathFileAccess, resultsDir, ResultsFolderRefusalText(resultsDir));
    // The new folder is the program's own and made afresh: whatever was planted there (a
    // link included, which goes itself, not what it leads to) cannot receive the results.
    std::error_code ec;
    fs::remove_all(newDir, ec);
    if (ec) throw FileError(err::PathFileAccess, newDir, ec.message());
    const fs::path parent = fs::path(newDir).parent_path();
    if (!parent.empty() && !fs::create_directories(parent, ec) && ec)
        throw FileError(err::PathNotFound, resultsDir, ec.message());
    if (::mkdir(newDir.c_str(), 0777) != 0) FailOn(newDir);
    return newDir + "/";
}

void PutResultsInPlace(const std::string& resultsDir) {
    const std::string dir = WithoutTrailingSeparators(resultsDir);
    const std::string newDir = WithoutTrailingSeparators(NewResultsDir(resultsDir));
    const std::string oldDir = WithoutTrailingSeparators(OldResultsDir(resultsDir));
    // Synced before the renames: after a power failure the folder holds the new files whole or
    // the previous ones.
    {
        const FolderStream entries = OpenFolder(newDir);
        ForEachEntry(entries.get(), newDir, [&](const std::string& name, const struct stat& status) {
            if (S_ISREG(status.st_mode)) SyncPath(newDir + "/" + name, false);
        });
    }
    SyncPath(newDir, true);
    struct stat status {};
    const bool previous = Present(dir, status);
    if (previous && !S_ISDIR(status.st_mode))
        throw FileError(err::PathFileAccess, resultsDir, ResultsFolderRefusalText(resultsDir));
    if (previous && ::rename(dir.c_str(), oldDir.c_str()) != 0) FailOn(dir);
    if (::rename(newDir.c_str(), dir.c_str()) != 0) FailOn(newDir);
    const fs::path parent = fs::path(dir).parent_path();
    SyncPath(parent.empty() ? std::string(".") : parent.string(), true);
    if (previous) DisposeOldResults(oldDir, dir);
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
    const AnalysisRequest request = CaptureAnalysisRequest(s);
    const AnalysisWindows& w = request.Windows;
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
    a.TrendTermCount = request.TrendTermCount;
    a.TrendTolerance = request.TrendTolerance;
    BuildTrendBasis(s, w, request.TrendBasisColumn, request.TrendTermCount);

    // The steps write into a fresh folder beside the results folder, put in place at the
    // end; the report still names the results folder's page. A cancel or a failure leaves
    // the previous results, and a link planted in the results folder receives nothing.
    AnalysisRequest built = request;
    built.ResultsDir = StartResultsBuild(request.ResultsDir);
    const std::string resultsFile = request.ResultsDbPath.rfind(request.ResultsDir, 0) == 0
                                        ? request.ResultsDbPath.substr(request.ResultsDir.size())
                                        : fs::path(request.ResultsDbPath).filename().string();
    built.ResultsDbPath = built.ResultsDir + resultsFile;
    const AnalysisRequest& run = built;

    // A cancelled run removes what it built (nothing of it is kept anyway); a failed one
    // leaves it for a look until the next run starts afresh.
    try {
        // History.mdb does not change during a run: the report's splits list, a scan of the
        // whole table, is read meanwhile on connections of its own.
        std::future<splits::SplitsList> splitsList = std::async(
            std::launch::async,
            [path = run.HistoryDbPath, regional = s.Regional] { return splits::ComputeSplitsList(path, regional); });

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
        // The last moment a cancel is taken: once the results are in place the run is done.
        ProgressStep(s);
        PutResultsInPlace(request.ResultsDir);
    } catch (const Cancelled&) {
        std::error_code ec;
        fs::remove_all(WithoutTrailingSeparators(run.ResultsDir), ec);
        throw;
    }
    s.ui.ProcessEvents();
    ProgressEnd(s);
}

}  // namespace korvalin
