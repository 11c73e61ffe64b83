#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "WhileBusy.h"
#include "db/Database.h"
#include "gui/Form5.h"
#include "gui/Form6.h"
#include "gui/Form8.h"
#include "gui/MenuActions.h"
#include "gui/StatusLine.h"
#include "history/DataSource.h"
#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"
#include "support/TradingDays.h"

namespace korvalin::gui {
namespace {

struct ImportWindows {
    test::TempDir dir;
    test::WindowsUserInterface ui;
    Session session{ui, RegionalSettings{}};
    std::unique_ptr<Form5> menu;

    ImportWindows() {
        StartSession(session, dir.path().string());
        menu = std::make_unique<Form5>(session);
    }
    template <class W>
    W* Open() {
        for (W* w : menu->findChildren<W*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) return w;
        return nullptr;
    }
    Form8* OpenForm8() {
        menu->findChild<QPushButton*>("Command6")->click();
        return Open<Form8>();
    }
    QString MenuText(const char* name) { return menu->findChild<QLineEdit*>(name)->text(); }
};

template <class T>
T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST(Form8, ControlsAndCaptions) {
    ImportWindows w;
    Form8* dialog = w.OpenForm8();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Korvalin - select historical data dialog");
    const std::pair<const char*, const char*> texts[] = {
        {"Label3", "Select your structure of the historical  data for importing."},
        {"Label1", "Select one specific file of the historical  data for importing."},
        {"Label4", "OR"},
        {"Label2", "Select historical database for stock market analysis."},
    };
    for (const auto& [name, text] : texts) EXPECT_EQ(Child<QLabel>(dialog, name)->text(), text);
    EXPECT_EQ(Child<QRadioButton>(dialog, "Option2")->text(),
              "2.  Directory full of text files of the same structure with comma separated values.");
    EXPECT_EQ(Child<QRadioButton>(dialog, "Option3")->text(),
              "3.  One Acess database History.mdb with  History1  (single)  table,  having fields:         Symbol, "
              "TradeDate, Price, Volume");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "Option1")->isChecked());
    const std::pair<const char*, const char*> buttons[] = {{"Command1", "Browse"},
                                                           {"Command2", "Browse"},
                                                           {"Command4", "Select demonstration sample"},
                                                           {"Command3", "Return to main menu"}};
    for (const auto& [name, caption] : buttons) EXPECT_EQ(Child<QPushButton>(dialog, name)->text(), caption);
    EXPECT_TRUE(Child<QLineEdit>(dialog, "Text1")->isReadOnly());
}

TEST(Form8, EachHeadingStaysOnItsField) {
    // The window is taller than its contents need; a heading stretched into that room
    // floats away from the field it names.
    ImportWindows w;
    Form8* dialog = w.OpenForm8();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    for (const char* name : {"Label3", "Label1", "Label2"}) {
        auto* label = Child<QLabel>(dialog, name);
        EXPECT_LE(label->height(), label->heightForWidth(label->width()) + 4) << name;
    }
}

TEST(Form8, ChoicesShowInBothWindowsAndClosingDerivesThePaths) {
    ImportWindows w;
    w.session.ImportPath = "/old/file.csv";
    Form8* dialog = w.OpenForm8();
    EXPECT_TRUE(w.session.ImportPath.empty());  // opening empties the paths

    Child<QRadioButton>(dialog, "Option2")->click();
    EXPECT_EQ(w.session.DataStructure, 2);
    EXPECT_TRUE(Child<QRadioButton>(dialog, "Option2")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(dialog, "Option1")->isChecked());
    EXPECT_EQ(w.MenuText("Text3"), "2");

    const std::string file = w.dir.write("quotes/ibm.csv", "IBM,2024-01-02,1,2\n");
    w.ui.files.push_back(file);
    Child<QPushButton>(dialog, "Command1")->click();
    EXPECT_EQ(Child<QLineEdit>(dialog, "Text1")->text().toStdString(), file);
    EXPECT_EQ(w.MenuText("Text1").toStdString(), file);

    Child<QPushButton>(dialog, "Command3")->click();
    QApplication::processEvents();
    EXPECT_EQ(w.Open<Form8>(), nullptr);
    EXPECT_EQ(w.session.ImportExtension, "csv");
    EXPECT_EQ(w.session.HistoryDbPath, w.dir.path().string() + "/quotes/History.mdb");

    // The close box does the same as "Return to main menu".
    dialog = w.OpenForm8();
    w.ui.files.push_back(file);
    Child<QPushButton>(dialog, "Command2")->click();
    EXPECT_EQ(w.session.DataStructure, 1);
    dialog->close();
    QApplication::processEvents();
    EXPECT_EQ(w.session.HistoryDbPath, w.dir.path().string() + "/quotes/History.mdb");
    EXPECT_EQ(w.session.ReportPath, w.dir.path().string() + "/quotes/RESULTS/Korvalin.htm");
}

