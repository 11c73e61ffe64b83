#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "SplitsTestSupport.h"
#include "db/Database.h"
#include "splits/SplitCoefficients.h"
#include "splits/SplitsEventsTable.h"

namespace korvalin {
namespace {

using splits::CellEdit;
using splits::DeleteSplitsEvent;
using splits::EventsRow;
using splits::SetSplitsEvent;
using splits::SplitsEventsTable;
using splits::UpdateSplitsCoefficients;
using Outcome = CellEdit::Outcome;

// A History.mdb with stock AAA on three days and the given rows of SplitsEvents.
std::string MakeEventsDb(test::SplitsTestSession& t, db::TypeCode type,
                         const std::vector<std::vector<db::Value>>& events) {
    std::vector<test::QuoteRow> rows;
    test::AddStock(rows, "AAA", {30, 20, 15}, {10, 10, 10}, type);
    test::MakeHistoryDb(t.dbPath, rows, type);
    db::Database db = db::Database::Open(t.dbPath);
    for (const auto& e : events) db.execute("INSERT INTO SplitsEvents VALUES (?, ?, ?)", e);
    db.close();
    return t.dbPath;
}

// The storage class and value of one column of the first row of SplitsEvents.
std::pair<std::string, db::Value> StoredCell(const std::string& path, const char* column) {
    db::Database db = db::Database::Open(path);
    auto r = db.query(std::string("SELECT typeof(") + column + "), " + column + " FROM SplitsEvents ORDER BY rowid");
    return {r.field(0).asText(), r.field(1)};
}

TEST(SplitsEventsEdit, SetChangesOrInsertsAndDeleteRemoves) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    test::AddStock(rows, "AAA", {10, 10, 10}, {1, 1, 1});
    test::MakeHistoryDb(t.dbPath, rows);
    const RegionalSettings de = *RegionalSettings::Named("de_DE");

    auto r = SetSplitsEvent(t.dbPath, "AAA", "02.01.2024", "1,5", de);
    EXPECT_FALSE(r.refused);
    EXPECT_TRUE(r.tradingDay);
    // No quote of the stock that day: stored all the same, but said.
    r = SetSplitsEvent(t.dbPath, "AAA", "05.01.2024", "2", de);
    EXPECT_FALSE(r.refused);
    EXPECT_FALSE(r.tradingDay);
    EXPECT_FALSE(SetSplitsEvent(t.dbPath, "BBB", "02.01.2024", "2", de).tradingDay);
    EXPECT_EQ(test::Events(t.dbPath),
              (std::vector<std::string>{"AAA|2024-01-02|1.5", "AAA|2024-01-05|2", "BBB|2024-01-02|2"}));
    EXPECT_EQ(DeleteSplitsEvent(t.dbPath, "AAA", "05.01.2024", de).rows, 1);
    EXPECT_EQ(DeleteSplitsEvent(t.dbPath, "BBB", "02.01.2024", de).rows, 1);
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-02|1.5"}));
    // The same stock and day: the factor changes, no second row.
    r = SetSplitsEvent(t.dbPath, "AAA", "2024-01-02", "3", de);
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-02|3"}));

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
        UpdateSplitsCoefficients(t.s, t.dbPath);
        EXPECT_EQ(test::Coefficients(t.dbPath), (std::vector<std::string>{"AAA 1 2", "AAA 2 2"}));

        for (const auto& [symbol, date, message] :
             {std::tuple{"", day.c_str(), "The split event needs a stock symbol."},
              std::tuple{" \t ", day.c_str(), "The split event needs a stock symbol."},
              std::tuple{"AAA", "  ", "'  ' is not a date."}}) {
            const auto r = SetSplitsEvent(t.dbPath, symbol, date, "3", rs);
            EXPECT_TRUE(r.refused) << "[" << symbol << "] [" << date << "]";
            EXPECT_EQ(r.message, message);
            EXPECT_EQ(DeleteSplitsEvent(t.dbPath, symbol, date, rs).message, message);
        }
        EXPECT_EQ(DeleteSplitsEvent(t.dbPath, " AAA", day + " ", rs).rows, 1);
        EXPECT_TRUE(test::Events(t.dbPath).empty());
    }
}

