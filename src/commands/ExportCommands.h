#pragma once
// korvalin-cli export and "Export tables as CSV…" beside "View results": tables of the
// selected data as CSV files, one per table (export/TableExport.h).
#include <cstdint>
#include <string>
#include <vector>

#include "commands/Outcome.h"
#include "export/TableExport.h"

namespace korvalin {
struct Session;
}

namespace korvalin::commands {

// The name the data folder's lock records for an export.
inline constexpr const char* kExportCommandName = "export of tables as CSV";
// The tables of History.mdb an export takes when they are named (every table of
// Results.mdb is taken when none is).
inline constexpr const char* kExportHistoryTables[] = {"History", "SplitsEvents"};

struct ExportRequest {
    // The tables by name (letter case aside, as the engine compares names); none: every
    // table of Results.mdb.
    std::vector<std::string> tables;
    // The folder of the files, created when missing; empty: kExportFolderName in the
    // results folder.
    std::string folder;
    CsvFormat format;
};

struct ExportedTable {
    std::string table;
    std::string path;
    std::int64_t rows = 0;
};

struct ExportOutcome : Outcome {
    std::string folder;
    std::vector<ExportedTable> tables;
};

// The tables an export offers for the selected data, in the order a refusal lists them:
// those of Results.mdb (when it exists), then those of kExportHistoryTables.
std::vector<std::string> ExportableTables(const Session& s);

// The refusal of a format (a separator or decimal sign it cannot write, the decimal comma
// with the comma as separator); empty when it can be written.
std::string CsvFormatRefusal(const CsvFormat& format);

// Needs a selected history (W3). Refused with a warning for a format CsvFormatRefusal
// refuses, a table name that is none of ExportableTables (the text lists them), no
// Results.mdb when its tables are asked for, and a data folder another run holds; a file
// that cannot be written is an unguarded failure (FileError), the files written before it
// in place.
ExportOutcome ExportTables(Session& s, const ExportRequest& request);

}  // namespace korvalin::commands
