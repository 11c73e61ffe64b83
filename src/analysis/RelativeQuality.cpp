// Quality indicators of one stock over the analysed rows a .. b (N displayed rows,
// n = b - a + 1), from the split-adjusted price P (column 2, gap-filled) and volume V
// (column 1). All computed in double from the 32-bit values, sums in row order, each
// rounded to 32-bit when stored:
//   Q1  trend polynomials taken for P minus 1 (1 when P has no energy)
//   Q2  P(a)                         Q3  100 (P(b) - Q2) / Q2
//   Q4  100 sqrt(s) / m, s = mean (P - L)^2 about the line L joining P(a) and P(b),
//       m = mean P; 0 unless s > 0 and m > 0
//   Q5  100, or 100 Q4 / (Q3 + Q4) when Q3 > 0
//   Q6  mean of P V                  Q7  100 (P(N) - Q2) / Q2
//   Q8  100 (P(N) - P(b)) / P(b) when N > b, else 0
//   Q9  100 (P(b) - Pmax) / Pmax     Q10 100 (P(b) - Pmin) / P(b)
//   Q12 mean V, or the mean over all N rows when that is 0
//   Q13 100 n slope / mean V of the regression of V on the row number (0 when undefined)
//   Q14 100 sqrt(variance of V) / mean V (0 when undefined)
// The other indicators stay 0 here.
#include "analysis/RelativeQuality.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "analysis/AnalysisRequest.h"
#include "analysis/ResultsSchema.h"
#include "analysis/TrendApproximation.h"
#include "db/Database.h"
#include "history/HistorySchema.h"
#include "setup/WorkingMatrices.h"
#include "shell/Errors.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

constexpr long kPositionOpenHistory = 8;
constexpr long kPositionEvaluate = 9;
constexpr long kPositionLoadRelative = 10;
constexpr long kPositionLoadQuality = 11;

std::string Num(long v) { return std::to_string(v); }

// INSERT INTO Relative(Symbol, DateNum, RelPrice, RelVolume) VALUES (?, ?, ?, ?)
std::string InsertRelativeSql() {
    using namespace results;
    return std::string("INSERT INTO ") + kRelative + "(" + kSymbol + ", " + kDateNum + ", " + kRelPrice + ", " +
           kRelVolume + ") VALUES (?, ?, ?, ?)";
}

// INSERT INTO Quality(Symbol, Q1, .. Q30) VALUES(?, .. ?)
std::string InsertQualitySql() {
    using namespace results;
    std::string sql = std::string("INSERT INTO ") + kQuality + "(" + kSymbol;
    for (int k = 1; k <= kQualityRows; ++k) sql += ", " + Q(k);
    sql += ") VALUES(?";
    for (int k = 1; k <= kQualityRows; ++k) sql += ", ?";
    return sql + ")";
}

void ClearWorkColumns(WorkingMatrices& m) {
    for (int c = 1; c <= kWorkColumnsCleared; ++c) ClearColumn(m, c);
}

// Writes the evaluated stock's rows and indicators; the work columns are cleared after.
// Relative takes its rows many to a statement: the per-statement cost of the engine is
// most of the time of millions of single-row inserts.
class StockWriter {
public:
    static constexpr int kBatchRows = 128;

    StockWriter() = default;
    StockWriter(db::Database& resultsDb, const AnalysisRequest& run, RelativeRowRanges& ranges)
        : results_(&resultsDb),
          run_(&run),
          ranges_(&ranges),
          relativeBatch_(resultsDb.prepare(BatchSql(kBatchRows))),
          quality_(resultsDb.prepare(InsertQualitySql())) {}

