#pragma once
// The import command: from the selected data to History.mdb. Text data (one file, or every
// file of a directory with the sample's extension) are loaded line by line into History1,
// each line checked against the column types of the analysis; a user's database with a
// History1 table is taken as it is. The history tables are then built from History1.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/ColumnAnalysis.h"
#include "import/ImportColumns.h"
#include "import/ImportReport.h"
#include "shell/Failures.h"

namespace korvalin {

struct Session;
class HistoryRowStore;
class ImportRecord;

// What one import did, for the front ends.
struct ImportSummary {
    long linesRead = 0;
    long linesRejected = 0;  // all lines rejected, those counted below included
    // Lines that repeated a stock and trade date an earlier line of the same file gave.
    long linesRepeated = 0;
    // Lines longer than LineReader::MaxLineLength or with a stock name longer than kMaxSymbolLength.
    long linesOverLimit = 0;
    std::vector<std::string> files;  // the text files loaded, in order
    bool textData = false;           // lines were read from text files (structures 1 and 2)
    // Rows loaded into History1, their stocks and trade days, and the rows among them the
    // history build skips for a price or volume not above zero.
    long history1Rows = 0;
    long history1Stocks = 0;
    long history1Days = 0;
    long rowsSkipped = 0;
    long pricesNotPositive = 0;
    long volumesNotPositive = 0;
    // Once the import completed: ImportRejected.txt and the data-quality summary, also
    // written to ImportSummary.txt. qualityText names a failure to make or write them instead.
    std::string rejectedPath;
    std::string summaryPath;
    DataQuality quality;
    std::string qualityText;
    bool completed = false;          // false when the import was refused or ended fatally
    // The warning that refused the import before it wrote anything (empty otherwise).
    std::string refusal;
    // The fatal end of the history table build.
    std::optional<FatalEnd> fatal;
};

// Creates the database file afresh with the History1 table of the mapped columns.
void CreateImportTable(Session& s, const std::string& databasePath, const ColumnMapping& mapping);

// Loads every line of the file whose item types match the column types into the table;
// logs the file path and every rejected line. Rows with a positive price and volume are
// also collected in `rows` when given; `record` takes the rejected lines and the stocks and days.
void ImportTextFile(Session& s, const std::string& databasePath, const std::string& tableName,
                    const std::string& filePath, const ColumnMapping& mapping, ImportSummary& summary,
                    HistoryRowStore* rows = nullptr, ImportRecord* record = nullptr);

// The files of the data folder with the import extension, in name order, at most 10000.
std::vector<std::string> ImportDirectoryFiles(const Session& s);
// Loads each of them with ImportTextFile into the database file, showing each file's name in the caption.
void ImportDirectory(Session& s, const std::string& databasePath, const ColumnMapping& mapping, ImportSummary& summary,
                     HistoryRowStore* rows = nullptr, ImportRecord* record = nullptr);

// The import itself, for the session's DataStructure. For structure 3 the mapping is unused.
// showHistoryDbPath shows the database path in the main menu before the closing message.
// A wrong choice of file is refused with its warning in the summary, shown by the caller.
// Text data are built into the file at NewHistoryDbPath, which takes the place of
// History.mdb only once it is complete: any failure or a killed import leaves the old
// History.mdb (and its split events) as it was.
ImportSummary RunImport(Session& s, const ColumnMapping& mapping, const std::function<void()>& showHistoryDbPath = {});

// Whether the file is an SQLite database holding a History1 table (read only; the file
// is not changed).
bool IsReadableHistoryDatabase(const std::string& path);

inline constexpr const char* kImportIsHistoryDbText =
    "The file to import is the history database History.mdb itself, which the import replaces before it reads "
    "anything. Rename the file or choose another one. Nothing was imported.";

inline constexpr const char* kImportDbNameText =
    "The database to import must be the file History.mdb: the history tables are built in History.mdb beside "
    "the chosen file, and every later command reads that file. Rename the file to History.mdb or choose another "
    "one. Nothing was imported.";

// The file a text import builds beside History.mdb before it takes its place. A file of
// this name left by a killed import is deleted by the next one.
std::string NewHistoryDbPath(const std::string& historyDbPath);
inline constexpr const char* kNewHistoryDbSuffix = ".korvalin-new";

// The refusal of a history database whose path the database engine cannot open, given
// before anything is written: the limit, the length needed and the path follow it.
inline constexpr const char* kHistoryPathTooLongText =
    "The path of the history database is too long for the database engine, which opens paths of at most ";
inline constexpr const char* kHistoryPathNeedsText = " characters; this one needs ";
inline constexpr const char* kHistoryPathTooLongTail =
    ". Choose a data folder with a shorter path. Nothing was imported.";

inline constexpr long kMaxDirectoryFiles = 10000;
// Characters of the longest stock name a line may give.
inline constexpr size_t kMaxSymbolLength = 255;
// The log shows the start of a line beyond the reader's limit, then this and its length.
inline constexpr const char* kLongLineLogTail = "... (line of ";
inline constexpr const char* kLongLineLogUnit = " characters, beyond the limit)";
inline constexpr const char* kImportFileLog = " Import file path: ";
inline constexpr const char* kRejectedLineLog = "Rejected line: ";
inline constexpr const char* kImportedFileCaption = "     Imported file: ";
inline constexpr const char* kNotAHistoryDatabaseText =
    "The selected file is not a history database this program can read: an SQLite database holding a "
    "History1 table is needed. Nothing was imported.";

}  // namespace korvalin