TEST(SplitsEventsEdit, NumericTradeDatesAreStoredAsNumbers) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    test::AddStock(rows, "AAA", {10, 10}, {1, 1}, db::TypeCode::Double);
    test::MakeHistoryDb(t.dbPath, rows, db::TypeCode::Double);
    EXPECT_TRUE(SetSplitsEvent(t.dbPath, "AAA", "2024-01-01", "2", RegionalSettings{}).refused);
    EXPECT_FALSE(SetSplitsEvent(t.dbPath, "AAA", "20240101", "2", RegionalSettings{}).refused);
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|20240101|2"}));
}

// One typed cell of the row (AAA, day 2, 2) under the regional settings: what the table then
// holds in that column, or the refusal (and the row unchanged).
TEST(SplitsEventsTable, TypedCellsAreStoredAsTheirColumnStoresThemOrRefused) {
    using db::TypeCode;
    struct Case {
        TypeCode type;  // of TradeDate
        const char* locale;
        int column;
        const char* text;
        const char* storage;  // typeof() of the stored value; nullptr: refused
        db::Value stored;     // or the refusal's text
    };
    const auto V = [](double v) { return db::Value::Number(v); };
    const auto D = [](const char* iso) { return db::Value::Date(iso); };
    const auto T = [](const char* text) { return db::Value::Text(text); };
    const Case cases[] = {
        {TypeCode::Date, "C", splits::kEventsFactor, "2.5", "real", V(2.5)},
        {TypeCode::Date, "C", splits::kEventsFactor, " 3 ", "integer", V(3)},
        {TypeCode::Date, "C", splits::kEventsFactor, "1.1", "real", V(db::ToSingle(1.1))},
        {TypeCode::Date, "de_DE", splits::kEventsFactor, "1,5", "real", V(1.5)},
        {TypeCode::Date, "C", splits::kEventsFactor, "0", nullptr, T(splits::kFactorRefusedText)},
        {TypeCode::Date, "C", splits::kEventsFactor, "-1", nullptr, T(splits::kFactorRefusedText)},
        {TypeCode::Date, "C", splits::kEventsFactor, "abc", nullptr, T(splits::kFactorRefusedText)},
        {TypeCode::Date, "C", splits::kEventsFactor, "1e39", nullptr, T(splits::kFactorRefusedText)},
        {TypeCode::Date, "C", splits::kEventsFactor, "", nullptr, T(splits::kFactorRefusedText)},
        {TypeCode::Date, "C", splits::kEventsTradeDate, "1/3/2024", "text", D("2024-01-03")},
        {TypeCode::Date, "de_DE", splits::kEventsTradeDate, "03.01.2024", "text", D("2024-01-03")},
        {TypeCode::Date, "C", splits::kEventsTradeDate, "2024-01-03 00:00:00", "text", D("2024-01-03")},
        {TypeCode::Date, "C", splits::kEventsTradeDate, "1/3/2024 12:30", "text", D("2024-01-03 12:30:00")},
        {TypeCode::Date, "C", splits::kEventsTradeDate, "13/45/2024", nullptr, T("'13/45/2024' is not a date.")},
        {TypeCode::Double, "C", splits::kEventsTradeDate, "20240103", "real", V(20240103)},
        {TypeCode::Double, "C", splits::kEventsTradeDate, "2024-01-03", nullptr, T("'2024-01-03' is not a number.")},
        {TypeCode::Text, "C", splits::kEventsTradeDate, " D003 ", "text", T("D003")},
        {TypeCode::Text, "C", splits::kEventsTradeDate, "  ", nullptr, T("'  ' is not a date.")},
        {TypeCode::Date, "C", splits::kEventsSymbol, "  BBB ", "text", T("BBB")},
        {TypeCode::Date, "C", splits::kEventsSymbol, "BBB\t", "text", T("BBB")},
        {TypeCode::Date, "C", splits::kEventsSymbol, " \t ", nullptr, T(splits::kSymbolRefusedText)},
        {TypeCode::Date, "C", splits::kEventsSymbol, "", nullptr, T(splits::kSymbolRefusedText)},
    };
    const char* const names[] = {"Symbol", "TradeDate", "SplitsCoef"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(names[c.column]) + " [" + c.text + "] " + c.locale);
        test::SplitsTestSession t;
        const std::string day = test::DayText(2, c.type);
        const db::Value dayValue = c.type == TypeCode::Double ? V(std::stod(day)) : db::Value::Text(day);
        MakeEventsDb(t, c.type, {{T("AAA"), dayValue, V(2)}});
        const auto before = test::Events(t.dbPath);
        SplitsEventsTable table(t.dbPath, *RegionalSettings::Named(c.locale));
        EXPECT_EQ(table.tradeDateType(), c.type);
        const auto rows = table.ReadRows();
        ASSERT_EQ(rows.size(), 1u);
        const CellEdit edit = table.SetCell(rows[0], c.column, c.text);
        if (c.storage) {
            ASSERT_EQ(edit.outcome, Outcome::Stored) << edit.message;
            EXPECT_EQ(StoredCell(t.dbPath, names[c.column]), std::make_pair(std::string(c.storage), c.stored));
            EXPECT_EQ(edit.row, table.ReadRows()[0]);  // the grid holds the row as stored
        } else {
            EXPECT_EQ(edit.outcome, Outcome::Refused);
            EXPECT_EQ(edit.message, c.stored.text);
            EXPECT_EQ(test::Events(t.dbPath), before);
        }
    }
}