    void Finish(WorkingMatrices& m, const std::string& symbol) {
        const AnalysisWindows& w = run_->Windows;
        FillPriceGaps(m, w);
        const QualityValues q = ComputeStockQuality(m, *run_);
        const float* relPrice = m.SeriesMatrix.Column(kRelativePriceColumn);
        const float* relVolume = m.SeriesMatrix.Column(kRelativeVolumeColumn);
        const long rows = w.DayCount;
        auto bindRow = [&](db::Statement& st, int first, long r) {
            st.bindStatic(first, symbol);
            st.bind(first + 1, static_cast<std::int64_t>(w.DisplayFrom + r - 1));
            st.bind(first + 2, static_cast<double>(relPrice[r - 1]));
            st.bind(first + 3, static_cast<double>(relVolume[r - 1]));
        };
        long r = 1;
        for (; r + kBatchRows - 1 <= rows; r += kBatchRows) {
            for (int i = 0; i < kBatchRows; ++i) bindRow(relativeBatch_, 4 * i + 1, r + i);
            relativeBatch_.run();
        }
        if (const long rest = rows - r + 1; rest > 0) {
            // The rest of the stock's rows go in one statement as well; the stocks of a
            // window all have its row count, so that statement is prepared once.
            db::Statement& last = RestStatement(static_cast<int>(rest));
            for (int i = 0; i < rest; ++i) bindRow(last, 4 * i + 1, r + i);
            last.run();
        }
        if (rows > 0) {
            // The stock's rows were appended one after the other to a table nothing else writes.
            const std::int64_t last = results_->lastInsertRowid();
            ranges_->bySymbol[symbol] = {last - rows + 1, last};
        }
        // The relative prices also go straight into the stock's column, so that loading
        // them back from Relative can be skipped (LoadRelativeSeries).
        const int stockColumn = m.StockColumnBase + m.StockCount;
        std::copy(relPrice, relPrice + rows, m.SeriesMatrix.Column(stockColumn));
        m.SymbolNames[static_cast<std::size_t>(stockColumn)] = symbol;
        quality_.bindStatic(1, symbol);
        for (int k = 0; k < kQualityRows; ++k) quality_.bind(k + 2, static_cast<double>(q[static_cast<std::size_t>(k)]));
        quality_.run();
        ClearWorkColumns(m);
    }

private:
    static std::string BatchSql(int rows) {
        std::string sql = InsertRelativeSql();
        for (int i = 1; i < rows; ++i) sql += ", (?, ?, ?, ?)";
        return sql;
    }

    db::Statement& RestStatement(int rows) {
        if (rows != restRows_) {
            rest_ = results_->prepare(BatchSql(rows));
            restRows_ = rows;
        }
        return rest_;
    }

    db::Database* results_ = nullptr;
    const AnalysisRequest* run_ = nullptr;
    RelativeRowRanges* ranges_ = nullptr;
    db::Statement relativeBatch_;
    db::Statement rest_;
    int restRows_ = 0;
    db::Statement quality_;
};

}  // namespace

namespace {

// Runs one step of a stock's evaluation. An arithmetic failure names the stock: among
// thousands, "Division by zero (Q3)" alone does not say which quotes to look at.
template <class Step>
void ForStock(const std::string& symbol, Step&& step) {
    try {
        step();
    } catch (const ArithmeticError& e) {
        // The detail the failure was raised with, between the parentheses after the standard text.
        const std::string prefix = StandardErrorDescription(e.number()) + " (";
        const std::string& text = e.description();
        std::string detail;
        if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 && text.back() == ')')
            detail = text.substr(prefix.size(), text.size() - prefix.size() - 1) + ", ";
        throw ArithmeticError(e.number(), detail + "stock " + symbol);
    }
}

}  // namespace

void FillPriceGaps(WorkingMatrices& m, const AnalysisWindows& w) {
    float* p = m.SeriesMatrix.Column(kPriceColumn);
    const long n = w.DayCount;
    float last = 0.0f;
    for (long r = 0; r < n; ++r) {
        if (p[r] == 0.0f) p[r] = last;
        else if (p[r] > 0.0f) last = p[r];
    }
    last = 0.0f;
    for (long r = n - 1; r >= 0; --r) {
        if (p[r] == 0.0f) p[r] = last;
        else if (p[r] > 0.0f) last = p[r];
    }
}

