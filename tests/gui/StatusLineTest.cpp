#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <string>

#include "commands/Cancelling.h"
#include "gui/Form5.h"
#include "gui/StatusLine.h"
#include "import/ImportPipeline.h"
#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"

namespace korvalin::gui {
namespace {

// A refusal says on the status line which command was refused and the first sentence of
// its warning: the rest of a warning is for the box.
TEST(StatusLine, ARefusalShowsTheFirstSentenceOfItsWarning) {
    const struct {
        const char* warning;
        const char* status;
    } cases[] = {
        {"Select historical file(s) for importing first!",
         "Import refused: Select historical file(s) for importing first!"},
        // A dot inside a path or name ends no sentence.
        {"Another Korvalin run is using the folder /d/q.v2 (splits estimation, process 12). Try again once it has "
         "ended, please!",
         "Import refused: Another Korvalin run is using the folder /d/q.v2 (splits estimation, process 12)."},
        {"Not enough trading days in the History.mdb (at least  5)",
         "Import refused: Not enough trading days in the History.mdb (at least  5)"},
        {"Korvalin error handler:\n\rPosition:  31", "Import refused: Korvalin error handler: Position:  31"},
        {"", "Import: not done"},
    };
    for (const auto& c : cases) EXPECT_EQ(RefusedStatusText(kImportStatusName, c.warning), c.status) << c.warning;
}

// A cancel says what it kept, without saying twice what was cancelled.
TEST(StatusLine, ACancelSaysWhatItKept) {
    const struct {
        const char* kept;
        const char* status;
    } cases[] = {
        {commands::kAnalysisCancelledText,
         "Stock market analysis cancelled: the previous results are kept as they were."},
        {commands::kNothingChangedText, "Stock market analysis cancelled: nothing was changed."},
        {"Nothing was written.", "Stock market analysis cancelled: Nothing was written."},
    };
    for (const auto& c : cases) EXPECT_EQ(CancelledStatusText(kAnalysisStatusName, c.kept), c.status) << c.kept;
}

TEST(StatusLine, CountsUseTheUsersGrouping) {
    ImportSummary summary;
    summary.files = {"/d/q.csv"};
    summary.linesRead = 1234567;
    summary.linesRejected = 1000;
    summary.rejectedPath = "/d/ImportRejected.txt";
    const struct {
        const char* locale;
        const char* import;
        const char* update;
    } cases[] = {
        {"en_US", "Import: 1,234,567 lines read, 1,000 rejected \u2014 see /d/ImportRejected.txt",
         "Update splits coefficients: coefficients set for 1,234 rows"},
        {"de_DE", "Import: 1.234.567 lines read, 1.000 rejected \u2014 see /d/ImportRejected.txt",
         "Update splits coefficients: coefficients set for 1.234 rows"},
    };
    for (const auto& c : cases) {
        const RegionalSettings rs = *RegionalSettings::Named(c.locale);
        EXPECT_EQ(ImportStatusText(summary, rs), c.import) << c.locale;
        EXPECT_EQ(UpdateStatusText(1234, rs), c.update) << c.locale;
    }
    EXPECT_EQ(AnalysisStatusText(1, "/d/RESULTS/Korvalin.htm", RegionalSettings{}),
              "Stock market analysis: 1 stock. Results in /d/RESULTS \u2014 Korvalin.htm");
}

// The line takes no focus and never widens the main menu: a text wider than the line is
// elided in the middle, its start and end kept, and the tooltip holds it whole.
TEST(StatusLine, ALongTextIsElidedWithItsWholeInTheTooltip) {
    test::ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    Form5 menu(s);
    menu.show();
    QApplication::processEvents();
    StatusLine* line = menu.statusLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->focusPolicy(), Qt::NoFocus);
    const int minimumWidth = menu.minimumWidth();

    const std::string shortText = "Import: 12 lines read, 0 rejected";
    menu.ShowStatus(shortText);
    EXPECT_EQ(line->text().toStdString(), shortText);  // whole at the default size

    const std::string longText = "Stock market analysis: 3 stocks. Results in /" + std::string(400, 'x') + "/RESULTS";
    menu.ShowStatus(longText);
    QApplication::processEvents();
    EXPECT_EQ(menu.minimumWidth(), minimumWidth);
    EXPECT_LE(menu.width(), QSize(900, 640).expandedTo(menu.minimumSize()).width());
    const QString shown = line->text();
    EXPECT_NE(shown.toStdString(), longText);
    EXPECT_TRUE(shown.startsWith("Stock market analysis")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/RESULTS")) << shown.toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->contentsRect().width());
    EXPECT_EQ(line->toolTip().toStdString(), longText);
    EXPECT_EQ(line->status().toStdString(), longText);

    // Made wider, the line shows the text whole again.
    menu.resize(line->fontMetrics().horizontalAdvance(QString::fromStdString(longText)) + 100, menu.height());
    QApplication::processEvents();
    EXPECT_EQ(line->text().toStdString(), longText);
}

// Closing the main menu while a long operation runs is refused, and said.
TEST(StatusLine, ARefusedCloseIsSaid) {
    test::ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    Form5 menu(s);
    menu.show();
    menu.RunLongOperation([&] { menu.close(); });
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(menu.statusLine()->status().startsWith("Closing refused: a long operation is still running"));
}

}  // namespace
}  // namespace korvalin::gui