TEST(SplitsEventsTable, CellsShowFactorsWithSevenDigitsAndDatesInTheShortForm) {
    test::SplitsTestSession t;
    MakeEventsDb(
        t, db::TypeCode::Date,
        {{db::Value::Text("AAA"), db::Value::Text("2024-01-02 12:30:00"), db::Value::Number(db::ToSingle(1.1))},
         {db::Value::Text("AAA"), db::Value::Text("2024-01-03 00:00:00"), db::Value::Number(2.5)},
         {db::Value::Text("AAA"), db::Value::Text("soon"), db::Value::Text("x")}});
    SplitsEventsTable table(t.dbPath, *RegionalSettings::Named("de_DE"));
    const auto rows = table.ReadRows();
    const std::vector<std::vector<std::string>> shown = {
        {"AAA", "02.01.2024 12:30:00", "1,1"}, {"AAA", "03.01.2024", "2,5"}, {"AAA", "soon", "x"}};
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < splits::kEventsColumnCount; ++c)
            EXPECT_EQ(table.ShownText(rows[r], c), shown[r][static_cast<size_t>(c)]) << r << " " << c;

    test::SplitsTestSession n;
    MakeEventsDb(n, db::TypeCode::Double,
                 {{db::Value::Text("AAA"), db::Value::Number(45293.541666666664), db::Value::Number(2)}});
    SplitsEventsTable numeric(n.dbPath, RegionalSettings{});
    EXPECT_EQ(numeric.ShownText(numeric.ReadRows()[0], splits::kEventsTradeDate), "45293.5416666667");
}

// The table has no key. Identical rows are distinct events: a change or a deletion of one
// leaves its copies as they are.
TEST(SplitsEventsTable, RowsAreKnownByTheirRowidNotByTheirValues) {
    test::SplitsTestSession t;
    const std::vector<db::Value> event = {db::Value::Text("AAA"), db::Value::Text("2024-01-02"), db::Value::Number(2)};
    MakeEventsDb(t, db::TypeCode::Date, {event, event, event});
    SplitsEventsTable table(t.dbPath, RegionalSettings{});
    const auto rows = table.ReadRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(table.SetCell(rows[1], splits::kEventsFactor, "3").outcome, Outcome::Stored);
    EXPECT_EQ(table.DeleteRows({rows[2]}).rows, 1);
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-02|2", "AAA|2024-01-02|3"}));
    // A new row in the list is only dropped.
    EXPECT_EQ(table.DeleteRows({EventsRow{}, table.ReadRows()[0]}).rows, 1);
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-02|3"}));
}