QualityValues ComputeStockQuality(WorkingMatrices& m, const AnalysisRequest& run) {
    const AnalysisWindows& w = run.Windows;
    const long from = w.AnalyzeFrom, to = w.AnalyzeTo, rows = w.DayCount;
    const double n = static_cast<double>(to - from + 1);
    const float* pc = m.SeriesMatrix.Column(kPriceColumn);
    const float* vc = m.SeriesMatrix.Column(kVolumeColumn);
    auto P = [pc](long r) { return static_cast<double>(pc[r - 1]); };
    auto V = [vc](long r) { return static_cast<double>(vc[r - 1]); };

    std::array<double, kQualityRows + 1> q{};  // q[k] is Qk

    const float energy = AnalyzedInnerProduct(m, w, kPriceColumn, kPriceColumn);
    // Prices within the 32-bit range can still have squares beyond it: an infinite energy
    // stops the rule at the first polynomial, so any such stock would count as sleeping.
    if (std::isinf(energy)) throw ArithmeticError(err::Overflow, "Q1");
    const int taken =
        FitTrendTerms(m, w, run.TrendBasisColumn, run.TrendTermCount, run.TrendTolerance, kPriceColumn, 0);
    q[1] = energy > 0.0f ? taken - 1 : 1;

    q[2] = P(from);
    // The percentages are formed as written, left to right: 100 * difference, then divided.
    q[3] = CheckedDivide(100.0 * (P(to) - q[2]), q[2], "Q3");

    {
        // The line in the order it is written: P(a) + (r - a) * (P(b) - P(a)) / (b - a).
        const double rise = P(to) - P(from);
        const double run = static_cast<double>(to - from);
        if (run == 0.0) throw ArithmeticError(err::DivisionByZero, "Q4");
        double sumP = 0.0, sumD = 0.0;
        for (long r = from; r <= to; ++r) {
            const double line = P(from) + static_cast<double>(r - from) * rise / run;
            const double d = P(r) - line;
            sumP += P(r);
            sumD += d * d;
        }
        const double mean = sumP / n, s = sumD / n;
        q[4] = (s > 0.0 && mean > 0.0) ? 100.0 * std::sqrt(s) / mean : 0.0;
    }
    q[5] = q[3] > 0.0 ? 100.0 * q[4] / (q[3] + q[4]) : 100.0;
    {
        double money = 0.0;
        for (long r = from; r <= to; ++r) money += P(r) * V(r);
        q[6] = money / n;
    }
    q[7] = CheckedDivide(100.0 * (P(rows) - q[2]), q[2], "Q7");
    q[8] = rows > to ? CheckedDivide(100.0 * (P(rows) - P(to)), P(to), "Q8") : 0.0;
    {
        double high = P(from), low = P(from);
        for (long r = from; r <= to; ++r) {
            high = std::max(high, P(r));
            low = std::min(low, P(r));
        }
        q[9] = CheckedDivide(100.0 * (P(to) - high), high, "Q9");
        q[10] = CheckedDivide(100.0 * (P(to) - low), P(to), "Q10");
    }
    {
        double sumV = 0.0;
        for (long r = from; r <= to; ++r) sumV += V(r);
        q[12] = sumV / n;
        if (q[12] == 0.0) {
            double all = 0.0;
            for (long r = 1; r <= rows; ++r) all += V(r);
            q[12] = rows > 0 ? all / static_cast<double>(rows) : 0.0;
        }
    }
    {
        double sumR = 0.0, sumR2 = 0.0, sumV = 0.0, sumV2 = 0.0, sumRV = 0.0;
        for (long r = from; r <= to; ++r) {
            const double x = static_cast<double>(r);
            sumR += x;
            sumR2 += x * x;
            sumV += V(r);
            sumV2 += V(r) * V(r);
            sumRV += x * V(r);
        }
        const double meanR = sumR / n, meanV = sumV / n;
        const double var = sumR2 / n - meanR * meanR;
        const double cov = sumRV / n - meanV * meanR;
        q[13] = (var > 0.0 && meanV > 0.0) ? 100.0 * n * (cov / var) / meanV : 0.0;
        const double spread = sumV2 / n - meanV * meanV;
        q[14] = (spread > 0.0 && meanV > 0.0) ? 100.0 * std::sqrt(spread) / meanV : 0.0;
    }

    // A figure beyond the 32-bit range (the money volume of absurd quotes, or the factor of a
    // first price near 0) fails as an overflow here instead of being stored as an infinity.
    const float priceFactor = q[2] > 0.0 ? CheckedSingle(100.0 / q[2], "RelPrice") : 0.0f;
    const float volumeFactor = q[12] > 0.0 ? CheckedSingle(100.0 / q[12], "RelVolume") : 0.0f;
    AddScaledColumn(m, kRelativePriceColumn, priceFactor, kPriceColumn);
    AddScaledColumn(m, kRelativeVolumeColumn, volumeFactor, kVolumeColumn);

    QualityValues out{};
    for (int k = 1; k <= kQualityRows; ++k) {
        const std::string name = results::Q(k);
        out[static_cast<std::size_t>(k - 1)] = CheckedSingle(q[static_cast<std::size_t>(k)], name.c_str());
    }
    return out;
}

