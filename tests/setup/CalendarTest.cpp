/*
 * Builds small history databases in a temporary folder and checks what the session holds after
 * LoadCalendar has read them: the day range, the symbol count and the date texts. ResolveDay is
 * tested on top of that, so its test loads the calendar first. The matrix tests need no session;
 * they check how AllocateMatrices derives sizes from stocks and days, that it clears old contents,
 * and that column operations reach every row. Indices start at 1 throughout, which is why several
 * sizes are one larger than the count.
 */
#include <gtest/gtest.h>

#include "db/Database.h"
#include "setup/Calendar.h"
#include "setup/WorkingMatrices.h"
#include "shell/Session.h"
#include "support/HistoryFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"
#include "support/TestSession.h"

namespace korvalin {
namespace {

// Only sets the path; the database file does not exist until a test calls MakeHistoryDb. The
// missing-database test relies on that.
struct CalendarFixture : test::TestSession {
    CalendarFixture() {
        s.HistoryDbName = "History";
        s.HistoryDbPath = dir.file("History.mdb");
    }
    // A reference into the session, so values read through it after LoadCalendar are the loaded
    // ones.
    const TradingCalendar& calendar() const { return s.Analysis.Calendar; }
};

TEST(LoadCalendar, RangeSymbolsAndDateTexts) {
    CalendarFixture f;
    // Four rows but three symbols and three dates: AAA counts once, and the two rows of 2024-01-03
    // share DateNum 2. The quote inside B"B must survive the load as part of a symbol.
    test::MakeHistoryDb(f.s.HistoryDbPath, {{"AAA", "2024-01-02", 10, 100},
                                                  {"AAA", "2024-01-03", 11, 100},
                                                  {"B\"B", "2024-01-03", 12, 100},
                                                  {"CCC", "2024-01-04", 13, 100}});
    LoadCalendar(f.s);
    const TradingCalendar& c = f.calendar();
    EXPECT_FALSE(c.HistoryEmpty);
    EXPECT_EQ(c.lowerDateNum, 1);
    EXPECT_EQ(c.upperDateNum, 3);
    EXPECT_EQ(c.HistorySymbolCount, 3);
    // Three days, ten entries past the last day and the index 0 make 14, so the last valid index
    // is 13.
    ASSERT_EQ(c.TradeDateTexts.size(), 3u + 10u + 1u);
    EXPECT_EQ(c.TradeDateTexts[1], "1/2/2024");  // the short date of the regional settings
    EXPECT_EQ(c.TradeDateTexts[3], "1/4/2024");
    for (size_t i = 4; i <= 13; ++i) EXPECT_EQ(c.TradeDateTexts[i], "empty date") << i;
    // ErrorPosition keeps the last step reached: 5 after a complete load, 1 when the database
    // cannot be opened.
    EXPECT_EQ(f.s.ErrorPosition, 5);
}

TEST(LoadCalendar, LowestDateNumZeroCountsAsOneAndMissingDaysShowEmptyDate) {
    CalendarFixture f;
    test::MakeHistoryDb(f.s.HistoryDbPath,
                        {{"AAA", "2024-01-02", 10, 100}, {"AAA", "2024-01-03", 11, 100}, {"AAA", "2024-01-04", 12, 100}});
    {
        // The inner block closes this connection before LoadCalendar reads the file.
        auto db = db::Database::Open(f.s.HistoryDbPath);
        // Only History is shifted; TradeDates keeps its numbers. That is why day 1 still shows
        // 1/2/2024 below, although the row now numbered 1 was traded on 2024-01-03.
        db.execute("UPDATE History SET DateNum = DateNum - 1");  // 0, 1, 2
        db.execute("DELETE FROM TradeDates WHERE DateNum = 2");  // day 2 without a date row
    }
    LoadCalendar(f.s);
    EXPECT_EQ(f.calendar().lowerDateNum, 1);
    EXPECT_EQ(f.calendar().upperDateNum, 2);
    EXPECT_EQ(f.calendar().TradeDateTexts[1], "1/2/2024");
    EXPECT_EQ(f.calendar().TradeDateTexts[2], "empty date");
}

TEST(LoadCalendar, NumericAndTextTradeDates) {
    {
        CalendarFixture f;
        // The column type decides how a date becomes text: a Double is formatted as a whole
        // number, so 20240103.6 turns into 20240104.
        test::MakeHistoryDb(f.s.HistoryDbPath, {{"AAA", "20240102", 10, 100}, {"AAA", "20240103.6", 11, 100}},
                            db::TypeCode::Double);
        LoadCalendar(f.s);
        EXPECT_EQ(f.calendar().TradeDateTexts[1], "20240102");  // eight digits, no separators
        EXPECT_EQ(f.calendar().TradeDateTexts[2], "20240104");  // the format "0" rounds
    }
    {
        CalendarFixture f;
        // Text dates are taken over as they stand, even when they are no date at all.
        test::MakeHistoryDb(f.s.HistoryDbPath, {{"AAA", "day one", 10, 100}}, db::TypeCode::Text);
        LoadCalendar(f.s);
        EXPECT_EQ(f.calendar().TradeDateTexts[1], "day one");
    }
}

TEST(LoadCalendar, EmptyHistoryIsMarked) {
    CalendarFixture f;
    test::MakeHistoryDb(f.s.HistoryDbPath, {});
    LoadCalendar(f.s);
    // The flag is needed because the range 1 to 1 looks just like a history of one day.
    EXPECT_TRUE(f.calendar().HistoryEmpty);
    EXPECT_EQ(f.calendar().lowerDateNum, 1);
    EXPECT_EQ(f.calendar().upperDateNum, 1);
    EXPECT_EQ(f.calendar().HistorySymbolCount, 0);
}

TEST(LoadCalendar, MissingDatabaseFailsWithPositionOne) {
    CalendarFixture f;
    EXPECT_THROW(LoadCalendar(f.s), Error);
    EXPECT_EQ(f.s.ErrorPosition, 1);
}

TEST(WorkingMatrices, CapacitiesAreLimitedTo30000) {
    WorkingMatrices m;
    // Each capacity is the requested count plus 10, held at 30000: 29995 stocks would give 30005
    // and are cut, 5 days give 15.
    AllocateMatrices(m, 29995, 5);
    EXPECT_EQ(m.StockCapacity, 30000);
    EXPECT_EQ(m.DayCapacity, 15);
    // 180 columns come on top of the stock capacity, 30000 + 180, and the limit does not apply to
    // them. SymbolNames has one entry more for the unused index 0.
    EXPECT_EQ(m.SeriesMatrix.columns(), 30180);
    EXPECT_EQ(m.QualityMatrix.rows(), 30);
    EXPECT_EQ(m.SymbolNames.size(), 30181u);
    // The same object is allocated again with the roles swapped, so the stock side must also
    // shrink, to 3 + 10 = 13.
    AllocateMatrices(m, 3, 29995);
    EXPECT_EQ(m.DayCapacity, 30000);
    EXPECT_EQ(m.StockCapacity, 13);
    EXPECT_EQ(m.SeriesMatrix.rows(), 30000);
}

TEST(WorkingMatrices, AllocationClearsWhatAnEarlierRunLeft) {
    WorkingMatrices m;
    AllocateMatrices(m, 2, 5);
    // Two stocks and five days give 15 rows and 12 + 180 = 192 columns, so all these marks lie
    // inside the arrays.
    m.SeriesMatrix(3, 182) = 7.0f;
    m.QualityMatrix(23, 181) = 2.0f;
    m.SymbolNames[181] = "AAA";
    m.StockFlags[182] = kFlagExcluded;
    m.StockCount = 2;
    // The sizes are the same as before; a plain resize would keep the old values, so this passes
    // only if the contents are reset.
    AllocateMatrices(m, 2, 5);
    for (int c = 1; c <= m.SeriesMatrix.columns(); ++c) {
        for (int r = 1; r <= m.SeriesMatrix.rows(); ++r) ASSERT_EQ(m.SeriesMatrix(r, c), 0.0f);
        for (int k = 1; k <= 30; ++k) ASSERT_EQ(m.QualityMatrix(k, c), 0.0f);
        ASSERT_EQ(m.SymbolNames[static_cast<size_t>(c)], "");
        ASSERT_EQ(m.StockFlags[static_cast<size_t>(c)], 0);
    }
    EXPECT_EQ(m.StockCount, 0);
}

TEST(WorkingMatrices, ColumnOperationsCoverTheMarginRows) {
    WorkingMatrices m;
    AllocateMatrices(m, 1, 5);  // 15 rows: 5 displayed, 10 margin
    const int rows = m.DayCapacity;
    for (int r = 1; r <= rows; ++r) {
        m.SeriesMatrix(r, 1) = static_cast<float>(r);
        m.SeriesMatrix(r, 2) = 0.5f;
    }
    // Target column, factor, source column: column 2 gains 0.1 times column 1. Row 15, the last
    // margin row, becomes 15 * 0.1 + 0.5 = 2. The comparison is exact, without a tolerance.
    AddScaledColumn(m, 2, 0.1f, 1);
    for (int r = 1; r <= rows; ++r) EXPECT_EQ(m.SeriesMatrix(r, 2), static_cast<float>(r) * 0.1f + 0.5f) << r;
    CopyColumn(m, 3, 2);
    EXPECT_EQ(m.SeriesMatrix(rows, 3), m.SeriesMatrix(rows, 2));
    ClearColumn(m, 2);
    for (int r = 1; r <= rows; ++r) EXPECT_EQ(m.SeriesMatrix(r, 2), 0.0f);
    // Clearing column 2 must leave its neighbour untouched.
    EXPECT_EQ(m.SeriesMatrix(rows, 1), static_cast<float>(rows));
}

}  // namespace
}  // namespace korvalin

