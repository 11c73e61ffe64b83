#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "WhileBusy.h"
#include "commands/AnalysisCommands.h"
#include "db/Database.h"
#include "gui/Form3.h"
#include "gui/Form5.h"
#include "gui/MenuActions.h"
#include "gui/StatusLine.h"
#include "setup/Calendar.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"
#include "support/HistoryFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"
#include "support/TestSession.h"

namespace korvalin::gui {
namespace {

std::string Day(int d) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "2024-03-%02d", d);
    return buffer;
}

// A main menu over a History.mdb of two stocks on `days` trading days.
struct AnalysisWindow {
    test::TempDir dir;
    test::WindowsUserInterface ui;
    Session session{ui, RegionalSettings{}};
    std::unique_ptr<Form5> menu;

    explicit AnalysisWindow(int days) {
        StartSession(session, dir.path().string());
        std::vector<test::QuoteRow> rows;
        for (int d = 1; d <= days; ++d) {
            rows.push_back({"AAA", Day(d), 10.0 + d, 100.0 * d});
            rows.push_back({"BBB", Day(d), 30.0 - d * 0.5, 50.0});
        }
        test::SetDataPaths(session, dir.path().string());
        test::MakeHistoryDb(session.HistoryDbPath, rows);
        menu = std::make_unique<Form5>(session);
    }
    Form3* Command2() {
        menu->findChild<QPushButton*>("Command2")->click();
        return menu->findChild<Form3*>();
    }
    QString Text(Form3* f, const char* name) { return f->findChild<QLineEdit*>(name)->text(); }
};

TEST(Form3, ControlsCarryTheirCaptions) {
    AnalysisWindow w(30);
    Form3* f = w.Command2();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_EQ(f->windowTitle(), "Korvalin - processing parameters dialog.");
    const std::pair<const char*, const char*> labels[] = {
        {"Label4", "General parameters:"},
        {"Label3(0)", "Number of displayed trading days:"},
        {"Label1(0)", "From:"},
        {"Label2(0)", "To:"},
        {"Label3(1)", "Number of analyzed trading days:"},
        {"Label1(1)", "From:"},
        {"Label2(1)", "To:"},
        {"Label5", "Parameters for trend groups analysis:"},
        {"Label1(5)", "Correlation  > "},
        {"Label6",
         "Set values of your choice using buttons and scroll bars. Negative correlation value disables trend groups "
         "analysis."}};
    for (const auto& [name, text] : labels) {
        auto* label = f->findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), text) << name;
    }
    EXPECT_TRUE(f->findChild<QLabel*>("Label4")->font().bold());
    const std::pair<const char*, const char*> frames[] = {{"Frame1(0)", "Displayed trading days interval:"},
                                                          {"Frame1(1)", "Analyzed trading days interval:"},
                                                          {"Frame2", "One day money volume for a stock:"},
                                                          {"Frame1(5)", "Correlation interval:"}};
    for (const auto& [name, text] : frames) EXPECT_EQ(f->findChild<QGroupBox*>(name)->title(), text) << name;
    const std::pair<const char*, const char*> buttons[] = {
        {"Command3", "Set parameters for future profit demonstration"},
        {"Command4", "Set parameters for new portfolio picking and update"},
        {"Command5", "Set parameters for general stock market analysis"},
        {"Command2", "Continue"},
        {"Command1", "Cancel"}};
    for (const auto& [name, text] : buttons) EXPECT_EQ(f->findChild<QPushButton*>(name)->text(), text) << name;
    EXPECT_EQ(f->findChild<QRadioButton*>("Option1")->text(), "without limitations.");
    EXPECT_EQ(f->findChild<QRadioButton*>("Option2")->text(), "greater than average value.");
    EXPECT_EQ(f->findChild<QRadioButton*>("Option3")->text(), "smaller than average value.");
    for (const char* name : {"HScroll1(0)", "HScroll2(0)", "HScroll1(1)", "HScroll2(1)"}) {
        auto* bar = f->findChild<QScrollBar*>(name);
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_EQ(bar->maximum(), 32767);
        EXPECT_EQ(bar->singleStep(), 10);
        EXPECT_EQ(bar->pageStep(), 50);
    }
    EXPECT_EQ(f->findChild<QScrollBar*>("HScroll1(5)")->singleStep(), 3);
    EXPECT_EQ(f->findChild<QScrollBar*>("HScroll1(5)")->pageStep(), 30);
    // Opened on the profit demonstration preset: 30 days give an analysed window of 15.
    EXPECT_EQ(w.Text(f, "Text3(0)"), "30");
    EXPECT_EQ(w.Text(f, "Text1(0)"), "3/1/2024");
    EXPECT_EQ(w.Text(f, "Text2(0)"), "3/30/2024");
    EXPECT_EQ(w.Text(f, "Text3(1)"), "15");
    EXPECT_EQ(w.Text(f, "Text1(5)"), "-1");
    EXPECT_TRUE(f->findChild<QRadioButton*>("Option1")->isChecked());
    EXPECT_TRUE(f->findChild<QLineEdit*>("Text3(0)")->isReadOnly());
}

