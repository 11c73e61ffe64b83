#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>

#include "WhileBusy.h"
#include "WindowLook.h"
#include "commands/Cancelling.h"
#include "commands/SplitsCommands.h"
#include "db/Database.h"
#include "gui/Form10.h"
#include "gui/Form5.h"
#include "gui/Form7.h"
#include "gui/Form9.h"
#include "gui/MenuActions.h"
#include "gui/StatusLine.h"
#include "shell/FolderLock.h"
#include "shell/Cancellation.h"
#include "shell/Session.h"
#include "splits/SplitEstimation.h"
#include "splits/SplitsEventsTable.h"
#include "support/HistoryFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin::gui {
namespace {

// A main menu over a History.mdb with one split of factor 2 (AAA on its first day).
struct SplitsWindows {
    test::TempDir dir;
    test::WindowsUserInterface ui;
    Session session{ui, RegionalSettings{}};
    std::unique_ptr<Form5> menu;

    explicit SplitsWindows(db::TypeCode type = db::TypeCode::Date) {
        StartSession(session, dir.path().string());
        const bool number = type == db::TypeCode::Double;
        auto day = [&](int d) { return number ? "2024010" + std::to_string(d) : "2024-01-0" + std::to_string(d); };
        test::MakeHistoryDb(dir.file("History.mdb"),
                            {{"AAA", day(1), 50, 1000},
                             {"AAA", day(2), 25, 2000},
                             {"AAA", day(3), 25, 2000},
                             {"BBB", day(1), 10, 10},
                             {"BBB", day(2), 11, 10},
                             {"BBB", day(3), 12, 10}},
                            type);
        session.HistoryDbPath = dir.file("History.mdb");
        session.HistoryDbFile = "History.mdb";
        menu = std::make_unique<Form5>(session);
    }

    Form7* OpenSubmenu() {
        MenuContext ctx{session, *menu};
        ShowSplitsSubmenuAction(ctx);
        return menu->findChild<Form7*>();
    }

    std::vector<std::string> Events() {
        db::Database db = db::Database::Open(session.HistoryDbPath);
        auto r = db.query("SELECT Symbol, TradeDate, SplitsCoef FROM SplitsEvents ORDER BY rowid");
        std::vector<std::string> out;
        for (; !r.eof(); r.moveNext())
            out.push_back(r.field(0).asText() + "|" + r.field(1).asText() + "|" + r.field(2).asText());
        return out;
    }
};

TEST(Form7, HasTheSixCommandsAndOpensNotModal) {
    SplitsWindows w;
    Form7* submenu = w.OpenSubmenu();
    ASSERT_NE(submenu, nullptr);
    EXPECT_TRUE(submenu->isVisible());
    EXPECT_FALSE(submenu->isModal());
    EXPECT_EQ(submenu->windowTitle(), "Korvalin -  stock splits submenu");
    const std::pair<const char*, const char*> captions[] = {
        {"Command3", "Estimate splits events "},         {"Command6", "Edit estimated splits events"},
        {"Command4", "Update splits coeficients"},       {"Command5", "Remove splits coeficients"},
        {"Command7", "View current splits coeficients"}, {"Command2", "Return to main menu"}};
    for (const auto& [name, caption] : captions) {
        auto* button = submenu->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), caption);
    }
    EXPECT_EQ(submenu->findChild<QLabel*>("Label6")->text(), "No comment.");
    EXPECT_TRUE(submenu->findChild<QLabel*>("Label4")->text().endsWith("all splits coefficients are set to value 1."));
    // A second Command7 of the main menu brings the same window forward.
    EXPECT_EQ(w.OpenSubmenu(), submenu);
    EXPECT_EQ(w.menu->findChildren<Form7*>().size(), 1);
}

