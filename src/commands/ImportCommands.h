#pragma once
// The import command: "Import historical data" and the column dialog's "Ok", and the
// same from the command line.
#include <functional>
#include <optional>
#include <string>

#include "commands/Outcome.h"
#include "import/ColumnAnalysis.h"
#include "import/ImportPipeline.h"

namespace korvalin {
struct Session;
}

namespace korvalin::commands {

struct ImportStart : Outcome {
    // Text data (structures 1 and 2): the analysis of the import file for the column dialog.
    std::optional<ColumnAnalysis> analysis;
    // A database (structure 3), imported at once.
    ImportSummary summary;
};
// "Import historical data": refused with W1 without an import file. Text data are analysed
// for the column dialog; a user's database is imported at once (its summary), refused
// without touching it while another run holds the data folder (FolderInUseText).
// showHistoryDbPath shows the database path in the main menu before the closing message.
ImportStart StartImport(Session& s, const std::function<void()>& showHistoryDbPath = {});

struct ImportRequest {
    // The columns of the file, from the entries the column dialog accepted
    // (AcceptColumnEntries).
    ColumnMapping mapping;
    std::function<void()> showHistoryDbPath;
};
struct ImportOutcome : Outcome {
    ImportSummary summary;
};
// The column dialog's "Ok" once its entries are accepted: the import of the selected text
// data with that mapping. Refused with its warning when the files cannot be taken or another
// run holds the data folder (nothing is written then); the fatal end of the history table build.
ImportOutcome ImportWithColumns(Session& s, const ImportRequest& request);

}  // namespace korvalin::commands
