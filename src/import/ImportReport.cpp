/*
 * Keeps the list of lines an import turned away and measures what the built database kept and
 * dropped. ImportRecord writes rejected lines to a temporary file as they come, and only its
 * Commit replaces the previous list. The summary takes two steps: MeasureDataQuality joins the
 * import's own counts with figures queried from the database, then DataQualityText turns them into
 * text without touching the database. The list and any text written through
 * WriteTextFileAtomically share PutInPlace, so a reader finds either the old file or the complete
 * new one.
 */
#include "import/ImportReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "db/Database.h"
#include "history/HistorySchema.h"
#include "import/ImportPipeline.h"
#include "shell/Errors.h"
#include "shell/Format.h"
#include "splits/SplitEstimation.h"

namespace korvalin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSummaryHeading = "Import summary";
constexpr const char* kLinesReadText = "Lines read: ";
constexpr const char* kOneLineRejected = " line rejected \xE2\x80\x94 see ";
constexpr const char* kLinesRejected = " lines rejected \xE2\x80\x94 see ";
constexpr const char* kRepeatedText = "  duplicates dropped (a stock and trade date repeated in its file): ";
constexpr const char* kOverLimitText = "  beyond the length limits (line or stock name): ";
constexpr const char* kHistory1Text = "History1: ";
constexpr const char* kRowsSkippedText = "Rows skipped for a price or volume not above zero: ";
constexpr const char* kPriceText = " (price: ";
constexpr const char* kVolumeText = ", volume: ";
constexpr const char* kDaysKeptText = "Market days kept by the day limit: ";
constexpr const char* kDaysDroppedText = ", dropped: ";
constexpr const char* kStocksDroppedText = "Stocks dropped by the minimum-days rule: ";
constexpr const char* kStocksKeptText = "; kept: ";
constexpr const char* kHistoryText = "History: ";
constexpr const char* kSplitsText = "Suspected splits not yet applied: ";
constexpr const char* kSplitStocksText = " in ";
constexpr const char* kMore = ", ...";

const char* ReasonText(RejectReason reason) {
    switch (reason) {
        case RejectReason::Mismatch:
            return kReasonMismatch;
        case RejectReason::TooLong:
            return kReasonTooLong;
        case RejectReason::LongSymbol:
            return kReasonLongSymbol;
        case RejectReason::Repeated:
            return kReasonRepeated;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new reason is not handled.
    return kReasonMismatch;
}

// The first `count` characters of UTF-8 text (never half a character).
std::string_view FirstCharacters(std::string_view text, size_t count) {
    size_t end = 0;
    for (size_t seen = 0; end < text.size(); ++end) {
        // Bytes of the form 10xxxxxx continue a character, so only the first byte of each is
        // counted. With count 2 and the bytes 61 C3 A9 62, the walk stops at 62, the start of the
        // third character, and returns three bytes.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && seen++ == count) break;
    }
    return text.substr(0, end);
}

// Flushes a file (or folder) to disk: a rename of a file whose data are still in the cache
// can leave an empty file after a power cut.
void SyncPath(const std::string& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (folder) return;  // some file systems do not open folders; the rename stays atomic
        throw FileError(err::PathFileAccess, path);
    }
    const int synced = ::fsync(fd);
    ::close(fd);
    // The descriptor is closed by now, whatever the flush returned. A folder that cannot be
    // flushed is passed over, because its file has already been renamed.
    if (synced != 0 && !folder) throw FileError(err::PathFileAccess, path, "cannot be flushed to disk");
}

// The order matters: the data reach the disk before the rename makes them visible under the final
// name, and the folder is flushed last so that the rename itself survives a power cut. Both paths
// lie in the same folder, which lets the rename replace an old file in one step.
void PutInPlace(const std::string& tempPath, const std::string& path) {
    SyncPath(tempPath, false);
    std::error_code ec;
    fs::rename(tempPath, path, ec);
    if (ec) throw FileError(err::PathFileAccess, path, ec.message());
    SyncPath(fs::path(path).parent_path().string(), true);
}

// Names, a comma between them, and ", ..." when there were more.
std::string NameList(const std::vector<std::string>& names, long total) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    // Five names with a total of 7 end in ", ..."; with a total of 5 nothing is added.
    if (total > static_cast<long>(names.size())) text += kMore;
    return text;
}

long Count(db::Database& db, const std::string& sql) {
    db::Statement st = db.prepare(sql);
    return st.step() ? static_cast<long>(st.columnInt(0)) : 0;
}

// Only exactly 1 takes the singular, so zero reads as "0 rows".
std::string Plural(long n, const char* one, const char* many) {
    return std::to_string(n) + (n == 1 ? one : many);
}

}  // namespace

std::string ImportRejectedPath(const std::string& historyDbPath) {
    return (fs::path(historyDbPath).parent_path() / kImportRejectedFile).string();
}

std::string ImportSummaryPath(const std::string& historyDbPath) {
    return (fs::path(historyDbPath).parent_path() / kImportSummaryFile).string();
}

