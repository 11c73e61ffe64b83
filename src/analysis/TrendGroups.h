#pragma once
// Trend groups: greedy stars of candidate stocks around the stock with the most partners
// in the correlation table, and the auxiliary groups of every stock.
#include <string>
#include <vector>

#include "analysis/Correlations.h"

namespace korvalin {

struct Session;

// Group codes: n >= 1 trend group n; the auxiliary groups below.
inline constexpr int kGroupEmpty = 0;  // candidates not yet placed (never left at the end)
inline constexpr int kGroupOrphans = -1;
inline constexpr int kGroupSleeping = -2;
inline constexpr int kGroupIncluded = -3;
inline constexpr int kGroupExcluded = -4;
inline constexpr int kGroupAll = -5;

// "TrendGroup n" for n >= 1, "Empty", "Orphans", "Sleeping", "Included", "Excluded", "All"
// for 0 .. -5, the empty text below -5.
std::string GroupNameOf(long code);

// The membership row of one stock.
struct GroupMembership {
    int Leader = 0;          // leader's stock number; 0 for auxiliary groups and orphans
    int GroupNum = 0;        // trend group number, or the stock's flag code, or -1
    int GroupItemCount = 0;  // members of its trend group, leader included; else 0
};

// The outcome of the grouping: Members[s] for stocks s = 1..StockCount (index 0 unused),
// the correlation rows whose two stocks both stayed unplaced, and the number of groups.
struct TrendGrouping {
    std::vector<GroupMembership> Members;
    CorrelationRows Remaining;
    int GroupCount = 0;
};

// Forms the groups from the correlation rows and the stocks' flags (index 1..stockCount):
// while some stock has more than one row, the stock with the most rows (ties: the lowest
// number) leads a new group made of every still unplaced stock among its rows; then every
// row that involves a placed stock is dropped. Unplaced candidates become orphans.
TrendGrouping FormTrendGroups(const CorrelationRows& correlations, const std::vector<short>& flags, int stockCount);

// The whole step on the database at databasePath: creates Groups (rows -5, -3 unless
// excluded, and the membership row of each stock) and leaves in Correlations only the rows
// of stocks that stayed unplaced. Reads the table Correlations.
void BuildTrendGroups(Session& s, const std::string& databasePath);
// The same with the rows that BuildCorrelations has just stored in Correlations, which
// spares reading them back.
void BuildTrendGroups(Session& s, const std::string& databasePath, const CorrelationRows& correlations);

}  // namespace korvalin
