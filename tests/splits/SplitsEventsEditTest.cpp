/*
 * Checks how typed text becomes a row of SplitsEvents, and which input is refused with a message
 * instead. SetSplitsEvent and DeleteSplitsEvent get symbol and date as typed, together with the
 * regional settings, and read the date according to the type of the history's trade dates. The
 * tests then read the table back, since a refusal has to leave it as it was.
 */
#include <gtest/gtest.h>

#include "SplitsTestSupport.h"
#include "splits/SplitCoefficients.h"
#include "splits/SplitsEventsEdit.h"

namespace korvalin {
namespace {

using splits::DeleteSplitsEvent;
using splits::SetSplitsEvent;
using splits::UpdateSplitsCoefficients;

TEST(SplitsEventsEdit, SetChangesOrInsertsAndDeleteRemoves) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    test::AddStock(rows, "AAA", {10, 10, 10}, {1, 1, 1});
    test::MakeHistoryDb(t.dbPath, rows);
    const RegionalSettings de = *RegionalSettings::Named("de_DE");

    // The German settings read the day first and the comma as decimal separator; the table holds
    // the ISO date and a plain number. The ISO form of the date is accepted under the same
    // settings.
    auto r = SetSplitsEvent(t.dbPath, "AAA", "02.01.2024", "1,5", de);
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-02|1.5"}));
    // The same stock and day: the factor changes, no second row.
    r = SetSplitsEvent(t.dbPath, "AAA", "2024-01-02", "3", de);
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-02|3"}));

    // 1e39 is positive but exceeds single precision, so it gets the same message as 0 and -2.
    // 31.02.2024 has the right form but names no day of the calendar.
    for (const auto& [date, factor, message] :
         {std::tuple{"02.01.2024", "0", "The split factor must be a positive number."},
          std::tuple{"02.01.2024", "-2", "The split factor must be a positive number."},
          std::tuple{"02.01.2024", "1e39", "The split factor must be a positive number."},
          std::tuple{"31.02.2024", "2", "'31.02.2024' is not a date."}}) {
        r = SetSplitsEvent(t.dbPath, "AAA", date, factor, de);
        EXPECT_TRUE(r.refused) << date << " " << factor;
        EXPECT_EQ(r.message, message);
    }
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-02|3"}));

    EXPECT_EQ(DeleteSplitsEvent(t.dbPath, "AAA", "02.01.2024", de).rows, 1);
    // Deleting an event that is not there counts 0 rows and raises no error.
    EXPECT_EQ(DeleteSplitsEvent(t.dbPath, "AAA", "02.01.2024", de).rows, 0);
    EXPECT_TRUE(test::Events(t.dbPath).empty());
}

// The import trims every symbol and text date it reads: typed with blanks around them, an
// event would match no row of History and the update would pass it over without a word.
TEST(SplitsEventsEdit, BlanksAroundSymbolAndTextDateAreDroppedAndEmptyOnesRefused) {
    for (const db::TypeCode type : {db::TypeCode::Date, db::TypeCode::Text}) {
        test::SplitsTestSession t;
        std::vector<test::QuoteRow> rows;
        test::AddStock(rows, "AAA", {10, 10, 10}, {1, 1, 1}, type);
        test::MakeHistoryDb(t.dbPath, rows, type);
        const std::string day = test::DayText(2, type);
        const RegionalSettings rs;
        EXPECT_FALSE(SetSplitsEvent(t.dbPath, "  AAA ", " " + day + " ", "2", rs).refused);
        EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|" + day + "|2"}));
        UpdateSplitsCoefficients(t.session, t.dbPath);
        EXPECT_EQ(test::Coefficients(t.dbPath), (std::vector<std::string>{"AAA 1 2", "AAA 2 2"}));

        // The day is passed as a C string so that the tuples share one type, which the braced list
        // requires. A tab counts as a blank, and the date message quotes the text untrimmed.
        for (const auto& [symbol, date, message] :
             {std::tuple{"", day.c_str(), "The split event needs a stock symbol."},
              std::tuple{" \t ", day.c_str(), "The split event needs a stock symbol."},
              std::tuple{"AAA", "  ", "'  ' is not a date."}}) {
            const auto r = SetSplitsEvent(t.dbPath, symbol, date, "3", rs);
            EXPECT_TRUE(r.refused) << "[" << symbol << "] [" << date << "]";
            EXPECT_EQ(r.message, message);
            // Deletion checks symbol and date as setting does, so both answer with the same
            // message.
            EXPECT_EQ(DeleteSplitsEvent(t.dbPath, symbol, date, rs).message, message);
        }
        // Exactly one row goes: the refused calls above added none, and deletion drops the blanks
        // too.
        EXPECT_EQ(DeleteSplitsEvent(t.dbPath, " AAA", day + " ", rs).rows, 1);
        EXPECT_TRUE(test::Events(t.dbPath).empty());
    }
}

TEST(SplitsEventsEdit, NumericTradeDatesAreStoredAsNumbers) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    test::AddStock(rows, "AAA", {10, 10}, {1, 1}, db::TypeCode::Double);
    test::MakeHistoryDb(t.dbPath, rows, db::TypeCode::Double);
    // With numeric trade dates an ISO date is refused rather than converted; the day has to be
    // typed as its number, 20240101.
    EXPECT_TRUE(SetSplitsEvent(t.dbPath, "AAA", "2024-01-01", "2", RegionalSettings{}).refused);
    EXPECT_FALSE(SetSplitsEvent(t.dbPath, "AAA", "20240101", "2", RegionalSettings{}).refused);
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|20240101|2"}));
}

}  // namespace
}  // namespace korvalin
