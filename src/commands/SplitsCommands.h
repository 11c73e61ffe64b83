#pragma once
// The commands of the stock splits submenu, and the editing of one split event from the
// command line. Each works on the History.mdb the request names. The commands that change
// the coefficients or the events signal their end with the beep; they are refused
// (FolderInUseText, nothing changed, no beep) while another run holds the data folder.
// The list only reads and runs meanwhile.
#include <string>

#include "commands/Outcome.h"
#include "splits/SplitEstimation.h"
#include "splits/SplitsEventsList.h"

namespace korvalin {
struct Session;
}

namespace korvalin::commands {

struct SplitsRequest {
    std::string historyDbPath;
};

struct SplitsEstimate : Outcome {
    splits::SplitEstimate figures;
};
// "Estimate splits events ": the split events and coefficients estimated from scratch.
SplitsEstimate EstimateSplits(Session& s, const SplitsRequest& request);

struct SplitsUpdate : Outcome {
    long rows = 0;  // rows of History walked
};
// "Update splits coeficients": the coefficients from SplitsEvents.
SplitsUpdate UpdateSplits(Session& s, const SplitsRequest& request);

// "Remove splits coeficients": every coefficient 1.
Outcome RemoveSplits(Session& s, const SplitsRequest& request);

struct SplitsList : Outcome {
    std::string text;  // SplitsListText
    long entries = 0;  // its entry lines
};
// "View current splits coeficients": the list of the applied split factors.
SplitsList ListSplits(Session& s, const SplitsRequest& request);

struct SplitsEventRequest {
    std::string historyDbPath;
    std::string symbol;
    std::string date;    // read under the regional settings, as the trade date column stores it
    std::string factor;  // set only
    // set only: stores an event of a stock History holds no quote of (one a later import
    // brings); without it such an event is refused with UnknownStockText.
    bool force = false;
};
struct SplitsEventEdit : Outcome {
    long rows = 0;              // rows inserted, changed or deleted
    bool tradingDay = true;     // set: false when History has no row of the stock on that day
    bool unknownStock = false;  // set: refused, History holds no quote of the stock
};
// Gives the stock's event on that day the factor (inserts one when there is none). Refused
// with the reason when a text is no symbol, date or positive factor, and, unless forced,
// with UnknownStockText when History holds no quote of the stock (nothing is written). An event on a day
// that is no trading day of the stock is stored, done, with tradingDay false.
SplitsEventEdit SetSplitsEvent(Session& s, const SplitsEventRequest& request);
// Deletes the stock's event on that day; refused when a text is not readable or there is
// no such event.
SplitsEventEdit DeleteSplitsEvent(Session& s, const SplitsEventRequest& request);

// The name the data folder's lock records while a list is imported.
inline constexpr const char* kImportSplitsListCommandName = "splits events list import";
inline constexpr const char* kListOverDatabaseText = "The list cannot be written over the history database.";

struct SplitsListImportRequest {
    std::string historyDbPath;
    std::string listPath;
    bool skipRefused = false;  // write the good lines when some are refused
};
struct SplitsListImport : Outcome {
    splits::ListImport figures;
};
// Adds the events of a list file to SplitsEvents, under the data folder's lock. Refused with
// SplitsListRefusedText when a line is refused (nothing written, or with skipRefused the
// good lines written); a list that cannot be read fails with its FileError.
SplitsListImport ImportSplitsEventsList(Session& s, const SplitsListImportRequest& request);

struct SplitsListExportRequest {
    std::string historyDbPath;
    std::string listPath;  // empty: the text only
};
struct SplitsListExport : Outcome {
    std::string text;  // the list as written
    long events = 0;
};
// The events of SplitsEvents as a list, written to the file when one is named; refused with
// kListOverDatabaseText when the file is the history database itself.
SplitsListExport ExportSplitsEventsList(Session& s, const SplitsListExportRequest& request);

// The refused lines of a list import, at most `maxLines` of them (0: all), after a line that
// says what was written.
std::string SplitsListRefusedText(const splits::ListImport& figures, bool skipRefused, size_t maxLines = 0);

std::string NoSplitEventText(const std::string& symbol, const std::string& date);
// The warning for an event stored on a day History has no quote of the stock.
std::string NoTradingDayText(const std::string& symbol, const std::string& date);
// The refusal of an event of a stock History holds no quote of (a mistyped symbol, most often).
std::string UnknownStockText(const std::string& symbol);

}  // namespace korvalin::commands