TEST(Form7, EveryDescriptionBeginsBesideItsButton) {
    SplitsWindows w;
    Form7* submenu = w.OpenSubmenu();
    ASSERT_NE(submenu, nullptr);
    const std::pair<const char*, const char*> rows[] = {{"Command3", "Label1"}, {"Command6", "Label2"},
                                                        {"Command4", "Label3"}, {"Command5", "Label4"},
                                                        {"Command7", "Label5"}, {"Command2", "Label6"}};
    for (const auto& [buttonName, labelName] : rows) {
        auto* button = submenu->findChild<QPushButton*>(buttonName);
        auto* label = submenu->findChild<QLabel*>(labelName);
        EXPECT_TRUE(label->wordWrap()) << labelName;
        const int ink = test::FirstInkRow(submenu, label);
        ASSERT_GE(ink, 0) << labelName << " shows no text";
        EXPECT_LT(ink, button->mapTo(submenu, QPoint(0, button->height() / 2)).y()) << labelName;
    }
}

TEST(Form7, ChangingCommandsBeepAndTheListOpensInItsWindow) {
    SplitsWindows w;
    Form7* submenu = w.OpenSubmenu();
    submenu->findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(w.ui.beeps, 1);
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"AAA|2024-01-01|2"}));
    submenu->findChild<QPushButton*>("Command5")->click();
    submenu->findChild<QPushButton*>("Command4")->click();
    EXPECT_EQ(w.ui.beeps, 3);

    submenu->findChild<QPushButton*>("Command7")->click();
    EXPECT_EQ(w.ui.beeps, 3);
    auto* list = w.menu->findChild<Form9*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), "Korvalin - current splits coeficients viewing.");
    auto* text = list->findChild<QPlainTextEdit*>("Text1");
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->font().fixedPitch());
    EXPECT_EQ(text->toPlainText().split('\n').at(2).toStdString(),
              "   AAA              1/1/2024        2                            ");
    list->findChild<QPushButton*>("Command1")->click();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(w.ui.messages.empty());
}

// The submenu's close box stays usable while its command runs; closing it then would delete
// the window under the command that is still running in it.
TEST(Form7, ClosingTheSubmenuWhileItsCommandRunsIsRefused) {
    SplitsWindows w;
    QPointer<Form7> submenu = w.OpenSubmenu();
    bool closed = true;
    w.ui.whileBusy = [&] {
        closed = submenu->close();
        QCoreApplication::processEvents();  // as the window system would, delivering a deletion
    };
    submenu->findChild<QPushButton*>("Command3")->click();
    ASSERT_FALSE(w.ui.whileBusy);
    EXPECT_FALSE(closed);
    ASSERT_FALSE(submenu.isNull());
    EXPECT_TRUE(submenu->isVisible());
    EXPECT_EQ(w.ui.beeps, 1);
    EXPECT_TRUE(submenu->findChild<QPushButton*>("Command3")->isEnabled());
    // Once the command has ended the window closes as usual.
    EXPECT_TRUE(submenu->close());
}

// "Cancel" beside the main menu's bar is enabled only while a command runs and takes no
// focus: Escape keeps its own command (disabled meanwhile) and cancels nothing. A click stops
// the running command, which says what it kept; the request is not left over for the next one.
TEST(Form7, TheMainMenusCancelStopsTheRunningCommand) {
    SplitsWindows w;
    QPushButton* cancel = w.menu->cancelButton();
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(cancel->focusPolicy(), Qt::NoFocus);
    Form7* submenu = w.OpenSubmenu();
    bool enabledWhileBusy = false, cancelledByEscape = true;
    w.ui.whileBusy = [&] {
        enabledWhileBusy = cancel->isEnabled();
        QTest::keyClick(w.menu.get(), Qt::Key_Escape);
        cancelledByEscape = CancelRequested();
        cancel->click();
    };
    submenu->findChild<QPushButton*>("Command3")->click();
    ASSERT_FALSE(w.ui.whileBusy);
    EXPECT_TRUE(enabledWhileBusy);
    EXPECT_FALSE(cancelledByEscape);
    ASSERT_EQ(w.ui.messages.size(), 1u);  // no import warning from the Escape
    EXPECT_EQ(w.ui.messages[0].text, commands::kSplitsCancelledText);
    EXPECT_EQ(w.ui.messages[0].title, "Korvalin v2.0");
    EXPECT_TRUE(w.Events().empty());
    EXPECT_FALSE(cancel->isEnabled());

    submenu->findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"AAA|2024-01-01|2"}));
    EXPECT_EQ(w.ui.messages.size(), 1u);
}