TEST(Form8, DemonstrationSample) {
    ImportWindows w;
    Form8* dialog = w.OpenForm8();
    Child<QPushButton>(dialog, "Command4")->click();
    ASSERT_EQ(w.ui.messages.size(), 1u);
    EXPECT_EQ(w.ui.messages[0].text, "Demonstration sample file was not found!");
    EXPECT_TRUE(Child<QLineEdit>(dialog, "Text1")->text().isEmpty());
    w.dir.write("DemoHist.txt", "A,2024-01-02,1,2\n");
    Child<QPushButton>(dialog, "Command4")->click();
    EXPECT_EQ(Child<QLineEdit>(dialog, "Text1")->text().toStdString(), w.session.AppDir + "DemoHist.txt");
}

// A choice lets the window events run (the file dialog, then the displays): a click on
// "Return to main menu" or the close box waiting among them closes, and deletes, the window
// in the middle of its own event, which must not touch the window afterwards.
TEST(Form8, ClosedWhileItsChoiceIsShown) {
    for (const char* button : {"Command1", "Command4"}) {
        ImportWindows w;
        const std::string file = w.dir.write("DemoHist.txt", "A,2024-01-02,1,2\n");
        QPointer<Form8> dialog = w.OpenForm8();
        ASSERT_FALSE(dialog.isNull());
        w.ui.files.push_back(file);
        w.ui.atEvents = [&] {
            Child<QPushButton>(dialog, "Command3")->click();
            QCoreApplication::processEvents();  // as the window system would, delivering the deletion
        };
        Child<QPushButton>(dialog, button)->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.isNull()) << button;
        EXPECT_EQ(w.Open<Form8>(), nullptr) << button;
    }
}

// A running import or analysis reads the paths as it goes: the data selection left open
// changes none of them meanwhile.
TEST(Form8, ChoicesWaitWhileAnotherOperationRuns) {
    ImportWindows w;
    w.dir.write("DemoHist.txt", "A,2024-01-02,1,2\n");
    Form8* dialog = w.OpenForm8();
    ASSERT_NE(dialog, nullptr);
    w.menu->RunLongOperation([&] {
        Child<QRadioButton>(dialog, "Option2")->click();
        Child<QPushButton>(dialog, "Command4")->click();
    });
    QApplication::processEvents();
    EXPECT_EQ(w.session.DataStructure, 1);
    EXPECT_TRUE(w.session.ImportPath.empty());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "Option1")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(dialog, "Option2")->isChecked());

    Child<QPushButton>(dialog, "Command4")->click();  // once the operation is over, it is taken
    EXPECT_EQ(w.session.ImportPath, w.session.AppDir + "DemoHist.txt");
}