namespace korvalin {
namespace {

// A day text resolves to a DateNum of the history, or to the trading day a date stands
// for (the first one after it for FROM, the last one before it for TO); a text that is
// no day of any kind is told apart from a day outside the history.
TEST(ResolveDay, DateNumsAndTradeDates) {
    CalendarFixture f;
    // Trading days 2024-01-02, 01-03, 01-05 (DateNum 1 to 3): the 4th is no trading day.
    test::MakeHistoryDb(f.s.HistoryDbPath, {{"AAA", "2024-01-02", 10, 100},
                                                  {"AAA", "2024-01-03", 11, 100},
                                                  {"AAA", "2024-01-05", 12, 100}});
    LoadCalendar(f.s);
    // The 4th lies between two trading days, so FROM gives 3 (the 5th) and TO gives 2 (the 3rd). A
    // date with no trading day on the wanted side gives 0 but stays readable, while the number 4,
    // beyond the last DateNum, counts as unreadable. Callers therefore need both fields to tell
    // the cases apart.
    const struct {
        const char* text;
        bool from;
        long dateNum;
        bool readable;
    } cases[] = {
        {"2", true, 2, true},              {"3", false, 3, true},
        {"2024-01-03", true, 2, true},     {"1/3/2024", false, 2, true},
        {"2024-01-04", true, 3, true},     {"2024-01-04", false, 2, true},
        {"2023-12-01", false, 0, true},    {"2024-02-01", true, 0, true},
        {"4", true, 0, false},             {"1/32/2024", true, 0, false},
        {"", false, 0, false},
    };
    for (const auto& c : cases) {
        const ResolvedDay day = ResolveDay(f.s, c.text, c.from);
        EXPECT_EQ(day.dateNum, c.dateNum) << c.text << (c.from ? " from" : " to");
        EXPECT_EQ(day.readable, c.readable) << c.text << (c.from ? " from" : " to");
    }
}

}  // namespace
}  // namespace korvalin
