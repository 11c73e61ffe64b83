/*
 * Runs the market analysis over a chain of windows of the history and compounds the profits they
 * yield. VerifyPortfolioPicking asks for a step, gets the number of windows from IterationCount
 * and their borders from IterationWindow, and hands each one to AnalyzeMarket through fields of
 * the shared Session, which SetIterationValues overwrites. The results come back through the
 * iteration's own database, which ReadIterationProfits must read before RemoveResultsDb deletes
 * it. RestoreAtEnd has to be constructed before the first overwrite, since it copies the values it
 * later puts back.
 */
#include "verification/VerifyPortfolioPicking.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "analysis/AnalyzeMarket.h"
#include "analysis/ResultsSchema.h"
#include "db/Database.h"
#include "db/Error.h"
#include "history/DataSource.h"
#include "setup/Calendar.h"
#include "setup/WorkingMatrices.h"
#include "shell/Cancellation.h"
#include "shell/Format.h"
#include "shell/Progress.h"
#include "shell/RegionalSettings.h"
#include "shell/Session.h"
#include "shell/TextFile.h"

namespace korvalin {

namespace {

constexpr long kReadResultPosition = 6;
// Also follows the last field, so iteration and summary lines close with a comma and a blank.
constexpr const char* kFieldEnd = ", ";
constexpr const char* kPromptStart = "Define update step (number of days) from ";
constexpr const char* kPromptTo = " to ";
constexpr const char* kPromptEnd = " : ";
// Three filler fields stand under Iteration, FromDate and ToDate, so the day total that follows
// falls under UpdateStep.
constexpr const char* kSummaryStart = "   ,    ,  Summary: , ";
constexpr const char* kVerificationFileEnd = ".csv";

// The session values an iteration overwrites and the end of the verification puts back.
struct KeptSessionValues {
    std::string ResultsDir, ResultsDbName, ResultsDbFile, ResultsDbPath, ReportPath;
    AnalysisWindows Windows;
    float CorrelationLimit = 0.0f;

