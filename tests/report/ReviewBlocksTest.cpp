/*
 * Checks the HTML blocks of the report one at a time, against small result tables filled by hand.
 * A test inserts its rows through BlockFixture, whose Write then closes the database, runs one or
 * more block writers into a file and returns the lines. RowOf and MembersOf cut out the part to
 * compare. The session's ErrorPosition is checked as well, since it tells which block was being
 * written when something fails.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ReportFixture.h"
#include "db/Database.h"
#include "report/ReviewBlocks.h"
#include "shell/TextFile.h"

namespace korvalin {
namespace {

// A Results.mdb made by hand with just the columns the blocks read, and a session whose
// windows show days 1..10 and analyse days 1..8.
struct BlockFixture : test::TestSession {
    // The folder belongs to the base class, so it exists before this member is initialised.
    db::Database db = db::Database::Create(dir.file("Results.mdb"));

    BlockFixture() {
        s.ResultsDbPath = db.path();
        db.execute("CREATE TABLE QualityNew (Symbol TEXT, SymbolNum INTEGER, Q23 SINGLE, Q3 SINGLE)");
        db.execute("CREATE TABLE DVintervals (IntervalNum INTEGER, IntervalString TEXT)");
        // Rows are inserted without column names, so the order here has to match the values in
        // Category: Q23, name, the six shared figures, market portion, risk.
        db.execute(std::string("CREATE TABLE CategoryAnalysis (Q23 SINGLE, CategoryName TEXT, ") + kFigures +
                   ", MarketPortion SINGLE, Risk SINGLE)");
        AnalysisWindows& w = s.Analysis.Windows;
        w = {1, 10, 10, 1, 8};
        auto& texts = s.Analysis.Calendar.TradeDateTexts;
        // There are 21 entries so that the index is the day number: entry 1 is "1/1/2024", entry
        // 20 is "1/20/2024", and entry 0 stays empty.
        texts.assign(21, "");
        for (int d = 1; d <= 20; ++d) texts[d] = "1/" + std::to_string(d) + "/2024";
    }
    // The figure columns common to the category, portfolio and trend group tables. A change here
    // shifts the values in every INSERT into those tables.
    static constexpr const char* kFigures =
        "StockCount INTEGER, SumDayMoney DOUBLE, AvgDayMoney DOUBLE, Profit DOUBLE, EndProfit DOUBLE, "
        "PortfoProfit DOUBLE";

    // Q23 ties the stock to its category and Q3 is the profit that sets its place and colour in
    // the list. Trend groups refer to the stock by its number.
    void Stock(const std::string& symbol, int number, int category, double profit) {
        db.execute("INSERT INTO QualityNew VALUES (?, ?, ?, ?)",
                   {db::Value::Text(symbol), db::Value::Number(number), db::Value::Number(category),
                    db::Value::Number(profit)});
    }
    // The fixed figures are chosen to show rounding on the page: 12345.5 prints as 12346, 2345.49
    // as 2345, 1.006 as 1.01% and 99.994 as 99.99%. The ">=" in the interval text must come out
    // escaped.
    void Category(int category, int count, double profit, double endProfit) {
        db.execute("INSERT INTO DVintervals VALUES (?, ?)",
                   {db::Value::Number(category), db::Value::Text("AverageDayMoney>=" + std::to_string(category))});
        db.execute("INSERT INTO CategoryAnalysis VALUES (?, ?, ?, 12345.5, 2345.49, ?, ?, 1.006, 99.994, 50)",
                   {db::Value::Number(category), db::Value::Text("Category" + std::to_string(category)),
                    db::Value::Number(count), db::Value::Number(profit), db::Value::Number(endProfit)});
    }

    // Closes the database, runs the writer into a file and returns the file's lines.
    template <typename Writer>
    std::vector<std::string> Write(Writer writer) {
        // The test's own handle is closed here, so all rows have to be inserted before Write is
        // called.
        db.close();
        const std::string path = dir.file("block.htm");
        {
            // The inner block ends the file writer's life before the file is read back, so the
            // test reads the finished file.
            TextFileWriter file(path);
            writer(file);
            file.close();
        }
        // Splitting this way also checks in each test that every line ends in CR LF.
        return test::CrLfLines(test::ReadAll(path));
    }
};

// The lines of one row from its heading to its "</TD>".
std::vector<std::string> RowOf(const std::vector<std::string>& lines, const std::string& name) {
    // An unknown name gives an empty row, because both searches then stop at the end. Without a
    // closing "</TD>" the row runs to the last line.
    const auto first = std::find(lines.begin(), lines.end(), "<H2>" + name + "</H2>");
    const auto last = std::find(first, lines.end(), "</TD>");
    return {first, last == lines.end() ? last : last + 1};
}
// The member part of a row: from the line after "<B>" up to "</TD>".
std::vector<std::string> MembersOf(const std::vector<std::string>& row) {
    // Only a line that is exactly "<B>" opens the member list; the figure lines that begin with
    // "<B><FONT" do not match.
    const auto first = std::find(row.begin(), row.end(), "<B>");
    return {first == row.end() ? first : first + 1, row.end()};
}

// Black stands for values of zero and above, red for those below zero.
const std::string kBlack = "<FONT COLOR=\"#000000\">";
const std::string kRed = "<FONT COLOR=\"#FF0000\">";

// Covers the three ways a member list can be coloured (winners only, losers only, both) and every
// figure line of a row. Members are expected from the highest profit to the lowest.
TEST(ReviewBlocks, CategoryRowsShowTheirFiguresAndMembersInColour) {
    BlockFixture f;
    // Category 1: 25 winners, the last exactly at 0; category 2: losers only, one with an
    // awkward name; category 3: a winner and a loser.
    for (int i = 1; i <= 25; ++i) f.Stock("W" + std::to_string(100 + i), i, 1, 25 - i);
    // The losers go in as -1, -3, -2 but are expected as -1, -2, -3, so insertion order alone
    // would not pass. The same holds for B2 and B1 below.
    f.Stock("L1", 26, 2, -1);
    f.Stock(test::kAwkwardSymbol, 27, 2, -3);
    f.Stock("L2", 28, 2, -2);
    f.Stock("B2", 29, 3, -0.5);
    f.Stock("B1", 30, 3, 2.5);
    // The end profits lie close to zero on purpose: -0.01 still shows as a negative figure, while
    // 0.004 and -0.004 both round to 0.00%.
    f.Category(1, 25, 0.0, -0.01);
    f.Category(2, 3, -1.0, 0.004);
    f.Category(3, 2, 1.0, -0.004);
    const auto lines = f.Write([&](TextFileWriter& file) { WriteCategoriesReview(f.s, file); });

    const auto row1 = RowOf(lines, "Category1");
    // The first 21 lines of a row are its heading, chart, notes and figures; the member list comes
    // after them.
    const std::vector<std::string> head(row1.begin(), row1.begin() + 21);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "<H2>Category1</H2>",
                        "<IMG SRC=\"./Category1.bmp\">",
                        "<BR> Horizontal red dotted line represents 100% value in both charts.",
                        "<BR> Vertical green dotted lines represent analyzed days period in both charts.",
                        "<BR>1. Displayed trading days from: 1/1/2024 to: 1/10/2024",
                        " ( 10  trading days)",
                        "<BR>2. Analyzed trading days from: 1/1/2024 to: 1/8/2024",
                        " ( 8  trading days)",
                        "<BR>3. Group's membership condition: AverageDayMoney&gt;=1",
                        "<BR>4. Average day money volume for one stock = 2345.",
                        "<BR>5. Average profit at the end of the analyzed days period = ",
                        "<B><FONT COLOR=\"#000000\">0.00%</FONT></B>",
                        "<BR>6. Average profit at the end of the displayed days period = ",
                        "<B><FONT COLOR=\"#FF0000\">-0.01%</FONT></B>",
                        "<BR>7. Future profit = <B><FONT COLOR=\"#000000\">1.01%</FONT></B>",
                        " (if using this list of stocks as portfolio, starting on the last analyzed day to the last",
                        " displayed day, purchasing every stock name for the same amount of money)",
                        "<BR>8. Risk estimate during the analyzed days period (0%=best 100%=worst) = 50.00%",
                        "<BR>9. Average day money volume for this list of stocks = 12346.",
                        "<BR>10. Market portion of this list of stocks = 99.99%",
                        "<BR>11. Number of stock names = 25",
                    }));
    // Winners only: one black colour, closed after "</B>".
    std::vector<std::string> winners{kBlack};
    // Profits run from 24 for W101 down to 0 for W125, so a zero profit must not switch the list
    // to red.
    for (int i = 1; i <= 25; ++i) winners.push_back("W" + std::to_string(100 + i) + "* ");
    for (const char* line : {"<P>", "</B>", "</FONT>", "</TD>"}) winners.push_back(line);
    EXPECT_EQ(MembersOf(row1), winners);
    // Losers only: red at once; the name escaped.
    EXPECT_EQ(
        MembersOf(RowOf(lines, "Category2")),
        (std::vector<std::string>{kRed, "L1* ", "L2* ", "&lt;A&amp;B&gt;&quot;* ", "<P>", "</B>", "</FONT>", "</TD>"}));
    // Both: one "</FONT>" inside the list, one after "</B>".
    EXPECT_EQ(MembersOf(RowOf(lines, "Category3")),
              (std::vector<std::string>{kBlack, "B1* ", "</FONT>", kRed, "B2* ", "<P>", "</B>", "</FONT>", "</TD>"}));
    // The colour follows the value, not its rounded text.
    EXPECT_EQ(RowOf(lines, "Category2")[13], "<B><FONT COLOR=\"#000000\">0.00%</FONT></B>");
    // Index 13 is the value line of figure 6. Here -0.004 prints as 0.00% without a minus sign,
    // yet stays red.
    EXPECT_EQ(RowOf(lines, "Category3")[13], "<B><FONT COLOR=\"#FF0000\">0.00%</FONT></B>");
    // The position is left set after a successful run too; the writer does not reset it.
    EXPECT_EQ(f.s.ErrorPosition, kCategoriesReviewPosition);
}

// The tables exist but hold no rows, so no error is expected: the title table is written and no
// category row follows it.
TEST(ReviewBlocks, AnEmptyCategoryTableLeavesTheHeaderAndTheClosingLines) {
    BlockFixture f;
    const auto lines = f.Write([&](TextFileWriter& file) { WriteCategoriesReview(f.s, file); });
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "", "<BR>", "<P>", "<CENTER>", "<TABLE BORDER=6 CELLPADDING=3>", "<TR><TH><H1>",
                  "The stock categories review.", "</H1></TH></TR>", "", "<TR>", "<TH>",
                  "With average relative price and volume charts, basic statistics, and the list of stock names.",
                  "</TH>", "</TR>", "", "</TABLE>", "</CENTER>", ""}));
}

// Portfolio members come from the portfolio's own table, so QualityNew stays empty here.
TEST(ReviewBlocks, APortfolioRowListsAllItsStocksByProfit) {
    BlockFixture f;
    f.db.execute("CREATE TABLE Portfolio2 (Symbol TEXT, SymbolNum INTEGER, Q3 SINGLE)");
    // P1 and P2 share a profit of 1.5, so their order has to come from something other than
    // profit; P3 with 4 leads and P4 with -2 is the only red one.
    f.db.execute("INSERT INTO Portfolio2 VALUES ('P1', 1, 1.5), ('P3', 3, 4), ('P2', 2, 1.5), ('P4', 4, -2)");
    f.db.execute(std::string("CREATE TABLE Portfolio2Analysis (") + BlockFixture::kFigures +
                 ", GroupName TEXT, MarketPortion SINGLE, Risk SINGLE)");
    f.db.execute("INSERT INTO Portfolio2Analysis VALUES (4, 10, 2.5, 1.25, 2, 3, 'Portfolio2', 40, 60)");
    f.s.Analysis.Windows.AnalyzeTo = 10;  // no future days
    const auto lines = f.Write([&](TextFileWriter& file) { WritePortfolioReview(f.s, "2", file); });
    ASSERT_GE(lines.size(), 7u);
    // A portfolio block starts with four breaks where the categories block has one; the title is
    // at index 6 in both.
    EXPECT_EQ(lines[1], "<BR><BR><BR><BR>");
    EXPECT_EQ(lines[6], "The Portfolio2 candidates.");
    const auto row = RowOf(lines, "Portfolio2");
    ASSERT_GE(row.size(), 15u);
    EXPECT_EQ(row[1], "<IMG SRC=\"./Portfolio2.bmp\">");
    EXPECT_EQ(row[8], "<BR>3. Group's membership condition:  based on the program specific algorithm.");
    EXPECT_EQ(row[14],
              "<BR>7. Future profit =  not applicable - no future trading days data available.<BR>8. Risk estimate "
              "during the analyzed days period (0%=best 100%=worst) = 60.00%");
    // Equal profits keep the stock order.
    EXPECT_EQ(MembersOf(row), (std::vector<std::string>{kBlack, "P3* ", "P1* ", "P2* ", "</FONT>", kRed, "P4* ", "<P>",
                                                        "</B>", "</FONT>", "</TD>"}));
    EXPECT_EQ(f.s.ErrorPosition, kPortfolioReviewPosition);
}

TEST(ReviewBlocks, TheNoticesAreSingleLines) {
    BlockFixture f;
    // The table has no rows and there is no Portfolio3Analysis table, so the writer must notice
    // the empty portfolio without needing its figures.
    f.db.execute("CREATE TABLE Portfolio3 (Symbol TEXT, SymbolNum INTEGER, Q3 SINGLE)");
    f.s.Analysis.CorrelationLimit = -0.5f;
    // Both writers share one file, so the two expected lines also prove that neither adds a header
    // or closing lines around its notice.
    const auto lines = f.Write([&](TextFileWriter& file) {
        WritePortfolioReview(f.s, "3", file);
        WriteTrendGroupsReview(f.s, file);  // opens no database: it has no trend group table
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"<BR>Portfolio3 is empty!", kTrendGroupsNotice}));
}

TEST(ReviewBlocks, TrendGroupRowsListTheirMembers) {
    BlockFixture f;
    f.db.execute("CREATE TABLE Groups (Leader INTEGER, Stock INTEGER, GroupNum INTEGER, GroupItemCount INTEGER)");
    // Group -5 holds all the stocks under leader 0, and group 1 is a real trend group led by stock
    // 1. Both contain stocks 1 and 2.
    f.db.execute("INSERT INTO Groups VALUES (0, 1, -5, 0), (0, 2, -5, 0), (1, 1, 1, 2), (1, 2, 1, 2)");
    f.Stock("G1", 1, 1, -1);
    f.Stock("G2", 2, 1, 3);
    f.db.execute(std::string("CREATE TABLE TgroupAnalysis (GroupNum INTEGER, ") + BlockFixture::kFigures +
                 ", GroupName TEXT, MarketPortion SINGLE, Risk SINGLE)");
    // Group 1 is inserted before group -5, yet the page must show "All" first, so the rows cannot
    // simply follow insertion order.
    f.db.execute(
        "INSERT INTO TgroupAnalysis VALUES (1, 2, 10, 5, 1, 1, 1, 'TrendGroup 1', 50, 50), "
        "(-5, 2, 10, 5, 1, 1, 1, 'All', 100, 50)");
    // Zero is the lowest limit that still shows the groups; a negative one gives only the notice.
    f.s.Analysis.CorrelationLimit = 0.0f;
    const auto lines = f.Write([&](TextFileWriter& file) { WriteTrendGroupsReview(f.s, file); });
    EXPECT_EQ(lines[6], "The trend groups review.");
    EXPECT_LT(std::find(lines.begin(), lines.end(), "<H2>All</H2>"),
              std::find(lines.begin(), lines.end(), "<H2>TrendGroup 1</H2>"));
    // G2 with profit 3 comes before G1 with -1, although G1 has the lower number and leads the
    // group.
    const auto row = RowOf(lines, "TrendGroup 1");
    ASSERT_GE(row.size(), 9u);
    EXPECT_EQ(row[1], "<IMG SRC=\"./TrendGroup 1.bmp\">");
    EXPECT_EQ(row[8], "<BR>3. Group's membership condition:  based on the trend groups algorithm.");
    EXPECT_EQ(MembersOf(row),
              (std::vector<std::string>{kBlack, "G2* ", "</FONT>", kRed, "G1* ", "<P>", "</B>", "</FONT>", "</TD>"}));
    EXPECT_EQ(f.s.ErrorPosition, kTrendGroupsReviewPosition);
}

// A table that is missing fails with the block's position for the guard to report.
TEST(ReviewBlocks, AMissingTableFailsAtTheBlocksPosition) {
    // Lambdas that capture nothing convert to plain function pointers, which lets writers with
    // different parameters share one table.
    struct Case {
        const char* what;
        long position;
        void (*write)(Session&, TextFileWriter&);
    } cases[] = {
        {"categories", kCategoriesReviewPosition, [](Session& s, TextFileWriter& f) { WriteCategoriesReview(s, f); }},
        {"trend groups", kTrendGroupsReviewPosition,
         [](Session& s, TextFileWriter& f) { WriteTrendGroupsReview(s, f); }},
        {"portfolio", kPortfolioReviewPosition, [](Session& s, TextFileWriter& f) { WritePortfolioReview(s, "1", f); }},
    };
    // Each case takes a new fixture, because the previous one has lost a table and closed its
    // database.
    for (const Case& c : cases) {
        BlockFixture f;
        // Only the categories case needs this drop; the fixture never creates the trend group or
        // portfolio tables.
        f.db.execute("DROP TABLE CategoryAnalysis");
        f.db.close();
        // Cleared first, so that the position checked below can only have been set by the writer
        // under test.
        f.s.ErrorPosition = 0;
        TextFileWriter file(f.dir.file("block.htm"));
        EXPECT_THROW(c.write(f.s, file), DbError) << c.what;
        // Holds only if the writer sets its position before it touches the missing table.
        EXPECT_EQ(f.s.ErrorPosition, c.position) << c.what;
    }
}

}  // namespace
}  // namespace korvalin
