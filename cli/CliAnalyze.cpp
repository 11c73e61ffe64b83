// korvalin-cli analyze: the stock market analysis of a History.mdb, with the windows of a
// preset of the parameters dialog, optionally set to exact days.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CliCommands.h"
#include "analysis/AnalyzeMarket.h"
#include "db/Database.h"
#include "import/DataSource.h"
#include "import/HistorySchema.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "shell/Failures.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

constexpr const char* kAnalyzeUsage =
    "Usage: korvalin-cli analyze PATH [--preset profit-demo|portfolio|market] [--display FROM:TO]\n"
    "                            [--analyze FROM:TO] [--correlation X] [--money-filter 1|2|3]\n"
    "PATH is a History.mdb or the data folder that holds it. FROM and TO are DateNums or dates\n"
    "(a date that is no trading day stands for the nearest trading day inside the range).\n"
    "The preset (default profit-demo) is applied as the parameters dialog does; the days\n"
    "given then replace its windows and are corrected as the dialog corrects them.\n";

const char* const kFilterTexts[] = {"", "without limitations.", "greater than average value.",
                                    "smaller than average value."};

int Refuse(const std::string& text) {
    std::fprintf(stderr, "korvalin-cli analyze: %s\n", text.c_str());
    return kExitRefused;
}

bool WholeNumber(const std::string& text, long& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stol(text);
    return true;
}

// The DateNum a day argument stands for: a DateNum of the history, or a trade date. A
// date that is no trading day becomes the first trading day after it (for FROM) or the
// last one before it (for TO). 0 when nothing matches; `readable` tells whether the text
// could be compared with the trade dates at all (else it is no day of any kind).
long ResolveDay(Session& s, const std::string& text, bool from, bool& readable) {
    const TradingCalendar& c = s.Analysis.Calendar;
    long number = 0;
    readable = true;
    if (WholeNumber(text, number) && number >= c.lowerDateNum && number <= c.upperDateNum) return number;
    readable = false;
    const auto date = ParseDate(text, s.Regional);
    char* end = nullptr;
    const double numeric = std::strtod(text.c_str(), &end);
    const bool isNumber = end && *end == '\0' && !text.empty();
    db::Database db = db::Database::Open(s.HistoryDbPath);
    long found = 0;
    for (auto r = db.query(std::string("SELECT TradeDate, DateNum FROM ") + history::kTradeDates + " ORDER BY DateNum");
         !r.eof(); r.moveNext()) {
        const db::Value v = r.field(0);
        const long d = static_cast<long>(r.field(1).number);
        if (d < c.lowerDateNum || d > c.upperDateNum) continue;
        int order = 2;  // -1 before, 0 equal, 1 after the argument; 2 not comparable
        if (v.isDate() && date) {
            const std::string day = v.text.substr(0, 10), wanted = date->ToIso().substr(0, 10);
            order = day < wanted ? -1 : (day == wanted ? 0 : 1);
        } else if (v.isNumber() && isNumber) {
            order = v.number < numeric ? -1 : (v.number == numeric ? 0 : 1);
        } else if (v.asText() == text) {
            order = 0;
        }
        if (order != 2) readable = true;
        if (order == 0) return d;
        if (from && order == 1 && found == 0) found = d;
        if (!from && order == -1) found = d;
    }
    return found;
}

std::string DayText(const Session& s, long dateNum) {
    const auto& texts = s.Analysis.Calendar.TradeDateTexts;
    return dateNum >= 1 && static_cast<size_t>(dateNum) < texts.size() ? texts[static_cast<size_t>(dateNum)]
                                                                         : kEmptyDateText;
}

// "FROM:TO" as two DateNums; false with a message when either is no day of the history
// or no trading day lies from FROM to TO.
bool ResolveRange(Session& s, const std::string& text, const char* option, long& first, long& last) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        Refuse(std::string(option) + " needs FROM:TO, not '" + text + "'");
        return false;
    }
    const std::string fromText = text.substr(0, colon), toText = text.substr(colon + 1);
    bool fromReadable = true, toReadable = true;
    first = ResolveDay(s, fromText, true, fromReadable);
    last = ResolveDay(s, toText, false, toReadable);
    const TradingCalendar& c = s.Analysis.Calendar;
    // A text read as no day at all (a date in another format than the regional settings')
    // is named, rather than taken for a day outside the history.
    if (!fromReadable || !toReadable) {
        Refuse(std::string(option) + " " + text + ": '" + (fromReadable ? toText : fromText) +
               "' is neither a DateNum (" + std::to_string(c.lowerDateNum) + " to " + std::to_string(c.upperDateNum) +
               ") nor a trade date as the regional settings write it (such as " + DayText(s, c.lowerDateNum) + ")");
        return false;
    }
    if (first == 0 || last == 0) {
        Refuse(std::string(option) + " " + text + ": no trading days of the history (DateNum " +
               std::to_string(c.lowerDateNum) + " to " + std::to_string(c.upperDateNum) + ")");
        return false;
    }
    // A reversed range, or one between two trading days, names no window: the dialog's
    // corrections would quietly make one of MinWindowDays elsewhere.
    if (first > last) {
        Refuse(std::string(option) + " " + text + ": no trading day lies from FROM to TO");
        return false;
    }
    return true;
}

}  // namespace

