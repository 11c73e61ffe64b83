/*
 * Finds splits by comparing each row of a stock with the next older one: a price that was much
 * higher on the older day counts as a split unless the volume jumped too much with it. Both walks
 * judge a pair through the same two functions, so they agree on what a split is. The scan just
 * collects its findings, while the estimation clears the old events and coefficients, gathers a
 * complete pass in memory, checks the coefficients' range and then writes. Its database changes
 * lie in one savepoint, kept at the very end.
 */
#include "splits/SplitEstimation.h"

#include <cmath>
#include <vector>

#include "db/Database.h"
#include "history/HistorySchema.h"
#include "shell/Errors.h"
#include "shell/Format.h"
#include "shell/Progress.h"
#include "shell/Session.h"
#include "splits/CoefficientRuns.h"
#include "splits/HistoryWalk.h"
#include "splits/SplitsEventsTable.h"
#include "splits/SplitsText.h"

namespace korvalin::splits {

namespace {

constexpr const char* kDeleteEvents = " DELETE FROM SplitsEvents ";
// Setting every coefficient to 1; rows that already hold 1 are left as they are.
constexpr const char* kResetCoefficients = " UPDATE History SET SplitsCoef=1 WHERE SplitsCoef IS NOT 1 ";
constexpr const char* kTradeDateOfRow = "SELECT TradeDate FROM History WHERE rowid = ?";

// One finding, either an event or a pseudo split; the ratios are 0 for an event and the factor is
// 0 for a pseudo split. It holds the rowid of the older row, from which the trade date is looked
// up after the walk.
struct Found {
    std::string symbol;
    std::int64_t rowid;
    double factor;        // events
    double halfRatio;     // pseudo splits: R / 2
    double volumeRatio;
};

// All that one pass gathers, held together so that an abandoned pass can be dropped with a single
// assignment.
struct WalkResult {
    std::vector<Found> events;
    std::vector<Found> pseudoSplits;
    CoefficientRuns runs;
    OutOfRangeCoefficient outOfRange;
    long rows = 0;
};

}  // namespace

SplitCandidate ClassifySplit(double doubledRatio, double volumeRatio) {
    SplitCandidate c;
    // Written as a negation so that a NaN ratio is also no split.
    if (!(doubledRatio >= kMinimumDoubledRatio) || doubledRatio > kMaximumDoubledRatio) return c;
    // A price going from 100 to 50 has R = 4, so 4 halves and a factor of 2. R = 3.5 and R = 4.5
    // both give 4 as well.
    c.halves = static_cast<int>(std::nearbyint(doubledRatio));  // halves to even
    if (c.halves < 2) c.halves = 2;
    // At R = 3 a volume ratio above 2.4 rejects the split; at R = 4 the limit of the test below is
    // 10. Going back to 2 halves makes the factor 1, so a pseudo split leaves the coefficient
    // unchanged.
    if (c.halves == 3 && volumeRatio > 0.8 * doubledRatio) {
        c.halves = 2;
        c.pseudo = true;
    }
    if (c.halves > 3 && volumeRatio > 2.5 * doubledRatio) {
        c.halves = 2;
        c.pseudo = true;
    }
    return c;
}

namespace {

// The candidate between a stock's newer row and the next older one, with the ratios it was
// classified by.
SplitCandidate CandidateOfPair(double newerPrice, double newerVolume, double olderPrice, double olderVolume,
                               double& doubledRatio, double& volumeRatio) {
    volumeRatio = 1.0;
    // Avoids dividing by a volume of zero or nearly zero. The ratio of 1 used instead is below
    // both limits (the lowest is 0.8 x 2.8 = 2.24), so such a pair is never a pseudo split.
    if (olderVolume > 0.5) volumeRatio = newerVolume / olderVolume;
    doubledRatio = 2.0 * CheckedDivide(olderPrice, newerPrice, "History.Price");
    return ClassifySplit(doubledRatio, volumeRatio);
}

}  // namespace

SplitScan ScanSuspectedSplits(db::Database& db) {
    const WalkSpec spec{history::kDateNum, {history::kPrice, history::kVolume}};
    SplitScan scan;
    // When WalkHistory returns false, the pass is discarded and the next mode starts from an empty
    // scan, so no row or event is counted twice.
    for (WalkMode mode : {WalkMode::StorageOrder, WalkMode::Sorted}) {
        scan = SplitScan{};
        double previousPrice = 1.0, previousVolume = 0.0;
        const bool complete =
            WalkHistory(db, spec, mode, [&](const std::string& symbol, bool newStock, const WalkRow& row) {
                ++scan.rows;
                if (row.aNull || row.bNull)
                    throw DbError(94, "Invalid use of Null (History.Price or History.Volume of " + symbol + ")");
                if (newStock) {
                    if (scan.stocks.empty() || scan.stocks.back() != symbol) scan.stocks.push_back(symbol);
                } else {
                    double doubledRatio = 0.0, volumeRatio = 1.0;
                    const double factor =
                        CandidateOfPair(previousPrice, previousVolume, row.a, row.b, doubledRatio, volumeRatio).halves *
                        0.5;
                    // Factors come in steps of 0.5, so 1.1 separates 1 (no split) from 1.5, the
                    // smallest split.
                    if (factor > 1.1) scan.events.push_back({symbol, row.rowid, factor});
                }
                // Also set on the first row of a stock, which is only the base for the next row;
                // otherwise that next row would be compared with a price of another stock.
                previousPrice = row.a;
                previousVolume = row.b;
            });
        if (complete) break;
    }
    return scan;
}

SplitEstimate EstimateSplits(Session& s, const std::string& databasePath) {
    ProgressBegin(s, 5);
    ProgressStep(s);
    s.ErrorPosition = kEstimateSplitsPosition;

    db::Database db = db::Database::Open(databasePath);
    // A coefficient out of range is refused with the events and coefficients as they were.
    SavepointGuard savepoint(db, "EstimateSplits");
    db.execute(kDeleteEvents);
    ProgressStep(s);
    db.execute(kResetCoefficients);
    ProgressStep(s);

    const WalkSpec spec{history::kDateNum, {history::kPrice, history::kVolume}};
    WalkResult result;
    for (WalkMode mode : {WalkMode::StorageOrder, WalkMode::Sorted}) {
        result = WalkResult{};
        {
            // The total is set again for each pass, since a second pass steps through the rows
            // from the start.
            db::Statement count = db.prepare("SELECT COUNT(*) FROM History");
            count.step();
            ProgressBegin(s, static_cast<long>(count.columnInt(0)));
        }
        double previousPrice = 1.0, previousVolume = 0.0, cumulative = 1.0;
        const bool complete = WalkHistory(db, spec, mode, [&](const std::string& symbol, bool newStock, const WalkRow& row) {
            ProgressStep(s);
            ++result.rows;
            if (row.aNull || row.bNull) throw DbError(94, "Invalid use of Null (History.Price or History.Volume of " + symbol + ")");
            const double price = row.a, volume = row.b;
            if (!newStock) {
                double volumeRatio = 1.0, doubledRatio = 0.0;
                const SplitCandidate candidate =
                    CandidateOfPair(previousPrice, previousVolume, price, volume, doubledRatio, volumeRatio);
                if (candidate.pseudo) result.pseudoSplits.push_back({symbol, row.rowid, 0.0, doubledRatio / 2.0, volumeRatio});
                const double factor = candidate.halves * 0.5;
                // Multiplied before the row is recorded, so the older day of a split already
                // carries its factor: prices of 50, 100 and 300, newest first, with steady volume
                // give 1, 2 and 6. Rows still at 1 are not recorded, as the reset has already set
                // them.
                cumulative = factor * cumulative;
                if (OutOfRangeCoefficient::OutOfRange(cumulative))
                    result.outOfRange.Note(symbol, row.rowid, cumulative);
                else if (cumulative > 1.1)
                    result.runs.Add(row.rowid, db::ToSingle(cumulative));
                if (factor > 1.1) result.events.push_back({symbol, row.rowid, factor, 0.0, 0.0});
            } else {
                cumulative = 1.0;
            }
            previousPrice = price;
            previousVolume = volume;
        });
        if (complete) break;
    }
    // Tested only after the loop, so that an abandoned pass cannot cause a refusal, and before
    // anything is logged or the new values are written.
    if (result.outOfRange.found())
        result.outOfRange.Refuse(db, "EstimateSplits", "the split factors estimated for the stock", s.Regional);

    db::Statement tradeDate = db.prepare(kTradeDateOfRow);
    // Reuses one prepared statement for every lookup; the value is read before the reset, which
    // readies the statement for the next rowid.
    auto tradeDateOf = [&](std::int64_t rowid) {
        tradeDate.bind(1, rowid);
        tradeDate.step();
        db::Value v = tradeDate.columnValue(0);
        tradeDate.reset();
        return v;
    };
    for (const Found& p : result.pseudoSplits)
        s.LogFile.WriteLine(kPseudoSplitPrefix + p.symbol + "  " + LogTradeDateText(tradeDateOf(p.rowid), s.Regional) +
                            "  " + FormatFixed(p.halfRatio, 2, s.Regional) + "  " +
                            FormatFixed(p.volumeRatio, 2, s.Regional));
    result.runs.Apply(db);
    EventInsert insert(db);
    for (const Found& e : result.events) insert.Insert(e.symbol, tradeDateOf(e.rowid), db::ToSingle(e.factor));
    // Must follow the last write: an exception thrown earlier leaves the savepoint unkept, and
    // with it the deletion and the reset.
    savepoint.Keep();
    db.close();
    s.ui.ProcessEvents();
    ProgressEnd(s);
    return {result.rows, static_cast<long>(result.events.size()), static_cast<long>(result.pseudoSplits.size())};
}

}  // namespace korvalin::splits
