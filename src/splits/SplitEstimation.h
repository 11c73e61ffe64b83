#pragma once
// Estimation of stock splits from sudden price drops between consecutive trading days.
#include <cstdint>
#include <string>
#include <vector>

namespace korvalin {
struct Session;
}
namespace korvalin::db {
class Database;
}

namespace korvalin::splits {

inline constexpr long kEstimateSplitsPosition = 27;
inline constexpr const char* kPseudoSplitPrefix = "Pseudo split: ";

// A price drop whose doubled ratio R is below this is no split.
inline constexpr double kMinimumDoubledRatio = 2.8;
// A doubled ratio above this is no split (the candidate is a 16-bit count of halves).
inline constexpr double kMaximumDoubledRatio = 32767.0;

// The split candidate of one pair of consecutive rows: the number of halves of the factor
// (2 = no split) and whether it was rejected as a pseudo split.
struct SplitCandidate {
    int halves = 2;
    bool pseudo = false;
};

// doubledRatio R = 2 x older price / newer price; volumeRatio = newer volume / older volume
// (1 when the older volume is not above 0.5). R is rounded halves to even; R < 2.8 or
// R > 32767 is no split; a candidate of 3 halves is a pseudo split when the volume ratio
// exceeds 0.8 R, one above 3 halves when it exceeds 2.5 R.
SplitCandidate ClassifySplit(double doubledRatio, double volumeRatio);

struct SplitEstimate {
    long rows = 0;          // rows of History walked
    long events = 0;        // rows inserted into SplitsEvents
    long pseudoSplits = 0;  // candidates rejected and logged
};

// Estimates the splits of every stock from scratch: empties SplitsEvents, sets every
// SplitsCoef to 1, then walks each stock from its newest row backwards, inserting one
// event per detected split (on the older day) and giving every row the product of the
// factors found from the newest row down to it. Logs each pseudo split.
SplitEstimate EstimateSplits(Session& s, const std::string& databasePath);

// An event the estimation would insert: the stock, the History row of its older day, the factor.
struct SuspectedSplit {
    std::string symbol;
    std::int64_t rowid = 0;
    double factor = 1.0;
};
struct SplitScan {
    long rows = 0;                       // rows of History walked
    std::vector<std::string> stocks;     // the stocks of History, in Symbol order
    std::vector<SuspectedSplit> events;  // in walk order
};
// The events EstimateSplits would insert, by the same rule and walk, writing nothing.
SplitScan ScanSuspectedSplits(db::Database& db);

}  // namespace korvalin::splits
