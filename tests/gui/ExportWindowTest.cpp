// "Export tables as CSV…" from the context menu of "View results": the window's defaults
// follow the locale, its choices reach the files, and the menu closes with the folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "db/Database.h"
#include "gui/ExportDialog.h"
#include "gui/Form5.h"
#include "shell/Session.h"
#include "support/HistoryFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"
#include "support/TestSession.h"
#include "support/TradingDays.h"

namespace korvalin::gui {
namespace {

namespace fs = std::filesystem;

// Members are built in the order they are declared: the session takes the interface and the menu
// takes the session, so neither may move above what it uses. The directory comes first and is
// therefore removed last.
struct ExportWindow {
    test::TempDir dir;
    std::string data = dir.file("data");
    test::ScriptedUserInterface ui;
    Session s;
    Form5 menu;

    // The settings are built in a lambda called on the spot, so the session already holds the
    // wanted separator when the menu is made over it.
    explicit ExportWindow(char decimal)
        : s(ui,
            [&] {
                RegionalSettings r;
                r.decimalSeparator = decimal;
                return r;
            }()),
          menu(s) {
        fs::create_directories(data + "/RESULTS");
        test::MakeHistoryDb(data + "/History.mdb",
                            {{"AAA", test::DayIso(1), 1.5, 10}, {"BBB", test::DayIso(1), 2.5, 20}});
        // One table with one fractional number is enough: 12.25 shows in the exported text which
        // decimal separator was used.
        db::Database r = db::Database::Create(data + "/RESULTS/Results.mdb");
        r.execute("CREATE TABLE Figures (Name TEXT, Profit DOUBLE)");
        r.execute("INSERT INTO Figures VALUES ('Category1', 12.25)");
        r.close();
        test::SetDataPaths(s, data + "/");
    }
    // Opens the window from the context menu of "View results".
    ExportTablesDialog* Open() {
        // Triggering the action directly needs no popup menu on screen. The call returns with the
        // dialog still open, and the result is null when none was opened.
        menu.findChild<QPushButton*>("Command3")->findChild<QAction*>("ExportTablesAction")->trigger();
        return menu.findChild<ExportTablesDialog*>("ExportTablesDialog");
    }
};

// Keeps the order of the list, so a comparison with the result checks the order of the rows too.
QStringList Checked(const QListWidget* list, Qt::CheckState state) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == state) names << list->item(i)->text();
    return names;
}

TEST(ExportWindow, DefaultsFollowTheLocaleAndTheChoicesReachTheFiles) {
    for (const char decimal : {'.', ','}) {
        SCOPED_TRACE(decimal);
        ExportWindow w(decimal);
        ExportTablesDialog* dialog = w.Open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("ExportFolder")->text().toStdString(), w.s.ResultsDir + "CSV");
        // The item data is the character code, so a plain comparison with the char works.
        EXPECT_EQ(dialog->findChild<QComboBox*>("ExportDecimal")->currentData().toInt(), decimal);
        EXPECT_EQ(dialog->findChild<QComboBox*>("ExportSeparator")->currentData().toInt(), decimal == ',' ? ';' : ',');
        auto* tables = dialog->findChild<QListWidget*>("ExportTables");
        EXPECT_EQ(Checked(tables, Qt::Checked), QStringList{"Figures"});
        EXPECT_EQ(Checked(tables, Qt::Unchecked), (QStringList{"History", "SplitsEvents"}));

        // Row 0 is Figures, already checked, and row 1 is History; SplitsEvents stays unchecked
        // and must give no file.
        tables->item(1)->setCheckState(Qt::Checked);
        dialog->findChild<QPushButton*>("ExportButton")->click();
        const std::string csv = w.s.ResultsDir + "CSV/";
        const char* figures =
            decimal == ',' ? "Name;Profit\r\nCategory1;12,25\r\n" : "Name,Profit\r\nCategory1,12.25\r\n";
        // With a decimal comma the fields are split by semicolons, so 12,25 stays one field
        // without quotes.
        EXPECT_EQ(test::ReadAll(csv + "Figures.csv"), figures);
        EXPECT_TRUE(fs::exists(csv + "History.csv"));
        EXPECT_FALSE(fs::exists(csv + "SplitsEvents.csv"));
        ASSERT_EQ(w.ui.messages.size(), 1u);
        EXPECT_EQ(w.ui.messages[0].text, "2 tables exported as CSV files to " + w.s.ResultsDir + "CSV.");
    }
}

TEST(ExportWindow, TheDecimalCommaMovesTheSeparatorOffTheComma) {
    ExportWindow w('.');
    ExportTablesDialog* dialog = w.Open();
    ASSERT_NE(dialog, nullptr);
    // Index 1 is the comma. The separator began as a comma too, and if it stayed one, 12,25 would
    // read as two fields.
    dialog->findChild<QComboBox*>("ExportDecimal")->setCurrentIndex(1);
    EXPECT_EQ(dialog->Request().format.separator, ';');
    EXPECT_EQ(dialog->Request().format.decimal, ',');
}

}  // namespace
}  // namespace korvalin::gui
