#include "commands/SplitsCommands.h"

#include "commands/Cancelling.h"
#include "commands/FolderLocking.h"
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

namespace {

// A command that changes the coefficients of History.mdb: under the data folder's lock, with
// the beep at its end.
template <class Result, class Step>
Result ChangeCoefficients(Session& s, const SplitsRequest& request, const char* name, Step step) {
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
    if (RunCancellable(s, outcome, kNothingChangedText, [&] { splits::BuildSplitsList(s, request.historyDbPath); }))
        outcome.text = s.SplitsListText;
    return outcome;
}

SplitsEventEdit SetSplitsEvent(Session& s, const SplitsEventRequest& request) {
    SplitsEventEdit outcome;
    std::optional<FolderLock> lock;
    if (!LockDataFolder(FolderOf(request.historyDbPath), kEditSplitsCommandName, lock, outcome)) return outcome;
    const auto r =
        splits::SetSplitsEvent(request.historyDbPath, request.symbol, request.date, request.factor, s.Regional);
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
    if (r.refused)
        outcome.Refuse(r.message);
    else if (r.rows == 0)
        outcome.Refuse(NoSplitEventText(request.symbol, request.date));
    outcome.rows = r.rows;
    return outcome;
}

}  // namespace korvalin::commands