TEST(Form3, TooShortOrEmptyHistoryOpensNoDialog) {
    {
        AnalysisWindow w(4);
        EXPECT_EQ(w.Command2(), nullptr);
        ASSERT_EQ(w.ui.messages.size(), 1u);
        EXPECT_EQ(w.ui.messages[0].text, "Not enough trading days in the History.mdb (at least  5)");
        EXPECT_EQ(w.ui.messages[0].title, "Warning message.");
    }
    {
        AnalysisWindow w(5);
        EXPECT_NE(w.Command2(), nullptr);
        EXPECT_TRUE(w.ui.messages.empty());
    }
    {
        AnalysisWindow w(0);
        EXPECT_EQ(w.Command2(), nullptr);
        ASSERT_EQ(w.ui.messages.size(), 1u);
        EXPECT_EQ(w.ui.messages[0].text, kEmptyHistoryText);
    }
}

// The correlation field is read by people: the user's decimal separator. After the run the
// main menu's status line says where the results are.
TEST(Form3, TheCorrelationShowsTheUsersSeparatorAndTheStatusLineTheResults) {
    const std::pair<const char*, const char*> cases[] = {{"en_US", "0.7071068"}, {"de_DE", "0,7071068"}};
    for (const auto& [locale, correlation] : cases) {
        AnalysisWindow w(20);
        w.session.Regional = *RegionalSettings::Named(locale);
        Form3* f = w.Command2();
        ASSERT_NE(f, nullptr) << locale;
        f->findChild<QPushButton*>("Command5")->click();
        EXPECT_EQ(w.Text(f, "Text1(5)"), correlation) << locale;
        f->findChild<QPushButton*>("Command2")->click();
        EXPECT_EQ(w.ui.messages.back().text, kAnalysisDoneText) << locale;
        EXPECT_EQ(
            w.menu->statusLine()->status().toStdString(),
            "Stock market analysis: 2 stocks. Results in " + w.dir.path().string() + "/RESULTS \u2014 Korvalin.htm")
            << locale;
    }
}

TEST(Form3, BarsPresetsAndOptionsWorkThroughTheWindow) {
    AnalysisWindow w(100);
    Form3* f = w.Command2();
    ASSERT_NE(f, nullptr);
    f->findChild<QPushButton*>("Command5")->click();
    EXPECT_EQ(w.Text(f, "Text3(1)"), "100");
    EXPECT_EQ(w.Text(f, "Text1(5)"), "0.7071068");
    EXPECT_EQ(f->findChild<QScrollBar*>("HScroll1(5)")->value(), 27968);
    // Dragging the last displayed day onto the first leaves five displayed days.
    f->findChild<QScrollBar*>("HScroll2(0)")->setValue(0);
    EXPECT_EQ(w.Text(f, "Text3(0)"), "5");
    EXPECT_EQ(w.Text(f, "Text3(1)"), "5");
    EXPECT_EQ(f->findChild<QScrollBar*>("HScroll2(0)")->value(), f->parameters().position(Bar::Display2));
    EXPECT_GT(f->findChild<QScrollBar*>("HScroll2(0)")->value(), 0);
    f->findChild<QRadioButton*>("Option3")->click();
    EXPECT_EQ(w.session.MoneyFilter, 3);
    EXPECT_FALSE(f->findChild<QRadioButton*>("Option1")->isChecked());
}

