#pragma once
// The verification of the portfolio picking: the analysis run over moving windows of the
// history, 40 analysed days followed by the days of one update step, each in an iteration
// folder of its own; the future profits of Category1 and of the three portfolio candidates
// go into the verification file and are compounded over the whole history.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/Failures.h"

namespace korvalin {

struct Session;
struct RegionalSettings;
struct TradingCalendar;

inline constexpr long kVerificationWindowDays = 40;  // VerificationWindowDays: analysed days of every window
inline constexpr long kDefaultUpdateStep = 20;

inline constexpr const char* kVerificationTooFewDaysText = "Not enough trading days in the History.mdb ";
inline constexpr const char* kWrongChoiceText = "Wrong choice - try again, please!";
inline constexpr const char* kUpdateStepTitle = "Portfolio picking strategy verification.";
inline constexpr const char* kVerificationCaptionText = "    Portfolio picking strategy verification: ";
inline constexpr const char* kPeriodTitleStart = "Trading period from  ";
inline constexpr const char* kPeriodTitleTo = "  to  ";
inline constexpr const char* kIterationFolderPrefix = "PSiteration";
inline constexpr const char* kVerificationFilePrefix = "PortfolioStrategies";
inline constexpr const char* kVerificationFileHeader[4] = {
    "Portfolio, picking, strategy, verification.", "Portfolio, profit, in [%], and, profit, summary:", "   ",
    "Iteration, FromDate, ToDate, UpdateStep,  Category1, Portfolio1, Portfolio2, Portfolio3"};

// The four groups whose future profits are verified, in the order of the file's columns.
inline constexpr int kVerifiedGroups = 4;
using GroupProfits = std::array<double, kVerifiedGroups>;  // Category1, Portfolio1, Portfolio2, Portfolio3

// The largest update step of a history from DateNum d0 to d1: its trading days less 40
// (below 1 when the history is too short for a verification).
long LargestUpdateStep(long d0, long d1);
// The step the input box offers: 20, or the largest step when that is smaller.
long DefaultUpdateStep(long largestStep);
// "Define update step (number of days) from  1 to  M : ".
std::string UpdateStepPrompt(long largestStep);
// The user's entry as an update step: a whole number (under the regional settings) from 1
// to the largest step; nullopt for anything else (text, a fraction, out of range).
std::optional<long> ParseUpdateStep(const std::string& entry, long largestStep, const RegionalSettings& rs);

// One position of the window, in DateNums: the last analysed day (the portfolio is picked
// on it), the first displayed and analysed day, the last displayed day (it is valued then).
struct VerificationIteration {
    int number = 0;  // 1 .. N
    long lastAnalyzed = 0;
    long firstDisplayed = 0;
    long lastDisplayed = 0;
    long updateStep() const { return lastDisplayed - lastAnalyzed; }
};
// N for a history from d0 to d1 and a step: the whole steps that fit, plus one for the
// days left over at the end.
int IterationCount(long d0, long d1, long step);
// The window of iteration i (1 .. N); consecutive windows chain, the last ends on d1.
VerificationIteration IterationWindow(long d0, long d1, long step, int i);

// The folder number of iteration i: two digits at least ("01", "10", "100").
std::string FolderNumber(int i);
// "PortfolioStrategies" + step + ".csv".
std::string VerificationFileName(long step);
// The compounded profit in percent after one more profit p: (100 + p)(100 + c) / 100 - 100.
double CompoundProfit(double compounded, double profit);

// The file's line of one iteration and its summary line (without the line end).
std::string IterationLine(const VerificationIteration& it, const TradingCalendar& calendar, const GroupProfits& profits,
                          const RegionalSettings& rs);
std::string SummaryLine(double holdingDays, const GroupProfits& compounded, const RegionalSettings& rs);

// The value `valueField` of the first row of `tableName` ordered by `orderField`, read from
// folder + databaseFile (ErrorPosition 6); an empty value gives 0, a table without rows
// fails as "No current record". Lets the window events run once the database is closed.
double ReadFirstResultValue(Session& s, const std::string& folder, const std::string& databaseFile,
                            const std::string& tableName, const std::string& orderField, const std::string& valueField);

// What the front end supplies and observes.
struct VerificationOptions {
    // The main window's caption before the run, restored at its end; each iteration shows
    // it followed by its number.
    std::string keptCaption;
    // Called with each iteration line once it is in the file.
    std::function<void(const std::string&)> lineWritten;
    // Called when an iteration starts, once its analysis has run, once its line is written
    // and once its Results.mdb is deleted (for the benchmark's timing).
    enum class Phase { Starting, Analyzed, Read, Removed };
    std::function<void(const VerificationIteration&, Phase)> phase;
};

struct VerificationReport {
    enum class End {
        Completed,
        NoHistory,    // no data source selected: the "Warning message." box
        TooFewDays,   // kVerificationTooFewDaysText
        Cancelled,    // the input box cancelled or emptied: no message
        WrongChoice,  // kWrongChoiceText
        Fatal,        // an iteration's analysis failed: the program ends
        Stopped,      // a cancel during an iteration: the iterations finished are kept
    };
    End end = End::Completed;
    std::optional<FatalEnd> fatal;
    long step = 0;
    std::string filePath;
    std::string periodTitle;
    std::vector<std::string> lines;  // the iteration lines written
    GroupProfits compounded{};
    double holdingDays = 0;
    int iterationCount = 0;  // the iterations of the chosen step
};

// The whole verification: the checks, the input box, one analysis per window, the file.
// The paths, the windows and the correlation limit in force before it are restored when it
// ends (also by a failure), so a later analysis writes where the data source says. A
// failure outside the analyses (the file, a results table) is thrown (unguarded).
VerificationReport VerifyPortfolioPicking(Session& s, const VerificationOptions& options = {});

}  // namespace korvalin
