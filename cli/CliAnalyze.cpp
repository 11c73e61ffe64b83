// korvalin-cli analyze: the stock market analysis of a History.mdb, with the windows of a
// preset of the parameters dialog, optionally set to exact days.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "CliCommands.h"
#include "CliUsage.h"
#include "commands/AnalysisCommands.h"
#include "commands/SelectionCommands.h"
#include "db/Value.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "shell/Failures.h"
#include "shell/Format.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

int Refuse(CliContext& ctx, const std::string& text) {
    ctx.err << "korvalin-cli analyze: " << text << '\n';
    return kExitRefused;
}

// DateNums start at 1, so slot 0 of the texts is never shown as a day. With 250 texts, 1 to 249
// are looked up; any other number gives kEmptyDateText.
std::string DayText(const Session& s, long dateNum) {
    const auto& texts = s.Analysis.Calendar.TradeDateTexts;
    return dateNum >= 1 && static_cast<size_t>(dateNum) < texts.size() ? texts[static_cast<size_t>(dateNum)]
                                                                       : kEmptyDateText;
}

// "FROM:TO" as two DateNums; false with a message when either is no day of the history
// or no trading day lies from FROM to TO.
bool ResolveRange(CliContext& ctx, const std::string& text, const char* option, long& first, long& last) {
    Session& s = ctx.session;
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        Refuse(ctx, std::string(option) + " needs FROM:TO, not '" + text + "'");
        return false;
    }
    const std::string fromText = text.substr(0, colon), toText = text.substr(colon + 1);
    // The two ends are resolved with opposite flags. A range between trading days 5 and 6 can so
    // come out as first 6 and last 5, which the last check refuses.
    const ResolvedDay from = ResolveDay(s, fromText, true);
    const ResolvedDay to = ResolveDay(s, toText, false);
    // Both are written before any check, so after false they may hold 0 or a reversed pair; the
    // caller must leave without using them.
    first = from.dateNum;
    last = to.dateNum;
    const TradingCalendar& c = s.Analysis.Calendar;
    // A text read as no day at all (a date in another format than the regional settings')
    // is named, rather than taken for a day outside the history.
    if (!from.readable || !to.readable) {
        Refuse(ctx, std::string(option) + " " + text + ": '" + (from.readable ? toText : fromText) +
                        "' is neither a DateNum (" + std::to_string(c.lowerDateNum) + " to " +
                        std::to_string(c.upperDateNum) +
                        ") nor a trade date as the regional settings write it (such as " + DayText(s, c.lowerDateNum) +
                        ")");
        return false;
    }
    // Here 0 means a text that was read but gave no day of the history. It has to be tested on its
    // own: first 0 and last 50 would pass the comparison below.
    if (first == 0 || last == 0) {
        Refuse(ctx, std::string(option) + " " + text + ": no trading days of the history (DateNum " +
                        std::to_string(c.lowerDateNum) + " to " + std::to_string(c.upperDateNum) + ")");
        return false;
    }
    // A reversed range, or one between two trading days, names no window: the dialog's
    // corrections would quietly make one of MinWindowDays elsewhere.
    if (first > last) {
        Refuse(ctx, std::string(option) + " " + text + ": no trading day lies from FROM to TO");
        return false;
    }
    return true;
}

// What the run works on, once its windows are stored.
void PrintWindows(CliContext& ctx) {
    const Session& s = ctx.session;
    const TradingCalendar& c = s.Analysis.Calendar;
    const AnalysisWindows& w = s.Analysis.Windows;
    // AnalyzeFrom and AnalyzeTo count from 1 inside the displayed window, hence the - 1.
    // DisplayFrom 101 with AnalyzeFrom 11 and AnalyzeTo 60 gives DateNum 111 to 160, which is 60 -
    // 11 + 1 = 50 days.
    const long analyzeFirst = w.DisplayFrom + w.AnalyzeFrom - 1, analyzeLast = w.DisplayFrom + w.AnalyzeTo - 1;
    const std::string limit =
        ShownNumberText(db::GeneralNumberText(static_cast<double>(s.Analysis.CorrelationLimit), 7), s.Regional);
    ctx.out << "History: " << s.HistoryDbPath << " (" << c.HistorySymbolCount << " stocks, DateNum " << c.lowerDateNum
            << " to " << c.upperDateNum << ")\n"
            << "Displayed trading days: " << DayText(s, w.DisplayFrom) << " to " << DayText(s, w.DisplayTo) << ", "
            << w.DayCount << " days (DateNum " << w.DisplayFrom << " to " << w.DisplayTo << ")\n"
            << "Analyzed trading days: " << DayText(s, analyzeFirst) << " to " << DayText(s, analyzeLast) << ", "
            << w.AnalyzeTo - w.AnalyzeFrom + 1 << " days (DateNum " << analyzeFirst << " to " << analyzeLast << ")\n"
            << "Correlation limit: " << limit << (s.Analysis.CorrelationLimit < 0 ? " (no trend groups)" : "") << '\n'
            << "One day money volume for a stock: " << commands::MoneyFilterCaption(s.MoneyFilter) << '\n';
    // Pushes the lines out before the analysis goes on, so that they do not wait in a buffer when
    // out is a file or a pipe.
    ctx.out.flush();
}

}  // namespace