ImportRecord::ImportRecord(const std::string& historyDbPath)
    : path_(ImportRejectedPath(historyDbPath)), tempPath_(path_ + kReportTempSuffix), temp_(tempPath_) {
    temp_.writeLine(kRejectedHeading);
}

// Without a Commit, or when Commit threw, the temporary file goes and the previous list stays. The
// error code form of remove keeps a failed delete from throwing out of the destructor.
ImportRecord::~ImportRecord() {
    if (committed_) return;
    temp_ = TextFileWriter();
    std::error_code ec;
    fs::remove(tempPath_, ec);
}

void ImportRecord::Reject(const std::string& filePath, long lineNumber, RejectReason reason, std::string_view line,
                          size_t lineLength) {
    ++rejected_;
    std::string text(FirstCharacters(line, kRejectedLineShown));
    // A line beyond the reader's limit arrives already cut to 200 characters, so its size here
    // would not show that anything is missing; lineLength tells it and its full length is added.
    // Any other line gets the mark only when it was cut here: 250 characters become the first 200
    // and "...".
    if (lineLength > 0)
        text += kLongLineLogTail + std::to_string(lineLength) + kLongLineLogUnit;
    else if (text.size() < line.size())
        text += kShortenedMark;
    // Escaping comes after shortening, so the limit counts the line's own characters and no escape
    // is cut in half.
    temp_.writeLine(EscapeControlCharacters(fs::path(filePath).filename().string()) + '\t' +
                    std::to_string(lineNumber) + '\t' + ReasonText(reason) + '\t' + EscapeControlCharacters(text));
}

void ImportRecord::Commit() {
    if (rejected_ == 0) {
        // Rewritten without the heading: the file says in words that the list is empty.
        temp_ = TextFileWriter(tempPath_);
        temp_.writeLine(kNoLineRejectedText);
    }
    // The writer must be closed before PutInPlace, so that the complete text is in the file when
    // it is flushed and renamed.
    temp_.close();
    PutInPlace(tempPath_, path_);
    // Set last: if closing or renaming throws, the destructor still removes the temporary file.
    committed_ = true;
}

void WriteTextFileAtomically(const std::string& path, const std::string& text) {
    const std::string tempPath = path + kReportTempSuffix;
    try {
        TextFileWriter out(tempPath);
        // A final '\n' adds no empty line, and a last line without one is still written. For
        // "ab\nc" the pieces are "ab" and "c", then start becomes 5, past the size of 4, and the
        // loop ends. Empty text gives a file with no lines.
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size());
            out.writeLine(std::string_view(text).substr(start, end - start));
            start = end + 1;
        }
        out.close();
        PutInPlace(tempPath, path);
    } catch (...) {
        // The writer was destroyed when the exception left the try block, so the file is no longer
        // in use here. The error code keeps a failed delete from hiding the exception passed on
        // below.
        std::error_code ec;
        fs::remove(tempPath, ec);
        throw;
    }
}

