/*
 * Runs the stock split commands on the history database whose path comes with the request. The
 * commands that write first take the lock of that database's folder and keep it in a local
 * variable until they return; when the lock is refused, they return at once with the refusal
 * already in the outcome. Estimating, updating, removing and listing go through RunCancellable,
 * while single events and lists call the splits functions directly. What those functions report is
 * then turned into refusals and figures of the outcome.
 */
#include "commands/SplitsCommands.h"

#include <filesystem>

#include "commands/Cancelling.h"
#include "commands/FolderLocking.h"
#include "db/Database.h"
#include "shell/Session.h"
#include "splits/SplitCoefficients.h"
#include "splits/SplitsEventsTable.h"

namespace korvalin::commands {

std::string NoSplitEventText(const std::string& symbol, const std::string& date) {
    return "No split event of " + symbol + " on " + date + " in SplitsEvents.";
}

std::string NoTradingDayText(const std::string& symbol, const std::string& date) {
    return "Warning: " + symbol + " has no trading day on " + date +
           " in History; the update of the split coefficients ignores this event.";
}

std::string UnknownStockText(const std::string& symbol) {
    return symbol + " is no stock in History; the split event was not stored.";
}

namespace {

// Asks only for existence: LIMIT 1 ends the search at the first quote found.
constexpr const char* kStockQuoted = "SELECT 1 FROM History WHERE Symbol = ? LIMIT 1";

// Whether History holds a quote of the stock (the symbol as the event would store it).
bool HistoryHoldsStock(const std::string& historyDbPath, const std::string& symbol) {
    db::OpenOptions options;
    options.readOnly = true;
    db::Database db = db::Database::Open(historyDbPath, options);
    bool found = false;
    {
        db::Statement quote = db.prepare(kStockQuoted);
        quote.bind(1, std::string_view(symbol));
        found = quote.step();
    }
    db.close();
    return found;
}

// A command that changes the coefficients of History.mdb: under the data folder's lock, with
// the beep at its end.
template <class Result, class Step>
Result ChangeCoefficients(Session& s, const SplitsRequest& request, const char* name, Step step) {
    // The outcome has the command's own type, so the step can store its figures in it. A refused
    // lock returns before the beep; after that the result of RunCancellable is not looked at, so
    // the beep follows whether or not the step went through. The lock is released only on return,
    // after the beep.
    Result outcome;
    std::optional<FolderLock> lock;
    if (!LockDataFolder(FolderOf(request.historyDbPath), name, lock, outcome)) return outcome;
    RunCancellable(s, outcome, kSplitsCancelledText, [&] { step(outcome); });
    s.ui.Beep();
    return outcome;
}

}  // namespace

SplitsEstimate EstimateSplits(Session& s, const SplitsRequest& request) {
    return ChangeCoefficients<SplitsEstimate>(s, request, kEstimateSplitsCommandName, [&](SplitsEstimate& outcome) {
        outcome.figures = splits::EstimateSplits(s, request.historyDbPath);
    });
}

SplitsUpdate UpdateSplits(Session& s, const SplitsRequest& request) {
    return ChangeCoefficients<SplitsUpdate>(s, request, kUpdateSplitsCommandName, [&](SplitsUpdate& outcome) {
        outcome.rows = splits::UpdateSplitsCoefficients(s, request.historyDbPath);
    });
}

Outcome RemoveSplits(Session& s, const SplitsRequest& request) {
    return ChangeCoefficients<Outcome>(s, request, kRemoveSplitsCommandName,
                                       [&](Outcome&) { splits::RemoveSplitsCoefficients(s, request.historyDbPath); });
}

SplitsList ListSplits(Session& s, const SplitsRequest& request) {
    SplitsList outcome;
    // BuildSplitsList leaves its text in the session. It is taken over only when the run went
    // through, so that an ended run does not hand out the text of an earlier list.
    if (RunCancellable(s, outcome, kNothingChangedText,
                       [&] { outcome.entries = splits::BuildSplitsList(s, request.historyDbPath); }))
        outcome.text = s.SplitsListText;
    return outcome;
}

SplitsEventEdit SetSplitsEvent(Session& s, const SplitsEventRequest& request) {
    SplitsEventEdit outcome;
    std::optional<FolderLock> lock;
    if (!LockDataFolder(FolderOf(request.historyDbPath), kEditSplitsCommandName, lock, outcome)) return outcome;
    // A symbol that is no readable one is refused below, with its own reason.
    if (const auto symbol = splits::ParseSymbol(request.symbol);
        !request.force && symbol && !HistoryHoldsStock(request.historyDbPath, *symbol)) {
        outcome.Refuse(UnknownStockText(*symbol));
        outcome.unknownStock = true;
        return outcome;
    }
    const auto r =
        splits::SetSplitsEvent(request.historyDbPath, request.symbol, request.date, request.factor, s.Regional);
    // A day without trading is no refusal: it shows only in tradingDay, and the caller can warn
    // with NoTradingDayText.
    if (r.refused) outcome.Refuse(r.message);
    outcome.rows = r.rows;
    outcome.tradingDay = r.tradingDay;
    return outcome;
}

SplitsEventEdit DeleteSplitsEvent(Session& s, const SplitsEventRequest& request) {
    SplitsEventEdit outcome;
    std::optional<FolderLock> lock;
    if (!LockDataFolder(FolderOf(request.historyDbPath), kEditSplitsCommandName, lock, outcome)) return outcome;
    const auto r = splits::DeleteSplitsEvent(request.historyDbPath, request.symbol, request.date, s.Regional);
    // Two different refusals: a text that could not be read brings its own reason, while readable
    // texts that match no event delete 0 rows and get NoSplitEventText.
    if (r.refused)
        outcome.Refuse(r.message);
    else if (r.rows == 0)
        outcome.Refuse(NoSplitEventText(request.symbol, request.date));
    outcome.rows = r.rows;
    return outcome;
}

std::string SplitsListRefusedText(const splits::ListImport& figures, bool skipRefused, size_t maxLines) {
    const size_t n = figures.refused.size();
    std::string text = std::to_string(n) + (n == 1 ? " line" : " lines") + " of the list refused; ";
    if (skipRefused)
        text += std::to_string(figures.written) + (figures.written == 1 ? " event" : " events") +
                " of the others written to SplitsEvents.";
    else
        text += "nothing was written to SplitsEvents.";
    for (size_t i = 0; i < n; ++i) {
        // With 5 refused lines and maxLines 2, two are listed and the third turn ends with "...
        // and 3 more.". A maxLines of 0 never stops the loop.
        if (maxLines > 0 && i == maxLines) {
            text += "\n... and " + std::to_string(n - i) + " more.";
            break;
        }
        text += "\n" + splits::ListLineRefusalText(figures.refused[i]);
    }
    return text;
}

SplitsListImport ImportSplitsEventsList(Session& s, const SplitsListImportRequest& request) {
    SplitsListImport outcome;
    std::optional<FolderLock> lock;
    if (!LockDataFolder(FolderOf(request.historyDbPath), kImportSplitsListCommandName, lock, outcome)) return outcome;
    outcome.figures =
        splits::ImportSplitsEventsList(request.historyDbPath, request.listPath, s.Regional, request.skipRefused);
    // With skipRefused this still ends as a refusal although the good lines were written; the text
    // says how many, and the figures keep the details. All refused lines are listed, as no limit
    // is passed.
    if (!outcome.figures.refused.empty()) outcome.Refuse(SplitsListRefusedText(outcome.figures, request.skipRefused));
    return outcome;
}

SplitsListExport ExportSplitsEventsList(Session&, const SplitsListExportRequest& request) {
    SplitsListExport outcome;
    std::error_code ec;
    // Written over the database, the list would destroy the history it lists.
    if (!request.listPath.empty() && std::filesystem::equivalent(request.listPath, request.historyDbPath, ec)) {
        outcome.Refuse(kListOverDatabaseText);
        return outcome;
    }
    // The whole text is built before the file is touched, so a failure while reading the events
    // leaves an existing list file as it was.
    outcome.text = splits::SplitsEventsListText(request.historyDbPath, &outcome.events);
    if (!request.listPath.empty()) splits::WriteSplitsEventsList(request.listPath, outcome.text);
    return outcome;
}

}  // namespace korvalin::commands