TEST(Form7, AFailureIsShownWithItsNumberAndTheProgramGoesOn) {
    SplitsWindows w;
    Form7* submenu = w.OpenSubmenu();
    w.session.HistoryDbPath = w.dir.file("missing/History.mdb");
    submenu->findChild<QPushButton*>("Command3")->click();
    submenu->findChild<QPushButton*>("Command6")->click();
    EXPECT_EQ(w.ui.beeps, 0);
    ASSERT_EQ(w.ui.messages.size(), 2u);
    for (const auto& m : w.ui.messages) {
        EXPECT_TRUE(m.error);
        EXPECT_NE(m.text.find("3024"), std::string::npos) << m.text;
    }
    EXPECT_EQ(w.menu->findChild<Form10*>(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(w.session.HistoryDbPath));
    EXPECT_TRUE(submenu->findChild<QPushButton*>("Command3")->isEnabled());
}

// Each command of the submenu says on the main menu's status line what it did, was refused
// or failed, beside its beep.
TEST(Form7, TheStatusLineSaysWhatEachCommandDid) {
    SplitsWindows w;
    Form7* submenu = w.OpenSubmenu();
    auto statusAfter = [&](const char* button) {
        submenu->findChild<QPushButton*>(button)->click();
        return w.menu->statusLine()->status().toStdString();
    };
    EXPECT_EQ(statusAfter("Command3"), "Estimate splits events: 1 event found, 0 pseudo splits logged");
    EXPECT_EQ(statusAfter("Command4"), "Update splits coefficients: coefficients set for 6 rows");
    EXPECT_EQ(statusAfter("Command7"), "View current splits coefficients: 1 entry listed");
    EXPECT_EQ(statusAfter("Command5"), "Remove splits coefficients: every coefficient set to 1");
    EXPECT_EQ(statusAfter("Command7"), "View current splits coefficients: 0 entries listed");
    EXPECT_EQ(w.ui.beeps, 3);
    {
        const FolderLock held = FolderLock::Take(w.dir.path().string(), "test holder");
        ASSERT_TRUE(held.held());
        const std::string refused = statusAfter("Command4");
        EXPECT_TRUE(
            refused.starts_with("Update splits coefficients refused: Another Korvalin run is using the folder " +
                                w.dir.path().string() + " (test holder"))
            << refused;
        EXPECT_TRUE(refused.ends_with(").")) << refused;  // the box says the rest
    }
    w.session.HistoryDbPath = w.dir.file("missing/History.mdb");
    EXPECT_EQ(statusAfter("Command3"), "Estimate splits events: ended by a run-time error, see its message");
    EXPECT_EQ(w.ui.beeps, 3);
}

// The list is read by people: its factors carry the user's decimal separator, its dates
// the user's short date form. History.mdb keeps its numbers.
TEST(Form9, TheListShowsTheUsersDecimalSeparator) {
    const struct {
        const char* locale;
        const char* entry;
    } cases[] = {
        {"en_US", "   AAA              1/1/2024        1.5"},
        {"de_DE", "   AAA              01.01.2024      1,5"},
    };
    for (const auto& c : cases) {
        SplitsWindows w;
        w.session.Regional = *RegionalSettings::Named(c.locale);
        Form7* submenu = w.OpenSubmenu();
        submenu->findChild<QPushButton*>("Command3")->click();
        db::Database::Open(w.session.HistoryDbPath).execute("UPDATE SplitsEvents SET SplitsCoef = 1.5");
        submenu->findChild<QPushButton*>("Command4")->click();
        submenu->findChild<QPushButton*>("Command7")->click();
        auto* list = w.menu->findChild<Form9*>();
        ASSERT_NE(list, nullptr) << c.locale;
        const QString line = list->findChild<QPlainTextEdit*>("Text1")->toPlainText().split('\n').at(2);
        EXPECT_EQ(line.trimmed().toStdString(), QString(c.entry).trimmed().toStdString()) << c.locale;
        EXPECT_EQ(w.Events(), (std::vector<std::string>{"AAA|2024-01-01|1.5"})) << c.locale;
    }
}

// A History.mdb that is no SQLite database (an Access file, say) is reported as such, not as
// a database without SplitsEvents.
TEST(Form10, AFileThatIsNoDatabaseIsNamedSo) {
    SplitsWindows w;
    {
        std::FILE* f = std::fopen(w.session.HistoryDbPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(std::string(4096, 'x').c_str(), f);
        std::fclose(f);
    }
    w.OpenSubmenu()->findChild<QPushButton*>("Command6")->click();
    EXPECT_EQ(w.menu->findChild<Form10*>(), nullptr);
    ASSERT_EQ(w.ui.messages.size(), 1u);
    EXPECT_TRUE(w.ui.messages[0].text.starts_with("Run-time error '20026':")) << w.ui.messages[0].text;
}

TEST(Form10, AddChangeAndDeleteRowsInTheTable) {
    SplitsWindows w;
    splits::EstimateSplits(w.session, w.session.HistoryDbPath);
    Form7* submenu = w.OpenSubmenu();
    submenu->findChild<QPushButton*>("Command6")->click();
    auto* form = w.menu->findChild<Form10*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Korvalin - edit splits events");
    auto* grid = form->findChild<QTableView*>("DBGrid1");
    ASSERT_NE(grid, nullptr);
    QAbstractItemModel* model = grid->model();
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "TradeDate");
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "1/1/2024");

    // Change: a factor and a date typed under the regional settings (the typed checks
    // themselves are the table object's, tested with it).
    EXPECT_TRUE(model->setData(model->index(0, 2), "2.5"));
    EXPECT_TRUE(model->setData(model->index(0, 1), "1/2/2024"));
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"AAA|2024-01-02|2.5"}));
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "1/2/2024");

    // A refusal is a warning, and nothing is stored.
    EXPECT_FALSE(model->setData(model->index(0, 2), "0"));
    EXPECT_FALSE(model->setData(model->index(0, 1), "13/45/2024"));
    ASSERT_EQ(w.ui.messages.size(), 2u);
    EXPECT_EQ(w.ui.messages[0].text, "The split factor must be a positive number.");
    EXPECT_EQ(w.ui.messages[0].title, "Warning message.");
    EXPECT_FALSE(w.ui.messages[0].error);
    EXPECT_EQ(w.ui.messages[1].text, "'13/45/2024' is not a date.");
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"AAA|2024-01-02|2.5"}));

    // Add: the row reaches the table once it is complete.
    form->findChild<QPushButton*>("AddRow")->click();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Vertical).toString(), "*");
    EXPECT_FALSE(model->setData(model->index(1, 0), ""));  // left untyped: nothing said
    EXPECT_EQ(w.ui.messages.size(), 2u);
    EXPECT_TRUE(model->setData(model->index(1, 0), "BBB"));
    EXPECT_TRUE(model->setData(model->index(1, 2), "3"));
    EXPECT_EQ(w.Events().size(), 1u);
    EXPECT_TRUE(model->setData(model->index(1, 1), "2024-01-02"));
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"AAA|2024-01-02|2.5", "BBB|2024-01-02|3"}));
    EXPECT_EQ(model->headerData(1, Qt::Vertical).toString(), "2");

    // Delete the first row.
    grid->selectRow(0);
    form->findChild<QPushButton*>("DeleteRows")->click();
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"BBB|2024-01-02|3"}));

    // A new estimation replaces the rows; the open grid reads them again.
    submenu->findChild<QPushButton*>("Command3")->click();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "AAA");
    form->findChild<QPushButton*>("Command1")->click();
    EXPECT_FALSE(form->isVisible());
}

