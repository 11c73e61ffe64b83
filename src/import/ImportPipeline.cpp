#include "import/ImportPipeline.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "db/Database.h"
#include "history/HistorySchema.h"
#include "import/HistoryTables.h"
#include "import/LineReader.h"
#include "import/LineSplitter.h"
#include "import/RowAppender.h"
#include "shell/Cancellation.h"
#include "shell/Errors.h"
#include "shell/FolderLock.h"
#include "shell/MainMenu.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace fs = std::filesystem;
using db::Database;

namespace {

// A file the program builds afresh itself: no rollback journal.
constexpr db::OpenOptions kOwnFile{.journal = false};

const char* DeclaredTypeOfColumn(int type) {
    switch (type) {
        case kTypeNum:
            return "DOUBLE";
        case kTypeText:
            return "TEXT";
        case kTypeDate:
            return "DATE";
    }
    return nullptr;
}

db::TypeCode TypeCodeOfColumn(int type) {
    switch (type) {
        case kTypeNum:
            return db::TypeCode::Double;
        case kTypeDate:
            return db::TypeCode::Date;
        default:
            return db::TypeCode::Text;
    }
}

int ColumnOf(const ColumnMapping& m, const char* name) {
    for (int c = 1; c <= kMaxImportColumns; ++c)
        if (m.ColumnNames[c] == name) return c;
    return 0;
}

// The files the program itself keeps in a data folder: the folder's lock, History.mdb with
// its journal, and a new history being built. Read as quotes (a directory import with the
// extension "lock" or "korvalin-new"), they would be taken as data, the new history even
// while it is being written.
bool IsProgramFile(const std::string& name) {
    return name == kFolderLockFile || name.starts_with(history::kHistoryDbFile) || name.ends_with(kNewHistoryDbSuffix);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Rows can be collected in memory for the history tables when the stock name is a text
// and price and volume are numbers (otherwise the type test ends the import anyway).
bool CanCollectRows(const ColumnMapping& m) {
    const int symbol = ColumnOf(m, kFieldSymbol), date = ColumnOf(m, kFieldTradeDate);
    const int price = ColumnOf(m, kFieldPrice), volume = ColumnOf(m, kFieldVolume);
    return symbol && date && price && volume && m.ColumnTypes[symbol] == kTypeText &&
           m.ColumnTypes[price] == kTypeNum && m.ColumnTypes[volume] == kTypeNum &&
           m.ColumnTypes[date] != kTypeUndefined;
}

std::uintmax_t TotalSize(const std::vector<std::string>& paths) {
    std::uintmax_t total = 0;
    for (const auto& p : paths) {
        std::error_code ec;
        const auto size = fs::file_size(p, ec);
        if (!ec) total += size;
    }
    return total;
}

// Deletes the new history file however the import ends: after a success it has been
// renamed to History.mdb already, after a failure it is an unfinished file.
struct NewFileRemover {
    std::string path;
    ~NewFileRemover() {
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(path, ec))) fs::remove(path, ec);
    }
};

// The refusal of a path the database engine cannot open, or nothing.
std::optional<std::string> PathTooLong(const std::string& historyDbPath, const std::string& builtPath) {
    const size_t length = db::DatabasePathLength(builtPath), limit = db::MaxDatabasePathLength();
    if (length <= limit) return std::nullopt;
    return kHistoryPathTooLongText + std::to_string(limit) + kHistoryPathNeedsText + std::to_string(length) +
           kHistoryPathTooLongTail + "\n" + historyDbPath;
}