// A cell confirmed as it shows (its editor opened and left without typing) keeps the stored
// value. The text shown is a rounding of it: seven digits of a factor, fifteen of a numeric
// trade date, a date without its midnight time. Stored back, the factor changed, or the event
// matched no row of History any more and the update passed it over.
TEST(SplitsEventsTable, ACellConfirmedAsItShowsKeepsItsValue) {
    struct Case {
        db::TypeCode type;
        std::vector<std::string> days;  // of AAA, oldest first; the event is on the second
        double factor;
        int column;  // the cell confirmed
    };
    const Case cases[] = {
        {db::TypeCode::Date, {"2024-01-01", "2024-01-02", "2024-01-03"}, 1.33333333, splits::kEventsFactor},
        {db::TypeCode::Double, {"45292.5", "45293.541666666664", "45294.5"}, 2, splits::kEventsTradeDate},
        {db::TypeCode::Date,
         {"2024-01-01 00:00:00", "2024-01-02 00:00:00", "2024-01-03 00:00:00"},
         2,
         splits::kEventsTradeDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days[1]);
        test::SplitsTestSession t;
        test::MakeHistoryDb(
            t.dbPath, {{"AAA", c.days[0], 30, 10}, {"AAA", c.days[1], 20, 10}, {"AAA", c.days[2], 15, 10}}, c.type);
        db::Database::Open(t.dbPath).execute(
            "INSERT INTO SplitsEvents SELECT Symbol, TradeDate, ? FROM History WHERE DateNum = 2",
            {db::Value::Number(db::ToSingle(c.factor))});
        const auto before = test::Events(t.dbPath);
        SplitsEventsTable table(t.dbPath, *RegionalSettings::Named("de_DE"));
        const EventsRow row = table.ReadRows().at(0);
        EXPECT_EQ(table.SetCell(row, c.column, table.ShownText(row, c.column)).outcome, Outcome::Kept);
        EXPECT_EQ(test::Events(t.dbPath), before);

        UpdateSplitsCoefficients(t.s, t.dbPath);
        db::Database db = db::Database::Open(t.dbPath);
        auto applied =
            db.query("SELECT COUNT(*) FROM History WHERE SplitsCoef = ?", {db::Value::Number(db::ToSingle(c.factor))});
        EXPECT_EQ(applied.field(0).asText(), "2");  // the event's day and the day before
    }
    // A number column holding a text takes it anew: the text is not a rounding of a number.
    test::SplitsTestSession t;
    MakeEventsDb(t, db::TypeCode::Date,
                 {{db::Value::Text("AAA"), db::Value::Text("2024-01-02"), db::Value::Text("1,5")}});
    SplitsEventsTable table(t.dbPath, *RegionalSettings::Named("de_DE"));
    const EventsRow row = table.ReadRows().at(0);
    EXPECT_EQ(table.SetCell(row, splits::kEventsFactor, table.ShownText(row, splits::kEventsFactor)).outcome,
              Outcome::Stored);
    EXPECT_EQ(StoredCell(t.dbPath, "SplitsCoef"), std::make_pair(std::string("real"), db::Value::Number(1.5)));
}

// A new row reaches the table once symbol, trade date and factor are given; an empty cell
// left untyped changes nothing and says nothing. Reading again keeps the new row.
TEST(SplitsEventsTable, ANewRowIsInsertedOnceCompleteAndKeptWhenReadAgain) {
    test::SplitsTestSession t;
    MakeEventsDb(t, db::TypeCode::Date, {{db::Value::Text("AAA"), db::Value::Text("2024-01-02"), db::Value::Null()}});
    SplitsEventsTable table(t.dbPath, RegionalSettings{});
    std::vector<EventsRow> shown = table.ReadRows();
    EXPECT_EQ(table.SetCell(shown[0], splits::kEventsFactor, " ").outcome, Outcome::Ignored);

    EventsRow added;
    for (const auto& [column, text] : {std::pair{splits::kEventsSymbol, ""}, std::pair{splits::kEventsTradeDate, " "}})
        EXPECT_EQ(table.SetCell(added, column, text).outcome, Outcome::Ignored);
    for (const auto& [column, text] :
         {std::pair{splits::kEventsSymbol, " BBB"}, std::pair{splits::kEventsFactor, "3"}}) {
        const CellEdit edit = table.SetCell(added, column, text);
        ASSERT_EQ(edit.outcome, Outcome::Stored);
        added = edit.row;
        EXPECT_TRUE(added.isNew());
    }
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-02|"}));
    shown.push_back(added);
    EXPECT_FALSE(table.ReadChanged(shown).has_value());  // the table as shown: the grid keeps its rows

    db::Database::Open(t.dbPath).execute("UPDATE SplitsEvents SET SplitsCoef = 2");
    const auto read = table.ReadChanged(shown);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ(read->back(), added);

    const CellEdit edit = table.SetCell(added, splits::kEventsTradeDate, "1/3/2024");
    ASSERT_EQ(edit.outcome, Outcome::Stored);
    EXPECT_FALSE(edit.row.isNew());
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-02|2", "BBB|2024-01-03|3"}));
    EXPECT_EQ(table.ReadRows().back(), edit.row);
}

