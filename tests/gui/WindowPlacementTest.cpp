#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui/Form5.h"
#include "gui/Form7.h"
#include "gui/Form8.h"
#include "gui/MenuActions.h"
#include "gui/QtUserInterface.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"
#include "support/TempDir.h"

namespace korvalin::gui {
namespace {

// The main menu of the window program: the real boxes and file dialog of QtUserInterface.
struct RealWindows {
    test::TempDir dir;
    QtUserInterface ui;
    Session session{ui, RegionalSettings{}};
    std::unique_ptr<Form5> menu;

    RealWindows() {
        // An earlier test that left the event loop (a fatal end, a closed menu) leaves Qt's
        // "quit now" flag set, and every dialog's exec() would return at once. The
        // application's own exec() clears it when it returns.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        StartSession(session, dir.path().string());
        menu = std::make_unique<Form5>(session);
        ui.Attach(menu.get(), menu->progressBar());
    }
    void ShowMenuAt(QPoint where, QSize size) {
        menu->resize(size);
        menu->move(where);
        menu->show();
        QApplication::processEvents();
    }
    template <class W>
    W* Open() {
        for (W* w : menu->findChildren<W*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) return w;
        return nullptr;
    }
};

// What the window system shows of the modal dialog the next time events run, then closes it.
struct ModalSeen {
    bool seen = false;
    bool boxOrFileDialog = false;
    QPointer<QWidget> owner;
    int width = 0;
    QString title;
    void Arm() {
        QTimer::singleShot(0, [this] {
            QWidget* dialog = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible() && t->isModal()) dialog = t;
            if (!dialog) return;
            seen = true;
            boxOrFileDialog = qobject_cast<QFileDialog*>(dialog) || qobject_cast<QMessageBox*>(dialog);
            owner = dialog->parentWidget();
            width = dialog->width();
            title = dialog->windowTitle();
            if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
        });
    }
};

using OpenWindow = std::function<QWidget*(RealWindows&)>;
const std::pair<const char*, OpenWindow> kWindows[] = {
    {"data selection",
     [](RealWindows& w) -> QWidget* {
         w.menu->findChild<QPushButton*>("Command6")->click();
         return w.Open<Form8>();
     }},
    {"splits submenu",
     [](RealWindows& w) -> QWidget* {
         MenuContext ctx{w.session, *w.menu};
         ShowSplitsSubmenuAction(ctx);
         return w.Open<Form7>();
     }},
};

// A window opens centred over the main menu; near the screen's edge it is moved onto the
// screen. They opened where the window system put new windows, away from the menu.
TEST(WindowPlacement, WindowsOpenCentredOverTheMenuAndOnTheScreen) {
    for (const auto& [what, open] : kWindows) {
        RealWindows w;
        // The menu in the middle of the screen, so that there is room round it.
        const QRect room = QApplication::primaryScreen()->availableGeometry();
        w.ShowMenuAt(room.center() - QPoint(350, 260), {700, 520});
        QWidget* window = open(w);
        ASSERT_NE(window, nullptr) << what;
        EXPECT_EQ(window->parentWidget(), w.menu.get()) << what;
        const QPoint offset = window->frameGeometry().center() - w.menu->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 4) << what << ": " << offset.x() << "," << offset.y();
    }
    for (const auto& [what, open] : kWindows) {
        RealWindows w;
        const QRect room = QApplication::primaryScreen()->availableGeometry();
        w.ShowMenuAt(room.bottomRight() - QPoint(150, 100), {700, 520});
        QWidget* window = open(w);
        ASSERT_NE(window, nullptr) << what;
        const QRect g = window->frameGeometry();
        EXPECT_GE(g.left(), room.left()) << what;
        EXPECT_GE(g.top(), room.top()) << what;
        if (g.width() <= room.width()) {
            EXPECT_LE(g.right(), room.right()) << what;
        }
        if (g.height() <= room.height()) {
            EXPECT_LE(g.bottom(), room.bottom()) << what;
        }
    }
}