TEST(Form3, CancelChangesNoWindowValue) {
    AnalysisWindow w(50);
    w.session.Analysis.Windows = {7, 8, 2, 1, 2};
    Form3* f = w.Command2();
    ASSERT_NE(f, nullptr);
    f->findChild<QPushButton*>("Command1")->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(w.session.Analysis.Windows.DisplayFrom, 7);
    EXPECT_EQ(w.session.Analysis.Windows.DayCount, 2);
}

TEST(Form3, ContinueRunsTheAnalysisAndReportsItsEnd) {
    AnalysisWindow w(30);
    Form3* f = w.Command2();
    ASSERT_NE(f, nullptr);
    f->findChild<QPushButton*>("Command4")->click();  // portfolio picking: all 30 days analysed
    f->findChild<QPushButton*>("Command2")->click();
    ASSERT_FALSE(w.ui.messages.empty());
    EXPECT_EQ(w.ui.messages.back().text, "End of the stock market analysis!");
    EXPECT_EQ(w.ui.messages.back().title, "Korvalin v2.0");
    EXPECT_EQ(w.session.Analysis.Windows.DisplayFrom, 1);
    EXPECT_EQ(w.session.Analysis.Windows.AnalyzeTo, 30);
    auto db = db::Database::Open(w.session.ResultsDbPath);
    EXPECT_EQ(db.query("SELECT COUNT(*) AS n FROM Quality").field("n").number, 2);
    EXPECT_EQ(w.session.Analysis.Matrices.StockCount, 2);
    QApplication::processEvents();
}

