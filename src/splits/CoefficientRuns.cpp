/*
 * Gathers changed split coefficients while a walk reads History, then writes them with one UPDATE
 * for each run of adjacent rowids. The first product that single precision cannot hold is noted on
 * the way and afterwards becomes a rollback to the caller's savepoint and an overflow error. The
 * guard undoes the work when its scope is left without Keep.
 */
#include "splits/CoefficientRuns.h"

#include <cmath>
#include <limits>

#include "db/Database.h"
#include "db/Value.h"
#include "shell/Errors.h"
#include "splits/SplitsText.h"

namespace korvalin::splits {

void CoefficientRuns::Add(std::int64_t rowid, double value) {
    ++rows_;
    // Only the last run can grow: rowids 9, 8, 7 with the value 0.5 become one run 7..9, while a
    // gap or another value starts a new run.
    if (!runs_.empty()) {
        Run& r = runs_.back();
        if (r.value == value) {
            if (rowid == r.first - 1) {
                r.first = rowid;
                return;
            }
            if (rowid == r.last + 1) {
                r.last = rowid;
                return;
            }
        }
    }
    runs_.push_back({rowid, rowid, value});
}

void CoefficientRuns::Apply(db::Database& db) const {
    db::Statement update = db.prepare("UPDATE History SET SplitsCoef = ? WHERE rowid BETWEEN ? AND ?");
    for (const Run& r : runs_) {
        update.bind(1, r.value);
        update.bind(2, r.first);
        update.bind(3, r.last);
        update.run();
    }
}

bool OutOfRangeCoefficient::OutOfRange(double coefficient) {
    // Negated so that NaN, which fails the comparison, counts as out of range too.
    return !(std::fabs(coefficient) <= std::numeric_limits<float>::max()) || db::ToSingle(coefficient) == 0.0;
}

void OutOfRangeCoefficient::Note(const std::string& symbol, std::int64_t rowid, double coefficient) {
    if (found()) return;
    symbol_ = symbol;
    rowid_ = rowid;
    coefficient_ = coefficient;
}

void OutOfRangeCoefficient::Refuse(db::Database& db, const char* savepoint, const char* factors,
                                   const RegionalSettings& rs) const {
    std::string day;
    {
        db::Statement tradeDate = db.prepare("SELECT TradeDate FROM History WHERE rowid = ?");
        tradeDate.bind(1, rowid_);
        if (tradeDate.step()) day = LogTradeDateText(tradeDate.columnValue(0), rs);
    }
    {
        const db::Uninterruptible whole(db);
        // ROLLBACK TO leaves the savepoint in place, so a guard's rollback to the same name still
        // finds it as the error below unwinds.
        db.execute(std::string("ROLLBACK TO ") + savepoint);
    }
    throw ArithmeticError(err::Overflow, "the split coefficient of " + symbol_ + " on " + day + ", the product of " +
                                             factors + ", would be " + db::GeneralNumberText(coefficient_, 7) +
                                             ", beyond single precision");
}

SavepointGuard::SavepointGuard(db::Database& db, const char* name) : db_(db), name_(name) {
    db_.execute("SAVEPOINT " + name_);
}

// After Keep the destructor does not touch the database, which may be closed by then.
SavepointGuard::~SavepointGuard() {
    if (kept_) return;
    try {
        // Stopped halfway, the rollback would leave History half-changed.
        const db::Uninterruptible whole(db_);
        db_.execute("ROLLBACK TO " + name_);
    } catch (const Error&) {
        // SQLite may have ended the transaction itself (a full disk or an interrupted
        // statement rolls it back).
    }
}

}  // namespace korvalin::splits