int RunAnalyzeCommand(CliContext& ctx) {
    auto& args = ctx.args;
    Session& s = ctx.session;
    std::string preset = "profit-demo", display, analyze, correlation, filter;
    constexpr const char* kWho = "korvalin-cli analyze";
    int haveDisplay = 0, haveAnalyze = 0, haveCorrelation = 0, haveFilter = 0;
    const bool accepted = TakeOption(kWho, args, "--preset", preset) >= 0 &&
                          (haveDisplay = TakeOption(kWho, args, "--display", display)) >= 0 &&
                          (haveAnalyze = TakeOption(kWho, args, "--analyze", analyze)) >= 0 &&
                          (haveCorrelation = TakeOption(kWho, args, "--correlation", correlation)) >= 0 &&
                          (haveFilter = TakeOption(kWho, args, "--money-filter", filter)) >= 0 &&
                          CheckArguments(kWho, args, 1, 1, "PATH");
    if (!accepted) {
        std::fputs(kAnalyzeUsage, stderr);
        return kExitRefused;
    }
    if (preset != "profit-demo" && preset != "portfolio" && preset != "market") return Refuse("unknown preset '" + preset + "'");
    if (haveFilter > 0 && filter != "1" && filter != "2" && filter != "3") return Refuse("--money-filter takes 1, 2 or 3");
    double limit = 0;
    if (haveCorrelation > 0) {
        char* end = nullptr;
        limit = std::strtod(correlation.c_str(), &end);
        if (correlation.empty() || *end != '\0' || !(limit >= -1.0 && limit <= 1.0))
            return Refuse("--correlation takes a number from -1 to 1, not '" + correlation + "'");
    }

    // The selection of a History.mdb, as the data selection window makes it.
    const std::string path = HistoryDbOf(args[0]);
    s.ImportPath.clear();
    s.HistoryDbPath = path;
    DerivePaths(s);
    if (s.PathError != 0 || !CheckHistoryForAnalysis(s)) return Refuse("no History.mdb at " + path);
    // Another file names its folder, as in the data selection; the folder may hold none.
    std::error_code missing;
    if (!std::filesystem::is_regular_file(s.HistoryDbPath, missing)) return Refuse("no History.mdb at " + s.HistoryDbPath);

    LoadCalendar(s);
    const TradingCalendar& c = s.Analysis.Calendar;
    if (c.HistoryEmpty) {
        ShowWarning(s, kEmptyHistoryText);
        return kExitRefused;
    }
    if (!CheckTradingDays(s, c.lowerDateNum, c.upperDateNum)) return kExitRefused;

    ProcessingParameters parameters(s);
    if (preset == "portfolio") parameters.SetPortfolioPicking();
    else if (preset == "market") parameters.SetMarketAnalysis();
    else parameters.SetProfitDemo();
    if (haveDisplay > 0 || haveAnalyze > 0) {
        long d1 = WholeDay(parameters.DisplayDays1), d2 = WholeDay(parameters.DisplayDays2);
        long a1 = WholeDay(parameters.AnalyzeDays1), a2 = WholeDay(parameters.AnalyzeDays2);
        if (haveDisplay > 0 && !ResolveRange(s, display, "--display", d1, d2)) return kExitRefused;
        if (haveAnalyze > 0 && !ResolveRange(s, analyze, "--analyze", a1, a2)) return kExitRefused;
        parameters.SetDays(static_cast<double>(d1), static_cast<double>(d2), static_cast<double>(a1),
                           static_cast<double>(a2));
    }
    if (haveCorrelation > 0) parameters.SetCorrelation(limit);
    if (haveFilter > 0) parameters.SelectMoneyFilter(std::stoi(filter));
    parameters.StoreWindows(s);

    const AnalysisWindows& w = s.Analysis.Windows;
    const long analyzeFirst = w.DisplayFrom + w.AnalyzeFrom - 1, analyzeLast = w.DisplayFrom + w.AnalyzeTo - 1;
    std::printf("History: %s (%ld stocks, DateNum %ld to %ld)\n", s.HistoryDbPath.c_str(), c.HistorySymbolCount,
                c.lowerDateNum, c.upperDateNum);
    std::printf("Displayed trading days: %s to %s, %ld days (DateNum %ld to %ld)\n", DayText(s, w.DisplayFrom).c_str(),
                DayText(s, w.DisplayTo).c_str(), w.DayCount, w.DisplayFrom, w.DisplayTo);
    std::printf("Analyzed trading days: %s to %s, %ld days (DateNum %ld to %ld)\n", DayText(s, analyzeFirst).c_str(),
                DayText(s, analyzeLast).c_str(), w.AnalyzeTo - w.AnalyzeFrom + 1, analyzeFirst, analyzeLast);
    std::printf("Correlation limit: %.7g%s\n", static_cast<double>(s.Analysis.CorrelationLimit),
                s.Analysis.CorrelationLimit < 0 ? " (no trend groups)" : "");
    std::printf("One day money volume for a stock: %s\n", kFilterTexts[s.MoneyFilter >= 1 && s.MoneyFilter <= 3 ? s.MoneyFilter : 1]);
    std::fflush(stdout);

    RunAnalysis(s);
    s.ui.MessageBox(kAnalysisDoneText, kAppTitle);
    std::printf("Results: %s (%d stocks analysed)\n", s.ResultsDir.c_str(), s.Analysis.Matrices.StockCount);
    // The report is written only once its step is part of the run.
    std::error_code ec;
    if (std::filesystem::exists(s.ReportPath, ec)) std::printf("Report: %s\n", s.ReportPath.c_str());
    return kExitDone;
}

}  // namespace korvalin::cli
