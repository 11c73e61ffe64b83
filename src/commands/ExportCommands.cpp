/*
 * Settles which tables to write before it creates a folder or file, then copies each table to a
 * CSV file of its own. Requested names are matched without regard to letter case and replaced by
 * the spelling of the table lists. The data folder's lock is taken once the plan stands and held
 * to the end, and row estimates summed over the plan size the progress bar. Refusals come back in
 * the outcome, with no file written.
 */
#include "commands/ExportCommands.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "analysis/AnalyzeMarket.h"
#include "commands/FolderLocking.h"
#include "commands/SelectionCommands.h"
#include "db/Database.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin::commands {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUnknownTableStart = "Unknown table: ";
constexpr const char* kUnknownTableList = ". The tables to export are: ";
constexpr const char* kNoResultsStart = "No results to export: ";
constexpr const char* kNoResultsEnd = " does not exist. Perform the stock market analysis first, please!";
constexpr const char* kSeparatorRefusal = "The separator must be a comma, a semicolon or a tab.";
constexpr const char* kDecimalRefusal = "The decimal sign must be a point or a comma.";
constexpr const char* kCommaWithCommaRefusal =
    "A decimal comma needs another separator than the comma (a semicolon or a tab).";
constexpr const char* kFolderNotFolder = " is not a folder: no file was written.";
// A connection that reads each page once keeps few of them.
constexpr long kExportCacheKiB = 2048;

// Folds only the letters A to Z, so "HISTORY" equals "History" while other characters must match
// byte for byte. Names of different lengths are never equal, since both ends are passed.
bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
    });
}

// A folder of that name or a path that cannot be examined counts as no file; the error code keeps
// the check from throwing.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::vector<std::string> ResultsTables(const Session& s) {
    if (!FileExists(s.ResultsDbPath)) return {};
    db::Database results = db::Database::Open(s.ResultsDbPath, {.readOnly = true, .cacheKiB = kExportCacheKiB});
    return DatabaseTables(results);
}

bool IsHistoryTable(const std::string& name) {
    return std::any_of(std::begin(kExportHistoryTables), std::end(kExportHistoryTables),
                       [&](const char* t) { return SameName(name, t); });
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

// The rows a table is expected to give, for the progress bar: its largest rowid (two
// page reads, where counting would read the whole table).
std::int64_t RowEstimate(db::Database& db, const std::string& table) {
    // An empty table still gives one row, holding null, which counts as 0. Gaps make the figure
    // too high: rows with ids 1, 2 and 900 give 900, so it serves the progress bar only and never
    // the reported count.
    db::Result last = db.query("SELECT max(rowid) FROM " + db::QuoteName(table));
    const db::Value v = last.field(0);
    return v.isNull() ? 0 : static_cast<std::int64_t>(v.asDouble());
}

struct Planned {
    std::string table;  // as the database names it
    // Selects the database to read: true for History.mdb, false for Results.mdb.
    bool history;
};

}  // namespace

std::vector<std::string> ExportableTables(const Session& s) {
    std::vector<std::string> names = ResultsTables(s);
    for (const char* t : kExportHistoryTables) names.emplace_back(t);
    return names;
}

std::string CsvFormatRefusal(const CsvFormat& format) {
    if (format.separator != ',' && format.separator != ';' && format.separator != '\t') return kSeparatorRefusal;
    if (format.decimal != '.' && format.decimal != ',') return kDecimalRefusal;
    // Both signs are valid by themselves here; together, an unquoted 1,5 would read as two fields.
    if (format.decimal == ',' && format.separator == ',') return kCommaWithCommaRefusal;
    return {};
}