// The stock and trade date of every row a file gave so far. A second row of a stock for one
// day is bad input: a stock repeated in a file multiplied its day count, and the stock
// limit then dropped every other stock. Only within a file: a whole file given twice (two
// copies in a directory) doubles every stock alike and keeps its result.
class TradeDayKeys {
public:
    // Whether the pair is new (and remembers it); whether the stock and the date are new to the file.
    bool Insert(std::string_view symbol, std::string_view date, bool& newSymbol, bool& newDate) {
        // Lines usually come stock by stock: the last stock is checked first.
        newSymbol = false;
        if (!haveLast_ || symbol != lastSymbol_) {
            const size_t known = symbols_.size();
            lastSymbolId_ = Id(symbols_, symbol);
            newSymbol = symbols_.size() > known;
            lastSymbol_.assign(symbol);
            haveLast_ = true;
        }
        const size_t knownDates = dates_.size();
        const std::uint32_t dateId = Id(dates_, date);
        newDate = dates_.size() > knownDates;
        const std::uint64_t key = (static_cast<std::uint64_t>(lastSymbolId_) << 32) | dateId;
        if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
        return Place(key);
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

    static std::uint32_t Id(std::unordered_map<std::string, std::uint32_t>& ids, std::string_view text) {
        return ids.try_emplace(std::string(text), static_cast<std::uint32_t>(ids.size())).first->second;
    }
    // Every bit of the key reaches the low bits (splitmix64's finalizer).
    static std::uint64_t Mix(std::uint64_t x) {
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }
    // Open addressing with linear probing: 8 bytes a slot, at most three quarters of them used.
    bool Place(std::uint64_t key) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(Mix(key)) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == key) return false;
            if (slots_[i] == kEmpty) {
                slots_[i] = key;
                ++used_;
                return true;
            }
        }
    }
    void Grow() {
        std::vector<std::uint64_t> old(std::max<size_t>(1024, slots_.size() * 2), kEmpty);
        old.swap(slots_);
        used_ = 0;
        for (const std::uint64_t key : old)
            if (key != kEmpty) Place(key);
    }

    std::unordered_map<std::string, std::uint32_t> symbols_, dates_;
    std::vector<std::uint64_t> slots_;
    size_t used_ = 0;
    std::string lastSymbol_;
    std::uint32_t lastSymbolId_ = 0;
    bool haveLast_ = false;
};

// Characters of UTF-8 text.
size_t Utf8Length(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Restores the main menu's caption however the directory import ends.
struct CaptionRestorer {
    Session& s;
    std::string caption;
    ~CaptionRestorer() {
        s.ui.SetCaption(caption);
        s.ui.ProcessEvents();
    }
};

// Once the import is complete: puts ImportRejected.txt in place, measures the new history and
// writes the summary beside it. History.mdb is in place already, so a failure here does not
// fail the import; the summary text names it instead.
void ReportImport(const std::string& historyDbPath, ImportRecord& record, ImportSummary& summary,
                  const RegionalSettings& shown) {
    if (summary.textData) {
        summary.history1Stocks = record.stocks();
        summary.history1Days = record.days();
    }
    try {
        record.Commit();
        summary.rejectedPath = record.path();
        summary.quality = MeasureDataQuality(historyDbPath, summary, shown);
        summary.qualityText = DataQualityText(summary.quality);
        WriteTextFileAtomically(ImportSummaryPath(historyDbPath), summary.qualityText);
        summary.summaryPath = ImportSummaryPath(historyDbPath);
    } catch (const Error& e) {
        summary.qualityText += kReportFailedText + e.description() + "\n";
    }
}

}  // namespace

std::string NewHistoryDbPath(const std::string& historyDbPath) {
    return historyDbPath + kNewHistoryDbSuffix;
}

void CreateImportTable(Session& s, const std::string& databasePath, const ColumnMapping& mapping) {
    db::CreateEmptyDatabase(databasePath);
    s.ErrorPosition = kPositionCreateImportTable;
    Database db = Database::Open(databasePath, kOwnFile);
    std::string sql = "CREATE TABLE History1( ";
    bool first = true;
    for (int c = 1; c <= kMaxImportColumns; ++c) {
        const char* type = DeclaredTypeOfColumn(mapping.ColumnTypes[c]);
        if (mapping.ColumnNames[c].empty() || !type) continue;
        if (!first) sql += ", ";
        sql += mapping.ColumnNames[c] + " " + type;
        first = false;
    }
    sql += " );";
    db.execute(sql);
    db.close();
}

