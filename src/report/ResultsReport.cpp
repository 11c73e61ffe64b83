/*
 * Writes the results page from top to bottom into one open file, so the order of the calls is the
 * order of the page. The overloads fill in what the caller left out (the captured request, the
 * current time or a null splits list) and end in the one that takes a pointer to the future. That
 * one alternates fixed texts with review blocks, which write into the same file. The session
 * carries the settings, the splits list text and ErrorPosition, which has to be set before the
 * step it names.
 */
#include "report/ResultsReport.h"

#include <ctime>
#include <string>

#include "analysis/AnalysisRequest.h"
#include "report/ReportText.h"
#include "report/ReviewBlocks.h"
#include "shell/Format.h"
#include "shell/Progress.h"
#include "shell/Session.h"
#include "shell/TextFile.h"
#include "splits/SplitCoefficients.h"

namespace korvalin {

namespace {

// Serves both as the TITLE in the head and as the H1 heading, so a change shows in both places.
constexpr const char* kReportTitle = "The Korvalin results.";
constexpr const char* kHeadLines[] = {"<HTML>", "<HEAD>"};
constexpr const char* kProcessingDate = "Processing date: ";
constexpr const char* kProcessingTime = " Time: ";
constexpr const char* kProgramLine = "<BR>Program name: Korvalin v2.0 from ";
constexpr const char* kHistoryPathLine = "<BR>Historical database path: ";
constexpr const char* kReportPathLine = "<BR>Results document path: ";
constexpr const char* kDisplayedFrom = "<BR>Displayed trading days from: ";
constexpr const char* kAnalyzedFrom = "<BR>Analyzed trading days from: ";
constexpr const char* kDateTo = " to: ";
constexpr const char* kPurposeStart = "<BR>Submitted results are most suitable for ";
constexpr const char* kFutureProfitPurpose = "<B> future profit demonstration.</B>";
constexpr const char* kGeneralPurpose = "<B> general stock market analysis. </B>";
constexpr const char* kPortfolioPickingPurpose = "<B> new portfolio picking and portfolio update. </B>";

// The STRONG and UL opened here are closed by kContentsEnd in reverse order; the entries go
// between the two.
constexpr const char* kContentsStart[] = {"<H2>", "Contents:", "</H2>", "", "<STRONG>", "<UL>"};
constexpr const char* kContentsEnd[] = {"</UL>", "</STRONG>", "  <BR> ", ""};

// The seven sections: the text of the contents entry, which is also the heading.
constexpr const char* kSectionTitles[] = {"1. The disclaimer.",
                                          "2. Basic philosophy and explanations.",
                                          "3. Some recommendations.",
                                          "4. The stock categories review.",
                                          "5. The portfolio candidates.",
                                          "6. The trend groups review.",
                                          "7. The list of the applied stock splits."};
// Used for the link targets and for the links to them: section 4 is "Position4" and its contents
// entry points to "#Position4".
constexpr const char* kAnchorPrefix = "Position";
// The two separators differ only in one trailing blank, so they look alike in a browser and differ
// just in the bytes of the file.
constexpr const char* kLongSeparator = "  <BR>  <BR>  ";
constexpr const char* kShortSeparator = "  <BR>  <BR> ";

constexpr const char* kDisclaimerBody[] = {
    "<BR> All information in this document is submitted without any ",
    " guarantee, expressed or implied. It is useful to test all program ",
    " functions on the reliable historical data of your choice. ",
    " Using historical data of SP500 reaching back at least one year ",
    " is the optimal choice.",
};
constexpr const char* kPhilosophyBody[] = {
    "<BR> Korvalin program gives answers about following questions:",
    "<BR>1. What portfolio should you consider for buying?",
    "<BR>2. How should you update your portfolio?",
    "<BR>3. What profit could have been achieved if using this program in the past?",
    "<BR>4. What basic price trends, risks and profit chances are present on the stock market?",
    "<BR>Read the help file in the Korvalin program for details.",
};
constexpr const char* kRecommendationsBody[] = {
    "<BR>A ...... First of all, check the list of the applied stock splits ",
    " in this document for completeness and correctness. ",
    "<BR>B ...... You can find interesting information in the Results.mdb ",
    " if you can use Access database. ",
    "<BR>C ...... You should verify all portfolio candidates preferably by means  ",
    " of the fundamental analysis. ",
    "<BR>D ...... It is useful to run the program repeatedly on the new data ",
    " to find new portfolio candidates to update your portfolio or in extreme case, ",
    " to find proper time for selling your portfolio. ",
    "<BR>E ...... It is useful to experiment on the historical data comprising ",
    " at least one year of the SP500 stocks trading to see that timing of ",
    " all your investment decisions is very important. You should pay special ",
    " attention to those charts representing substantial portion of the stock ",
    " market. ",
    "<BR>F ...... You can find any stock name in this document by using 'Find' command of your browser. ",
};
constexpr const char* kCategoriesBody[] = {
    "<BR>All stock names in the historical data are automatically distributed ",
    " into stock categories on the basis of their daily money volume.",
    " Total number of categories, ranging from 2 to 32, depends on the total",
    " number of stock names available in the historical data.  ",
    " All this decisions are made automatically on the basis of historical data",
    " during the analyzed days period. Stock categories can be compared with",
    " a pyramid.  On the top, there is Category1, usually yielding, in average,",
    " good profit with small risk. Bottom categories are usually yielding, ",
    " in average, small profit or loss with great risk. You have the opportunity to judge",
    " for yourself, on the basis of relative price and volume charts spanning",
    " over the longer period of time (one year), which of the stock categories",
    " are suitable for investment and which you should better avoid as ",
    " a precaution against risky decisions.  ",
    " <P>",
};
// The last line ends in a comma: the quotes site line, which has to be written straight after this
// array, completes the sentence.
constexpr const char* kPortfoliosBody[] = {
    "<BR>Three groups of the portfolio candidates are selected automatically ",
    " by the program on the basis of historical data during the analyzed days",
    " period. Selection algorithm is avoiding  (automatically) those stock ",
    " categories  showing greater risk. Portfolio1 is expected to yield greatest ",
    " profit during longer period of time (one year). You should verify every ",
    " portfolio candidate preferably by means of the fundamental analysis, ",
    " before you make any investment decision. You can even select your own",
    " portfolio candidates different from those selected by the program.",
    " Responsibility for your investment decisions rests upon you and nobody",
    " else. You do not probably want to share your profit either. ",
    " Having more stock names in your historical data will increase chances for picking very profitable portfolio.",
    " Historical data of SP500 is good choice, ",
};
constexpr const char* kTrendGroupsBody[] = {
    "<BR> Unique algorithm of trend groups analysis was invented and built",
    " into the program to reveal basic price trends on the stock market.",
    " Program automatically distributes stock names into trend groups according",
    " to the similarity of the time series of their price. Similarity is measured",
    " by the value of correlation coefficient during the analyzed days period.",
    " The results are visualized by the relative price and volume charts.",
    " You can choose the low limit of the correlation coefficient. ",
    " Recommended values are from 0.7 to 0.95.",
    " Besides the trend groups as defined above, it is useful ",
    " (for the sake of completeness) to define following auxiliary groups:",
    "<BR>'All' comprises all stock names.",
    "<BR>'Included' comprises those stock names not excluded by the filter conditions.",
    "<BR>'Excluded' comprises those stock names that were excluded by the filter conditions.",
    "<BR>'Sleeping' comprises those stock names that are evaluated as constant or almost constant.",
    "<BR>'Orphans' comprises those stock names with unique time series of price that are not similar with any other "
    "stock names.",
};
constexpr const char* kSplitsBody[] = {
    "<BR> Stock splits are very frequent on the American stock market and their ",
    " adjustment in the historical data is inevitable. Unfortunately, ",
    " in most cases, it is user who must perform the stock splits adjustment. ",
    " Check the list of the applied stock splits ",
    " in this document for completeness and correctness. ",
};

constexpr const char* kQuotesSiteEnd = " daily quotes for at least last 40 days is excellent choice. ";
constexpr const char* kSelectedCorrelation = "<BR>Selected correlation > ";
// Begins with the end of the PRE block that is opened just before the splits list.
constexpr const char* kDocumentEnd[] = {"</PRE>", "</BODY>", "</HTML>", ""};

// The array is taken by reference so that its length N is deduced; an empty string in it gives an
// empty line.
template <size_t N>
void WriteLines(TextFileWriter& file, const char* const (&lines)[N]) {
    for (const char* line : lines) file.writeLine(line);
}
void WriteEmptyLines(TextFileWriter& file, int count) {
    for (int i = 0; i < count; ++i) file.writeLine("");
}

// What the results are most suitable for: the first rule that holds.
const char* PurposeLine(const AnalysisWindows& w) {
    // Days displayed after the analyzed period decide first: with DayCount 250 and AnalyzeTo 200
    // the answer is future profit even if AnalyzeFrom is 1. With AnalyzeTo 250, AnalyzeFrom 1
    // gives general analysis and AnalyzeFrom 211 gives portfolio picking.
    if (w.DayCount > w.AnalyzeTo) return kFutureProfitPurpose;
    if (w.AnalyzeFrom == 1) return kGeneralPurpose;
    return kPortfolioPickingPurpose;
}

// DisplayFrom and DisplayTo are DateNums of the calendar, while AnalyzeFrom and AnalyzeTo count
// from 1 inside the displayed window. ReportDateText needs a DateNum, so the analyzed days are
// shifted by DisplayFrom - 1. A window that leaves the calendar throws here, after the first
// header lines have been written.
void WriteHeader(const Session& s, const AnalysisRequest& run, TextFileWriter& file, const DateTime& processingTime) {
    const AnalysisWindows& w = run.Windows;
    WriteLines(file, kHeadLines);
    file.writeLine(std::string("<TITLE>") + kReportTitle + "</TITLE>");
    file.writeLine("</HEAD>");
    file.writeLine("");
    file.writeLine("<BODY>");
    file.writeLine("");
    file.writeLine("<H1>");
    file.writeLine(kReportTitle);
    file.writeLine("</H1>");
    file.writeLine("");
    file.writeLine(kProcessingDate + ShortDateText(processingTime, s.Regional) + kProcessingTime +
                   TimeOfDayText(processingTime));
    // The address and the paths are data and are escaped; the texts in front of them hold markup
    // and must not be.
    file.writeLine(kProgramLine + HtmlEscaped(s.Report.ReportContactAddress));
    file.writeLine(kHistoryPathLine + HtmlEscaped(run.HistoryDbPath));
    file.writeLine(kReportPathLine + HtmlEscaped(run.ReportPath));
    file.writeLine(kDisplayedFrom + ReportDateText(run.Calendar, w.DisplayFrom));
    file.writeLine(kDateTo + ReportDateText(run.Calendar, w.DisplayTo));
    // Both ends count, hence the + 1: DisplayFrom 101 and DisplayTo 350 are 250 days.
    file.writeLine(DayCountLine(w.DisplayTo - w.DisplayFrom + 1));
    // With DisplayFrom 101, AnalyzeFrom 11 is DateNum 111 and AnalyzeTo 40 is DateNum 140, which
    // makes 30 days.
    file.writeLine(kAnalyzedFrom + ReportDateText(run.Calendar, w.DisplayFrom + w.AnalyzeFrom - 1));
    file.writeLine(kDateTo + ReportDateText(run.Calendar, w.DisplayFrom + w.AnalyzeTo - 1));
    file.writeLine(DayCountLine(w.AnalyzeTo - w.AnalyzeFrom + 1));
    file.writeLine(kPurposeStart);
    file.writeLine(PurposeLine(w));
    file.writeLine("<P>");
}

// Links and targets both take their names from here, so they cannot drift apart.
std::string AnchorName(int section) {
    return kAnchorPrefix + std::to_string(section);
}

// The bound 7 has to match the number of kSectionTitles and of the WriteSectionStart calls in the
// report; an entry without its section would be a link that leads nowhere.
void WriteContents(TextFileWriter& file) {
    WriteLines(file, kContentsStart);
    // Sections count from 1 and the titles array from 0, so entry 1 takes kSectionTitles[0].
    for (int k = 1; k <= 7; ++k)
        file.writeLine("<LI><A HREF=\"#" + AnchorName(k) + "\">" + kSectionTitles[k - 1] + "</A>");
    WriteLines(file, kContentsEnd);
}

// The five lines that open section k (1..7).
void WriteSectionStart(TextFileWriter& file, int k) {
    // Sections 2, 3 and 5 get the separator with the extra trailing blank; 1, 4, 6 and 7 get the
    // shorter one.
    file.writeLine(k == 2 || k == 3 || k == 5 ? kLongSeparator : kShortSeparator);
    file.writeLine(" <P>");
    // The anchor encloses the heading, so a jump from the contents lands on the title of the
    // section.
    file.writeLine("<A NAME=\"" + AnchorName(k) + "\">");
    file.writeLine(std::string("<H2>") + kSectionTitles[k - 1] + "</H2>");
    file.writeLine("</A>");
}

// Local time of the machine. localtime_r fills the caller's struct instead of a shared static one,
// which matters when other threads convert times as well.
DateTime Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DateTime t;
    // tm counts years from 1900 and months from 0: 125 and 0 become 2025 and 1.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.hasTime = true;
    return t;
}

}  // namespace