ExportOutcome ExportTables(Session& s, const ExportRequest& request) {
    ExportOutcome outcome;
    if (Outcome selected = CheckHistorySelected(s); !selected.done()) {
        outcome.Take(selected);
        return outcome;
    }
    if (std::string refusal = CsvFormatRefusal(request.format); !refusal.empty()) {
        outcome.Refuse(refusal);
        return outcome;
    }

    // Which tables, from which file.
    const bool resultsExist = FileExists(s.ResultsDbPath);
    const std::vector<std::string> resultsTables = ResultsTables(s);
    std::vector<Planned> plan;
    // Looks at the plan as it grows, so a request for "History" and "HISTORY" gives one file.
    auto planned = [&](const std::string& name) {
        return std::any_of(plan.begin(), plan.end(), [&](const Planned& p) { return SameName(p.table, name); });
    };
    // Without names only the results tables are planned; those of History.mdb have to be asked
    // for.
    if (request.tables.empty()) {
        if (!resultsExist) {
            outcome.Refuse(kNoResultsStart + s.ResultsDbPath + kNoResultsEnd);
            return outcome;
        }
        for (const auto& t : resultsTables) plan.push_back({t, false});
    }
    for (const auto& name : request.tables) {
        if (planned(name)) continue;
        // Tested before the results tables, so these names can be exported without a Results.mdb.
        if (IsHistoryTable(name)) {
            const auto* t = std::find_if(std::begin(kExportHistoryTables), std::end(kExportHistoryTables),
                                         [&](const char* h) { return SameName(name, h); });
            plan.push_back({*t, true});
            continue;
        }
        const auto found =
            std::find_if(resultsTables.begin(), resultsTables.end(), [&](const auto& t) { return SameName(name, t); });
        if (found != resultsTables.end()) {
            plan.push_back({*found, false});
        } else if (!resultsExist) {
            // Without Results.mdb there is no list to check a name against, so even a misspelt one
            // gets this refusal.
            outcome.Refuse(kNoResultsStart + s.ResultsDbPath + kNoResultsEnd);
            return outcome;
        } else {
            outcome.Refuse(kUnknownTableStart + name + kUnknownTableList + Joined(ExportableTables(s)));
            return outcome;
        }
    }

    // The folder.
    const bool defaultFolder = request.folder.empty();
    // The two parts are joined as plain text, so the path separator has to be part of one of them.
    outcome.folder = defaultFolder ? s.ResultsDir + kExportFolderName : request.folder;
    if (defaultFolder) {
        if (auto refusal = ResultsFolderRefusal(s.ResultsDir)) {
            outcome.Refuse(*refusal);
            return outcome;
        }
    }
    // An analysis rebuilds Results.mdb and an import History.mdb: the tables are read while
    // no other run writes in the data folder.
    std::optional<FolderLock> lock;
    // The lock is declared before the connections below, so on return they are destroyed first and
    // the folder is released last.
    if (!LockDataFolder(FolderOf(s.HistoryDbPath), kExportCommandName, lock, outcome)) return outcome;
    std::error_code ec;
    // The error is not examined: the check that follows decides, and a folder that already exists
    // is accepted.
    fs::create_directories(outcome.folder, ec);
    if (!fs::is_directory(outcome.folder)) {
        outcome.Refuse(outcome.folder + kFolderNotFolder);
        return outcome;
    }

    const db::OpenOptions reading{.readOnly = true, .cacheKiB = kExportCacheKiB};
    std::optional<db::Database> results, history;
    auto databaseOf = [&](const Planned& p) -> db::Database& {
        // A reference to the optional itself, so the connection opened at the first use is found
        // again by later tables. An export of History alone never opens Results.mdb.
        auto& slot = p.history ? history : results;
        if (!slot) slot = db::Database::Open(p.history ? s.HistoryDbPath : s.ResultsDbPath, reading);
        return *slot;
    };
    std::int64_t expected = 0;
    for (const auto& p : plan) expected += RowEstimate(databaseOf(p), p.table);
    // The cap keeps the sum within a 32-bit long, as on Windows: 3,000,000,000 expected rows
    // become 2,000,000,000.
    ProgressBegin(s, static_cast<long>(std::min<std::int64_t>(expected, 2'000'000'000)));
    for (const auto& p : plan) {
        ExportedTable done{p.table, CsvFilePath(outcome.folder, p.table), 0};
        done.rows = WriteCsv(databaseOf(p), p.table, done.path, request.format, [&] { ProgressStep(s); });
        outcome.tables.push_back(std::move(done));
    }
    ProgressEnd(s);
    return outcome;
}

}  // namespace korvalin::commands
