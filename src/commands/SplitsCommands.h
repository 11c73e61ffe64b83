#pragma once
// The commands of the stock splits submenu, and the editing of one split event from the
// command line. Each works on the History.mdb the request names. The commands that change
// the coefficients or the events signal their end with the beep; they are refused
// (FolderInUseText, nothing changed, no beep) while another run holds the data folder.
// The list only reads and runs meanwhile.
#include <string>

#include "commands/Outcome.h"
#include "splits/SplitEstimation.h"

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
};
struct SplitsEventEdit : Outcome {
    long rows = 0;           // rows inserted, changed or deleted
    bool tradingDay = true;  // set: false when History has no row of the stock on that day
};
// Gives the stock's event on that day the factor (inserts one when there is none). Refused
// with the reason when a text is no symbol, date or positive factor. An event on a day
// that is no trading day of the stock is stored, done, with tradingDay false.
SplitsEventEdit SetSplitsEvent(Session& s, const SplitsEventRequest& request);
// Deletes the stock's event on that day; refused when a text is not readable or there is
// no such event.
SplitsEventEdit DeleteSplitsEvent(Session& s, const SplitsEventRequest& request);

std::string NoSplitEventText(const std::string& symbol, const std::string& date);
// The warning for an event stored on a day History has no quote of the stock.
std::string NoTradingDayText(const std::string& symbol, const std::string& date);

}  // namespace korvalin::commands