TEST(Form10, AGridLeftOpenFollowsANewImportOfItsDatabase) {
    SplitsWindows w;
    splits::EstimateSplits(w.session, w.session.HistoryDbPath);
    QPointer<Form10> form = new Form10(w.session, w.menu.get(), nullptr);  // deletes itself on closing
    QAbstractItemModel* model = form->model();
    ASSERT_EQ(model->rowCount(), 1);

    // A new import deletes History.mdb and builds another file under the same name.
    std::filesystem::remove(w.session.HistoryDbPath);
    test::MakeHistoryDb(
        w.session.HistoryDbPath,
        {{"CCC", "2024-01-01", 40, 100}, {"CCC", "2024-01-02", 20, 200}, {"CCC", "2024-01-03", 20, 200}});
    splits::EstimateSplits(w.session, w.session.HistoryDbPath);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));  // coming back to the grid reads it again
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "CCC");
    EXPECT_TRUE(model->setData(model->index(0, 2), "3"));
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"CCC|2024-01-01|3"}));

    // A database that is gone is reported, not created, and the grid closes.
    std::filesystem::remove(w.session.HistoryDbPath);
    QEvent activated(QEvent::ActivationChange);  // the grid, still active, is come back to
    QApplication::sendEvent(form, &activated);
    ASSERT_FALSE(w.ui.messages.empty());
    EXPECT_TRUE(w.ui.messages.back().text.starts_with("Run-time error '3024':")) << w.ui.messages.back().text;
    QTest::qWait(20);
    EXPECT_TRUE(form.isNull());
    EXPECT_FALSE(std::filesystem::exists(w.session.HistoryDbPath));
}

