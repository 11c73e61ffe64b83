#pragma once
// The analysis command: "Perform  stock market analysis" prepares it (the calendar and its
// checks), the parameters dialog's "Continue" runs it; the command line does both.
#include <functional>
#include <string>

#include "commands/Outcome.h"
#include "setup/AnalysisState.h"

namespace korvalin {
struct Session;
class ProcessingParameters;
}  // namespace korvalin

namespace korvalin::commands {

// The captions of the money volume filters 1 to 3 (index 0 is unused).
inline constexpr const char* kMoneyFilterCaptions[4] = {"", "without limitations.", "greater than average value.",
                                                        "smaller than average value."};
// The caption of a filter number; filter 1's for a number out of range.
const char* MoneyFilterCaption(int filter);

// "Continue" after the historical data were imported anew or another History.mdb was
// selected while the dialog was open.
inline constexpr const char* kHistoryChangedText =
    "The historical data have changed since the processing parameters dialog was opened. Start the stock market "
    "analysis again, please!";

struct AnalysisPreparation : Outcome {
    TradingCalendar calendar;  // the calendar read (also when refused for too few days)
};
// Loads the calendar of the selected History.mdb (refused with W2 without one) and checks
// it: an empty history and one of fewer than MinWindowDays trading days are refused with
// their warnings. A failure to read the database is thrown (unguarded).
AnalysisPreparation PrepareAnalysis(Session& s);

struct AnalysisRequest {
    // The windows, the correlation limit and the money filter of the run.
    const ProcessingParameters& parameters;
    // The history the days were chosen on, when they were chosen some time before (in the
    // dialog): the calendar is read again and the run refused (kHistoryChangedText) when
    // it is no longer that one. Empty: the session's calendar is taken as it is.
    std::string chosenOnHistoryDbPath;
    const TradingCalendar* chosenOnCalendar = nullptr;
    // Called once the windows are stored, before the run starts (what it works on).
    std::function<void()> starting;
};
struct AnalysisRun : Outcome {
    int stockCount = 0;  // stocks loaded
};
// Stores the windows, allocates the matrices and runs the analysis guarded: a failure is
// its fatal end (the results stay as far as the run got). Refused before anything is
// written while another run holds the data folder (FolderInUseText) and when the results
// folder is a link or not a folder (ResultsFolderRefusalText).
AnalysisRun RunAnalysis(Session& s, const AnalysisRequest& request);

}  // namespace korvalin::commands