DataQuality MeasureDataQuality(const std::string& historyDbPath, const ImportSummary& summary,
                               const RegionalSettings& shown) {
    DataQuality q;
    q.textData = summary.textData;
    q.linesRead = summary.linesRead;
    q.linesRejected = summary.linesRejected;
    q.linesRepeated = summary.linesRepeated;
    q.linesOverLimit = summary.linesOverLimit;
    q.rejectedPath = summary.rejectedPath;
    q.history1Rows = summary.history1Rows;
    q.history1Stocks = summary.history1Stocks;
    q.history1Days = summary.history1Days;
    q.rowsSkipped = summary.rowsSkipped;
    q.pricesNotPositive = summary.pricesNotPositive;
    q.volumesNotPositive = summary.volumesNotPositive;

    db::Database db = db::Database::Open(historyDbPath, db::OpenOptions{.readOnly = true});
    if (!q.textData) {
        // A user's own History1: the same figures, counted by the engine. The build keeps a
        // row only when "Price>0 AND Volume>0" holds, so a null counts as skipped.
        db::Statement st = db.prepare(
            "SELECT count(*), count(DISTINCT Symbol), count(DISTINCT TradeDate), "
            "total(NOT coalesce(Price>0 AND Volume>0, 0)), total(NOT coalesce(Price>0, 0)), "
            "total(NOT coalesce(Volume>0, 0)) FROM History1");
        // A query of aggregates without GROUP BY gives one row even for an empty table, so there
        // is no case without a result.
        st.step();
        q.history1Rows = static_cast<long>(st.columnInt(0));
        q.history1Stocks = static_cast<long>(st.columnInt(1));
        q.history1Days = static_cast<long>(st.columnInt(2));
        // SQLite's total() gives a floating point number, 0.0 for no rows, hence the conversion. A
        // row with price 0 and volume 0 adds one to each of the three figures, so the price and
        // volume counts together can exceed the rows skipped.
        q.rowsSkipped = static_cast<long>(st.columnValue(3).asDouble());
        q.pricesNotPositive = static_cast<long>(st.columnValue(4).asDouble());
        q.volumesNotPositive = static_cast<long>(st.columnValue(5).asDouble());
    }
    q.marketDaysKept = Count(db, std::string("SELECT count(*) FROM ") + history::kTradeDates);
    // A difference, which holds because the kept days are a part of TradeDates1: 1200 days there
    // and 1000 kept give 200 dropped.
    q.marketDaysDropped = Count(db, std::string("SELECT count(*) FROM ") + history::kTradeDates1) - q.marketDaysKept;

    // One walk of History gives its stocks and the events the split estimation would find.
    const splits::SplitScan scan = splits::ScanSuspectedSplits(db);
    q.historyRows = scan.rows;
    q.stocksKept = static_cast<long>(scan.stocks.size());
    {
        const std::set<std::string> kept(scan.stocks.begin(), scan.stocks.end());
        std::vector<std::string> dropped;
        db::Statement st = db.prepare(std::string("SELECT Symbol FROM ") + history::kDaysCount);
        while (st.step()) {
            const std::string symbol = st.columnValue(0).asText();
            // DaysCount has the stocks from before the minimum-days rule, so one that the walk of
            // History did not meet was dropped.
            if (!kept.count(symbol)) dropped.push_back(symbol);
        }
        std::sort(dropped.begin(), dropped.end());
        // The total is taken before the list is cut to the names shown, and the sort comes before
        // the cut so that the first names in order remain.
        q.stocksDropped = static_cast<long>(dropped.size());
        dropped.resize(std::min(dropped.size(), kQualityNamesShown));
        q.firstDroppedStocks = std::move(dropped);
    }
    q.suspectedSplits = static_cast<long>(scan.events.size());
    {
        std::set<std::string> stocks;
        // A stock with several events counts once: events for A, A and B are three splits in two
        // stocks.
        for (const auto& e : scan.events) stocks.insert(e.symbol);
        q.suspectedSplitStocks = static_cast<long>(stocks.size());
        db::Statement day = db.prepare(std::string("SELECT TradeDate FROM ") + history::kHistory + " WHERE rowid = ?");
        for (size_t i = 0; i < scan.events.size() && i < kQualityNamesShown; ++i) {
            const auto& e = scan.events[i];
            day.bind(1, e.rowid);
            std::string dayText = day.step() ? day.columnValue(0).asText() : std::string();
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // this must come before the next round; the day is already copied into dayText.
            day.reset();
            // The factor is read by a person: with the user's decimal separator.
            q.firstSuspectedSplits.push_back(e.symbol + " " + dayText + " x" +
                                             ShownNumberText(db::GeneralNumberText(e.factor, 7), shown));
        }
    }
    // The statements above live in inner blocks, so they are gone before the database is closed.
    db.close();
    return q;
}

// With no rejected line this still names the file, since Commit writes one in that case too.
std::string RejectedFigureText(long rejected, const std::string& rejectedPath) {
    return Plural(rejected, kOneLineRejected, kLinesRejected) + rejectedPath;
}

std::string DataQualityText(const DataQuality& q) {
    std::string t = std::string(kSummaryHeading) + '\n';
    auto line = [&t](const std::string& text) { t += text + '\n'; };
    // Without text files no lines were read, so these four figures would only show defaults and
    // are left out.
    if (q.textData) {
        line(kLinesReadText + std::to_string(q.linesRead));
        line(RejectedFigureText(q.linesRejected, q.rejectedPath));
        line(kRepeatedText + std::to_string(q.linesRepeated));
        line(kOverLimitText + std::to_string(q.linesOverLimit));
    }
    line(kHistory1Text + Plural(q.history1Rows, " row, ", " rows, ") +
         Plural(q.history1Stocks, " stock, ", " stocks, ") + Plural(q.history1Days, " trading day", " trading days"));
    line(kRowsSkippedText + std::to_string(q.rowsSkipped) + kPriceText + std::to_string(q.pricesNotPositive) +
         kVolumeText + std::to_string(q.volumesNotPositive) + ")");
    line(kDaysKeptText + std::to_string(q.marketDaysKept) + kDaysDroppedText + std::to_string(q.marketDaysDropped));
    std::string dropped = kStocksDroppedText + std::to_string(q.stocksDropped);
    // The brackets appear only when there is something to list, as in "7 (A, B, C, D, E, ...);
    // kept: 40".
    if (q.stocksDropped > 0) dropped += " (" + NameList(q.firstDroppedStocks, q.stocksDropped) + ")";
    line(dropped + kStocksKeptText + std::to_string(q.stocksKept));
    line(kHistoryText + Plural(q.historyRows, " row", " rows"));
    std::string splits = kSplitsText + std::to_string(q.suspectedSplits);
    if (q.suspectedSplits > 0)
        splits += kSplitStocksText + Plural(q.suspectedSplitStocks, " stock", " stocks") + " (" +
                  NameList(q.firstSuspectedSplits, q.suspectedSplits) + ")";
    line(splits);
    return t;
}

}  // namespace korvalin