// Closing the window derives the paths from the choices; while an analysis or an import
// runs it stays open, since that operation reads them as it goes.
TEST(Form8, StaysOpenWhileAnotherOperationRuns) {
    ImportWindows w;
    w.session.ImportPath = w.dir.write("a/q.csv", "A,2024-01-02,1,2\n");
    DerivePaths(w.session);
    const std::string results = w.session.ResultsDbPath;
    Form8* dialog = w.OpenForm8();
    ASSERT_NE(dialog, nullptr);
    w.ui.files.push_back(w.dir.write("b/History.mdb", ""));
    Child<QPushButton>(dialog, "Command2")->click();
    for (const char* how : {"close box", "Return to main menu"}) {
        bool closed = true;
        std::string resultsMeanwhile;
        w.menu->RunLongOperation([&] {
            if (std::string(how) == "close box")
                closed = dialog->close();
            else
                Child<QPushButton>(dialog, "Command3")->click();
            resultsMeanwhile = w.session.ResultsDbPath;
        });
        EXPECT_EQ(resultsMeanwhile, results) << how;
        EXPECT_TRUE(dialog->isVisible()) << how;
        if (std::string(how) == "close box") {
            EXPECT_FALSE(closed);
        }
    }
    EXPECT_TRUE(dialog->close());  // once the operation is over, the paths are derived
    EXPECT_EQ(w.session.ResultsDbPath, w.dir.file("b/RESULTS/Results.mdb"));
}

TEST(Form6, RefusedEntriesBeepAndAcceptedOnesImport) {
    ImportWindows w;
    std::string text;
    for (int d = 1; d <= 9; ++d)
        for (const char* s : {"A", "B"}) text += std::string(s) + ",2024-01-0" + std::to_string(d) + ",10,100\n";
    w.session.DataStructure = 1;
    w.session.ImportPath = w.dir.write("q.csv", text);
    DerivePaths(w.session);
    w.menu->findChild<QPushButton*>("Command1")->click();
    Form6* dialog = w.Open<Form6>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Korvalin - import file(s) structure description");
    EXPECT_TRUE(Child<QPlainTextEdit>(dialog, "Text1")->toPlainText().contains("DATE 100.0000"));
    EXPECT_EQ(Child<QLabel>(dialog, "Label1")->text(), "Enter the appropriate column number:");
    EXPECT_EQ(Child<QLabel>(dialog, "Label2")->text(), "Stock name column:");
    for (const char* name : {"Text2", "Text3", "Text4", "Text5"})
        EXPECT_TRUE(Child<QLineEdit>(dialog, name)->text().isEmpty());

    auto enter = [&](const char* s, const char* d, const char* p, const char* v) {
        Child<QLineEdit>(dialog, "Text2")->setText(s);
        Child<QLineEdit>(dialog, "Text3")->setText(d);
        Child<QLineEdit>(dialog, "Text4")->setText(p);
        Child<QLineEdit>(dialog, "Text5")->setText(v);
        Child<QPushButton>(dialog, "Command1")->click();
    };
    enter("2", "3", "4", "20");
    enter("2", "3", "4", "4");
    enter("2", "3", "4", "6");
    EXPECT_EQ(w.ui.beeps, 3);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(w.ui.messages.empty());

    enter("2", "3", "4", "5");
    QApplication::processEvents();
    EXPECT_EQ(w.Open<Form6>(), nullptr);
    // The closing message as it stands, then the summary in a box of its own, naming the list
    // of rejected lines beside History.mdb.
    ASSERT_GE(w.ui.messages.size(), 2u);
    EXPECT_EQ(w.ui.messages[w.ui.messages.size() - 2].text,
              "End of historical data importing!    Do not forget stock splits adjustment!");
    EXPECT_EQ(w.ui.messages.back().text.rfind("Import summary\n", 0), 0u) << w.ui.messages.back().text;
    EXPECT_NE(w.ui.messages.back().text.find("lines rejected \u2014 see " + w.dir.file("ImportRejected.txt")),
              std::string::npos)
        << w.ui.messages.back().text;
    EXPECT_EQ(w.MenuText("Text2").toStdString(), w.session.HistoryDbPath);
    EXPECT_TRUE(std::filesystem::exists(w.session.HistoryDbPath));
}

