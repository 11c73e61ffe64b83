#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "gui/Form5.h"
#include "gui/Form7.h"
#include "gui/Form8.h"
#include "gui/MenuActions.h"
#include "gui/QtUserInterface.h"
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
    void Arm() {
        QTimer::singleShot(0, [this] {
            QWidget* dialog = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible() && t->isModal()) dialog = t;
            if (!dialog) return;
            seen = true;
            boxOrFileDialog = qobject_cast<QFileDialog*>(dialog) || qobject_cast<QMessageBox*>(dialog);
            owner = dialog->parentWidget();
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
        if (g.width() <= room.width()) EXPECT_LE(g.right(), room.right()) << what;
        if (g.height() <= room.height()) EXPECT_LE(g.bottom(), room.bottom()) << what;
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

}  // namespace
}  // namespace korvalin::gui
