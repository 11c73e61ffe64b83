#include "splits/CoefficientRuns.h"

#include "db/Database.h"

namespace korvalin::splits {

void CoefficientRuns::Add(std::int64_t rowid, double value) {
    ++rows_;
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

}  // namespace korvalin::splits