    // Has to cover each field that SetIterationValues writes: one added there but not here and in
    // Restore would keep its iteration value after the run.
    explicit KeptSessionValues(const Session& s)
        : ResultsDir(s.ResultsDir),
          ResultsDbName(s.ResultsDbName),
          ResultsDbFile(s.ResultsDbFile),
          ResultsDbPath(s.ResultsDbPath),
          ReportPath(s.ReportPath),
          Windows(s.Analysis.Windows),
          CorrelationLimit(s.Analysis.CorrelationLimit) {}
    void Restore(Session& s) const {
        s.ResultsDir = ResultsDir;
        s.ResultsDbName = ResultsDbName;
        s.ResultsDbFile = ResultsDbFile;
        s.ResultsDbPath = ResultsDbPath;
        s.ReportPath = ReportPath;
        s.Analysis.Windows = Windows;
        s.Analysis.CorrelationLimit = CorrelationLimit;
    }
};

// Puts back the kept values and the caption however the iterations end: an unguarded
// failure leaves the program running, and its next analysis must not write into an
// iteration folder.
class RestoreAtEnd {
public:
    RestoreAtEnd(Session& s, std::string caption) : s_(s), kept_(s), caption_(std::move(caption)) {}
    RestoreAtEnd(const RestoreAtEnd&) = delete;
    RestoreAtEnd& operator=(const RestoreAtEnd&) = delete;
    // The fields go back before the events are processed, so a handler run by ProcessEvents finds
    // the paths from before the run.
    ~RestoreAtEnd() {
        kept_.Restore(s_);
        s_.ui.SetCaption(caption_);
        s_.ui.ProcessEvents();
    }

private:
    Session& s_;
    KeptSessionValues kept_;
    std::string caption_;
};

// A DateNum of 0, a negative one or one past the table gives kEmptyDateText instead of an access
// outside the vector.
std::string DateText(const TradingCalendar& c, long dateNum) {
    return dateNum >= 1 && static_cast<size_t>(dateNum) < c.TradeDateTexts.size()
               ? c.TradeDateTexts[static_cast<size_t>(dateNum)]
               : kEmptyDateText;
}

void AppendProfits(std::string& line, const GroupProfits& profits, const RegionalSettings& rs) {
    for (double p : profits) line += FormatFixed(p, 2, rs) + kFieldEnd;
}

// The program-wide values of one iteration, which the analysis reads.
void SetIterationValues(Session& s, const VerificationIteration& it) {
    AnalysisWindows& w = s.Analysis.Windows;
    // The display limits are DateNums, while the analysed window is counted in rows of the
    // displayed one, hence AnalyzeFrom = 1. For a window displayed from 26 to 90 and analysed up
    // to 65, DayCount is 65 and AnalyzeTo is 40.
    w.DisplayFrom = it.firstDisplayed;
    w.DisplayTo = it.lastDisplayed;
    w.DayCount = it.lastDisplayed - it.firstDisplayed + 1;
    w.AnalyzeFrom = 1;
    w.AnalyzeTo = it.lastAnalyzed - it.firstDisplayed + 1;
    // Trend groups are left out: the verification measures the portfolios only.
    s.Analysis.CorrelationLimit = -1.0f;
    // DataDir and ResultsDir must end in a separator, because names are appended to them directly;
    // iteration 3 uses the folder PSiteration03.
    s.ResultsDir = s.DataDir + kIterationFolderPrefix + FolderNumber(it.number) + kFolderSeparator;
    s.ResultsDbName = kResultsDbName;
    s.ResultsDbFile = kResultsDbFile;
    s.ResultsDbPath = s.ResultsDir + s.ResultsDbFile;
    s.ReportPath = s.ResultsDir + kReportFile;
}

// The four future profits of the iteration's Results.mdb, in the order of the file.
GroupProfits ReadIterationProfits(Session& s) {
    GroupProfits profits{};
    profits[0] = ReadFirstResultValue(s, s.ResultsDir, s.ResultsDbFile, results::kCategoryAnalysis,
                                      results::kCategoryName, results::kPortfoProfit);
    const char* portfolios[] = {"1", "2", "3"};
    for (int k = 0; k < 3; ++k)
        profits[static_cast<size_t>(k) + 1] =
            ReadFirstResultValue(s, s.ResultsDir, s.ResultsDbFile, results::PortfolioAnalysisTable(portfolios[k]),
                                 results::kGroupName, results::kPortfoProfit);
    return profits;
}

void RemoveResultsDb(const std::string& path) {
    std::error_code ec;
    // remove returns false without an error code when the file is absent, so a missing database
    // passes and only a real failure throws.
    if (!std::filesystem::remove(path, ec) && ec) throw FileError(err::PathFileAccess, path, ec.message());
}

}  // namespace

long LargestUpdateStep(long d0, long d1) {
    // Days 1 to 100 give 60. A history of 40 days or fewer gives 0 or less, which the caller
    // refuses.
    return (d1 - d0 + 1) - kVerificationWindowDays;
}

long DefaultUpdateStep(long largestStep) {
    return largestStep < kDefaultUpdateStep ? largestStep : kDefaultUpdateStep;
}

std::string UpdateStepPrompt(long largestStep) {
    return std::string(kPromptStart) + SignPlaceText(1) + kPromptTo + SignPlaceText(static_cast<double>(largestStep)) +
           kPromptEnd;
}

std::optional<long> ParseUpdateStep(const std::string& entry, long largestStep, const RegionalSettings& rs) {
    const std::optional<double> value = ParseNumber(entry, rs);
    // A fraction is refused as well: the windows are whole trading days.
    if (!value || !std::isfinite(*value) || *value != std::floor(*value)) return std::nullopt;
    // The range is checked while the value is still a double, so the cast below cannot overflow.
    // With a largest step of 60, the entries 1 and 60 pass, 0 and 61 do not.
    if (*value < 1 || *value > static_cast<double>(largestStep)) return std::nullopt;
    return static_cast<long>(*value);
}

int IterationCount(long d0, long d1, long step) {
    // The step must be at least 1. For days 1 to 100 and a step of 25, 60 / 25 gives 2 whole
    // steps, which reach day 1 + 50 + 39 = 90; day 100 lies beyond it, so a third, shorter window
    // is added. A step of 20 ends exactly on day 100 and stays at 3.
    long n = (d1 - d0 + 1 - kVerificationWindowDays) / step;
    if (d1 > d0 + step * n + kVerificationWindowDays - 1) ++n;
    return static_cast<int>(n);
}

VerificationIteration IterationWindow(long d0, long d1, long step, int i) {
    VerificationIteration it;
    it.number = i;
    // For days 1 to 100 and a step of 25, the first displayed, last analysed and last displayed
    // days are 1, 40, 65, then 26, 65, 90, then 51, 90, 100. Each window is picked on the day the
    // one before it was valued, so no day is counted twice or left out. The min shortens the last
    // step to 10 days.
    it.lastAnalyzed = d0 + kVerificationWindowDays - 1 + step * (i - 1);
    it.firstDisplayed = std::max(it.lastAnalyzed - kVerificationWindowDays + 1, d0);
    it.lastDisplayed = std::min(it.lastAnalyzed + step, d1);
    return it;
}

std::string FolderNumber(int i) {
    const std::string digits = std::to_string(i);
    return digits.size() == 1 ? "0" + digits : digits;
}

std::string VerificationFileName(long step) {
    return std::string(kVerificationFilePrefix) + std::to_string(step) + kVerificationFileEnd;
}

double CompoundProfit(double compounded, double profit) {
    // Equal gains and losses do not cancel: 10 followed by -10 gives 90 * 110 / 100 - 100 = -1. A
    // start value of 0 leaves the first profit unchanged.
    return (100.0 + profit) * (100.0 + compounded) / 100.0 - 100.0;
}

std::string IterationLine(const VerificationIteration& it, const TradingCalendar& calendar, const GroupProfits& profits,
                          const RegionalSettings& rs) {
    // The step printed is the window's own, so the last line can show fewer days than the user
    // chose.
    std::string line = SignPlaceText(it.number) + kFieldEnd + DateText(calendar, it.lastAnalyzed) + kFieldEnd +
                       DateText(calendar, it.lastDisplayed) + kFieldEnd +
                       SignPlaceText(static_cast<double>(it.updateStep())) + kFieldEnd;
    AppendProfits(line, profits, rs);
    return line;
}

std::string SummaryLine(double holdingDays, const GroupProfits& compounded, const RegionalSettings& rs) {
    std::string line = std::string(kSummaryStart) + SignPlaceText(holdingDays) + kFieldEnd;
    AppendProfits(line, compounded, rs);
    return line;
}

double ReadFirstResultValue(Session& s, const std::string& folder, const std::string& databaseFile,
                            const std::string& tableName, const std::string& orderField,
                            const std::string& valueField) {
    // Set before the database is opened, so that a failure in opening, querying or reading leaves
    // this position in the session.
    s.ErrorPosition = kReadResultPosition;
    double value = 0.0;
    {
        db::Database results = db::Database::Open(folder + databaseFile);
        {
            // The inner block destroys the row set before close() is called on its database.
            db::Result rows = results.query("SELECT " + db::QuoteName(valueField) + " FROM " +
                                            db::QuoteName(tableName) + " ORDER BY " + db::QuoteName(orderField) + "; ");
            // A table without rows fails as "No current record".
            const db::Value first = rows.field(0);
            if (!first.isNull() && !(first.isText() && first.text.empty())) value = first.asDouble();
        }
        // Closing releases the file, so that it can be deleted at once.
        results.close();
    }
    s.ui.ProcessEvents();
    return value;
}

VerificationReport VerifyPortfolioPicking(Session& s, const VerificationOptions& options) {
    VerificationReport report;
    if (s.HistoryDbFile.empty()) {
        report.end = VerificationReport::End::NoHistory;
        return report;
    }
    LoadCalendar(s);
    const TradingCalendar& calendar = s.Analysis.Calendar;
    const long d0 = calendar.lowerDateNum, d1 = calendar.upperDateNum;
    const long largest = LargestUpdateStep(d0, d1);
    // Without this test the prompt would offer an empty range, and no entry could pass
    // ParseUpdateStep.
    if (calendar.HistoryEmpty || largest < 1) {
        report.end = VerificationReport::End::TooFewDays;
        return report;
    }
    const std::optional<std::string> entry =
        s.ui.InputBox(UpdateStepPrompt(largest), kUpdateStepTitle, std::to_string(DefaultUpdateStep(largest)));
    if (!entry || entry->empty()) {
        report.end = VerificationReport::End::Cancelled;
        return report;
    }
    const std::optional<long> step = ParseUpdateStep(*entry, largest, s.Regional);
    if (!step) {
        report.end = VerificationReport::End::WrongChoice;
        return report;
    }
    report.step = *step;
    const int n = IterationCount(d0, d1, *step);
    report.iterationCount = n;
    // One allocation holds every window of the history.
    AllocateMatrices(s.Analysis.Matrices, calendar.HistorySymbolCount, d1 - d0 + 1);

    report.filePath = s.DataDir + VerificationFileName(*step);
    TextFileWriter file(report.filePath);
    for (const char* line : kVerificationFileHeader) file.writeLine(line);
    // Flushed before the first analysis, so that the header is in the file even if that analysis
    // fails.
    file.flush();

    const RestoreAtEnd restore(s, options.keptCaption);
    auto phase = [&](const VerificationIteration& it, VerificationOptions::Phase p) {
        if (options.phase) options.phase(it, p);
    };
    // Declared outside the loop because the period title needs the last window afterwards. The
    // step never exceeds the largest one, so n is at least 1 and the window is set by then.
    VerificationIteration it;
    for (int i = 1; i <= n; ++i) {
        s.ui.SetCaption(options.keptCaption + kVerificationCaptionText + SignPlaceText(i) + " /" + SignPlaceText(n));
        s.ui.ProcessEvents();
        it = IterationWindow(d0, d1, *step, i);
        phase(it, VerificationOptions::Phase::Starting);
        SetIterationValues(s, it);
        // The steps add up to the days after the first analysed window: 25 + 25 + 10 = 60 for days
        // 1 to 100.
        report.holdingDays += static_cast<double>(it.updateStep());
        if (i == 1) report.periodTitle = kPeriodTitleStart + DateText(calendar, it.lastAnalyzed);

        std::optional<FatalEnd> fatal;
        try {
            // A fatal end comes back as a value and a cancel as an exception; other exceptions
            // leave this function without a report, and the session is restored on the way out.
            fatal = AnalyzeMarket(s);
        } catch (const Cancelled&) {
            // The iterations finished keep their lines and folders; this one's folder keeps
            // what it held before.
            ProgressEnd(s);
            file.close();
            report.end = VerificationReport::End::Stopped;
            return report;
        }
        if (fatal) {
            // The file stays on disk as far as it got.
            file.close();
            report.end = VerificationReport::End::Fatal;
            report.fatal = std::move(fatal);
            return report;
        }
        phase(it, VerificationOptions::Phase::Analyzed);
        const GroupProfits profits = ReadIterationProfits(s);
        const std::string line = IterationLine(it, calendar, profits, s.Regional);
        file.writeLine(line);
        // The line is flushed before it enters report.lines, so a run that ends later has already
        // written the lines it reports.
        file.flush();
        report.lines.push_back(line);
        if (options.lineWritten) options.lineWritten(line);
        phase(it, VerificationOptions::Phase::Read);
        for (size_t k = 0; k < profits.size(); ++k)
            report.compounded[k] = CompoundProfit(report.compounded[k], profits[k]);
        // The iteration folders keep their charts and report, never a results database.
        RemoveResultsDb(s.ResultsDbPath);
        phase(it, VerificationOptions::Phase::Removed);
    }
    report.periodTitle += kPeriodTitleTo + DateText(calendar, it.lastDisplayed);
    // Reached only when all n iterations have run: a stopped or fatal run leaves the file without
    // a summary line.
    file.writeLine(SummaryLine(report.holdingDays, report.compounded, s.Regional));
    file.close();
    return report;
}

}  // namespace korvalin