// The file dialog and the warning box of the data selection belong to that window, so that
// the focus goes back to it when they close; owned by the main menu, they brought the menu
// in front of the window in use.
TEST(WindowPlacement, BoxesAndFileDialogsBelongToTheWindowInUse) {
    RealWindows w;
    w.ShowMenuAt({60, 40}, {700, 520});
    w.menu->findChild<QPushButton*>("Command6")->click();
    QWidget* selection = w.Open<Form8>();
    ASSERT_NE(selection, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), selection);
    for (const char* button : {"Command1", "Command4"}) {  // Browse; the sample, missing: a warning
        ModalSeen seen;
        seen.Arm();
        selection->findChild<QPushButton*>(button)->click();
        ASSERT_TRUE(seen.seen) << button;
        EXPECT_TRUE(seen.boxOrFileDialog) << button;
        EXPECT_EQ(seen.owner.data(), selection) << button;
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), selection) << button;
    }
}

// Escape presses the window's "Return to main menu"; the fields that only show paths take no
// focus, in these windows and in the main menu.
TEST(DialogKeys, EscapeReturnsToTheMainMenu) {
    for (const auto& [what, open] : kWindows) {
        RealWindows w;
        w.ShowMenuAt({0, 0}, w.menu->size());
        QWidget* window = open(w);
        ASSERT_NE(window, nullptr) << what;
        for (QWidget* shown : {window, static_cast<QWidget*>(w.menu.get())})
            for (QLineEdit* field : shown->findChildren<QLineEdit*>())
                EXPECT_EQ(field->focusPolicy(), Qt::NoFocus) << what << " " << field->objectName().toStdString();
        // The key goes to the active window (the main menu's own Escape is another command).
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << what;
        QTest::keyClick(window->findChildren<QPushButton*>().front(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << what;
    }
}

// The width a title needs in a title bar: its bold text and room for the window's icon and
// buttons.
int TitleNeeds(const QWidget* window, const QString& title) {
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + 80;
}

// A box is as wide as its text needs; with a short text the window system cut its title
// ("Wa... ge." for a bad TradeDate typed in the events grid).
TEST(WindowLook, ABoxIsAsWideAsItsTitleNeeds) {
    RealWindows w;
    w.ShowMenuAt({0, 0}, {700, 520});
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"warning", [&] { ShowWarning(w.session, "Bad date."); }},
        {"message", [&] { w.ui.MessageBox("Done.", "Korvalin - verification of portfolio picking"); }},
        {"input box", [&] { w.ui.InputBox("N?", "Korvalin - verification of portfolio picking", "1"); }},
    };
    for (const auto& [what, show] : boxes) {
        ModalSeen seen;
        seen.Arm();
        show();
        ASSERT_TRUE(seen.seen) << what;
        EXPECT_GE(seen.width, TitleNeeds(w.menu.get(), seen.title)) << what << ": " << seen.title.toStdString();
    }
}

// What a window shows at its size: every caption whole, every wrapped text with the height
// its lines need, and the window as wide as its title needs.
void ExpectNothingCut(QWidget* window, const std::string& what) {
    EXPECT_GE(window->width(), TitleNeeds(window, window->windowTitle())) << what;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty()) continue;
        const std::string name = what + " " + label->objectName().toStdString();
        if (label->wordWrap())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
        else
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << name;
        EXPECT_LE(label->mapTo(window, QPoint(0, label->height())).y(), window->height()) << name;
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty()) continue;
        EXPECT_GE(button->width(), button->sizeHint().width()) << what << " " << button->objectName().toStdString();
    }
}

TEST(WindowLook, NothingIsCutAtTheDefaultSizes) {
    for (const auto& [what, open] : kWindows) {
        RealWindows w;
        w.ShowMenuAt({0, 0}, w.menu->size());
        ExpectNothingCut(w.menu.get(), "main menu");
        QWidget* window = open(w);
        ASSERT_NE(window, nullptr) << what;
        QApplication::processEvents();
        ExpectNothingCut(window, what);
    }
}

// The main menu made as small as it goes keeps its descriptions whole: a layout's minimum
// ignores the height wrapped text needs, and they were cut off below.
TEST(WindowLook, TheMainMenuKeepsItsDescriptionsWhenMadeSmall) {
    RealWindows w;
    w.ShowMenuAt({0, 0}, {100, 100});
    ASSERT_EQ(w.menu->findChildren<QLabel*>().size(), MainMenuEntries().size() + 3);
    ExpectNothingCut(w.menu.get(), "main menu");
    w.menu->resize(w.menu->minimumWidth() + 200, 100);  // wider, lower
    QApplication::processEvents();
    ExpectNothingCut(w.menu.get(), "wider main menu");
}

}  // namespace
}  // namespace korvalin::gui