namespace {

// The streaming passes want their records in (Symbol, DateNum) order. The import writes
// History in that order and BuildRelativeAndQuality writes Relative so, so a pass first
// reads the rows as stored (no sort of millions of rows) and checks the order as it goes;
// at the first record out of order it starts again with the ORDER BY query. Either way
// the records are processed in the same order.
class KeyOrderCheck {
public:
    // False when the record comes before the previous one.
    bool Accept(const std::string& symbol, long dateNum) {
        if (have_ && (symbol < symbol_ || (symbol == symbol_ && dateNum < dateNum_))) return false;
        have_ = true;
        if (symbol != symbol_) symbol_ = symbol;
        dateNum_ = dateNum;
        return true;
    }

private:
    bool have_ = false;
    std::string symbol_;
    long dateNum_ = 0;
};

long CountRows(db::Database& db, const std::string& sql) {
    db::Statement count = db.prepare(sql);
    count.step();
    return static_cast<long>(count.columnInt(0));
}

}  // namespace

RelativePass BuildRelativeAndQuality(Session& s, const AnalysisRequest& run) {
    AnalysisState& a = s.Analysis;
    WorkingMatrices& m = a.Matrices;
    const AnalysisWindows& w = run.Windows;
    const TradingCalendar& calendar = run.Calendar;
    ClearWorkColumns(m);
    s.ErrorPosition = kPositionOpenHistory;

    db::Database history = db::Database::Open(run.HistoryDbPath);
    const std::string table = db::QuoteName(run.HistoryDbName.empty() ? history::kHistoryDbName : run.HistoryDbName);
    // Records after DisplayTo would be skipped anyway without ending a stock, so the
    // query leaves them out. A window over the whole calendar needs no condition (the
    // pass skips records outside the window itself).
    const bool wholeHistory = w.DisplayFrom <= calendar.lowerDateNum && w.DisplayTo >= calendar.upperDateNum &&
                              !calendar.TradeDateTexts.empty();
    const std::string select = " SELECT Symbol, DateNum, Price, Volume, SplitsCoef FROM " + table +
                               (wholeHistory ? std::string()
                                             : " WHERE DateNum>=" + Num(w.DisplayFrom) + " AND DateNum<=" + Num(w.DisplayTo));
    // The bar advances once per stock: counting the records first would cost a scan of
    // the whole table, as long as a third of the pass itself.
    const long progressTotal = calendar.HistorySymbolCount;
    // The records are asked for while History is opened: a query that cannot run fails there.
    db::Statement stored = history.prepare(select);
    ProgressBegin(s, progressTotal);

    s.ErrorPosition = kPositionEvaluate;
    RelativePass out;
    db::Database resultsDb = db::Database::Open(run.ResultsDbPath, db::OpenOptions{.journal = false});
    resultsDb.execute(results::kCreateQuality);
    resultsDb.execute(results::kCreateRelative);
    StockWriter writer(resultsDb, run, out.Rows);

    float* volume = m.SeriesMatrix.Column(kVolumeColumn);
    float* price = m.SeriesMatrix.Column(kPriceColumn);
    // One pass; false when the records turned out not to be in key order.
    auto pass = [&](db::Statement& records, bool checkOrder) {
        KeyOrderCheck order;
        m.StockCount = 0;
        std::string current;
        bool haveCurrent = false;  // a stock is being evaluated (an empty symbol is a symbol too)
        auto store = [&](long r) {
            const double coef = records.columnDouble(4);
            // A negative coefficient would turn prices and volumes negative, and they would then
            // count as missing quotes; like a zero (or empty) one it ends the pass.
            if (coef < 0.0) throw ArithmeticError(err::InvalidArgument, "SplitsCoef");
            volume[r - 1] = CheckedSingle(records.columnDouble(3) * coef, "Volume");
            price[r - 1] = CheckedSingle(CheckedDivide(records.columnDouble(2), coef, "SplitsCoef"), "Price");
        };
        std::string symbol;
        while (records.step()) {
            const long dateNum = static_cast<long>(records.columnInt(1));
            symbol = records.columnText(0);
            if (checkOrder && !order.Accept(symbol, dateNum)) return false;
            if (dateNum < w.DisplayFrom || dateNum > w.DisplayTo) continue;
            const long r = dateNum - w.DisplayFrom + 1;
            if (haveCurrent && symbol == current) {
                if (r < m.DayCapacity) ForStock(symbol, [&] { store(r); });
                continue;
            }
            if (haveCurrent) {
                ForStock(current, [&] { writer.Finish(m, current); });
                ProgressStep(s);
            }
            haveCurrent = false;
            // Beyond the capacity a symbol is not taken at all, so its records cannot
            // mix into the last stock taken.
            if (m.StockCount < m.StockCapacity) {
                ++m.StockCount;
                if (r < m.DayCapacity) ForStock(symbol, [&] { store(r); });
                current = symbol;
                haveCurrent = true;
            }
        }
        if (haveCurrent) ForStock(current, [&] { writer.Finish(m, current); });
        return true;
    };
    if (!pass(stored, true)) {
        stored = db::Statement();
        resultsDb.execute(std::string("DELETE FROM ") + results::kRelative);
        out.Rows.bySymbol.clear();
        resultsDb.execute(std::string("DELETE FROM ") + results::kQuality);
        ClearWorkColumns(m);
        ProgressBegin(s, progressTotal);
        db::Statement sorted = history.prepare(select + " ORDER BY Symbol, DateNum;  ");
        pass(sorted, false);
    }
    stored = db::Statement();
    writer = StockWriter();
    history.close();
    resultsDb.close();
    out.StockCount = m.StockCount;
    out.RelativePricesInMatrix = true;
    s.ui.ProcessEvents();
    ProgressEnd(s);
    return out;
}

