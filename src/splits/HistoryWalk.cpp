#include "splits/HistoryWalk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <string_view>
#include <thread>

#include "db/Database.h"
#include "db/RowVisitor.h"
#include "history/HistorySchema.h"

namespace korvalin::splits {

namespace {

// A column named with its table: SQLite takes an unknown bare "Name" for the text 'Name',
// so a History without one of the columns would be walked as if every value were 0.
std::string Column(const std::string& name) {
    return db::QuoteName(history::kHistory) + "." + db::QuoteName(name);
}

std::string SelectList(const WalkSpec& spec) {
    std::string sql = "SELECT rowid, " + Column(history::kSymbol) + ", " + Column(spec.dayColumn);
    for (const auto& c : spec.valueColumns) sql += ", " + Column(c);
    return sql + " FROM " + db::QuoteName(history::kHistory);
}

WalkRow ReadRow(const db::Statement& st, size_t valueCount) {
    WalkRow row;
    row.rowid = st.columnInt(0);
    if (valueCount > 0) {
        row.aNull = st.columnIsNull(3);
        row.a = row.aNull ? 0.0 : st.columnDouble(3);
    }
    if (valueCount > 1) {
        row.bNull = st.columnIsNull(4);
        row.b = row.bNull ? 0.0 : st.columnDouble(4);
    }
    return row;
}

bool WalkSorted(db::Database& db, const WalkSpec& spec, const WalkVisitor& visit) {
    db::Statement st = db.prepare(SelectList(spec) + " ORDER BY " + Column(history::kSymbol) + " ASC, " +
                                  Column(spec.dayColumn) + " DESC");
    std::string previous;
    bool first = true;
    while (st.step()) {
        const bool symbolNull = st.columnIsNull(1);
        std::string symbol = st.columnText(1);
        const bool newStock = first || symbolNull || symbol != previous;
        first = false;
        visit(symbol, newStock, ReadRow(st, spec.valueColumns.size()));
        previous = std::move(symbol);
    }
    return true;
}

// The day column's value as SQLite orders it: storage class (1 number, 2 text), then value.
struct DayKey {
    int rank = 0;
    double number = 0.0;
    std::string text;
};

bool WalkStorageOrder(db::Database& db, const WalkSpec& spec, const WalkVisitor& visit) {
    // This scan reads every row of History, so it compares the symbol and the day in place
    // (text views of the row) instead of copying them into values.
    db::Statement st = db.prepare(SelectList(spec) + " ORDER BY rowid");
    const size_t valueCount = spec.valueColumns.size();

    std::string symbol;
    DayKey last;
    std::vector<WalkRow> rows;  // the current stock, oldest first
    auto flush = [&] {
        for (size_t i = rows.size(); i-- > 0;) visit(symbol, i + 1 == rows.size(), rows[i]);
        rows.clear();
    };
    while (st.step()) {
        // The storage classes first: reading a column as text converts a number in place.
        const db::StorageClass symbolClass = st.columnStorageClass(1), dayClass = st.columnStorageClass(2);
        if (symbolClass == db::StorageClass::Null || dayClass == db::StorageClass::Null ||
            dayClass == db::StorageClass::Blob)
            return false;
        const std::string_view current = st.columnTextView(1);
        DayKey day;
        day.rank = dayClass == db::StorageClass::Text ? 2 : 1;
        bool newStock = rows.empty() || current != symbol;
        if (newStock && !rows.empty() && current < std::string_view(symbol)) return false;
        if (day.rank == 1) {
            day.number = st.columnDouble(2);
        }
        if (!newStock) {
            // Within a stock the day must not go back.
            if (day.rank < last.rank) return false;
            if (day.rank == last.rank) {
                if (day.rank == 1 ? day.number < last.number : st.columnTextView(2) < last.text) return false;
            }
        } else {
            flush();
            symbol.assign(current);
        }
        last.rank = day.rank;
        last.number = day.number;
        if (day.rank == 2) last.text.assign(st.columnTextView(2));
        rows.push_back(ReadRow(st, valueCount));
    }
    flush();
    return true;
}

// The day of the current row, compared in place.
struct DayView {
    int rank = 0;
    double number = 0.0;
    std::string_view text;
};

bool DayBefore(const DayView& day, const DayKey& last) {
    if (day.rank != last.rank) return day.rank < last.rank;
    return day.rank == 1 ? day.number < last.number : day.text < std::string_view(last.text);
}

void Keep(DayKey& key, const DayView& day) {
    key.rank = day.rank;
    key.number = day.number;
    if (day.rank == 2) key.text.assign(day.text);
}

// Rows of one stock in a row with the same non-null value, as met oldest first. A walk
// newest first meets the run at its newest row; `second` is the run's next older row,
// which takes that place when the newest row is the stock's own newest row.
struct Run {
    double value = 0.0;
    std::int64_t newest = 0;
    std::int64_t second = 0;
    bool single = true;
};

void AddValue(std::vector<Run>& runs, double value, std::int64_t rowid) {
    if (!runs.empty() && runs.back().value == value) {
        Run& run = runs.back();
        run.second = run.newest;
        run.newest = rowid;
        run.single = false;
    } else {
        runs.push_back({value, rowid, 0, true});
    }
}

// A stock's rows inside one rowid range.
struct Segment {
    std::string symbol;
    DayKey firstDay, lastDay;
    std::int64_t lastRowid = 0;
    std::vector<Run> runs;  // oldest first
};

struct RangeScan {
    std::int64_t from = 0, to = 0;  // rowids, both included
    std::vector<Segment> segments;
    bool ordered = true;
    std::exception_ptr failure;
};

constexpr const char* kVisitFunction = "KorvalinVisitHistoryRow";

// How often a range worker tells the lead thread how far it got.
constexpr long kRowsPerReport = 8192;

// Reads one rowid range on a connection of its own, checking the order inside it. The rows
// are visited inside SQLite (a function in the WHERE clause that lets none out): handing
// each row out would cost as much again as reading it.
void ScanRange(const std::string& path, const std::string& sql, RangeScan& out, std::atomic<long>& rowsRead,
               std::atomic<bool>& stop) {
    try {
        // A small cache: the scan reads every page once, and eight scans share the machine.
        db::Database db = db::Database::Open(path, db::OpenOptions{.readOnly = true, .cacheKiB = 2048});
        long pending = 0;
        db::RowVisitor visitor(db, kVisitFunction, 4, [&](std::span<const db::ArgView> row) {
            if (++pending == kRowsPerReport) {
                rowsRead += pending;
                pending = 0;
                if (stop) return false;  // another range failed: the result is discarded anyway
            }
            const db::StorageClass symbolClass = row[1].type(), dayClass = row[2].type();
            if (symbolClass == db::StorageClass::Null || dayClass == db::StorageClass::Null ||
                dayClass == db::StorageClass::Blob) {
                out.ordered = false;
                return false;
            }
            const std::string_view symbol = row[1].text();
            DayView day;
            day.rank = dayClass == db::StorageClass::Text ? 2 : 1;
            if (day.rank == 1)
                day.number = row[2].number();
            else
                day.text = row[2].text();
            if (out.segments.empty() || symbol != out.segments.back().symbol) {
                if (!out.segments.empty() && symbol < std::string_view(out.segments.back().symbol)) {
                    out.ordered = false;
                    return false;
                }
                Segment& segment = out.segments.emplace_back();
                segment.symbol.assign(symbol);
                Keep(segment.firstDay, day);
            } else if (DayBefore(day, out.segments.back().lastDay)) {
                out.ordered = false;
                return false;
            }
            Segment& segment = out.segments.back();
            Keep(segment.lastDay, day);
            segment.lastRowid = row[0].integer();
            if (!row[3].isNull()) AddValue(segment.runs, row[3].number(), segment.lastRowid);
            return true;
        });
        db::Statement st = db.prepare(sql);
        st.bind(1, out.from);
        st.bind(2, out.to);
        visitor.run(st);
        rowsRead += pending;
        if (!out.ordered) stop = true;
        db.close();
    } catch (...) {
        out.failure = std::current_exception();
        stop = true;
    }
}

// The changes a newest-first walk meets in one whole stock.
void AppendChanges(Segment& stock, double initial, std::vector<ValueChange>& changes) {
    // The stock's newest row never counts: its run starts at the next older row.
    if (!stock.runs.empty() && stock.runs.back().newest == stock.lastRowid) {
        Run& run = stock.runs.back();
        if (run.single)
            stock.runs.pop_back();
        else
            run.newest = run.second;
    }
    double previous = initial;
    for (auto run = stock.runs.rbegin(); run != stock.runs.rend(); ++run) {
        if (run->value == previous) continue;
        changes.push_back({stock.symbol, run->newest, run->value, previous});
        previous = run->value;
    }
}

// Joins `next` to the same stock's rows before it; false when its first row goes back in time.
bool Continue(Segment& stock, Segment& next) {
    DayView first{next.firstDay.rank, next.firstDay.number, next.firstDay.text};
    if (DayBefore(first, stock.lastDay)) return false;
    // Runs of the same value on both sides of the border stay apart: the walk meets the
    // second one as no change.
    stock.runs.insert(stock.runs.end(), next.runs.begin(), next.runs.end());
    stock.lastDay = std::move(next.lastDay);
    stock.lastRowid = next.lastRowid;
    return true;
}

// History's first and last rowid; nullopt when it is empty. Each is one look-up in the
// table's tree; min() and max() in one statement would read the whole table.
std::optional<std::pair<std::int64_t, std::int64_t>> RowidBounds(db::Database& db) {
    const std::string from = " FROM " + db::QuoteName(history::kHistory);
    db::Statement first = db.prepare("SELECT min(rowid)" + from), last = db.prepare("SELECT max(rowid)" + from);
    first.step();
    last.step();
    if (first.columnIsNull(0)) return std::nullopt;
    return std::pair{first.columnInt(0), last.columnInt(0)};
}

}  // namespace

long HistoryRowidSpan(db::Database& db) {
    const auto bounds = RowidBounds(db);
    if (!bounds) return 0;
    const auto span = static_cast<std::uint64_t>(bounds->second) - static_cast<std::uint64_t>(bounds->first);
    return static_cast<long>(std::min<std::uint64_t>(span, std::numeric_limits<long>::max() - 1) + 1);
}

unsigned ScanThreads(long rows) {
    constexpr long kRowsPerThread = 250000;
    const unsigned cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    return static_cast<unsigned>(std::clamp<long>(rows / kRowsPerThread, 1, cores));
}

std::optional<std::vector<ValueChange>> ValueChangesInStorageOrder(db::Database& db, const WalkSpec& spec,
                                                                   double initial, unsigned threads,
                                                                   const RowsRead& rowsRead) {
    // Reading the bounds takes db's shared lock, which it keeps until it closes: no writer
    // can commit while the ranges are read on other connections.
    std::vector<ValueChange> changes;
    const auto bounds = RowidBounds(db);
    if (!bounds) return changes;
    const auto [low, high] = *bounds;

    // Equal rowid ranges (the import numbers the rows densely); unsigned arithmetic spans
    // the whole range of rowids.
    threads = std::max(1u, threads);
    const unsigned __int128 span =
        static_cast<unsigned __int128>(static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low)) + 1;
    std::vector<RangeScan> ranges;
    for (unsigned i = 0; i < threads; ++i) {
        const auto begin = static_cast<std::uint64_t>(span * i / threads);
        const auto end = static_cast<std::uint64_t>(span * (i + 1) / threads);
        if (begin == end) continue;
        RangeScan& range = ranges.emplace_back();
        range.from = static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + begin);
        range.to = static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + end - 1);
    }

    std::string sql = "SELECT 1 FROM " + db::QuoteName(history::kHistory) + " WHERE rowid BETWEEN ?1 AND ?2 AND " +
                      kVisitFunction + "(rowid, " + Column(history::kSymbol) + ", " + Column(spec.dayColumn) + ", " +
                      Column(spec.valueColumns.at(0)) + ") ORDER BY rowid";
    std::atomic<long> read{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finishedOne;
    size_t finished = 0;
    {
        std::vector<std::jthread> workers;  // joined on every way out of this block
        for (RangeScan& range : ranges)
            workers.emplace_back([&, path = db.path()] {
                ScanRange(path, sql, range, read, stop);
                const std::lock_guard lock(mutex);
                ++finished;
                finishedOne.notify_one();
            });
        // A failure on this thread (the progress) stops the workers before they are joined.
        struct StopOnFailure {
            std::atomic<bool>& stop;
            int exceptions = std::uncaught_exceptions();
            ~StopOnFailure() {
                if (std::uncaught_exceptions() > exceptions) stop = true;
            }
        } stopOnFailure{stop};
        // Progress from this thread only: the workers do not touch the session.
        long reported = 0;
        std::unique_lock lock(mutex);
        while (finished < ranges.size()) {
            finishedOne.wait_for(lock, std::chrono::milliseconds(20));
            lock.unlock();
            const long now = read;
            if (rowsRead && now > reported) rowsRead(now - reported);
            reported = now;
            lock.lock();
        }
        lock.unlock();
        const long now = read;
        if (rowsRead && now > reported) rowsRead(now - reported);
    }

    for (const RangeScan& range : ranges)
        if (range.failure) std::rethrow_exception(range.failure);
    for (const RangeScan& range : ranges)
        if (!range.ordered) return std::nullopt;

    // Joins the ranges in rowid order: a stock may run over several of them, and the order
    // must hold across each border too.
    std::optional<Segment> stock;
    for (RangeScan& range : ranges) {
        for (Segment& segment : range.segments) {
            if (stock && segment.symbol == stock->symbol) {
                if (!Continue(*stock, segment)) return std::nullopt;
                continue;
            }
            if (stock) {
                if (segment.symbol < stock->symbol) return std::nullopt;
                AppendChanges(*stock, initial, changes);
            }
            stock = std::move(segment);
        }
        range.segments.clear();
    }
    if (stock) AppendChanges(*stock, initial, changes);
    return changes;
}

bool WalkHistory(db::Database& db, const WalkSpec& spec, WalkMode mode, const WalkVisitor& visit) {
    return mode == WalkMode::Sorted ? WalkSorted(db, spec, visit) : WalkStorageOrder(db, spec, visit);
}

}  // namespace korvalin::splits
