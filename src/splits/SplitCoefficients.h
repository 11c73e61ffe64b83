#pragma once
// Applying, removing and listing the split coefficients of History from SplitsEvents.
#include <functional>
#include <string>

#include "db/Value.h"
#include "shell/RegionalSettings.h"

namespace korvalin {
struct Session;
}

namespace korvalin::splits {

inline constexpr long kBuildSplitsListPosition = 28;
inline constexpr long kUpdateSplitsPosition = 29;
inline constexpr long kRemoveSplitsPosition = 30;

inline constexpr const char* kSplitsListTitle = "The list of the applied splits coefficients.";
inline constexpr const char* kSplitsListEnd = "End of list.";
inline constexpr size_t kSplitsListDots = 53;

// Applies SplitsEvents from scratch: every row of a stock gets the product of the factors
// of the stock's events from its own day up to (not including) the newest day; an event on
// the newest day changes only that row. Refuses, before changing anything, an event whose
// factor is not a positive number. Returns the number of rows walked.
long UpdateSplitsCoefficients(Session& s, const std::string& databasePath);

// Sets every SplitsCoef to 1; SplitsEvents stays as it is.
void RemoveSplitsCoefficients(Session& s, const std::string& databasePath);

// Rebuilds s.SplitsListText: one entry per change of the coefficient within a stock, stocks
// in Symbol order, each from its newest day to its oldest. Returns the number of entries.
long BuildSplitsList(Session& s, const std::string& databasePath);

// The list's text and its number of entries, as BuildSplitsList makes them.
struct SplitsList {
    std::string text;
    long entries = 0;
};
// The progress of a list being built: the number of steps, then each step.
struct SplitsListProgress {
    std::function<void(long steps)> begin;
    std::function<void()> step;
};
// Builds the list without a session (no progress when `progress` is empty): it uses only
// its own connections, so it may run on another thread while History.mdb is not written.
SplitsList ComputeSplitsList(const std::string& databasePath, const RegionalSettings& rs,
                             const SplitsListProgress& progress = {});

// One entry line: three blanks, the symbol in 15 characters, two blanks, the trade date in
// 13, two blanks, the factor after one blank in 30.
std::string SplitsListEntry(const std::string& symbol, const db::Value& tradeDate, double factor,
                            const RegionalSettings& rs);

}  // namespace korvalin::splits
