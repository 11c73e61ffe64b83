#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "WindowLook.h"
#include "gui/Form5.h"
#include "gui/Form8.h"
#include "gui/QtUserInterface.h"
#include "gui/StatusLine.h"
#include "import/HistoryTables.h"
#include "shell/Format.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin::gui {
namespace {

TEST(Form5, HasEveryCommandWithItsCaptionAndDescription) {
    test::ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    Form5 menu(s);
    EXPECT_EQ(menu.windowTitle(), "Korvalin - main menu.");
    for (const auto& e : MainMenuEntries()) {
        auto* button = menu.findChild<QPushButton*>(e.button);
        ASSERT_NE(button, nullptr) << e.button;
        EXPECT_EQ(button->text(), e.caption);
        auto* label = menu.findChild<QLabel*>(e.label);
        ASSERT_NE(label, nullptr) << e.label;
        EXPECT_EQ(label->text(), e.description);
    }
    EXPECT_EQ(MainMenuEntries().size(), 8u);
    EXPECT_EQ(menu.findChild<QLineEdit*>("Text3")->text(), "1");
    EXPECT_TRUE(menu.findChild<QPushButton*>("Command6")->isDefault());
    ASSERT_NE(menu.findChild<QProgressBar*>("ProgressBar1"), nullptr);
}

TEST(Form5, EveryDescriptionBeginsBesideItsButton) {
    // The rows share the window's height; a description must not drift below its button
    // towards the next one.
    test::ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    Form5 menu(s);
    menu.show();
    for (const auto& e : MainMenuEntries()) {
        auto* button = menu.findChild<QPushButton*>(e.button);
        auto* label = menu.findChild<QLabel*>(e.label);
        EXPECT_TRUE(label->wordWrap()) << e.label;
        const int ink = test::FirstInkRow(&menu, label);
        ASSERT_GE(ink, 0) << e.label << " shows no text";
        EXPECT_LT(ink, button->mapTo(&menu, QPoint(0, button->height() / 2)).y()) << e.label;
    }
}

TEST(Form5, CommandsWithoutASelectionShowTheirWarnings) {
    test::ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    Form5 menu(s);
    const struct {
        const char* button;
        const char* text;
        const char* status;  // also said on the status line
    } expected[] = {
        {"Command1", kW1Text, "Import refused: Select historical file(s) for importing first!"},
        {"Command7", kW3Text,
         "Show stock splits submenu refused: Select historical database for stock market analysis first!"},
        {"Command2", kW2Text,
         "Perform stock market analysis refused: Select historical database for market analysis first!"},
        {"Command3", kW3Text, "View results refused: Select historical database for stock market analysis first!"}};
    for (const auto& [button, text, status] : expected) {
        ui.messages.clear();
        menu.findChild<QPushButton*>(button)->click();
        ASSERT_EQ(ui.messages.size(), 1u) << button;
        EXPECT_EQ(ui.messages[0].text, text) << button;
        EXPECT_EQ(ui.messages[0].title, "Warning message.");
        EXPECT_EQ(menu.statusLine()->status().toStdString(), status) << button;
    }
}

TEST(Form5, EnterAndEscapeChooseTheirCommands) {
    test::ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    Form5 menu(s);
    menu.show();
    menu.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));  // shortcuts go to the active window
    auto forms8 = [&] {
        int open = 0;
        for (Form8* w : menu.findChildren<Form8*>()) open += w->isVisible();
        return open;
    };
    // Enter in a field is "Select historical data"; on a focused command it is that command.
    menu.findChild<QLineEdit*>("Text1")->setFocus();
    QTest::keyClick(&menu, Qt::Key_Return);
    EXPECT_EQ(forms8(), 1);
    EXPECT_TRUE(ui.messages.empty());
    for (Form8* w : menu.findChildren<Form8*>()) w->close();
    menu.findChild<QPushButton*>("Command2")->setFocus();
    QTest::keyClick(&menu, Qt::Key_Enter);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kW2Text);
    EXPECT_EQ(forms8(), 0);
    ui.messages.clear();
    QTest::keyClick(&menu, Qt::Key_Escape);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kW1Text);
}