// A rowid alone may name another event by now: an estimation refills the table (and reuses
// the rowids), a new import builds another file under the same name. An edit of a row that
// no longer holds the values shown changes nothing.
TEST(SplitsEventsTable, AnEditOfARowChangedMeanwhileChangesNothing) {
    const std::pair<const char*, std::function<void(const std::string&)>> meanwhile[] = {
        {"changed",
         [](const std::string& p) { db::Database::Open(p).execute("UPDATE SplitsEvents SET SplitsCoef = 4"); }},
        {"refilled",
         [](const std::string& p) {
             db::Database db = db::Database::Open(p);
             db.execute("DELETE FROM SplitsEvents");
             db.execute("INSERT INTO SplitsEvents VALUES ('BBB', '2024-01-03', 2)");
         }},
        {"another file",
         [](const std::string& p) {
             std::filesystem::remove(p);
             test::MakeHistoryDb(p, {{"CCC", "2024-01-01", 9, 1}});
             db::Database::Open(p).execute("INSERT INTO SplitsEvents VALUES ('CCC', '2024-01-01', 2)");
         }},
    };
    for (const auto& [what, change] : meanwhile) {
        SCOPED_TRACE(what);
        test::SplitsTestSession t;
        MakeEventsDb(t, db::TypeCode::Date,
                     {{db::Value::Text("AAA"), db::Value::Text("2024-01-02"), db::Value::Number(2)}});
        SplitsEventsTable table(t.dbPath, RegionalSettings{});
        const EventsRow row = table.ReadRows().at(0);
        change(t.dbPath);
        const auto after = test::Events(t.dbPath);
        const CellEdit edit = table.SetCell(row, splits::kEventsFactor, "3");
        EXPECT_EQ(edit.outcome, Outcome::Changed);
        EXPECT_EQ(edit.message, splits::kEventsChangedText);
        const auto deleted = table.DeleteRows({row});
        EXPECT_TRUE(deleted.refused);
        EXPECT_EQ(deleted.rows, 0);
        EXPECT_EQ(test::Events(t.dbPath), after);
    }
}

TEST(SplitsEventsTable, AMissingFileOrTableFailsWithTheEnginesNumber) {
    test::SplitsTestSession t;
    const auto number = [](const std::string& path) {
        try {
            SplitsEventsTable table(path, RegionalSettings{});
        } catch (const DbError& e) {
            return e.number();
        }
        return 0L;
    };
    EXPECT_EQ(number(t.dbPath), 3024);
    EXPECT_FALSE(std::filesystem::exists(t.dbPath));  // not created
    {
        std::FILE* f = std::fopen(t.dbPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(std::string(4096, 'x').c_str(), f);
        std::fclose(f);
    }
    EXPECT_EQ(number(t.dbPath), db::SqliteErrorBase + 26);
    std::filesystem::remove(t.dbPath);
    db::Database::Create(t.dbPath).execute("CREATE TABLE History1 (Symbol TEXT)");
    EXPECT_EQ(number(t.dbPath), db::SqliteErrorBase + 1);
}

}  // namespace
}  // namespace korvalin