// A long operation lets the window events run while it rewrites History.mdb (an import builds
// the file afresh): the grid left open takes no edits meanwhile, coming back to it does not
// read the half-built file (which had no SplitsEvents yet and closed the grid with an error),
// and once the operation has ended the grid shows the table as it is.
TEST(Form10, TheGridWaitsWhileALongOperationRuns) {
    SplitsWindows w;
    splits::EstimateSplits(w.session, w.session.HistoryDbPath);
    QPointer<Form10> form = new Form10(w.session, w.menu.get(), nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    bool enabledMeanwhile = true;
    w.menu->RunLongOperation([&] {
        std::filesystem::remove(w.session.HistoryDbPath);
        db::Database::Create(w.session.HistoryDbPath).execute("CREATE TABLE History1 (Symbol TEXT)");
        enabledMeanwhile = form->isEnabled();
        QEvent activated(QEvent::ActivationChange);  // the person comes back to the grid
        QApplication::sendEvent(form, &activated);
        QTest::qWait(20);
        ASSERT_FALSE(form.isNull());
        std::filesystem::remove(w.session.HistoryDbPath);
        test::MakeHistoryDb(w.session.HistoryDbPath, {{"CCC", "2024-01-01", 40, 100}, {"CCC", "2024-01-02", 20, 200}});
        splits::EstimateSplits(w.session, w.session.HistoryDbPath);
    });
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_TRUE(w.ui.messages.empty()) << w.ui.messages.front().text;
    QTest::qWait(20);
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isEnabled());
    ASSERT_EQ(form->model()->rowCount(), 1);
    EXPECT_EQ(form->model()->data(form->model()->index(0, 0), Qt::DisplayRole).toString(), "CCC");
    form->close();
}