// The status line counts the lines the import read and rejected with the user's grouping,
// and says when the column numbers were refused (the dialog only beeps).
TEST(Form6, TheStatusLineCountsTheLinesAndSaysWrongColumns) {
    const struct {
        const char* locale;
        const char* status;
    } cases[] = {
        {"en_US", "Import: 1,001 lines read, 1 rejected"},
        {"de_DE", "Import: 1.001 lines read, 1 rejected"},
    };
    std::string text;
    for (int day = 1; day <= 100; ++day)
        for (char stock = 'A'; stock < 'K'; ++stock)
            text += std::string(1, stock) + "," + test::DayIso(day) + ",10,100\n";
    text += "K,no date,10,100\n";
    for (const auto& c : cases) {
        ImportWindows w;
        w.session.Regional = *RegionalSettings::Named(c.locale);
        w.session.ImportPath = w.dir.write("q.csv", text);
        DerivePaths(w.session);
        w.menu->findChild<QPushButton*>("Command1")->click();
        Form6* dialog = w.Open<Form6>();
        ASSERT_NE(dialog, nullptr) << c.locale;
        const char* columns[] = {"2", "3", "4", "4"};
        const char* names[] = {"Text2", "Text3", "Text4", "Text5"};
        for (int i = 0; i < 4; ++i) Child<QLineEdit>(dialog, names[i])->setText(columns[i]);
        Child<QPushButton>(dialog, "Command1")->click();
        EXPECT_EQ(w.ui.beeps, 1);
        EXPECT_TRUE(w.menu->statusLine()->status().startsWith("Import: wrong column numbers")) << c.locale;
        Child<QLineEdit>(dialog, "Text5")->setText("5");
        Child<QPushButton>(dialog, "Command1")->click();
        QApplication::processEvents();
        ASSERT_GE(w.ui.messages.size(), 2u);  // the closing message, then the summary
        EXPECT_EQ(w.ui.messages[w.ui.messages.size() - 2].text,
                  "End of historical data importing!    Do not forget stock splits adjustment!");
        EXPECT_EQ(w.menu->statusLine()->status().toStdString(),
                  std::string(c.status) + " \u2014 see " + w.dir.file("ImportRejected.txt"));
    }
}

