/*
 * Turns pairwise correlations into trend groups and stores them in the results database.
 * BuildTrendGroups opens the database and takes the rows from the table or from its caller;
 * RunTrendGroups then copies the stock flags, has FormTrendGroups work out the grouping in memory,
 * writes Groups and cuts Correlations down to the remaining rows. FormTrendGroups touches neither
 * session nor database, so it can be called on plain vectors.
 */
#include "analysis/TrendGroups.h"

#include <algorithm>
#include <limits>

#include "analysis/ResultsSchema.h"
#include "db/Database.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

using namespace results;

constexpr long kTrendGroupsPosition = 12;
constexpr long kProgressSteps = 50;
constexpr const char* kTrendGroupPrefix = "TrendGroup ";

CorrelationRows ReadCorrelationRows(db::Database& db) {
    CorrelationRows rows;
    db::Statement read =
        db.prepare(std::string("SELECT ") + kStock1 + ", " + kStock2 + ", " + kCorrelation + " FROM " + kCorrelations);
    // Stock numbers are narrowed to 16 bits here, the range that the counting table in
    // FormTrendGroups covers.
    while (read.step())
        rows.push_back({static_cast<short>(read.columnInt(0)), static_cast<short>(read.columnInt(1)),
                        static_cast<float>(read.columnDouble(2))});
    return rows;
}

// A stock gets one row for "All", one for "Included" unless it is excluded, and one for its
// membership: 5 stocks with 1 excluded give 5 + 4 + 5 = 14 rows.
void WriteGroups(db::Database& db, const std::vector<short>& flags, int stockCount, const TrendGrouping& grouping) {
    db.execute(kCreateGroups);
    db::Statement insert = db.prepare(std::string("INSERT INTO ") + kGroups + "(" + kStock + ", " + kLeader + ", " +
                                      kGroupNum + ", " + kGroupItemCount + ") VALUES(?, ?, ?, ?)");
    auto add = [&](int stock, int leader, int group, int count) {
        insert.bind(1, static_cast<std::int64_t>(stock));
        insert.bind(2, static_cast<std::int64_t>(leader));
        insert.bind(3, static_cast<std::int64_t>(group));
        insert.bind(4, static_cast<std::int64_t>(count));
        insert.run();
    };
    for (int s = 1; s <= stockCount; ++s) add(s, 0, kGroupAll, 0);
    for (int s = 1; s <= stockCount; ++s)
        if (flags[s] != kFlagExcluded) add(s, 0, kGroupIncluded, 0);
    for (int s = 1; s <= stockCount; ++s) {
        const GroupMembership& g = grouping.Members[s];
        add(s, g.Leader, g.GroupNum, g.GroupItemCount);
    }
}

void RunTrendGroups(Session& s, db::Database& db, const CorrelationRows& correlations) {
    const WorkingMatrices& m = s.Analysis.Matrices;
    // One extra entry lets the stock number serve as the index; entry 0 stays unused.
    std::vector<short> flags(static_cast<std::size_t>(m.StockCount) + 1, 0);
    for (int i = 1; i <= m.StockCount; ++i) flags[i] = m.StockFlags[m.StockColumnBase + i];
    const TrendGrouping grouping = FormTrendGroups(correlations, flags, m.StockCount);
    // The progress of the leader searches and groups, as they were formed.
    for (int g = 0; g <= grouping.GroupCount; ++g) {
        // Two steps per leader search, including the last one that finds no leader, and two per
        // group: 3 groups make 4 * 2 + 3 * 2 = 14 steps.
        ProgressStep(s);
        ProgressStep(s);
        if (g < grouping.GroupCount) {
            ProgressStep(s);
            ProgressStep(s);
        }
    }
    WriteGroups(db, flags, m.StockCount, grouping);
    // Without a group no row was dropped, so the table already holds the remaining rows and needs
    // no rewriting.
    if (grouping.GroupCount > 0) {
        db.execute(std::string("DELETE FROM ") + kCorrelations);
        AppendCorrelationRows(db, kCorrelations, grouping.Remaining);
    }
    s.ui.ProcessEvents();
}

}  // namespace