TEST(Form5, ExitWritesTheEndOfTheLog) {
    test::TempDir dir;
    test::ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    StartSession(s, dir.path().string());
    Form5 menu(s);
    menu.show();
    menu.findChild<QPushButton*>("Command5")->click();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(test::ReadAll(dir.file("TorvaneLog.txt")).ends_with(" End of log file.\r\n"));
}

// A log that cannot be created (a folder in its place) or that takes no line (a full disk,
// /dev/full) is shown; the start goes on, and the exit closes the menu without a failure.
TEST(Form5, ALogThatCannotBeCreatedIsShownAndTheStartGoesOn) {
    const bool haveFull = std::filesystem::exists("/dev/full");
    for (const bool fullDisk : {false, true}) {
        if (fullDisk && !haveFull) continue;
        test::TempDir dir;
        if (fullDisk) std::filesystem::create_symlink("/dev/full", dir.file("TorvaneLog.txt"));
        else std::filesystem::create_directory(dir.file("TorvaneLog.txt"));  // no file can take its place
        test::ScriptedUserInterface ui;
        Session s(ui, RegionalSettings{});
        s.MoneyFilter = 3;
        StartWindowSession(s, dir.path().string());
        ASSERT_EQ(ui.messages.size(), 1u) << fullDisk;
        EXPECT_TRUE(ui.messages[0].text.starts_with(fullDisk ? "Run-time error '57':" : "Run-time error '75':"))
            << ui.messages[0].text;
        EXPECT_EQ(s.MoneyFilter, 1);
        EXPECT_EQ(s.AppDir, dir.path().string() + "/");
        EXPECT_FALSE(s.LogFile.isOpen());
        Form5 menu(s);
        menu.show();
        menu.findChild<QPushButton*>("Command5")->click();  // the normal end writes nothing and does not fail
        EXPECT_FALSE(menu.isVisible()) << fullDisk;
        EXPECT_EQ(ui.messages.size(), 1u) << fullDisk;
    }
}

// Selects a locale with a decimal comma for LC_NUMERIC: an installed one, else one compiled
// from the system's locale sources into `dir` (a bare machine has none installed).
const char* SelectCommaLocale(const test::TempDir& dir) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) return name;
    QProcess localedef;
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", QString::fromStdString(dir.file("de_DE.UTF-8"))});
    if (!localedef.waitForFinished(120000) || !std::filesystem::exists(dir.file("de_DE.UTF-8"))) return nullptr;
    ::setenv("LOCPATH", dir.path().c_str(), 1);  // read by every setlocale call
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ? "de_DE.UTF-8 (compiled)" : nullptr;
}

// Under a system locale with a decimal comma the limits of the history build must still be
// written with a point (a comma there is an SQL syntax error), and so must the figures.
TEST(Form5, TheStartKeepsThePointInNumbersTheProgramWrites) {
    test::TempDir locales;
    const char* comma = SelectCommaLocale(locales);
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed, and localedef could not make one";
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));  // as QApplication leaves it
    test::TempDir dir;
    test::ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    StartWindowSession(s, dir.path().string());
    EXPECT_EQ(LimitText(22.75f), " 22.75") << comma;
    EXPECT_EQ(LimitValue(43.2f), 43.2) << comma;
    EXPECT_EQ(RoundDecimalText(66.66666, 4), "66.6667") << comma;
    EndSession(s);
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
}

TEST(QtUserInterface, FileFiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtNameFilters("EXE files (*.exe)|*.exe"), QStringList{"EXE files (*.exe)"});
    EXPECT_EQ(QtNameFilters("Text files|*.txt;*.csv|All|*.*"), (QStringList{"Text files (*.txt *.csv)", "All (*)"}));
}

}  // namespace
}  // namespace korvalin::gui
