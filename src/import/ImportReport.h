#pragma once
// What an import kept and dropped, written beside History.mdb so that it survives the
// session: ImportRejected.txt lists every rejected line, ImportSummary.txt holds the
// data-quality summary the front ends show after the closing message.
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "shell/RegionalSettings.h"
#include "shell/TextFile.h"

namespace korvalin {

struct Session;

// Why a line was not loaded into History1.
enum class RejectReason { Mismatch, TooLong, LongSymbol, Repeated };

// The rejected lines of one import and the stocks and days its History1 got. The lines go
// to a temporary file beside History.mdb as they come; Commit puts it in the place of
// ImportRejected.txt, and an import that ends without Commit leaves the old file as it was.
class ImportRecord {
public:
    // Opens the temporary file; throws FileError when it cannot.
    explicit ImportRecord(const std::string& historyDbPath);
    ImportRecord(const ImportRecord&) = delete;
    ImportRecord& operator=(const ImportRecord&) = delete;
    // Deletes the temporary file unless it was committed.
    ~ImportRecord();

    // Writes one rejected line: file name, line number, reason, the line shortened and escaped.
    // lineLength is the length of a line beyond the reader's limit, of which `line` is the start.
    void Reject(const std::string& filePath, long lineNumber, RejectReason reason, std::string_view line,
                size_t lineLength = 0);
    // Counts a stock or trade day of History1 (each once, whatever file it comes from).
    void NoteStock(std::string_view symbol) { stocks_.emplace(symbol); }
    void NoteDay(std::string_view dayKey) { days_.emplace(dayKey); }
    long stocks() const { return static_cast<long>(stocks_.size()); }
    long days() const { return static_cast<long>(days_.size()); }
    long rejected() const { return rejected_; }

    // Puts the list in place as ImportRejected.txt (atomically); with no line rejected the file
    // holds the single line kNoLineRejectedText. Throws FileError when it cannot.
    void Commit();
    const std::string& path() const { return path_; }

private:
    std::string path_, tempPath_;
    TextFileWriter temp_;
    long rejected_ = 0;
    bool committed_ = false;
    std::unordered_set<std::string> stocks_, days_;
};

// The data-quality figures of a completed import.
struct DataQuality {
    bool textData = true;  // lines were read from text files (structures 1 and 2)
    long linesRead = 0;
    long linesRejected = 0;
    long linesRepeated = 0;   // duplicates dropped: a stock and trade date repeated in its file
    long linesOverLimit = 0;  // a line or stock name beyond the length limits
    std::string rejectedPath;
    long history1Rows = 0;
    long history1Stocks = 0;
    long history1Days = 0;
    long rowsSkipped = 0;  // rows of History1 the build skips: price or volume not above zero
    long pricesNotPositive = 0;
    long volumesNotPositive = 0;
    long marketDaysKept = 0;  // days of TradeDates1 the day limit kept (TradeDates) and dropped
    long marketDaysDropped = 0;
    long stocksKept = 0;  // stocks of DaysCount the minimum-days rule kept (History) and dropped
    long stocksDropped = 0;
    std::vector<std::string> firstDroppedStocks;  // in Symbol order, at most kQualityNamesShown
    long historyRows = 0;
    long suspectedSplits = 0;  // events the split estimation would insert
    long suspectedSplitStocks = 0;
    std::vector<std::string> firstSuspectedSplits;  // "SYMBOL DAY xFACTOR", at most kQualityNamesShown
};

struct ImportSummary;

// Reads the figures of the built History.mdb (read only) and adds the import's own counts;
// the factors of the suspected splits are written with the `shown` decimal separator.
DataQuality MeasureDataQuality(const std::string& historyDbPath, const ImportSummary& summary,
                               const RegionalSettings& shown);
// The summary as text, one figure a line, lines ended by '\n'.
std::string DataQualityText(const DataQuality& quality);
// "6 lines rejected — see PATH": the closing figure that names the list.
std::string RejectedFigureText(long rejected, const std::string& rejectedPath);

// Writes the text (lines ended by '\n') as the program's text file at path: a temporary file
// beside it, flushed to disk, then renamed. Throws FileError when it cannot.
void WriteTextFileAtomically(const std::string& path, const std::string& text);

// The files beside History.mdb.
std::string ImportRejectedPath(const std::string& historyDbPath);
std::string ImportSummaryPath(const std::string& historyDbPath);

inline constexpr const char* kImportRejectedFile = "ImportRejected.txt";
inline constexpr const char* kImportSummaryFile = "ImportSummary.txt";
inline constexpr const char* kReportTempSuffix = ".korvalin-new";
inline constexpr size_t kQualityNamesShown = 5;
// Characters of a rejected line the list shows; a longer one ends with kShortenedMark.
inline constexpr size_t kRejectedLineShown = 200;
inline constexpr const char* kShortenedMark = "...";

// Ends the summary when the lists or the summary could not be made or written.
inline constexpr const char* kReportFailedText = "The import summary could not be written: ";
inline constexpr const char* kRejectedHeading = "File\tLine\tReason\tText";
inline constexpr const char* kNoLineRejectedText = "No line was rejected.";
inline constexpr const char* kReasonMismatch = "items do not match the column types";
inline constexpr const char* kReasonTooLong = "line beyond the length limit";
inline constexpr const char* kReasonLongSymbol = "stock name beyond the length limit";
inline constexpr const char* kReasonRepeated = "stock and trade date repeated in the file";

}  // namespace korvalin