// Another History.mdb selected while the grid stays open: the estimation, "Edit estimated
// splits events" and coming back to the grid show the events of the selected one, and an edit
// goes there, not into the history selected before.
TEST(Form10, AGridLeftOpenFollowsAnotherSelectedHistory) {
    SplitsWindows w;
    const std::string first = w.session.HistoryDbPath;
    splits::EstimateSplits(w.session, first);
    Form7* submenu = w.OpenSubmenu();
    submenu->findChild<QPushButton*>("Command6")->click();
    QPointer<Form10> form = w.menu->findChild<Form10*>();
    ASSERT_FALSE(form.isNull());
    ASSERT_EQ(form->model()->rowCount(), 1);

    std::filesystem::create_directory(w.dir.file("other"));
    w.session.HistoryDbPath = w.dir.file("other/History.mdb");
    test::MakeHistoryDb(w.session.HistoryDbPath, {{"CCC", "2024-01-01", 40, 100},
                                                  {"CCC", "2024-01-02", 20, 200},
                                                  {"DDD", "2024-01-01", 9, 100},
                                                  {"DDD", "2024-01-02", 3, 100}});
    const auto shows = [&](const char* what, const std::vector<std::string>& symbols) {
        QAbstractItemModel* model = form->model();
        ASSERT_EQ(model->rowCount(), static_cast<int>(symbols.size())) << what;
        for (size_t r = 0; r < symbols.size(); ++r)
            EXPECT_EQ(model->data(model->index(static_cast<int>(r), 0), Qt::DisplayRole).toString().toStdString(),
                      symbols[r])
                << what;
    };
    submenu->findChild<QPushButton*>("Command6")->click();  // the open grid comes forward
    ASSERT_FALSE(form.isNull());
    shows("edit command", {});
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    submenu->findChild<QPushButton*>("Command3")->click();
    ASSERT_FALSE(form.isNull());
    shows("estimation", {"CCC", "DDD"});
    EXPECT_TRUE(form->model()->setData(form->model()->index(1, 2), "4"));
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"CCC|2024-01-01|2", "DDD|2024-01-01|4"}));
    w.session.HistoryDbPath = first;
    QEvent activated(QEvent::ActivationChange);  // the grid, still active, is come back to
    QApplication::sendEvent(form, &activated);
    shows("activation", {"AAA"});
    EXPECT_TRUE(w.ui.messages.empty());
}

// Coming back to the grid reads the table again. Unchanged, it kept neither the selection nor
// the current row, and "Delete rows" then deleted the first row, which the person had not
// selected; after a change, the rows that are not selected stay.
TEST(Form10, DeleteRowsTakesOnlyTheRowsSelected) {
    SplitsWindows w;
    {
        db::Database db = db::Database::Open(w.session.HistoryDbPath);
        for (const char* symbol : {"AAA", "BBB", "CCC"})
            db.execute("INSERT INTO SplitsEvents VALUES (?, '2024-01-02', 2)", {db::Value::Text(symbol)});
    }
    QPointer<Form10> form = new Form10(w.session, w.menu.get(), nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    auto* grid = form->findChild<QTableView*>("DBGrid1");
    QWidget elsewhere;  // another window the person turns to meanwhile
    const auto comeBack = [&] {
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(form->model()->index(2, 0)).center());
    comeBack();
    form->findChild<QPushButton*>("DeleteRows")->click();
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"AAA|2024-01-02|2", "BBB|2024-01-02|2"}));

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(form->model()->index(1, 0)).center());
    db::Database::Open(w.session.HistoryDbPath).execute("UPDATE SplitsEvents SET SplitsCoef = 3");
    comeBack();
    form->findChild<QPushButton*>("DeleteRows")->click();
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"AAA|2024-01-02|3", "BBB|2024-01-02|3"}));
    EXPECT_TRUE(w.ui.messages.empty());
    form->close();
}

// The editor opens with the text the cell shows; left without typing, the cell keeps its
// stored value (the text is a rounding of it).
TEST(Form10, AnEditorLeftWithoutTypingKeepsTheCell) {
    SplitsWindows w;
    db::Database::Open(w.session.HistoryDbPath)
        .execute("INSERT INTO SplitsEvents VALUES ('AAA', '2024-01-02 00:00:00', ?)",
                 {db::Value::Number(db::ToSingle(1.33333333))});
    const auto before = w.Events();
    Form10 form(w.session, w.menu.get(), nullptr);
    QAbstractItemModel* model = form.model();
    for (int column : {1, 2}) {
        const QModelIndex cell = model->index(0, column);
        EXPECT_TRUE(model->setData(cell, model->data(cell, Qt::EditRole))) << column;
    }
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), "1.333333");
    EXPECT_EQ(w.Events(), before);
    EXPECT_TRUE(w.ui.messages.empty());
}