// Enter presses "Continue" and Escape "Cancel" from wherever the focus is in the window; the
// fields that only show values take no focus.
TEST(Form3, EnterContinuesAndEscapeCancels) {
    AnalysisWindow w(30);
    Form3* f = w.Command2();
    ASSERT_NE(f, nullptr);
    for (QLineEdit* field : f->findChildren<QLineEdit*>())
        EXPECT_EQ(field->focusPolicy(), Qt::NoFocus) << field->objectName().toStdString();
    QTest::keyClick(f->findChild<QScrollBar*>("HScroll1(0)"), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    QApplication::processEvents();  // the closed window is deleted
    EXPECT_TRUE(w.ui.messages.empty());

    f = w.Command2();
    ASSERT_NE(f, nullptr);
    f->findChild<QPushButton*>("Command4")->click();
    QTest::keyClick(f->findChild<QScrollBar*>("HScroll1(1)"), Qt::Key_Return);
    ASSERT_FALSE(w.ui.messages.empty());
    EXPECT_EQ(w.ui.messages.back().text, "End of the stock market analysis!");
    QApplication::processEvents();
}

// A failure of the run ends the session at the edge: the report is shown once, every
// command stays disabled and does nothing, the event loop is told to end with status 2,
// and closing the menu then writes no end line into the log.
TEST(Form3, AFailureOfTheRunEndsTheSessionWithEveryCommandDisabled) {
    AnalysisWindow w(6);
    {
        db::Database db = db::Database::Open(w.session.HistoryDbPath);
        db.execute("UPDATE History SET Price = 0 WHERE Symbol = 'BBB'");  // Q2 = 0: Q3 divides by zero
        db.close();
    }
    Form3* f = w.Command2();
    ASSERT_NE(f, nullptr);
    int status = -1;
    QEventLoop loop;  // stands for the application's loop, which the fatal end leaves
    QTimer::singleShot(0, [&] {
        f->findChild<QPushButton*>("Command2")->click();
        QTimer::singleShot(0, &loop, [&] { loop.exit(-1); });  // reached only when nothing ended the loop
    });
    status = loop.exec();
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(w.menu->endedFatally());
    ASSERT_FALSE(w.ui.messages.empty());
    EXPECT_TRUE(w.ui.messages.back().text.starts_with("Korvalin error handler:\n\rPosition:  9  Error:  11   "))
        << w.ui.messages.back().text;
    EXPECT_EQ(w.ui.messages.back().title, "Korvalin v2.0");
    const size_t shown = w.ui.messages.size();
    for (QPushButton* b : w.menu->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    w.menu->findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(w.ui.messages.size(), shown);
    EXPECT_TRUE(w.menu->close());
    const std::string log = test::ReadAll(w.session.LogFile.path());
    EXPECT_EQ(log.find("End of log file."), std::string::npos) << log;
}

// History.mdb at the window's path made anew with `stocks` stocks on `days` days.
void ReplaceHistory(AnalysisWindow& w, int stocks, int days) {
    std::filesystem::remove(w.session.HistoryDbPath);
    std::vector<test::QuoteRow> rows;
    for (int k = 0; k < stocks; ++k)
        for (int d = 1; d <= days; ++d) rows.push_back({"S" + std::to_string(k), Day(d), 10.0 + d + k, 100.0});
    test::MakeHistoryDb(w.session.HistoryDbPath, rows);
}

TEST(Form3, ContinueAfterTheHistoryChangedUnderTheOpenDialogWarnsAndRunsNothing) {
    // Days chosen on one history must not run on another: a new import with more stocks
    // or fewer days, or another History.mdb selected. The same data imported again is
    // the same calendar and runs.
    struct Case {
        const char* what;
        std::function<void(AnalysisWindow&)> change;
        bool runs;
    };
    const Case cases[] = {
        {"more stocks", [](AnalysisWindow& w) { ReplaceHistory(w, 14, 30); }, false},
        {"fewer days", [](AnalysisWindow& w) { ReplaceHistory(w, 2, 20); }, false},
        {"another History.mdb",
         [](AnalysisWindow& w) {
             std::filesystem::create_directory(w.session.DataDir + "other");
             std::filesystem::copy_file(w.session.HistoryDbPath, w.session.DataDir + "other/History.mdb");
             w.session.DataDir += "other/";
             w.session.HistoryDbPath = w.session.DataDir + "History.mdb";
             w.session.ResultsDir = w.session.DataDir + "RESULTS/";
             w.session.ResultsDbPath = w.session.ResultsDir + "Results.mdb";
         },
         false},
        {"the same data again", [](AnalysisWindow& w) { ReplaceHistory(w, 2, 30); }, true},
    };
    for (const auto& c : cases) {
        AnalysisWindow w(30);
        w.session.Analysis.Windows = {7, 8, 2, 1, 2};
        Form3* f = w.Command2();
        ASSERT_NE(f, nullptr) << c.what;
        c.change(w);
        f->findChild<QPushButton*>("Command2")->click();
        EXPECT_FALSE(f->isVisible()) << c.what;
        ASSERT_FALSE(w.ui.messages.empty()) << c.what;
        EXPECT_EQ(std::filesystem::exists(w.session.ResultsDbPath), c.runs) << c.what;
        if (c.runs) {
            EXPECT_EQ(w.ui.messages.back().text, kAnalysisDoneText) << c.what;
            EXPECT_EQ(w.session.Analysis.Windows.DayCount, 30) << c.what;
        } else {
            EXPECT_EQ(w.ui.messages.back().text, commands::kHistoryChangedText) << c.what;
            EXPECT_EQ(w.ui.messages.back().title, "Warning message.") << c.what;
            EXPECT_EQ(w.session.Analysis.Windows.DisplayFrom, 7) << c.what;
            // Opened again, the dialog takes the new history.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Form3* again = w.Command2();
            ASSERT_NE(again, nullptr) << c.what;
            again->findChild<QPushButton*>("Command2")->click();
            EXPECT_EQ(w.ui.messages.back().text, kAnalysisDoneText) << c.what;
            EXPECT_TRUE(std::filesystem::exists(w.session.ResultsDbPath)) << c.what;
        }
        QApplication::processEvents();
    }
}

// A new analysis command that opens no dialog (the history imported anew is too short) reads
// the calendar all the same; the dialog left open goes on showing the days of the history it
// was opened on, not the dates of the new one at the old day numbers.
TEST(Form3, ADialogLeftOpenKeepsItsDatesWhenTheCalendarIsReadAgain) {
    AnalysisWindow w(30);
    Form3* f = w.Command2();
    ASSERT_NE(f, nullptr);
    ReplaceHistory(w, 2, 4);
    w.menu->findChild<QPushButton*>("Command2")->click();
    ASSERT_EQ(w.ui.messages.size(), 1u);
    EXPECT_EQ(w.ui.messages[0].text, NotEnoughTradingDaysText(w.session.MinWindowDays));
    ASSERT_TRUE(f->isVisible());
    f->findChild<QPushButton*>("Command5")->click();
    EXPECT_EQ(w.Text(f, "Text3(0)"), "30");
    EXPECT_EQ(w.Text(f, "Text1(0)"), "3/1/2024");
    EXPECT_EQ(w.Text(f, "Text2(0)"), "3/30/2024");
    EXPECT_EQ(w.Text(f, "Text2(1)"), "3/30/2024");
    // Its run is still refused: the days do not belong to the history now selected.
    f->findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(w.ui.messages.back().text, commands::kHistoryChangedText);
    EXPECT_FALSE(std::filesystem::exists(w.session.ResultsDir));
    QApplication::processEvents();
}

TEST(Form3, ContinueDuringAnotherLongOperationDoesNothing) {
    // The dialog stays usable while an import runs from the main menu; a run started
    // inside it would read a History.mdb being rebuilt.
    AnalysisWindow w(30);
    Form3* f = w.Command2();
    ASSERT_NE(f, nullptr);
    w.menu->RunLongOperation([&] { f->findChild<QPushButton*>("Command2")->click(); });
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(w.ui.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(w.session.ResultsDir));
    f->findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(w.ui.messages.back().text, kAnalysisDoneText);
    QApplication::processEvents();
}

// Reading the calendar lets the window events run: the main menu is busy meanwhile, so
// that a dialog left open cannot start its run, nor the menu another command, under it.
TEST(Form3, TheCalendarIsReadAsALongOperation) {
    AnalysisWindow w(30);
    Form3* old = w.Command2();
    ASSERT_NE(old, nullptr);
    bool menuBusy = false, commandsEnabled = true;
    w.ui.whileBusy = [&] {
        menuBusy = w.menu->busy();
        commandsEnabled = w.menu->findChild<QPushButton*>("Command1")->isEnabled();
        old->findChild<QPushButton*>("Command2")->click();
    };
    w.menu->findChild<QPushButton*>("Command2")->click();
    ASSERT_FALSE(w.ui.whileBusy);
    EXPECT_TRUE(menuBusy);
    EXPECT_FALSE(commandsEnabled);
    EXPECT_TRUE(w.ui.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(w.session.ResultsDir));
    EXPECT_TRUE(w.menu->findChild<QPushButton*>("Command1")->isEnabled());
    // The new dialog opened all the same and runs.
    Form3* opened = nullptr;
    for (Form3* f : w.menu->findChildren<Form3*>())
        if (f->isVisible()) opened = f;
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, old);
    opened->findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(w.ui.messages.back().text, kAnalysisDoneText);
    QApplication::processEvents();
}

}  // namespace
}  // namespace korvalin::gui
