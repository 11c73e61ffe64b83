/*
 * Writes the HTML tables that review the stock categories, a portfolio and the trend groups into a
 * report file the caller keeps open. A block opens the results database, walks the rows of an
 * analysis table and hands each row, with a second query for its member stocks, to WriteListRow,
 * which gives the three kinds of list the same layout. The blocks set ErrorPosition in the session
 * before they touch the database and flush the file at their end, so a failure is reported under
 * the block it belongs to.
 */
#include "report/ReviewBlocks.h"

#include <cmath>
#include <string_view>

#include "analysis/AnalysisRequest.h"
#include "analysis/PortfolioSelection.h"
#include "db/Database.h"
#include "report/ReportText.h"
#include "shell/Errors.h"
#include "shell/Format.h"
#include "shell/Session.h"
#include "shell/TextFile.h"

namespace korvalin {

namespace {

// The lines of the block header.
constexpr const char* kListBreak = "<BR>";
// Four breaks instead of one set the portfolio tables apart, since several of them can follow one
// another in one section.
constexpr const char* kPortfolioBreak = "<BR><BR><BR><BR>";
// Leaves TR, TH and H1 open; the title is the next line and kTitleEnd closes them.
constexpr const char* kTableStart[] = {"<P>", "<CENTER>", "<TABLE BORDER=6 CELLPADDING=3>", "<TR><TH><H1>"};
constexpr const char* kTitleEnd = "</H1></TH></TR>";
constexpr const char* kHeadingRow[] = {
    "<TR>", "<TH>", "With average relative price and volume charts, basic statistics, and the list of stock names.",
    "</TH>", "</TR>"};
constexpr const char* kTableEnd[] = {"</TABLE>", "</CENTER>"};

constexpr const char* kCategoriesTitle = "The stock categories review.";
constexpr const char* kTrendGroupsTitle = "The trend groups review.";
// The number goes between the two parts, as in "The Portfolio2 candidates."
constexpr const char* kPortfolioTitleStart = "The Portfolio";
constexpr const char* kPortfolioTitleEnd = " candidates.";
constexpr const char* kPortfolioNoticeStart = "<BR>Portfolio";
constexpr const char* kPortfolioNoticeEnd = " is empty!";

constexpr const char* kTrendGroupsCondition = " based on the trend groups algorithm.";
constexpr const char* kPortfolioCondition = " based on the program specific algorithm.";

// The lines of one row.
constexpr const char* kChartLines[] = {
    "<BR> Horizontal red dotted line represents 100% value in both charts.",
    "<BR> Vertical green dotted lines represent analyzed days period in both charts."};
constexpr const char* kLine1 = "<BR>1. Displayed trading days from: ";
constexpr const char* kLine2 = "<BR>2. Analyzed trading days from: ";
constexpr const char* kDateTo = " to: ";
constexpr const char* kLine3 = "<BR>3. Group's membership condition: ";
constexpr const char* kLine4 = "<BR>4. Average day money volume for one stock = ";
constexpr const char* kLine5 = "<BR>5. Average profit at the end of the analyzed days period = ";
constexpr const char* kLine6 = "<BR>6. Average profit at the end of the displayed days period = ";
constexpr const char* kLine7 = "<BR>7. Future profit = ";
constexpr const char* kNoFutureDays = " not applicable - no future trading days data available.";
constexpr const char* kFutureProfitLines[] = {
    " (if using this list of stocks as portfolio, starting on the last analyzed day to the last",
    " displayed day, purchasing every stock name for the same amount of money)"};
constexpr const char* kLine8 = "<BR>8. Risk estimate during the analyzed days period (0%=best 100%=worst) = ";
constexpr const char* kLine9 = "<BR>9. Average day money volume for this list of stocks = ";
constexpr const char* kLine10 = "<BR>10. Market portion of this list of stocks = ";
constexpr const char* kLine11 = "<BR>11. Number of stock names =";
// Ends by opening B, which stays open over the member lines until kMembersEnd closes it.
constexpr const char* kLine12[] = {
    "<BR>12. The list of the stock names ordered descending by the profit, reached at the end of the analyzed days "
    "period ",
    " (red color means negative profit, * separates stock names): <BR>", "<B>"};
constexpr const char* kMembersEnd[] = {"<P>", "</B>"};
constexpr const char* kFontEnd = "</FONT>";
constexpr const char* kRowEnd[] = {"</TD>", "</TR>"};
constexpr const char* kMemberSeparator = "* ";

constexpr const char* kBlack = "#000000";
constexpr const char* kRed = "#FF0000";

// The queries. A member list of equal profits keeps the stock order, so the page is the
// same from run to run.
const std::string kCategoriesQuery =
    std::string(" SELECT CategoryAnalysis.*, ") + " DVintervals.IntervalString AS DVIstring " +
    " FROM  CategoryAnalysis, DVintervals  " + " WHERE CategoryAnalysis.Q23=DVintervals.IntervalNum " +
    " ORDER BY CategoryAnalysis.Q23; ";
// The ? is bound to the category's Q23 for each row, so the number never becomes part of the query
// text.
const std::string kCategoryMembersQuery = std::string(" SELECT QualityNew.* ") + " FROM  QualityNew " +
                                          " WHERE QualityNew.Q23=?" +
                                          " ORDER BY QualityNew.Q3 DESC, QualityNew.SymbolNum; ";
const std::string kTrendGroupsQuery =
    std::string(" SELECT TgroupAnalysis.* FROM  TgroupAnalysis  ") + " ORDER BY GroupNum; ";
// Membership comes from Groups, profit and symbol from QualityNew; a stock in Groups without a
// QualityNew row is left out by the join.
const std::string kTrendGroupMembersQuery = std::string(" SELECT QualityNew.* ") + " FROM  QualityNew, Groups " +
                                            " WHERE Groups.GroupNum=?" + " AND QualityNew.SymbolNum=Groups.Stock " +
                                            " ORDER BY QualityNew.Q3 DESC, QualityNew.SymbolNum; ";

// Adds the quotes and nothing else: a text with a double quote of its own has to be escaped
// before, as WriteListRow does with the list name.
std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

template <size_t N>
void WriteLines(TextFileWriter& file, const char* const (&lines)[N]) {
    for (const char* line : lines) file.writeLine(line);
}

// A field read as a 16-bit whole number, rounded halves to even; an overflow outside that range.
long ShortField(const db::Result& row, std::string_view name) {
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
    // gives 4.
    const double rounded = std::nearbyint(row.field(name).asDouble());
    // The test comes after rounding: 32767.4 passes as 32767, while 32767.5 becomes 32768 and
    // fails. The negated form also sends a NaN, for which both comparisons are false, to the
    // error.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw ArithmeticError(err::Overflow, std::string(name));
    return static_cast<long>(rounded);
}
double DoubleField(const db::Result& row, std::string_view name) {
    return row.field(name).asDouble();
}

// One line: bold, black for 0 or more and red below, the value with "0.00" and "%".
std::string ColouredValue(double value, const RegionalSettings& rs) {
    // The sign is tested before rounding, so -0.004 is red although its two decimals are zero.
    return "<B><FONT COLOR=" + Quoted(value < 0 ? kRed : kBlack) + ">" + FormatFixed(value, 2, rs) + "%" + kFontEnd +
           "</B>";
}

// The title is written as it is, so it must need no escaping; the callers pass constants, one with
// the portfolio number in it. TABLE and CENTER stay open for the rows until WriteBlockEnd closes
// them.
void WriteBlockHeader(TextFileWriter& file, const char* breakLine, const std::string& title) {
    file.writeLine("");
    file.writeLine(breakLine);
    WriteLines(file, kTableStart);
    file.writeLine(title);
    file.writeLine(kTitleEnd);
    file.writeLine("");
    WriteLines(file, kHeadingRow);
    file.writeLine("");
}

void WriteBlockEnd(TextFileWriter& file) {
    WriteLines(file, kTableEnd);
    file.writeLine("");
}

// The member lines, highest profit first: a colour line before the first winner (black)
// and before the first loser (red), the previous colour closed first. True when a colour
// was opened and so must be closed after the list.
bool WriteMembers(TextFileWriter& file, db::Result members) {
    // Profits 12, 5 and -3 give a black FONT line, two symbols, the closing tag, a red FONT line
    // and one symbol. The query has to sort by Q3 descending; in another order the tags would
    // still pair up, but the colour could change more often.
    enum class Colour { None, Black, Red } current = Colour::None;
    // Looked up once, so the loop reads the fields by index and not by name for each stock.
    const int symbolField = members.fieldIndex("Symbol");
    const int profitField = members.fieldIndex("Q3");
    for (; !members.eof(); members.moveNext()) {
        // A profit of exactly 0 is no loss and stays black.
        const bool loser = members.field(profitField).asDouble() < 0;
        const Colour wanted = loser ? Colour::Red : Colour::Black;
        if (current != wanted) {
            if (current != Colour::None) file.writeLine(kFontEnd);
            file.writeLine("<FONT COLOR=" + Quoted(loser ? kRed : kBlack) + ">");
            current = wanted;
        }
        file.writeLine(HtmlEscaped(members.field(symbolField).asText()) + kMemberSeparator);
    }
    // False only for an empty list, where no FONT was opened and the caller must not close one.
    return current != Colour::None;
}

// One row of a block: the list's name, its charts, the statistics lines of `row` and the
// members that `members` gives.
void WriteListRow(Session& s, const AnalysisRequest& run, TextFileWriter& file, const std::string& name, const std::string& condition,
                  const db::Result& row, db::Result members) {
    const AnalysisWindows& w = run.Windows;
    const RegionalSettings& rs = s.Regional;
    // Escaped once for both the heading and the image. A browser turns the references in SRC back,
    // so a list named A&B is shown with A&B.bmp from the folder of the page.
    const std::string shownName = HtmlEscaped(name);
    file.writeLine("<TR>");
    file.writeLine("<TD>");
    file.writeLine("<H2>" + shownName + "</H2>");
    file.writeLine("<IMG SRC=" + Quoted("./" + shownName + ".bmp") + ">");
    WriteLines(file, kChartLines);
    file.writeLine(kLine1 + ReportDateText(run.Calendar, w.DisplayFrom) + kDateTo + ReportDateText(run.Calendar, w.DisplayTo));
    file.writeLine(DayCountLine(w.DisplayTo - w.DisplayFrom + 1));
    // AnalyzeFrom and AnalyzeTo are positions inside the displayed window: DisplayFrom 51 and
    // AnalyzeFrom 1 give DateNum 51, the first displayed day itself.
    file.writeLine(kLine2 + ReportDateText(run.Calendar, w.DisplayFrom + w.AnalyzeFrom - 1) + kDateTo +
                   ReportDateText(run.Calendar, w.DisplayFrom + w.AnalyzeTo - 1));
    file.writeLine(DayCountLine(w.AnalyzeTo - w.AnalyzeFrom + 1));
    // Not escaped here: a caller that takes the condition from the database escapes it first.
    file.writeLine(kLine3 + condition);
    file.writeLine(kLine4 + FormatWholePoint(DoubleField(row, "AvgDayMoney"), rs));
    file.writeLine(kLine5);
    file.writeLine(ColouredValue(DoubleField(row, "Profit"), rs));
    file.writeLine(kLine6);
    file.writeLine(ColouredValue(DoubleField(row, "EndProfit"), rs));
    file.write(kLine7);
    // Without a displayed day after the analysed ones there is no future profit, and the
    // risk line goes on in the same line of the file.
    if (w.DayCount == w.AnalyzeTo) {
        // PortfoProfit is not read in this case, and the two explaining lines are left out with
        // it.
        file.write(kNoFutureDays);
    } else {
        file.writeLine(ColouredValue(DoubleField(row, "PortfoProfit"), rs));
        WriteLines(file, kFutureProfitLines);
    }
    file.writeLine(kLine8 + FormatFixed(DoubleField(row, "Risk"), 2, rs) + "%");
    file.writeLine(kLine9 + FormatWholePoint(DoubleField(row, "SumDayMoney"), rs));
    file.writeLine(kLine10 + FormatFixed(DoubleField(row, "MarketPortion"), 2, rs) + "%");
    // The count goes through ShortField, so one above 32767 raises the overflow error instead of
    // being printed.
    file.writeLine(kLine11 + SignPlaceText(static_cast<double>(ShortField(row, "StockCount"))));
    WriteLines(file, kLine12);
    // WriteMembers takes the result over and walks it to its end; members must not be used after
    // this line.
    const bool coloured = WriteMembers(file, std::move(members));
    WriteLines(file, kMembersEnd);
    // Closes the colour of the last members, black or red, which WriteMembers leaves open.
    if (coloured) file.writeLine(kFontEnd);
    WriteLines(file, kRowEnd);
    file.writeLine("");
}

// A connection of its own for the calling block, which also closes it. The blocks run nothing but
// SELECT queries through it.
db::Database OpenResults(const AnalysisRequest& run) {
    return db::Database::Open(run.ResultsDbPath, {.journal = false});
}

}  // namespace

void WriteCategoriesReview(Session& s, const AnalysisRequest& run, TextFileWriter& file) {
    WriteBlockHeader(file, kListBreak, kCategoriesTitle);
    // Set before the database is opened, so a failure to open or query it is reported under this
    // block.
    s.ErrorPosition = kCategoriesReviewPosition;
    db::Database db = OpenResults(run);
    // The member query runs on the same connection while the outer result still stands on its row,
    // so the two results are open side by side. The row belongs to the loop and is gone before
    // db.close().
    for (db::Result row = db.query(kCategoriesQuery); !row.eof(); row.moveNext()) {
        const long category = ShortField(row, "Q23");
        // The interval text is data and WriteListRow writes the condition unchanged, so the
        // escaping has to happen here.
        WriteListRow(s, run, file, row.field("CategoryName").asText(), HtmlEscaped(row.field("DVIstring").asText()), row,
                     db.query(kCategoryMembersQuery, {db::Value::Number(static_cast<double>(category))}));
    }
    WriteBlockEnd(file);
    db.close();
    // A write failure of the block shows here, under the block's position.
    file.flush();
}

void WritePortfolioReview(Session& s, const AnalysisRequest& run, const std::string& portfolioNumber,
                          TextFileWriter& file) {
    // Set first, so that a failure in the check of the number is reported under this block too.
    s.ErrorPosition = kPortfolioReviewPosition;
    // The number becomes part of table names.
    RequirePortfolioNumber(portfolioNumber);
    // For number 2, Portfolio2 holds the stocks and Portfolio2Analysis the statistics. SQL takes
    // no bound parameters for table names, so the number is joined into the query text, and its
    // check has to stand before this line.
    const std::string portfolio = "Portfolio" + portfolioNumber;
    db::Database db = OpenResults(run);
    {
        // A count gives one row even for an empty table, so its field can be read without testing
        // eof. The inner braces end this result before the queries of the table start.
        db::Result count = db.query(" SELECT count(" + portfolio + ".Symbol) AS SymbolCount FROM " + portfolio + "; ");
        // An empty portfolio gets the notice in place of the table, and its analysis table is not
        // read. The early return has to close and flush by itself.
        if (count.field("SymbolCount").asDouble() == 0) {
            file.writeLine(kPortfolioNoticeStart + portfolioNumber + kPortfolioNoticeEnd);
            db.close();
            file.flush();
            return;
        }
    }
    WriteBlockHeader(file, kPortfolioBreak, kPortfolioTitleStart + portfolioNumber + kPortfolioTitleEnd);
    // The member query has no condition, as the whole table is the portfolio; were there two
    // analysis rows, both would list the same stocks.
    for (db::Result row = db.query(" SELECT " + portfolio + "Analysis.* FROM  " + portfolio + "Analysis;  ");
         !row.eof(); row.moveNext())
        WriteListRow(
            s, run, file, row.field("GroupName").asText(), kPortfolioCondition, row,
            db.query(" SELECT " + portfolio + ".*  FROM  " + portfolio + " " + " ORDER BY Q3 DESC, SymbolNum; "));
    WriteBlockEnd(file);
    db.close();
    file.flush();
}

void WriteTrendGroupsReview(Session& s, const AnalysisRequest& run, TextFileWriter& file) {
    // For a negative limit one notice line replaces the table, and neither the database nor
    // ErrorPosition is touched. A limit of 0 goes on to the table.
    if (run.CorrelationLimit < 0.0f) {
        file.writeLine(kTrendGroupsNotice);
        file.flush();
        return;
    }
    WriteBlockHeader(file, kListBreak, kTrendGroupsTitle);
    s.ErrorPosition = kTrendGroupsReviewPosition;
    db::Database db = OpenResults(run);
    for (db::Result row = db.query(kTrendGroupsQuery); !row.eof(); row.moveNext()) {
        // The members are found through Groups, so a stock entered there under several group
        // numbers is listed in each of those groups.
        const long group = ShortField(row, "GroupNum");
        WriteListRow(s, run, file, row.field("GroupName").asText(), kTrendGroupsCondition, row,
                     db.query(kTrendGroupMembersQuery, {db::Value::Number(static_cast<double>(group))}));
    }
    WriteBlockEnd(file);
    db.close();
    file.flush();
}

// The short forms capture the request from the session at each call. Passing one request to the
// longer forms keeps the windows and paths of several blocks the same.
void WriteCategoriesReview(Session& s, TextFileWriter& file) { WriteCategoriesReview(s, CaptureAnalysisRequest(s), file); }

void WritePortfolioReview(Session& s, const std::string& portfolioNumber, TextFileWriter& file) {
    WritePortfolioReview(s, CaptureAnalysisRequest(s), portfolioNumber, file);
}

void WriteTrendGroupsReview(Session& s, TextFileWriter& file) { WriteTrendGroupsReview(s, CaptureAnalysisRequest(s), file); }

}  // namespace korvalin