void ImportTextFile(Session& s, const std::string& databasePath, const std::string& tableName,
                    const std::string& filePath, const ColumnMapping& mapping, ImportSummary& summary,
                    HistoryRowStore* rows, ImportRecord* record) {
    ProgressBeginFile(s, filePath);
    s.ErrorPosition = kPositionImportTextFile;
    Database db = Database::Open(databasePath, kOwnFile);
    // The item column of each field of the table, in the table's order.
    std::vector<int> itemOfField;
    for (const auto& field : db.columns(tableName)) {
        int column = 0;
        for (int c = 1; c <= kMaxImportColumns && !column; ++c)
            if (!mapping.ColumnNames[c].empty() && mapping.ColumnTypes[c] > 0 &&
                EqualNoCase(mapping.ColumnNames[c], field.name))
                column = c;
        itemOfField.push_back(column);
    }
    s.LogFile.WriteTimed(kImportFileLog + filePath);

    LineReader reader;
    reader.OpenLineReader(filePath);
    // A line matches only when it has exactly the columns of a defined type up to the last one.
    int lastDefined = 0;
    for (int c = 1; c <= kMaxImportColumns; ++c)
        if (mapping.ColumnTypes[c] != kTypeUndefined) lastDefined = c;
    const std::string stem = UpperCaseText(reader.FileStem);
    const RegionalSettings regional = FileRegionalSettings(s, filePath);
    ColumnArray<double> numbers{};
    ColumnArray<DateTime> dates{};
    ColumnArray<std::string> isoDates{};
    // Item 1 is the same on every line: classified once.
    const int stemType = ClassifyItem(stem, regional, &numbers[1], &dates[1]);

    const int symbolColumn = ColumnOf(mapping, kFieldSymbol), dateColumn = ColumnOf(mapping, kFieldTradeDate);
    const int priceColumn = ColumnOf(mapping, kFieldPrice), volumeColumn = ColumnOf(mapping, kFieldVolume);
    const bool numbersMapped = CanCollectRows(mapping);
    if (rows && !numbersMapped) rows = nullptr;

    RowAppender out(db, tableName, static_cast<int>(itemOfField.size()));
    // A cancelled import deletes the file it builds: the rows read so far are dropped instead of
    // written out by the commit of the database's close, which kept the stop waiting.
    struct DropOnCancel {
        Database& db;
        const int exceptions = std::uncaught_exceptions();
        ~DropOnCancel() {
            if (std::uncaught_exceptions() <= exceptions || !CancelRequested()) return;
            try {
                const db::Uninterruptible whole(db);
                db.execute("ROLLBACK");
            } catch (const Error&) {
            }
        }
    } dropOnCancel{db};
    LineItems items;
    TradeDayKeys seen;
    long lineNumber = 0;
    while (reader.ReadNextLine()) {
        ProgressStep(s);
        ++summary.linesRead;
        ++lineNumber;
        SplitLine(reader.CurrentLine, stem, items);
        bool match = !items.TooMany && items.ItemCount == lastDefined;
        for (int c = 1; match && c <= items.ItemCount; ++c) {
            const int type = c == 1 ? stemType : ClassifyItem(items.Items[c], regional, &numbers[c], &dates[c]);
            match = type == mapping.ColumnTypes[c];
        }
        if (!match || reader.LineTooLong) {
            // The reader kept only the start of a line beyond its limit.
            s.LogFile.WriteLine(kRejectedLineLog + reader.CurrentLine +
                                (reader.LineTooLong
                                     ? kLongLineLogTail + std::to_string(reader.LineLength) + kLongLineLogUnit
                                     : std::string()));
            ++summary.linesRejected;
            if (reader.LineTooLong) ++summary.linesOverLimit;
            if (record)
                record->Reject(filePath, lineNumber,
                               reader.LineTooLong ? RejectReason::TooLong : RejectReason::Mismatch, reader.CurrentLine,
                               reader.LineTooLong ? static_cast<size_t>(reader.LineLength) : 0);
            continue;
        }
        const std::string& symbolItem = items.Items[symbolColumn];
        std::string_view dateKey = items.Items[dateColumn];
        double numberDate = 0.0;
        switch (mapping.ColumnTypes[dateColumn]) {
            case kTypeNum:
                numberDate = numbers[dateColumn] + 0.0;  // -0 and 0 are one day
                dateKey = std::string_view(reinterpret_cast<const char*>(&numberDate), sizeof numberDate);
                break;
            case kTypeDate:
                isoDates[dateColumn] = dates[dateColumn].ToIso();
                dateKey = isoDates[dateColumn];
                break;
        }
        const bool symbolTooLong = Utf8Length(symbolItem) > kMaxSymbolLength;
        bool newSymbol = false, newDate = false;
        const bool repeated = !symbolTooLong && !seen.Insert(symbolItem, dateKey, newSymbol, newDate);
        if (symbolTooLong || repeated) {
            s.LogFile.WriteLine(kRejectedLineLog + reader.CurrentLine);
            ++summary.linesRejected;
            ++(repeated ? summary.linesRepeated : summary.linesOverLimit);
            if (record)
                record->Reject(filePath, lineNumber, repeated ? RejectReason::Repeated : RejectReason::LongSymbol,
                               reader.CurrentLine);
            continue;
        }
        // Only what is new to this file can be new to the import: one look-up per stock and day of a file.
        if (record && newSymbol) record->NoteStock(symbolItem);
        if (record && newDate) record->NoteDay(dateKey);
        ++summary.history1Rows;
        if (numbersMapped) {
            // The build keeps a row only when "Price>0 AND Volume>0" holds.
            const bool priceSkipped = !(numbers[priceColumn] > 0), volumeSkipped = !(numbers[volumeColumn] > 0);
            summary.pricesNotPositive += priceSkipped;
            summary.volumesNotPositive += volumeSkipped;
            summary.rowsSkipped += priceSkipped || volumeSkipped;
        }
        for (size_t f = 0; f < itemOfField.size(); ++f) {
            const int c = itemOfField[f];
            const int field = static_cast<int>(f);
            switch (c ? mapping.ColumnTypes[c] : kTypeUndefined) {
                case kTypeNum:
                    out.SetNumber(field, numbers[c]);
                    break;
                case kTypeText:
                    out.SetText(field, items.Items[c]);
                    break;
                case kTypeDate:
                    isoDates[c] = dates[c].ToIso();
                    out.SetText(field, isoDates[c]);
                    break;
                default:
                    out.SetNull(field);
                    break;
            }
        }
        out.EndRow();
        if (rows && numbers[priceColumn] > 0 && numbers[volumeColumn] > 0) {
            const std::string& symbol = items.Items[symbolColumn];
            switch (mapping.ColumnTypes[dateColumn]) {
                case kTypeNum:
                    rows->Add(symbol, numbers[dateColumn], numbers[priceColumn], numbers[volumeColumn]);
                    break;
                case kTypeDate:
                    rows->Add(symbol, isoDates[dateColumn], numbers[priceColumn], numbers[volumeColumn]);
                    break;
                default:
                    rows->Add(symbol, items.Items[dateColumn], numbers[priceColumn], numbers[volumeColumn]);
                    break;
            }
        }
    }
    out.Finish();
    reader.CloseLineReader();
    db.close();
    summary.files.push_back(filePath);
    ProgressEnd(s);
}