// The dialog opens with the typing in its first entry; Enter in an entry presses "Ok",
// Escape "Cancel".
TEST(Form6, KeyboardEntersTheColumnsAndEnterImports) {
    ImportWindows w;
    w.session.ImportPath = w.dir.write("q.csv", "A,2024-01-02,10,100\nB,2024-01-02,11,100\n");
    DerivePaths(w.session);
    w.menu->findChild<QPushButton*>("Command1")->click();
    Form6* dialog = w.Open<Form6>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->focusWidget(), Child<QLineEdit>(dialog, "Text2"));
    QTest::keyClick(Child<QLineEdit>(dialog, "Text2"), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(std::filesystem::exists(w.session.HistoryDbPath));

    w.menu->findChild<QPushButton*>("Command1")->click();
    dialog = w.Open<Form6>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(Child<QLineEdit>(dialog, "Text2"), "2");
    for (const auto& [name, column] : {std::pair{"Text3", "3"}, {"Text4", "4"}, {"Text5", "5"}})
        QTest::keyClicks(Child<QLineEdit>(dialog, name), column);
    QTest::keyClick(Child<QLineEdit>(dialog, "Text5"), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w.Open<Form6>(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(w.session.HistoryDbPath));
}

TEST(Form6, CancelImportsNothing) {
    ImportWindows w;
    w.session.ImportPath = w.dir.write("q.csv", "A,2024-01-02,10,100\n");
    DerivePaths(w.session);
    w.menu->findChild<QPushButton*>("Command1")->click();
    Form6* dialog = w.Open<Form6>();
    ASSERT_NE(dialog, nullptr);
    Child<QPushButton>(dialog, "Command2")->click();
    QApplication::processEvents();
    EXPECT_EQ(w.Open<Form6>(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(w.session.HistoryDbPath));
}

// "Ok" while another long operation runs (its progress steps let the dialog be clicked)
// starts no import inside it: History.mdb would be replaced under the running operation.
TEST(Form6, OkDoesNothingWhileAnotherOperationRuns) {
    ImportWindows w;
    w.session.ImportPath = w.dir.write("q.csv", "A,2024-01-02,10,100\nB,2024-01-02,11,100\n");
    DerivePaths(w.session);
    w.menu->findChild<QPushButton*>("Command1")->click();
    Form6* dialog = w.Open<Form6>();
    ASSERT_NE(dialog, nullptr);
    for (const auto& [name, column] : {std::pair{"Text2", "2"}, {"Text3", "3"}, {"Text4", "4"}, {"Text5", "5"}})
        Child<QLineEdit>(dialog, name)->setText(column);
    w.menu->RunLongOperation([&] { Child<QPushButton>(dialog, "Command1")->click(); });
    QApplication::processEvents();
    EXPECT_EQ(w.Open<Form6>(), dialog);
    EXPECT_FALSE(std::filesystem::exists(w.session.HistoryDbPath));
    EXPECT_TRUE(w.ui.messages.empty());

    Child<QPushButton>(dialog, "Command1")->click();  // once the operation is over, it imports
    QApplication::processEvents();
    EXPECT_EQ(w.Open<Form6>(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(w.session.HistoryDbPath));
}

// Opening the data selection ends the choice the column dialog was made for: the dialog
// closes, so that its "Ok" cannot import another file with this file's columns.
TEST(Form6, ClosesWhenTheDataSelectionOpens) {
    ImportWindows w;
    w.session.ImportPath = w.dir.write("q.csv", "A,2024-01-02,10,100\n");
    DerivePaths(w.session);
    w.menu->findChild<QPushButton*>("Command1")->click();
    ASSERT_NE(w.Open<Form6>(), nullptr);
    Form8* selection = w.OpenForm8();
    ASSERT_NE(selection, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(w.Open<Form6>(), nullptr);
    EXPECT_NE(w.Open<Form8>(), nullptr);
}

// The data selection window left open while the import command opened a column dialog: a
// choice made in it afterwards ends the choice the dialog was made for, and the dialog closes.
// Its "Ok" imported the file chosen then with the columns of the earlier one (here a fatal
// type mismatch that ended the program after History.mdb was deleted).
TEST(Form6, ClosesWhenAChoiceIsMadeInTheOpenDataSelection) {
    struct Case {
        const char* what;
        const char* button;
    };
    for (const Case c : {Case{"Browse", "Command1"}, Case{"demonstration sample", "Command4"},
                         Case{"another structure", "Option2"}, Case{"a database", "Command2"}}) {
        ImportWindows w;
        const std::string first = w.dir.write("a/q.csv", "A,2024-01-02,10,100\nB,2024-01-02,11,100\n");
        const std::string other = w.dir.write("b/q.csv", "2024-01-02,A,10,100\n2024-01-02,B,11,100\n");
        w.dir.write("DemoHist.txt", "2024-01-02,A,10,100\n");
        Form8* selection = w.OpenForm8();
        ASSERT_NE(selection, nullptr);
        w.ui.files.push_back(first);
        Child<QPushButton>(selection, "Command1")->click();
        w.menu->findChild<QPushButton*>("Command1")->click();  // the import command, the selection still open
        Form6* dialog = w.Open<Form6>();
        ASSERT_NE(dialog, nullptr) << c.what;
        for (const auto& [name, column] : {std::pair{"Text2", "1"}, {"Text3", "2"}, {"Text4", "3"}, {"Text5", "4"}})
            Child<QLineEdit>(dialog, name)->setText(column);

        w.ui.files.push_back(std::string(c.button) == "Command2" ? w.dir.write("b/History.mdb", "") : other);
        if (std::string(c.button).starts_with("Option"))
            Child<QRadioButton>(selection, c.button)->click();
        else
            Child<QPushButton>(selection, c.button)->click();
        QApplication::processEvents();
        EXPECT_EQ(w.Open<Form6>(), nullptr) << c.what;
        if (w.Open<Form6>()) {
            selection->close();
            QApplication::processEvents();
            Child<QPushButton>(dialog, "Command1")->click();
            EXPECT_FALSE(w.menu->endedFatally()) << c.what << ": the program ended";
        }
    }
}

// The import command pressed while the data selection window is still open: the paths are
// derived from what was chosen there, as "Return to main menu" would. The import used the paths
// of the selection before (none: "Run-time error '52'"; an earlier folder: the quotes went into
// that folder's History.mdb).
TEST(ImportCommand, UsesTheFileChosenInTheOpenDataSelection) {
    for (const bool earlierSelection : {false, true}) {
        ImportWindows w;
        const std::string earlier = w.dir.write("a/q.csv", "A,2024-01-02,10,100\n");
        if (earlierSelection) {
            w.session.ImportPath = earlier;
            DerivePaths(w.session);
        }
        const std::string chosen = w.dir.write("b/q.csv", "A,2024-01-02,10,100\nB,2024-01-02,11,100\n");
        Form8* selection = w.OpenForm8();
        ASSERT_NE(selection, nullptr);
        w.ui.files.push_back(chosen);
        Child<QPushButton>(selection, "Command1")->click();
        w.menu->findChild<QPushButton*>("Command1")->click();
        Form6* dialog = w.Open<Form6>();
        ASSERT_NE(dialog, nullptr) << earlierSelection;
        for (const auto& [name, column] : {std::pair{"Text2", "2"}, {"Text3", "3"}, {"Text4", "4"}, {"Text5", "5"}})
            Child<QLineEdit>(dialog, name)->setText(column);
        Child<QPushButton>(dialog, "Command1")->click();
        QApplication::processEvents();
        ASSERT_GE(w.ui.messages.size(), 2u) << earlierSelection;
        EXPECT_EQ(w.ui.messages[w.ui.messages.size() - 2].text,
                  "End of historical data importing!    Do not forget stock splits adjustment!")
            << earlierSelection;
        EXPECT_FALSE(w.ui.messages[w.ui.messages.size() - 2].error) << earlierSelection;
        EXPECT_TRUE(std::filesystem::exists(w.dir.file("b/History.mdb"))) << earlierSelection;
        EXPECT_FALSE(std::filesystem::exists(w.dir.file("a/History.mdb"))) << earlierSelection;
        EXPECT_EQ(w.MenuText("Text2").toStdString(), w.dir.file("b/History.mdb")) << earlierSelection;
        EXPECT_NE(w.Open<Form8>(), nullptr);  // the selection window stays as the user left it
    }
}

TEST(ImportCommand, AUserDatabaseIsImportedAtOnceAndAnUnreadableOneIsRefused) {
    ImportWindows w;
    const std::string text = w.dir.write("text/History.mdb", "Symbol,TradeDate,Price,Volume\n");
    w.session.DataStructure = 3;
    w.session.ImportPath = text;
    DerivePaths(w.session);
    w.menu->findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(w.Open<Form6>(), nullptr);
    ASSERT_EQ(w.ui.messages.size(), 1u);
    EXPECT_EQ(w.ui.messages[0].title, "Warning message.");
    EXPECT_TRUE(w.menu->statusLine()->status().startsWith("Import refused: "))
        << w.menu->statusLine()->status().toStdString();
    EXPECT_EQ(test::ReadAll(text), "Symbol,TradeDate,Price,Volume\n");

    const std::string user = w.dir.file("History.mdb");
    {
        db::Database db = db::Database::Create(user);
        db.execute("CREATE TABLE History1 (Symbol TEXT, TradeDate DATE, Price DOUBLE, Volume DOUBLE)");
        db.execute("INSERT INTO History1 VALUES ('A', '2024-01-02', 10, 100), ('A', '2024-01-03', 11, 100)");
    }
    w.session.ImportPath = user;
    DerivePaths(w.session);
    w.menu->findChild<QPushButton*>("Command1")->click();
    ASSERT_EQ(w.ui.messages.size(), 3u);
    EXPECT_EQ(w.ui.messages[1].text, "End of historical data importing!    Do not forget stock splits adjustment!");
    // The summary of a user's database has no lines read or rejected.
    EXPECT_EQ(w.ui.messages[2].text.rfind("Import summary\nHistory1: 2 rows, 1 stock, 2 trading days\n", 0), 0u)
        << w.ui.messages[2].text;
    EXPECT_EQ(w.menu->statusLine()->status().toStdString(), "Import: History.mdb built from the database's History1");
    EXPECT_EQ(w.MenuText("Text2").toStdString(), user);
    db::Database db = db::Database::Open(user);
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM History").field(0).number, 2);
}

}  // namespace
}  // namespace korvalin::gui
