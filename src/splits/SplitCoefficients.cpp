/*
 * Turns the factors in SplitsEvents into cumulative coefficients on the rows of History, sets them
 * back to 1, and lists the splits that the stored coefficients imply. Both directions go through
 * each stock from its newest row to its oldest: the update multiplies the factors on the way, the
 * list divides each new coefficient by the one before it. Both try the storage order of History
 * first and sort only when that order does not hold.
 */
#include "splits/SplitCoefficients.h"

#include "db/Database.h"
#include "history/HistorySchema.h"
#include "shell/Errors.h"
#include "shell/Progress.h"
#include "shell/Session.h"
#include "splits/CoefficientRuns.h"
#include "splits/HistoryWalk.h"
#include "splits/SplitsText.h"

namespace korvalin::splits {

namespace {

constexpr const char* kLineEnd = "\r\n";
// Setting every coefficient to 1; rows that already hold 1 are left as they are.
constexpr const char* kResetCoefficients = " UPDATE History SET SplitsCoef=1 WHERE SplitsCoef IS NOT 1 ";
// Every row on the day of an event of its stock takes the event's factor.
constexpr const char* kApplyEvents =
    " UPDATE History SET SplitsCoef=CSng(SplitsEvents.SplitsCoef) FROM SplitsEvents "
    " WHERE History.Symbol=SplitsEvents.Symbol "
    " AND History.TradeDate=SplitsEvents.TradeDate; ";
// Also a factor beyond single precision: CSng would store it as an infinity or a 0.
constexpr const char* kBadEvents =
    "SELECT Symbol, TradeDate, SplitsCoef FROM SplitsEvents "
    "WHERE SplitsCoef IS NULL OR typeof(SplitsCoef) NOT IN ('integer', 'real') OR NOT (SplitsCoef > 0) "
    "OR SplitsCoef > 3.4028234663852886e38 OR NOT (CSng(SplitsCoef) > 0) "
    "ORDER BY rowid LIMIT 1";
constexpr const char* kTradeDateOfRow = "SELECT TradeDate FROM History WHERE rowid = ?";

long RowCount(db::Database& db) {
    db::Statement count = db.prepare("SELECT COUNT(*) FROM History");
    count.step();
    return static_cast<long>(count.columnInt(0));
}

// A factor that is not a positive number would put zeros, signs or nulls into every older
// coefficient; such an event is refused before History is touched.
void CheckEventFactors(db::Database& db, const RegionalSettings& rs) {
    // The query gives one row at most, so the message names the bad event with the lowest rowid.
    db::Statement bad = db.prepare(kBadEvents);
    if (!bad.step()) return;
    const db::Value factor = bad.columnValue(2);
    // A positive factor can only be here because of its size, which picks the message: 1e39 is
    // beyond the range, -2 or a text is not a positive number.
    const bool positive = factor.isNumber() && factor.number > 0;
    throw Error(err::InvalidArgument,
                "The split factor of " + bad.columnText(0) + " on " + LogTradeDateText(bad.columnValue(1), rs) +
                    " in SplitsEvents is " + (factor.isNull() ? std::string("empty") : "'" + factor.asText() + "'") +
                    (positive ? ", beyond the range of a split coefficient." : ", not a positive number."));
}

}  // namespace

std::string SplitsListEntry(const std::string& symbol, const db::Value& tradeDate, double factor,
                            const RegionalSettings& rs) {
    return "   " + PadCut(symbol, 15) + "  " + ListTradeDateText(tradeDate, rs) + "  " +
           PadCut(ListFactorText(factor, rs), 30);
}

// Returns the number of rows walked, not of rows changed. The guard is declared after the
// database, so on an exception it rolls back while the connection is still open.
long UpdateSplitsCoefficients(Session& s, const std::string& databasePath) {
    ProgressReset(s);
    s.ErrorPosition = kUpdateSplitsPosition;
    db::Database db = db::Database::Open(databasePath);
    CheckEventFactors(db, s.Regional);
    // A coefficient out of range is refused with History as it was.
    SavepointGuard savepoint(db, "UpdateSplits");
    // The reset has to come before the events: afterwards a row holds either 1 or its own day's
    // factor, which the walk relies on, and running the command again does not multiply old
    // products once more.
    db.execute(kResetCoefficients);
    // Two events of one stock on the same day do not multiply: SQLite uses just one matching row
    // for the update.
    db.execute(kApplyEvents);

    const WalkSpec spec{history::kTradeDate, {history::kSplitsCoef}};
    CoefficientRuns runs;
    long rows = 0;
    OutOfRangeCoefficient outOfRange;
    // The second pass runs only if the first found the rows out of order. What the first gathered
    // is then void, so the runs, the count and the noted row start afresh; this works because the
    // walk itself writes nothing.
    for (WalkMode mode : {WalkMode::StorageOrder, WalkMode::Sorted}) {
        runs = CoefficientRuns{};
        rows = 0;
        outOfRange.clear();
        ProgressBegin(s, RowCount(db));
        double cumulative = 1.0;
        const bool complete = WalkHistory(db, spec, mode, [&](const std::string& symbol, bool newStock, const WalkRow& row) {
            ProgressStep(s);
            ++rows;
            // The newest row only restarts the product; its own value is neither multiplied in nor
            // rewritten.
            if (newStock) {
                cumulative = 1.0;
                return;
            }
            // Factors 1, 0.5, 1, 0.5 from newest to oldest give 1, 0.5, 0.5, 0.25. The product
            // stays in double precision, so the rounding of each stored value does not build up.
            cumulative = row.a * cumulative;
            if (OutOfRangeCoefficient::OutOfRange(cumulative)) {
                outOfRange.Note(symbol, row.rowid, cumulative);
                return;
            }
            const double stored = db::ToSingle(cumulative);
            // A row that already holds its product needs no write: the newer 0.5 above stays, the
            // 1 after it becomes 0.5.
            if (row.aNull || stored != row.a) runs.Add(row.rowid, stored);
        });
        if (complete) break;
    }
    // Judged only after the loop, since a product met in a pass that proved out of order means
    // nothing.
    if (outOfRange.found())
        outOfRange.Refuse(db, "UpdateSplits", "the stock's factors in SplitsEvents", s.Regional);
    runs.Apply(db);
    // Must follow the last write and precede the close, which commits.
    savepoint.Keep();
    db.close();
    ProgressEnd(s);
    return rows;
}

void RemoveSplitsCoefficients(Session& s, const std::string& databasePath) {
    ProgressReset(s);
    s.ErrorPosition = kRemoveSplitsPosition;
    db::Database db = db::Database::Open(databasePath);
    // A single statement needs no savepoint. SplitsEvents is not touched, so the coefficients can
    // be built again from it.
    db.execute(kResetCoefficients);
    db.close();
    ProgressEnd(s);
}

long BuildSplitsList(Session& s, const std::string& databasePath) {
    ProgressReset(s);
    // Set before the work, so that a failure leaves the bare heading in the session and not an
    // earlier list.
    s.SplitsListText = std::string(kSplitsListTitle) + kLineEnd + std::string(kSplitsListDots, '.') + kLineEnd;
    s.ErrorPosition = kBuildSplitsListPosition;
    SplitsList list = ComputeSplitsList(databasePath, s.Regional,
                                        {[&](long steps) { ProgressBegin(s, steps); }, [&] { ProgressStep(s); }});
    s.SplitsListText = std::move(list.text);
    ProgressEnd(s);
    return list.entries;
}

SplitsList ComputeSplitsList(const std::string& databasePath, const RegionalSettings& rs,
                             const SplitsListProgress& progress) {
    const auto begin = [&](long steps) {
        if (progress.begin) progress.begin(steps);
    };
    const auto step = [&] {
        if (progress.step) progress.step();
    };
    const std::string dots(kSplitsListDots, '.');
    SplitsList list;
    list.text = std::string(kSplitsListTitle) + kLineEnd + dots + kLineEnd;
    db::Database db = db::Database::Open(databasePath);

    // The walk hands out no day, so an entry keeps the rowid, by which the day is looked up at the
    // end.
    struct Entry {
        std::string symbol;
        std::int64_t rowid;
        double factor;
    };
    std::vector<Entry> entries;
    const WalkSpec spec{history::kTradeDate, {history::kSplitsCoef}};
    // The span of the rowids stands for the row count: the bar only shows how far the scan got.
    const long rows = HistoryRowidSpan(db);
    // The same figure sets the number of threads: a span of 1,000,000 gives four, or fewer on a
    // machine with fewer cores.
    begin(rows);
    // Storage order first, over rowid ranges read at once; only the changes come back.
    const auto changes = ValueChangesInStorageOrder(db, spec, 1.0, ScanThreads(rows), [&](long read) {
        for (long i = 0; i < read; ++i) step();
    });
    // An empty vector is a valid answer, a History without splits; only nullopt asks for the
    // sorted walk.
    if (changes) {
        // Division undoes the running product: 0.25 met after 0.5 is a split factor of 0.5.
        for (const ValueChange& c : *changes)
            entries.push_back({c.symbol, c.rowid, CheckedDivide(c.value, c.previous, "History.SplitsCoef")});
    } else {
        // The bar starts again, now with the exact count, as the sorted walk steps once for each
        // row.
        begin(RowCount(db));
        double previous = 1.0;
        WalkHistory(db, spec, WalkMode::Sorted, [&](const std::string& symbol, bool newStock, const WalkRow& row) {
            step();
            if (newStock) {
                previous = 1.0;
                return;
            }
            // The same rules as in the threaded scan, so that both ways give the same entries: a
            // null is passed over and leaves the previous value standing, so 0.5, null, 0.5 is one
            // split.
            if (row.aNull || row.a == previous) return;
            entries.push_back({symbol, row.rowid, CheckedDivide(row.a, previous, "History.SplitsCoef")});
            previous = row.a;
        });
    }
    // One statement serves all entries; the day is read before the reset, which readies it for the
    // next rowid.
    db::Statement tradeDate = db.prepare(kTradeDateOfRow);
    for (const Entry& e : entries) {
        tradeDate.bind(1, e.rowid);
        tradeDate.step();
        list.text += SplitsListEntry(e.symbol, tradeDate.columnValue(0), e.factor, rs) + kLineEnd;
        tradeDate.reset();
    }
    list.text += dots + kLineEnd + kSplitsListEnd + kLineEnd;
    db.close();
    list.entries = static_cast<long>(entries.size());
    return list;
}

}  // namespace korvalin::splits
