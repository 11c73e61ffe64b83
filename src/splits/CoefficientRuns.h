#pragma once
// New SplitsCoef values of History rows, gathered during a walk and written afterwards in
// runs of consecutive rowids, so that a stock's rows older than a split cost one statement
// instead of one per row.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/RegionalSettings.h"

namespace korvalin::db {
class Database;
}

namespace korvalin::splits {

class CoefficientRuns {
public:
    // Row `rowid` gets `value` (already rounded to single precision).
    void Add(std::int64_t rowid, double value);
    // Writes every value into History.SplitsCoef.
    void Apply(db::Database& db) const;
    size_t rowCount() const { return rows_; }

private:
    struct Run {
        std::int64_t first, last;
        double value;
    };
    std::vector<Run> runs_;
    size_t rows_ = 0;
};

// The first row of a walk whose coefficient, a product of split factors, is beyond single
// precision: stored it would be an infinity or a 0 and break every price of the stock.
class OutOfRangeCoefficient {
public:
    static bool OutOfRange(double coefficient);
    // Remembers the row unless an earlier one is remembered already.
    void Note(const std::string& symbol, std::int64_t rowid, double coefficient);
    bool found() const { return rowid_ != 0; }
    void clear() { rowid_ = 0; }
    // Rolls the command's changes back to `savepoint` and fails as an overflow naming the
    // stock and day; `factors` says where the factors come from.
    [[noreturn]] void Refuse(db::Database& db, const char* savepoint, const char* factors,
                             const RegionalSettings& rs) const;

private:
    std::string symbol_;
    std::int64_t rowid_ = 0;
    double coefficient_ = 0.0;
};

// A savepoint that rolls its changes back when the walk under it is left by an exception (a
// cancel at a progress step, a null price): the database's transaction commits as it closes,
// and without this History would keep a half-done change (events deleted, coefficients reset).
class SavepointGuard {
public:
    SavepointGuard(db::Database& db, const char* name);
    ~SavepointGuard();
    SavepointGuard(const SavepointGuard&) = delete;
    SavepointGuard& operator=(const SavepointGuard&) = delete;
    // The changes are whole: they stay.
    void Keep() { kept_ = true; }

private:
    db::Database& db_;
    std::string name_;
    bool kept_ = false;
};

}  // namespace korvalin::splits
