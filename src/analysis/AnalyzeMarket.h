#pragma once
// The analysis driver: one complete stock market analysis for the current windows, from
// the trend basis to the report, in a fixed order of steps.
#include <optional>
#include <string>

#include "shell/Failures.h"

namespace korvalin {

struct Session;

// Number of basis polynomials and tolerance of the trend fits for n analysed days:
// 5-6 -> 3, 0.00002; 7-10 -> 4, 0.00004; 11-20 -> 5, 0.00008; 21-30 -> 6, 0.00016;
// otherwise n / 5 rounded (halves to even), at most 50, with 0.0002.
struct TrendParameters {
    int termCount;
    float tolerance;
};
TrendParameters ChooseTrendParameters(long analyzedDays);

// Levels of the money-volume categories by the number of loaded stocks:
// 1-50 -> 1, 51-200 -> 2, 201-600 -> 3, 601-2000 -> 4, more -> 5.
int MoneyCategoryLevels(int stockCount);

// Deletes the regular files directly in the results folder, creates it (with its parents)
// when missing. Links, sub-folders and what they hold are left alone. A results folder that
// is a link or no folder is refused with ResultsFolderRefusalText (FileError 75) before
// anything is deleted; a file that cannot be deleted or a folder that cannot be created
// throws FileError.
void PrepareResultsFolder(const std::string& resultsDir);
// The results of a run are built in a fresh folder beside the results folder and put in
// place only when the run is whole, so a cancelled or failed run leaves the previous results
// as they were.
//   <results folder>.korvalin-new  the folder a run builds in
//   <results folder>.korvalin-old  the previous results between the two renames
std::string NewResultsDir(const std::string& resultsDir);
std::string OldResultsDir(const std::string& resultsDir);
// Before a run: settles what a run cut off between the renames left (the previous results
// renamed back, or the entries of the old folder moved on), refuses a results folder that is
// a link or no folder (FileError 75, ResultsFolderRefusalText), and creates the new folder
// empty (its parents too). Returns the new folder, ending with the separator.
std::string StartResultsBuild(const std::string& resultsDir);
// After a whole run: the new folder's files are synced, the results folder is renamed to the
// old name, the new one to the results folder, the old one's links and sub-folders are moved
// into it (unless the run made a file of that name) and the rest deleted.
void PutResultsInPlace(const std::string& resultsDir);
// The refusal for a results folder that is a link or not a folder, nothing when it is a
// folder or missing (it is created then): for the commands to check before the run.
std::optional<std::string> ResultsFolderRefusal(const std::string& resultsDir);
// "The results folder DIR is a link or not a folder: nothing was deleted or written there.
// Make it a folder of its own, please!"
std::string ResultsFolderRefusalText(const std::string& resultsDir);

// Entry of the parameters dialog's "Continue": allocates the matrices for
// HistorySymbolCount stocks and DayCount days, then runs AnalyzeMarket.
std::optional<FatalEnd> RunAnalysis(Session& s);

// The guarded driver: expects the windows and CorrelationLimit set and the matrices
// allocated with at least DayCount + 10 rows. Any failure gives the fatal end of
// ReportFatalError with the last ErrorPosition.
std::optional<FatalEnd> AnalyzeMarket(Session& s);

// The driver's steps without the guard, for callers that guard themselves (and tests).
// Captures the run's request from the session at its start and hands each step what it
// needs, and each step's outcome to the steps after it.
void AnalyzeMarketSteps(Session& s);

}  // namespace korvalin