void LoadRelativeSeries(Session& s, const AnalysisRequest& run, const std::string& columnName,
                        const RelativePass* pass) {
    WorkingMatrices& m = s.Analysis.Matrices;
    const AnalysisWindows& w = run.Windows;
    ProgressReset(s);
    s.ErrorPosition = kPositionLoadRelative;

    // The pass that wrote Relative left exactly these values in the stock columns.
    if (pass != nullptr && pass->RelativePricesInMatrix && columnName == results::kRelPrice) {
        m.StockCount = pass->StockCount;
        s.ui.ProcessEvents();
        ProgressEnd(s);
        return;
    }

    using namespace results;
    db::Database resultsDb = db::Database::Open(run.ResultsDbPath, db::OpenOptions{.journal = false});
    const std::string select = std::string("SELECT ") + kSymbol + ", " + db::QuoteName(columnName) + ", " + kDateNum +
                               " FROM " + kRelative + "  WHERE " + kRelative + "." + kDateNum +
                               " >=" + Num(w.DisplayFrom);
    const long recordCount = CountRows(resultsDb, "SELECT COUNT(*) FROM (" + select + ")");
    ProgressBegin(s, recordCount);

    auto load = [&](db::Statement& records, bool checkOrder) {
        KeyOrderCheck order;
        m.StockCount = 0;
        std::string current, symbol;
        bool taking = false;  // the current symbol has a column
        bool haveCurrent = false;
        float* column = nullptr;
        while (records.step()) {
            const long dateNum = static_cast<long>(records.columnInt(2));
            symbol = records.columnText(0);
            if (checkOrder && !order.Accept(symbol, dateNum)) return false;
            ProgressStep(s);
            if (dateNum < w.DisplayFrom || dateNum > w.DisplayTo) continue;
            const long r = dateNum - w.DisplayFrom + 1;
            const float value = static_cast<float>(records.columnDouble(1));
            if (haveCurrent && symbol == current) {
                if (taking && r < m.DayCapacity) column[r - 1] = value;
                continue;
            }
            taking = m.StockCount < m.StockCapacity;
            if (taking) {
                ++m.StockCount;
                const int c = m.StockColumnBase + m.StockCount;
                column = m.SeriesMatrix.Column(c);
                if (r < m.DayCapacity) column[r - 1] = value;
                m.SymbolNames[static_cast<std::size_t>(c)] = symbol;
            }
            current = symbol;
            haveCurrent = true;
        }
        return true;
    };
    db::Statement stored = resultsDb.prepare(select);
    if (!load(stored, true)) {
        stored = db::Statement();
        // Columns of stocks counted in the abandoned pass are rewritten in full below.
        ProgressBegin(s, recordCount);
        db::Statement sorted = resultsDb.prepare(select + " ORDER BY " + kSymbol + ", " + kDateNum + "; ");
        load(sorted, false);
    }
    stored = db::Statement();
    resultsDb.close();
    s.ui.ProcessEvents();
    ProgressEnd(s);
}