std::vector<std::string> ImportDirectoryFiles(const Session& s) {
    std::vector<std::string> names;
    const fs::path logName = fs::path(s.LogFile.path()).filename();
    std::error_code ec;
    for (fs::directory_iterator it(s.DataDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        const auto dot = name.rfind('.');
        // Extensions compare without regard to letter case, as on the systems the data come from.
        const bool matches = s.ImportExtension.empty()
                                 ? dot == std::string::npos
                                 : dot != std::string::npos && EqualNoCase(name.substr(dot + 1), s.ImportExtension);
        // History.mdb itself is what the import builds, never one of its sources (nor are the
        // program's other files); nor is the session log, which lies here when this is the
        // program's folder: read as data, each line rejected from it was appended to it
        // again, without end.
        if (!matches || s.DataDir + name == s.HistoryDbPath || IsProgramFile(name)) continue;
        std::error_code sameError;
        if (it->path().filename() == logName && fs::equivalent(it->path(), s.LogFile.path(), sameError)) continue;
        names.push_back(name);
    }
    if (ec) throw FileError(err::PathNotFound, s.DataDir, ec.message());
    std::sort(names.begin(), names.end());
    if (names.size() > static_cast<size_t>(kMaxDirectoryFiles)) names.resize(static_cast<size_t>(kMaxDirectoryFiles));
    return names;
}

void ImportDirectory(Session& s, const std::string& databasePath, const ColumnMapping& mapping, ImportSummary& summary,
                     HistoryRowStore* rows, ImportRecord* record) {
    CaptionRestorer restore{s, kMainMenuCaption};
    for (const std::string& name : ImportDirectoryFiles(s)) {
        s.ui.SetCaption(restore.caption + kImportedFileCaption + name);
        s.ui.ProcessEvents();
        ImportTextFile(s, databasePath, history::kHistory1, s.DataDir + name, mapping, summary, rows, record);
    }
}

bool IsReadableHistoryDatabase(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return false;
    {
        static constexpr char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                             'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
        char header[16] = {};
        std::ifstream in(path, std::ios::binary);
        if (!in.read(header, sizeof header) || std::memcmp(header, kHeader, sizeof header) != 0) return false;
    }
    try {
        Database db = Database::Open(path);
        const bool found = db.tableExists(history::kHistory1);
        db.close();
        return found;
    } catch (const DbError& e) {
        // A database another program holds locked may be a good history: that failure is
        // the engine's, not a wrong file.
        if (e.isBusy() || e.isLocked()) throw;
        return false;
    } catch (const Error&) {
        return false;
    }
}

ImportSummary RunImport(Session& s, const ColumnMapping& mapping, const std::function<void()>& showHistoryDbPath) {
    ImportSummary summary;
    HistoryBuildOptions options;
    options.showHistoryDbPath = showHistoryDbPath;
    if (s.DataStructure == 3) {
        // The tables go into History.mdb beside the chosen file: a database of another name
        // would leave itself untouched and have a different file changed instead.
        std::error_code sameError;
        if (!s.ImportPath.empty() && !fs::equivalent(s.ImportPath, s.HistoryDbPath, sameError)) {
            summary.refusal = kImportDbNameText + std::string("\n") + s.ImportPath;
            return summary;
        }
        if (auto refusal = PathTooLong(s.HistoryDbPath, s.HistoryDbPath)) {
            summary.refusal = std::move(*refusal);
            return summary;
        }
        // A file the program cannot read as a history database is refused before anything is written.
        if (!IsReadableHistoryDatabase(s.HistoryDbPath)) {
            summary.refusal = kNotAHistoryDatabaseText + std::string("\n") + s.HistoryDbPath;
            return summary;
        }
        options.userDatabase = true;
        ImportRecord record(s.HistoryDbPath);
        summary.fatal = BuildHistoryTables(s, s.HistoryDbPath, options);
        summary.completed = !summary.fatal;
        if (summary.completed) ReportImport(s.HistoryDbPath, record, summary, s.Regional);
        return summary;
    }
    std::error_code ec;
    if (fs::equivalent(s.ImportPath, s.HistoryDbPath, ec)) {
        // Replacing History.mdb would delete the very file to be read.
        summary.refusal = kImportIsHistoryDbText + std::string("\n") + s.ImportPath;
        return summary;
    }
    // The new history is built beside the old one; a path too long for the engine would
    // fail only once the data had been read.
    const std::string newPath = NewHistoryDbPath(s.HistoryDbPath);
    if (auto refusal = PathTooLong(s.HistoryDbPath, newPath)) {
        summary.refusal = std::move(*refusal);
        return summary;
    }
    // The data must be readable before anything is built: an import file that has gone
    // since the column dialog opened, or one file of the directory that cannot be opened,
    // fails at once.
    std::vector<std::string> paths;
    if (s.DataStructure == 2) {
        for (const auto& name : ImportDirectoryFiles(s)) paths.push_back(s.DataDir + name);
    } else {
        paths.push_back(s.ImportPath);
    }
    for (const auto& path : paths) {
        LineReader probe;
        probe.OpenLineReader(path);
    }
    const int dateColumn = ColumnOf(mapping, kFieldTradeDate);
    HistoryRowStore store(TypeCodeOfColumn(dateColumn ? mapping.ColumnTypes[dateColumn] : kTypeText));
    store.Reserve(static_cast<size_t>(TotalSize(paths) / 16 + 16));
    // A journal beside the old file that cannot be removed would stop the replacement at
    // the end of the build: it fails now, before the data are read.
    db::RemoveStaleJournal(s.HistoryDbPath);
    // Only a plain file of that name is taken for one an earlier import left; a link or a
    // folder there is not the program's.
    std::error_code leftError;
    if (const auto left = fs::symlink_status(newPath, leftError); fs::exists(left) && !fs::is_regular_file(left)) {
        if (fs::is_directory(left)) throw FolderInPlaceOfFile(newPath);
        throw FileError(err::PathFileAccess, newPath, "not a file this program made");
    }
    NewFileRemover remover{newPath};
    ImportRecord record(s.HistoryDbPath);
    summary.textData = true;
    CreateImportTable(s, newPath, mapping);
    if (s.DataStructure == 2)
        ImportDirectory(s, newPath, mapping, summary, &store, &record);
    else
        ImportTextFile(s, newPath, history::kHistory1, s.ImportPath, mapping, summary, &store, &record);
    options.rows = &store;
    options.replacePath = s.HistoryDbPath;
    summary.fatal = BuildHistoryTables(s, newPath, options);
    summary.completed = !summary.fatal;
    if (summary.completed) ReportImport(s.HistoryDbPath, record, summary, s.Regional);
    return summary;
}

}  // namespace korvalin