// The time is taken as an argument, before the file is opened, so the page shows when the report
// began and not when it was finished.
void WriteResultsReport(Session& s) { WriteResultsReport(s, CaptureAnalysisRequest(s), Now()); }

void WriteResultsReport(Session& s, const DateTime& processingTime) {
    WriteResultsReport(s, CaptureAnalysisRequest(s), processingTime);
}

// Paths, windows and calendar come from the request passed in, while regional settings and report
// texts still come from the session.
void WriteResultsReport(Session& s, const AnalysisRequest& run) { WriteResultsReport(s, run, Now()); }

// A null pointer selects the branch that calls BuildSplitsList in place.
void WriteResultsReport(Session& s, const AnalysisRequest& run, const DateTime& processingTime) {
    WriteResultsReport(s, run, processingTime, nullptr);
}

// The future stays the caller's, but the report takes its result with get(), after which it is no
// longer valid; it serves for one report only.
void WriteResultsReport(Session& s, const AnalysisRequest& run, std::future<splits::SplitsList>& splitsList) {
    WriteResultsReport(s, run, Now(), &splitsList);
}

// The other overloads end here. The session is changed on the way: ErrorPosition by the blocks and
// the list, SplitsListText by the list. An exception skips ProgressEnd, so the end of the progress
// is signalled only for a finished page.
void WriteResultsReport(Session& s, const AnalysisRequest& run, const DateTime& processingTime,
                        std::future<splits::SplitsList>* splitsList) {
    ProgressReset(s);
    // The name is appended without a separator, so ResultsDir has to end with one. The header
    // prints run.ReportPath, which has to name this same file.
    TextFileWriter file(run.ResultsDir + kReportFileName);
    WriteHeader(s, run, file, processingTime);
    WriteContents(file);

    WriteSectionStart(file, 1);
    WriteLines(file, kDisclaimerBody);
    WriteEmptyLines(file, 4);

    WriteSectionStart(file, 2);
    WriteLines(file, kPhilosophyBody);
    WriteEmptyLines(file, 1);

    WriteSectionStart(file, 3);
    WriteLines(file, kRecommendationsBody);
    WriteEmptyLines(file, 2);

    WriteSectionStart(file, 4);
    WriteLines(file, kCategoriesBody);
    // The block sets ErrorPosition before its queries and flushes at its end, so a failed write of
    // its lines is reported there and not in a later section.
    WriteCategoriesReview(s, run, file);
    WriteEmptyLines(file, 1);

    WriteSectionStart(file, 5);
    WriteLines(file, kPortfoliosBody);
    // A front end can set the site name, so it is escaped like other data.
    file.writeLine(" " + HtmlEscaped(s.Report.QuotesSiteName) + kQuotesSiteEnd);
    // The numbers are texts because they become part of table names and titles. A portfolio
    // without stocks yields a one-line notice, and the loop goes on with the next.
    for (const char* n : {"1", "2", "3"}) WritePortfolioReview(s, run, n, file);
    WriteEmptyLines(file, 1);

    WriteSectionStart(file, 6);
    WriteLines(file, kTrendGroupsBody);
    // Four decimals: 0.85 shows as 0.8500 where the point is the decimal sign. The line is written
    // for a negative limit too, for which the review below gives only a notice.
    file.writeLine(kSelectedCorrelation + FormatFixed(static_cast<double>(run.CorrelationLimit), 4, s.Regional));
    WriteTrendGroupsReview(s, run, file);
    WriteEmptyLines(file, 1);

    WriteSectionStart(file, 7);
    WriteLines(file, kSplitsBody);
    WriteEmptyLines(file, 1);
    // The lines above reach the disk before the list is read, so that a write failure
    // shows under the position it belongs to.
    file.flush();
    if (splitsList) {
        // get() waits until the list is ready and throws again whatever stopped the reading, so
        // the position has to be set before the call; otherwise the failure would show under an
        // earlier block.
        s.ErrorPosition = splits::kBuildSplitsListPosition;
        // The text goes through the session, so both branches leave it in the same place for the
        // write below.
        s.SplitsListText = splitsList->get().text;
    } else {
        splits::BuildSplitsList(s, run.HistoryDbPath);
    }
    WriteEmptyLines(file, 1);
    // PRE keeps the line ends and blanks of the list, which a browser would otherwise run
    // together.
    file.writeLine("<PRE>");
    // The list's lines end with CR LF already; one more line end follows it.
    file.write(HtmlEscaped(s.SplitsListText));
    file.writeLine("");
    WriteLines(file, kDocumentEnd);
    // Closed before ProgressEnd, so that the end is signalled only after the file has been
    // completed.
    file.close();
    ProgressEnd(s);
}

}  // namespace korvalin
