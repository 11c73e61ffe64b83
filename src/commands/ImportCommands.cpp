/*
 * Runs an import under the data folder's lock and turns its summary into an outcome. A user's
 * database is imported at once by StartImport; text data take two calls, an analysis without the
 * lock and then ImportWithColumns with the chosen mapping.
 */
#include "commands/ImportCommands.h"

#include "commands/Cancelling.h"
#include "commands/FolderLocking.h"
#include "commands/SelectionCommands.h"
#include "shell/Session.h"

namespace korvalin::commands {

namespace {

// The outcome of an import that was run: refused by its warning, ended fatally, or done.
void Conclude(Outcome& outcome, const ImportSummary& summary) {
    // Tested first, so that a fatal end is not reported as a refusal when the summary is also not
    // completed.
    if (summary.fatal)
        outcome.End(*summary.fatal);
    else if (!summary.completed)
        outcome.Refuse(summary.refusal);
}

}  // namespace

ImportStart StartImport(Session& s, const std::function<void()>& showHistoryDbPath) {
    ImportStart start;
    if (const Outcome selected = CheckImportSelected(s); !selected.done()) {
        start.Take(selected);
        return start;
    }
    if (s.DataStructure == 3) {
        std::optional<FolderLock> lock;
        if (!LockDataFolder(s.DataDir, kImportCommandName, lock, start)) return start;
        // The summary is judged only after a run to the end; after a cancel the outcome must stay
        // cancelled.
        if (RunCancellable(s, start, kImportCancelledText,
                           [&] { start.summary = RunImport(s, ColumnMapping{}, showHistoryDbPath); }))
            Conclude(start, start.summary);
        return start;
    }
    // After a cancel the analysis stays empty, so the status has to be checked before it is used.
    RunCancellable(s, start, kNothingChangedText, [&] { start.analysis = AnalyzeImportFile(s, s.ImportPath); });
    return start;
}

ImportOutcome ImportWithColumns(Session& s, const ImportRequest& request) {
    ImportOutcome outcome;
    std::optional<FolderLock> lock;
    if (!LockDataFolder(s.DataDir, kImportCommandName, lock, outcome)) return outcome;
    if (RunCancellable(s, outcome, kImportCancelledText,
                       [&] { outcome.summary = RunImport(s, request.mapping, request.showHistoryDbPath); }))
        Conclude(outcome, outcome.summary);
    return outcome;
}

}  // namespace korvalin::commands