// A row changed by another command since the grid read it (the rowid may name another event
// by now) is not written: the grid says so and shows the table as it is.
TEST(Form10, AnEditOfARowChangedMeanwhileIsShownAndTheRowsReadAgain) {
    SplitsWindows w;
    splits::EstimateSplits(w.session, w.session.HistoryDbPath);
    Form10 form(w.session, w.menu.get(), nullptr);
    QAbstractItemModel* model = form.model();
    ASSERT_EQ(model->rowCount(), 1);
    {
        db::Database db = db::Database::Open(w.session.HistoryDbPath);
        db.execute("DELETE FROM SplitsEvents");
        db.execute("INSERT INTO SplitsEvents VALUES ('BBB', '2024-01-03', 3)");
    }
    EXPECT_FALSE(model->setData(model->index(0, 2), "4"));
    ASSERT_EQ(w.ui.messages.size(), 1u);
    EXPECT_EQ(w.ui.messages[0].text, splits::kEventsChangedText);
    EXPECT_EQ(w.ui.messages[0].title, "Warning message.");
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"BBB|2024-01-03|3"}));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "BBB");

    db::Database::Open(w.session.HistoryDbPath).execute("UPDATE SplitsEvents SET SplitsCoef = 5");
    EXPECT_FALSE(model->removeRows(0, 1));
    EXPECT_EQ(w.ui.messages.size(), 2u);
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"BBB|2024-01-03|5"}));
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), "5");
}

// The list buttons beside the grid's own: "Save list…" writes the table through the save
// dialog, "Load list…" adds a list's events and shows the grid anew, or, with a refused line,
// writes nothing and shows the refused lines.
TEST(Form10, TheListButtonsSaveAndLoadTheEvents) {
    SplitsWindows w;
    splits::EstimateSplits(w.session, w.session.HistoryDbPath);
    w.OpenSubmenu()->findChild<QPushButton*>("Command6")->click();
    auto* form = w.menu->findChild<Form10*>();
    ASSERT_NE(form, nullptr);
    QAbstractItemModel* model = form->model();
    auto* load = form->findChild<QPushButton*>("LoadList");
    auto* save = form->findChild<QPushButton*>("SaveList");
    ASSERT_TRUE(load && save);
    EXPECT_EQ(load->text(), "Load list\u2026");
    EXPECT_EQ(save->text(), "Save list\u2026");
    EXPECT_EQ(form->findChild<QPushButton*>("Command1")->text(), "Quit");

    const std::string saved = w.dir.file("saved.csv");
    w.ui.files.push_back(saved);
    save->click();
    EXPECT_EQ(w.ui.fileDialogs.back(), std::string("save:") + kSaveListTitle + "|" + kListFileFilter);
    EXPECT_EQ(test::ReadAll(saved), "SYMBOL,DATE,FACTOR\r\nAAA,2024-01-01,2\r\n");
    // Never over the history itself.
    const std::string history = test::ReadAll(w.session.HistoryDbPath);
    w.ui.files.push_back(w.session.HistoryDbPath);
    save->click();
    ASSERT_EQ(w.ui.messages.size(), 1u);
    EXPECT_EQ(w.ui.messages[0].text, commands::kListOverDatabaseText);
    EXPECT_EQ(test::ReadAll(w.session.HistoryDbPath), history);

    const auto before = w.Events();
    w.ui.files.push_back(w.dir.write("bad.csv", "BBB,2024-01-02,3\nBBB,2024-01-09,2\n"));
    load->click();
    EXPECT_EQ(w.ui.fileDialogs.back(), std::string(kLoadListTitle) + "|" + kListFileFilter);
    ASSERT_EQ(w.ui.messages.size(), 2u);
    EXPECT_EQ(w.ui.messages[1].title, "Warning message.");
    EXPECT_EQ(w.ui.messages[1].text,
              "1 line of the list refused; nothing was written to SplitsEvents.\n"
              "Line 2: BBB has no trading day on 2024-01-09 in History.");
    EXPECT_EQ(w.Events(), before);
    EXPECT_EQ(model->rowCount(), 1);

    // A long list of refusals is cut in the box.
    std::string many;
    for (int i = 0; i < 25; ++i) many += "ZZZ,2024-01-02,2\n";
    w.ui.files.push_back(w.dir.write("many.csv", many));
    load->click();
    ASSERT_EQ(w.ui.messages.size(), 3u);
    const std::string& shown = w.ui.messages[2].text;
    EXPECT_NE(shown.find("Line 20: History holds no stock ZZZ."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Line 21:"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("\n... and 5 more.")) << shown;

    w.ui.files.push_back(w.dir.write("good.csv", "SYMBOL,DATE,FACTOR\nBBB,2024-01-02,3\nAAA,2024-01-03,1.5\n"));
    load->click();
    EXPECT_EQ(w.ui.messages.size(), 3u);
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"AAA|2024-01-01|2", "BBB|2024-01-02|3", "AAA|2024-01-03|1.5"}));
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), "BBB");

    // Cancelled dialogs change nothing.
    const size_t dialogs = w.ui.fileDialogs.size();
    load->click();
    save->click();
    EXPECT_EQ(w.ui.fileDialogs.size(), dialogs + 2);
    EXPECT_EQ(w.ui.messages.size(), 3u);
    EXPECT_EQ(model->rowCount(), 3);
}