void LoadQualityMatrix(Session& s, const AnalysisRequest& run) {
    using namespace results;
    WorkingMatrices& m = s.Analysis.Matrices;
    ProgressReset(s);
    s.ErrorPosition = kPositionLoadQuality;

    // Symbol -> stock column; with equal symbols the last column wins.
    std::unordered_map<std::string, int> columnOf;
    for (int c = m.StockColumnBase + 1; c <= m.StockColumnBase + m.StockCount; ++c)
        columnOf[m.SymbolNames[static_cast<std::size_t>(c)]] = c;

    db::Database resultsDb = db::Database::Open(run.ResultsDbPath, db::OpenOptions{.journal = false});
    ProgressBegin(s, CountRows(resultsDb, std::string("SELECT COUNT(*) FROM ") + kQuality));
    db::Statement records =
        resultsDb.prepare(std::string("SELECT ") + kQuality + ".* FROM " + kQuality + " ORDER BY " + kSymbol + "; ");
    while (records.step()) {
        ProgressStep(s);
        const auto found = columnOf.find(records.columnText(0));
        if (found == columnOf.end()) continue;
        for (int k = 1; k <= kQualityRows; ++k)
            m.QualityMatrix(k, found->second) = static_cast<float>(records.columnDouble(k));
    }
    records = db::Statement();
    resultsDb.close();
    s.ui.ProcessEvents();
    ProgressEnd(s);
}

}  // namespace korvalin