// Option texts are checked before the history is touched, so a badly written option leaves the
// session's selection alone. The ranges have to wait until PrepareAnalysis is done, because
// ResolveRange reads them against the calendar of the selected history.
int RunAnalyzeCommand(CliContext& ctx) {
    auto& args = ctx.args;
    Session& s = ctx.session;
    std::string preset = "profit-demo", display, analyze, correlation, filter;
    constexpr const char* kWho = "korvalin-cli analyze";
    int haveDisplay = 0, haveAnalyze = 0, haveCorrelation = 0, haveFilter = 0;
    // The chain stops at the first refusal, so one message is printed. CheckArguments comes last:
    // before the takers it would refuse their options as unknown.
    const bool accepted = TakeOption(ctx.err, kWho, args, "--preset", preset) >= 0 &&
                          (haveDisplay = TakeOption(ctx.err, kWho, args, "--display", display)) >= 0 &&
                          (haveAnalyze = TakeOption(ctx.err, kWho, args, "--analyze", analyze)) >= 0 &&
                          (haveCorrelation = TakeOption(ctx.err, kWho, args, "--correlation", correlation)) >= 0 &&
                          (haveFilter = TakeOption(ctx.err, kWho, args, "--money-filter", filter)) >= 0 &&
                          CheckArguments(ctx.err, kWho, args, 1, 1, "PATH");
    if (!accepted) return RefuseCall(ctx.err, "analyze");
    if (preset != "profit-demo" && preset != "portfolio" && preset != "market")
        return Refuse(ctx, "unknown preset '" + preset + "'");
    // Tests the count, so that an empty "--money-filter=" is refused rather than ignored. Only one
    // digit gets through, which std::stoi below relies on.
    if (haveFilter > 0 && filter != "1" && filter != "2" && filter != "3")
        return Refuse(ctx, "--money-filter takes 1, 2 or 3");
    double limit = 0;
    if (haveCorrelation > 0) {
        // The plain form with a point (what scripts write) as before, else the user's form
        // ("0,75" under a decimal comma).
        char* end = nullptr;
        limit = std::strtod(correlation.c_str(), &end);
        // The whole text has to be consumed: where a point is expected, "0,75" stops at the comma
        // and goes on to ParseNumber. An empty text also ends at '\0', hence the separate test.
        bool readable = !correlation.empty() && *end == '\0';
        if (!readable) {
            const auto regional = ParseNumber(correlation, s.Regional);
            readable = regional.has_value();
            if (readable) limit = *regional;
        }
        // Written as a negated range because strtod also reads "nan", which fails both comparisons
        // and is refused this way; testing for below -1 or above 1 would let it through.
        if (!readable || !(limit >= -1.0 && limit <= 1.0))
            return Refuse(ctx, "--correlation takes a number from -1 to 1, not '" + correlation + "'");
    }

    // The selection of a History.mdb, as the data selection window makes it.
    const std::string path = HistoryDbOf(args[0]);
    if (!commands::SelectHistoryDatabase(s, path).done())
        return Refuse(ctx, "no History.mdb at " + (s.HistoryDbPath.empty() ? path : s.HistoryDbPath));

    const commands::AnalysisPreparation preparation = commands::PrepareAnalysis(s);
    if (!preparation.done()) return ShowOutcome(ctx, preparation);

    ProcessingParameters parameters(s);
    if (preset == "portfolio")
        parameters.SetPortfolioPicking();
    else if (preset == "market")
        parameters.SetMarketAnalysis();
    else
        parameters.SetProfitDemo();
    // SetDays takes all four days, so a range not given is filled from the preset, which must be
    // set before. With only --display 101:200, d1 and d2 become 101 and 200 while a1 and a2 keep
    // the preset's days.
    if (haveDisplay > 0 || haveAnalyze > 0) {
        long d1 = WholeDay(parameters.DisplayDays1), d2 = WholeDay(parameters.DisplayDays2);
        long a1 = WholeDay(parameters.AnalyzeDays1), a2 = WholeDay(parameters.AnalyzeDays2);
        if (haveDisplay > 0 && !ResolveRange(ctx, display, "--display", d1, d2)) return kExitRefused;
        if (haveAnalyze > 0 && !ResolveRange(ctx, analyze, "--analyze", a1, a2)) return kExitRefused;
        parameters.SetDays(static_cast<double>(d1), static_cast<double>(d2), static_cast<double>(a1),
                           static_cast<double>(a2));
    }
    if (haveCorrelation > 0) parameters.SetCorrelation(limit);
    if (haveFilter > 0) parameters.SelectMoneyFilter(std::stoi(filter));

    // PrintWindows runs from inside the call, once the windows are stored; printed earlier, they
    // would not yet be those of this run.
    const commands::AnalysisRun run =
        commands::RunAnalysis(s, {parameters, {}, nullptr, [&ctx] { PrintWindows(ctx); }});
    if (!run.done()) return ShowOutcome(ctx, run);
    s.ui.MessageBox(kAnalysisDoneText, kAppTitle);
    ctx.out << "Results: " << s.ResultsDir << " (" << run.stockCount << " stocks analysed)\n";
    std::error_code ec;
    long bitmaps = 0;
    // A folder that cannot be opened leaves the loop empty through ec, and the count is 0.
    // Subfolders are not entered, and the extension is compared exactly, so .BMP does not count.
    for (const auto& entry : std::filesystem::directory_iterator(s.ResultsDir, ec))
        if (entry.path().extension() == ".bmp") ++bitmaps;
    ctx.out << "Charts: " << bitmaps << " bitmaps in " << s.ResultsDir << '\n';
    if (std::filesystem::exists(s.ReportPath, ec)) ctx.out << "Report: " << s.ReportPath << '\n';
    return kExitDone;
}

}  // namespace korvalin::cli