// The grid writes SplitsEvents only while it holds the data folder's lock: an edit under
// another run (an import rebuilding the file, an estimation refilling the table) is refused
// with the warning the command line gives, and nothing is written.
TEST(Form10, EditsAreRefusedWhileAnotherRunHoldsTheFolder) {
    SplitsWindows w;
    splits::EstimateSplits(w.session, w.session.HistoryDbPath);
    Form10 form(w.session, w.menu.get(), nullptr);
    SplitsEventsModel* model = form.model();
    ASSERT_EQ(model->rowCount(), 1);
    const auto before = w.Events();
    const int newRow = model->AddRow();
    ASSERT_TRUE(model->setData(model->index(newRow, 0), "BBB"));
    ASSERT_TRUE(model->setData(model->index(newRow, 2), "3"));
    const std::string folder = w.dir.path().string();
    {
        const FolderLock held = FolderLock::Take(folder, "analysis elsewhere");
        ASSERT_TRUE(held.held());
        const std::string refusal = FolderInUseText(FolderLock::Take(folder, "probe"));
        const std::vector<std::pair<const char*, std::function<bool()>>> edits = {
            {"change a factor", [&] { return model->setData(model->index(0, 2), "4"); }},
            {"complete a new row", [&] { return model->setData(model->index(newRow, 1), "2024-01-02"); }},
            {"delete a row", [&] { return model->removeRows(0, 1); }},
        };
        for (const auto& [what, edit] : edits) {
            w.ui.messages.clear();
            EXPECT_FALSE(edit()) << what;
            ASSERT_EQ(w.ui.messages.size(), 1u) << what;
            EXPECT_EQ(w.ui.messages[0].text, refusal) << what;
            EXPECT_EQ(w.ui.messages[0].title, "Warning message.") << what;
            EXPECT_EQ(w.Events(), before) << what;
        }
        EXPECT_EQ(model->rowCount(), 2);
    }
    // Once the other run has ended, the same edit goes through.
    w.ui.messages.clear();
    EXPECT_TRUE(model->setData(model->index(0, 2), "4"));
    EXPECT_TRUE(w.ui.messages.empty());
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"AAA|2024-01-01|4"}));
}

}  // namespace
}  // namespace korvalin::gui
