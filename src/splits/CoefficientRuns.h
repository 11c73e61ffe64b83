#pragma once
// New SplitsCoef values of History rows, gathered during a walk and written afterwards in
// runs of consecutive rowids, so that a stock's rows older than a split cost one statement
// instead of one per row.
#include <cstddef>
#include <cstdint>
#include <vector>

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

}  // namespace korvalin::splits