std::string GroupNameOf(long code) {
    if (code >= 1) return kTrendGroupPrefix + std::to_string(code);
    switch (code) {
        case kGroupEmpty: return "Empty";
        case kGroupOrphans: return "Orphans";
        case kGroupSleeping: return "Sleeping";
        case kGroupIncluded: return "Included";
        case kGroupExcluded: return "Excluded";
        case kGroupAll: return "All";
        default: return "";
    }
}

TrendGrouping FormTrendGroups(const CorrelationRows& correlations, const std::vector<short>& flags, int stockCount) {
    TrendGrouping out;
    out.Members.assign(static_cast<std::size_t>(stockCount) + 1, GroupMembership{});
    // A stock whose flag is not kGroupEmpty counts as placed from the start: it joins no group and
    // keeps its flag code as GroupNum.
    for (int s = 1; s <= stockCount; ++s) out.Members[s].GroupNum = flags[s];
    // The range test comes first because row numbers may lie outside 1..stockCount and would index
    // past Members.
    auto unplaced = [&](int stock) { return stock >= 1 && stock <= stockCount && out.Members[stock].GroupNum == kGroupEmpty; };

    // Rows per stock number, over the whole 16-bit range a table can hold.
    constexpr int kOffset = -std::numeric_limits<short>::min();
    // The offset makes negative numbers usable as indexes: -32768 maps to 0 and stock 5 to 32773.
    std::vector<int> rowCount(2 * kOffset, 0);
    CorrelationRows current = correlations;
    for (;;) {
        // With no rows left, lowest stays above highest, the scan below does not run and
        // leaderCount remains 0, which ends the loop.
        int lowest = 2 * kOffset, highest = -1;
        for (const CorrelationRow& row : current) {
            const int k = row.Stock1 + kOffset;
            ++rowCount[k];
            lowest = std::min(lowest, k);
            highest = std::max(highest, k);
        }
        int leader = 0, leaderCount = 0;
        // Scanning upwards with a strict comparison is what lets the lowest number win a tie.
        for (int k = lowest; k <= highest; ++k)
            if (rowCount[k] > leaderCount) {
                leaderCount = rowCount[k];
                leader = k - kOffset;
            }
        // Resetting just the entries that were counted avoids clearing all 65536 for every group.
        for (const CorrelationRow& row : current) rowCount[row.Stock1 + kOffset] = 0;
        if (leaderCount <= 1) break;

        const int group = ++out.GroupCount;
        for (const CorrelationRow& row : current) {
            // The leader has no special treatment: it joins its own group through a row that pairs
            // it with itself.
            if (row.Stock1 != leader || !unplaced(row.Stock2)) continue;
            GroupMembership& member = out.Members[row.Stock2];
            member.Leader = leader;
            member.GroupNum = group;
            member.GroupItemCount = leaderCount;
        }
        // Compacts in place, keeping the row order. All rows of the leader go, since their
        // partners were either placed just now or could not be placed; the list therefore shrinks
        // every round and the loop ends.
        std::size_t kept = 0;
        for (const CorrelationRow& row : current)
            if (unplaced(row.Stock1) && unplaced(row.Stock2)) current[kept++] = row;
        current.resize(kept);
    }
    // Must wait until the loop is over, because unplaced() recognises candidates by kGroupEmpty.
    for (int s = 1; s <= stockCount; ++s)
        if (out.Members[s].GroupNum == kGroupEmpty) out.Members[s].GroupNum = kGroupOrphans;
    out.Remaining = std::move(current);
    return out;
}

void BuildTrendGroups(Session& s, const std::string& databasePath) {
    ProgressBegin(s, kProgressSteps);
    // Set before the database is opened, so that an error there already finds this step's position
    // in the session.
    s.ErrorPosition = kTrendGroupsPosition;
    db::Database db = db::Database::Open(databasePath, {.journal = false});
    const CorrelationRows correlations = ReadCorrelationRows(db);
    RunTrendGroups(s, db, correlations);
    db.close();
    ProgressEnd(s);
}

// The rows passed in must match the table, which is left as it is when no group forms.
void BuildTrendGroups(Session& s, const std::string& databasePath, const CorrelationRows& correlations) {
    ProgressBegin(s, kProgressSteps);
    s.ErrorPosition = kTrendGroupsPosition;
    db::Database db = db::Database::Open(databasePath, {.journal = false});
    RunTrendGroups(s, db, correlations);
    db.close();
    ProgressEnd(s);
}

}  // namespace korvalin
