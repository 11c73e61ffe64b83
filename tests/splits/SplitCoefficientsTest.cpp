/*
 * Runs the split commands against History databases built by the tests and checks both the
 * coefficients stored and the list text produced. Events enter SplitsEvents through an estimation
 * or by plain SQL, the update multiplies them up into coefficients on the History rows, and the
 * list divides neighbouring coefficients to get the factors back. So the coefficients must be in
 * place before BuildSplitsList runs, and its text is then read from the session. The session's
 * ErrorPosition is set by successful runs too: 28 after the list, 29 after the update, 30 after
 * the removal.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SplitsTestSupport.h"
#include "db/Database.h"
#include "shell/Errors.h"
#include "splits/SplitCoefficients.h"
#include "splits/SplitEstimation.h"

namespace korvalin {
namespace {

using splits::BuildSplitsList;
using splits::EstimateSplits;
using splits::RemoveSplitsCoefficients;
using splits::UpdateSplitsCoefficients;
using test::AddStock;
using test::Coefficients;

const std::string kDots(53, '.');

// Builds the expected text around ready-made entry lines, with CR LF after every line, the last
// included. Without entries the two dotted lines follow each other directly.
std::string ListOf(const std::vector<std::string>& entries) {
    std::string text = "The list of the applied splits coefficients.\r\n" + kDots + "\r\n";
    for (const auto& e : entries) text += e + "\r\n";
    return text + kDots + "\r\nEnd of list.\r\n";
}

// The handle is local, so it is gone before the command under test opens the same file. A
// temporary table lives no longer than its connection, so statements that share one must come in a
// single call.
void Execute(const std::string& path, const std::string& sql) {
    db::Database db = db::Database::Open(path);
    db.execute(sql);
}

// Coefficients 4, 4, 2, 2, 1 from the oldest day to the newest.
std::vector<test::QuoteRow> TwoSplitStock(db::TypeCode type = db::TypeCode::Date) {
    // Volumes stay constant while the first stock's price halves after day 2 and again after day
    // 4. The estimation takes each halving as a factor 2, which from the newest day back gives 1,
    // 2, 2, 4, 4. PLAIN moves by 10 percent at most and gets no event.
    std::vector<test::QuoteRow> rows;
    AddStock(rows, "A_VERY_LONG_SYMBOL_NAME", {100, 100, 50, 50, 25}, {1000, 1000, 1000, 1000, 1000}, type);
    AddStock(rows, "PLAIN", {10, 11, 12}, {1, 1, 1}, type);
    return rows;
}

TEST(SplitsList, WithoutSplitsHasTitleDotsAndEndOnly) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    AddStock(rows, "AAA", {10, 11, 12}, {1, 1, 1});
    test::MakeHistoryDb(t.dbPath, rows);
    EXPECT_EQ(BuildSplitsList(t.s, t.dbPath), 0);
    EXPECT_EQ(t.s.SplitsListText, ListOf({}));
    EXPECT_EQ(t.s.ErrorPosition, 28);
}

// The entry lines for each trade date type: the symbol cut at 15 characters, the date text
// of its type cut at 13, the factor after one blank.
class SplitsListDateTypes : public ::testing::TestWithParam<std::tuple<db::TypeCode, const char*, const char*>> {};

// An entry stands on the last day before a change, newest first. Day 4 has 2 and day 5 has 1, so
// day 4 is listed with 2 / 1 = 2; day 2 has 4 and day 3 has 2, so day 2 is listed with 4 / 2 = 2.
TEST_P(SplitsListDateTypes, ListsOneEntryPerChangeOfTheCoefficient) {
    const auto [type, newerDate, olderDate] = GetParam();
    test::SplitsTestSession t;
    test::MakeHistoryDb(t.dbPath, TwoSplitStock(type), type);
    EstimateSplits(t.s, t.dbPath);
    EXPECT_EQ(BuildSplitsList(t.s, t.dbPath), 2);
    const std::string padding(29, ' ');
    EXPECT_EQ(t.s.SplitsListText,
              ListOf({"   A_VERY_LONG_SYM  " + std::string(newerDate) + "   2" + padding.substr(1),
                      "   A_VERY_LONG_SYM  " + std::string(olderDate) + "   2" + padding.substr(1)}));
    // Checks the parameters themselves: a date literal with a blank too few would otherwise look
    // like a fault of the list.
    for (const char* line : {newerDate, olderDate}) EXPECT_EQ(std::string(line).size(), 13u);
}

// A numeric date starts with a blank that counts towards its 13 characters: 1 blank, 8 digits, 4
// blanks.
INSTANTIATE_TEST_SUITE_P(All, SplitsListDateTypes,
                         ::testing::Values(std::tuple{db::TypeCode::Date, "1/4/2024     ", "1/2/2024     "},
                                           std::tuple{db::TypeCode::Double, " 20240104    ", " 20240102    "},
                                           std::tuple{db::TypeCode::Text, "D004         ", "D002         "}));

TEST(SplitsList, EntryLineIs65Characters) {
    // The fields add up as 3 blanks, 15 for the symbol, 2 blanks, 13 for the date, 3 blanks and 29
    // for the factor, 65 in all. Here 1.5 takes 3 of the 29 and 26 blanks fill the rest.
    const std::string line = splits::SplitsListEntry("ABC", db::Value::Date("2024-12-31"), 1.5, RegionalSettings{});
    EXPECT_EQ(line, "   ABC              12/31/2024      1.5" + std::string(26, ' '));
    EXPECT_EQ(line.size(), 65u);
    // A very short text date is padded with 11 blanks only.
    EXPECT_EQ(splits::SplitsListEntry("X", db::Value::Text("d"), 2, RegionalSettings{}).size(), 64u);
}

// The list is shown to people: its numbers, factors and numeric trade dates alike, carry
// the settings' decimal separator.
TEST(SplitsList, NumbersCarryTheUsersDecimalSeparator) {
    const struct {
        const char* locale;
        const char* numberDay;
        const char* dateDay;
    } cases[] = {
        {"en_US", "   ABC               20240105.5     0.3333333", "   ABC              12/31/2024      1.5"},
        {"de_DE", "   ABC               20240105,5     0,3333333", "   ABC              31.12.2024      1,5"},
    };
    // One third is shown with seven digits: its 9 characters and 20 blanks fill the same 29 places
    // as 1.5 and 26 blanks.
    for (const auto& c : cases) {
        const RegionalSettings rs = *RegionalSettings::Named(c.locale);
        EXPECT_EQ(splits::SplitsListEntry("ABC", db::Value::Number(20240105.5), 1.0 / 3, rs),
                  c.numberDay + std::string(20, ' '))
            << c.locale;
        EXPECT_EQ(splits::SplitsListEntry("ABC", db::Value::Date("2024-12-31"), 1.5, rs),
                  c.dateDay + std::string(26, ' '))
            << c.locale;
    }
}

// Removal resets History but keeps the two rows of SplitsEvents, and that is what makes it
// reversible: the update computes the same coefficients again from the events alone.
TEST(SplitCoefficients, RemoveThenViewThenUpdateRestores) {
    test::SplitsTestSession t;
    test::MakeHistoryDb(t.dbPath, TwoSplitStock());
    EstimateSplits(t.s, t.dbPath);
    const auto estimated = Coefficients(t.dbPath);
    // Coefficients leaves out rows that stand at 1, so four of the eight rows appear. The test
    // stops here if the estimation found nothing, since two empty results would later compare
    // equal.
    ASSERT_EQ(estimated.size(), 4u);
    BuildSplitsList(t.s, t.dbPath);
    const std::string estimatedList = t.s.SplitsListText;

    RemoveSplitsCoefficients(t.s, t.dbPath);
    EXPECT_EQ(t.s.ErrorPosition, 30);
    EXPECT_TRUE(Coefficients(t.dbPath).empty());
    EXPECT_EQ(test::Events(t.dbPath).size(), 2u);
    BuildSplitsList(t.s, t.dbPath);
    EXPECT_EQ(t.s.SplitsListText, ListOf({}));

    UpdateSplitsCoefficients(t.s, t.dbPath);
    EXPECT_EQ(t.s.ErrorPosition, 29);
    EXPECT_EQ(Coefficients(t.dbPath), estimated);
    BuildSplitsList(t.s, t.dbPath);
    EXPECT_EQ(t.s.SplitsListText, estimatedList);
}

TEST(SplitCoefficients, UpdateAppliesEditedEvents) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    AddStock(rows, "AAA", {10, 10, 10, 10, 10}, {1, 1, 1, 1, 1});
    AddStock(rows, "BBB", {10, 10, 10}, {1, 1, 1});
    test::MakeHistoryDb(t.dbPath, rows);
    // A factor 3 on a day without a row of AAA, 1.5 and 2 on days with rows, 5 on BBB's
    // newest day (changes only that row), 7 for a stock that does not exist.
    Execute(t.dbPath,
            "INSERT INTO SplitsEvents VALUES ('AAA', '2024-02-01', 3), ('AAA', '2024-01-04', 1.5), "
            "('AAA', '2024-01-02', 2), ('BBB', '2024-01-03', 5), ('ZZZ', '2024-01-02', 7)");
    // The result counts the rows of History, 5 + 3, not the five whose coefficient changes. Going
    // back from AAA's newest day, day 5 keeps 1, days 4 and 3 get 1.5, and days 2 and 1 get 1.5 *
    // 2 = 3.
    EXPECT_EQ(UpdateSplitsCoefficients(t.s, t.dbPath), 8);
    EXPECT_EQ(Coefficients(t.dbPath),
              (std::vector<std::string>{"AAA 1 3", "AAA 2 3", "AAA 3 1.5", "AAA 4 1.5", "BBB 3 5"}));
    BuildSplitsList(t.s, t.dbPath);
    // BBB has no entry: the list does not compare a stock's newest row, and BBB's older rows are
    // still at 1.
    EXPECT_EQ(t.s.SplitsListText,
              ListOf({splits::SplitsListEntry("AAA", db::Value::Date("2024-01-04"), 1.5, RegionalSettings{}),
                      splits::SplitsListEntry("AAA", db::Value::Date("2024-01-02"), 2, RegionalSettings{})}));
}

// Factors a user typed that have no exact binary form (1.1, 1.3) are listed as typed: the
// coefficients are single precision, and their quotients carry no more digits than that.
TEST(SplitsList, TypedFactorsAreListedAsTyped) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    AddStock(rows, "AAA", {10, 10, 10, 10, 10}, {1, 1, 1, 1, 1});
    test::MakeHistoryDb(t.dbPath, rows);
    Execute(t.dbPath,
            "INSERT INTO SplitsEvents VALUES ('AAA', '2024-01-04', CSng(1.1)), ('AAA', '2024-01-03', CSng(1.5)), "
            "('AAA', '2024-01-02', CSng(1.3))");
    // The stored coefficients are products: 1.1 on day 4, 1.1 * 1.5 = 1.65 on day 3 and 1.65 * 1.3
    // = 2.145 on days 2 and 1. The list must get 1.3 back from 2.145 / 1.65, although both were
    // rounded to single precision.
    UpdateSplitsCoefficients(t.s, t.dbPath);
    EXPECT_EQ(BuildSplitsList(t.s, t.dbPath), 3);
    const std::string padding(26, ' ');
    EXPECT_EQ(t.s.SplitsListText, ListOf({"   AAA              1/4/2024        1.1" + padding,
                                          "   AAA              1/3/2024        1.5" + padding,
                                          "   AAA              1/2/2024        1.3" + padding}));
}

TEST(SplitCoefficients, UpdateRefusesAFactorThatIsNotPositiveAndChangesNothing) {
    // 1e-50 and 1e39 are positive, but no single-precision factor: stored as 0 or infinity.
    for (const char* bad : {"0", "-2", "NULL", "'abc'", "1e-50", "1e39"}) {
        test::SplitsTestSession t;
        test::MakeHistoryDb(t.dbPath, TwoSplitStock());
        EstimateSplits(t.s, t.dbPath);
        const auto estimated = Coefficients(t.dbPath);
        Execute(t.dbPath, std::string("INSERT INTO SplitsEvents VALUES ('PLAIN', '2024-01-02', ") + bad + ")");
        try {
            UpdateSplitsCoefficients(t.s, t.dbPath);
            // ADD_FAILURE does not end the test, so the remaining factors are still tried after
            // one is wrongly accepted.
            ADD_FAILURE() << "factor " << bad << " was accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.description()).find("PLAIN on 1/2/2024"), std::string::npos) << e.description();
        }
        // The four coefficients of the other stock must survive and PLAIN must gain none, so a
        // refusal may not leave a half-applied update.
        EXPECT_EQ(Coefficients(t.dbPath), estimated) << bad;
    }
}

// Factors each within single precision whose product is not: History would get 0 (every
// older price divided by zero later) or an infinity. Refused, with History as it was.
TEST(SplitCoefficients, UpdateRefusesAProductBeyondSinglePrecisionAndChangesNothing) {
    for (const char* factor : {"1e30", "1e-30"}) {
        test::SplitsTestSession t;
        test::MakeHistoryDb(t.dbPath, TwoSplitStock());
        EstimateSplits(t.s, t.dbPath);
        const auto estimated = Coefficients(t.dbPath);
        // Day 2 alone is within range at 1e30; day 1 would need 1e30 * 1e30 = 1e60, far above the
        // single-precision limit of about 3.4e38. With 1e-30 the product 1e-60 would round to 0.
        // The error therefore names day 1, where the product leaves the range.
        Execute(t.dbPath, std::string("INSERT INTO SplitsEvents VALUES ('PLAIN', '2024-01-02', ") + factor +
                              "), ('PLAIN', '2024-01-01', " + factor + ")");
        try {
            UpdateSplitsCoefficients(t.s, t.dbPath);
            ADD_FAILURE() << "factors " << factor << " were applied";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), err::Overflow);
            EXPECT_NE(std::string(e.description()).find("PLAIN on 1/1/2024"), std::string::npos) << e.description();
        }
        EXPECT_EQ(Coefficients(t.dbPath), estimated) << factor;
        // Two estimated events and the two inserted ones: the refusal keeps the events as well, so
        // they can still be corrected.
        EXPECT_EQ(test::Events(t.dbPath).size(), 4u);
    }
}

// A History made by another tool without one of the columns a command reads: SQLite would
// read a missing "Name" as the text 'Name', so the command would walk zeros and report
// success.
TEST(SplitCoefficients, AMissingHistoryColumnFailsInsteadOfReadingText) {
    // Each command is paired with a column it reads. The lambdas drop the return values so that
    // both commands fit one function type.
    const std::pair<const char*, std::function<void(Session&, const std::string&)>> cases[] = {
        {"Volume", [](Session& s, const std::string& p) { EstimateSplits(s, p); }},
        {"SplitsCoef", [](Session& s, const std::string& p) { BuildSplitsList(s, p); }},
        {"TradeDate", [](Session& s, const std::string& p) { BuildSplitsList(s, p); }},
    };
    for (const auto& [column, command] : cases) {
        test::SplitsTestSession t;
        test::MakeHistoryDb(t.dbPath, TwoSplitStock());
        Execute(t.dbPath, std::string("ALTER TABLE History DROP COLUMN ") + column);
        try {
            command(t.s, t.dbPath);
            ADD_FAILURE() << "History without " << column << " was walked";
        } catch (const DbError& e) {
            // The message names the column with its table. SQLite never takes a qualified name for
            // a text, while a quoted name alone may fall back to one.
            EXPECT_NE(std::string(e.description()).find(std::string("no such column: History.") + column),
                      std::string::npos)
                << e.description();
        }
    }
}

TEST(SplitCoefficients, OutOfStorageOrderUpdateAndListMatchOrdered) {
    test::SplitsTestSession ordered, shuffled;
    // The coefficients are removed first, so the update has to compute them anew on the shuffled
    // rows instead of finding them there already.
    for (auto* t : {&ordered, &shuffled}) {
        test::MakeHistoryDb(t->dbPath, TwoSplitStock());
        EstimateSplits(t->s, t->dbPath);
        RemoveSplitsCoefficients(t->s, t->dbPath);
    }
    // Rowids 1 to 8 come out as 7, 3, 6, 2, 5, 1, 8, 4, which mixes the two stocks and their days.
    // Rowids 1 and 8 both give 5, and the second sort key settles their order.
    Execute(shuffled.dbPath,
            "CREATE TEMP TABLE Copy AS SELECT * FROM History; DELETE FROM History; "
            "INSERT INTO History SELECT * FROM Copy ORDER BY (rowid * 5) % 7, rowid");
    for (auto* t : {&ordered, &shuffled}) {
        UpdateSplitsCoefficients(t->s, t->dbPath);
        BuildSplitsList(t->s, t->dbPath);
    }
    EXPECT_EQ(Coefficients(shuffled.dbPath), Coefficients(ordered.dbPath));
    // Keeps the comparison above from passing on two empty results.
    EXPECT_EQ(Coefficients(ordered.dbPath).size(), 4u);
    EXPECT_EQ(shuffled.s.SplitsListText, ordered.s.SplitsListText);
}

}  // namespace
}  // namespace korvalin
