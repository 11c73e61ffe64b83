// Every window of the program at the size it opens with: nothing of its captions, texts and
// buttons cut. Each is also saved as a picture in test-artefacts/windows/ beside the build's
// bin folder, to be looked at after a change of the layouts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "WhileBusy.h"
#include "WindowLook.h"
#include "gui/ExportDialog.h"
#include "gui/Form10.h"
#include "gui/Form12.h"
#include "gui/Form3.h"
#include "gui/Form5.h"
#include "gui/Form6.h"
#include "gui/Form7.h"
#include "gui/Form8.h"
#include "gui/Form9.h"
#include "gui/MenuActions.h"
#include "history/DataSource.h"
#include "shell/Session.h"
#include "support/HistoryFixture.h"
#include "support/TempDir.h"
#include "support/TestSession.h"

namespace korvalin::gui {
namespace {

namespace fs = std::filesystem;

// A main menu over a history long enough for every command: two stocks on 41 days, and a
// quotes file to import.
struct Gallery {
    // The order of these members matters: they are destroyed in reverse, so the menu goes before
    // the session it was built on, the session before its interface, and the folder last.
    test::TempDir dir;
    test::WindowsUserInterface ui;
    Session session{ui, RegionalSettings{}};
    std::unique_ptr<Form5> menu;

    Gallery() {
        StartSession(session, dir.path().string());
        std::vector<test::QuoteRow> rows;
        std::string quotes;
        for (int d = 1; d <= 41; ++d) {
            char date[16];
            // Months of 28 days keep every date valid: d = 28 gives 2024-03-28, d = 29 gives
            // 2024-04-01 and d = 41 gives 2024-04-13.
            std::snprintf(date, sizeof date, "2024-%02d-%02d", 3 + (d - 1) / 28, 1 + (d - 1) % 28);
            rows.push_back({"AAA", date, 10.0 + d, 100.0 * d});
            // The first stock rises from 11 to 51 while this one falls from 29.5 to 9.5, so both
            // stay above zero on all 41 days.
            rows.push_back({"BBB", date, 30.0 - d * 0.5, 50.0});
            quotes += std::string("AAA,") + date + ",10.5,100\n";
        }
        // The paths come first because the database is then made at session.HistoryDbPath.
        test::SetDataPaths(session, dir.path().string());
        test::MakeHistoryDb(session.HistoryDbPath, rows);
        dir.write("quotes.csv", quotes);
        menu = std::make_unique<Form5>(session);
        menu->show();
        QApplication::processEvents();
    }
    // The window must exist and hold a button of that object name, as the result of the lookup is
    // used unchecked.
    void Click(QWidget* window, const char* button) { window->findChild<QPushButton*>(button)->click(); }
    template <class W>
    W* Shown() {
        // The search goes through all levels below the menu, so a window opened from the submenu
        // is found too if it descends from the menu; hidden ones are passed over.
        for (W* w : menu->findChildren<W*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    Form7* Submenu() {
        MenuContext ctx{session, *menu};
        ShowSplitsSubmenuAction(ctx);
        return Shown<Form7>();
    }
};

using OpenWindow = std::function<QWidget*(Gallery&)>;
// Each name serves as the failure message and as the picture's file name, so two entries with the
// same name would overwrite each other's picture.
const std::pair<const char*, OpenWindow> kEveryWindow[] = {
    {"main-menu", [](Gallery& g) -> QWidget* { return g.menu.get(); }},
    {"data-selection",
     [](Gallery& g) -> QWidget* {
         g.Click(g.menu.get(), "Command6");
         return g.Shown<Form8>();
     }},
    {"import-columns",
     [](Gallery& g) -> QWidget* {
         // The file and its structure must be set before DerivePaths, which works out the other
         // paths from them, and all of it before the click.
         g.session.DataStructure = 1;
         g.session.ImportPath = g.dir.file("quotes.csv");
         DerivePaths(g.session);
         g.Click(g.menu.get(), "Command1");
         return g.Shown<Form6>();
     }},
    {"analysis-parameters",
     [](Gallery& g) -> QWidget* {
         g.Click(g.menu.get(), "Command2");
         return g.Shown<Form3>();
     }},
    {"splits-submenu", [](Gallery& g) -> QWidget* { return g.Submenu(); }},
    {"splits-list",
     [](Gallery& g) -> QWidget* {
         g.Click(g.Submenu(), "Command7");
         return g.Shown<Form9>();
     }},
    {"events-grid",
     [](Gallery& g) -> QWidget* {
         // Button names are unique only within a window: Command6 of the main menu opens the data
         // selection, Command6 of the submenu this grid.
         g.Click(g.Submenu(), "Command6");
         return g.Shown<Form10>();
     }},
    {"export-tables",
     [](Gallery& g) -> QWidget* {
         MenuContext ctx{g.session, *g.menu};
         ExportTablesAction(ctx);
         return g.Shown<ExportTablesDialog>();
     }},
    {"verification-chart",
     [](Gallery& g) -> QWidget* {
         // The scripted answer must be waiting before the click, since nobody is there to type
         // one.
         g.ui.inputs = {"1"};
         g.Click(g.menu.get(), "Command8");
         return g.Shown<Form12>();
     }},
};

fs::path ArtefactsFolder() {
    // Without the variable the pictures go to ../test-artefacts/windows, seen from the working
    // folder.
    const char* binDir = std::getenv("KORVALIN_BIN_DIR");
    fs::path folder = fs::path(binDir ? binDir : ".") / ".." / "test-artefacts" / "windows";
    fs::create_directories(folder);
    return folder;
}

TEST(WindowLook, EveryWindowShowsWholeAtItsDefaultSize) {
    const fs::path artefacts = ArtefactsFolder();
    for (const auto& [what, open] : kEveryWindow) {
        // A fresh gallery for each window keeps paths set or windows opened by one entry from
        // reaching the next.
        Gallery g;
        QWidget* window = open(g);
        ASSERT_NE(window, nullptr) << what;
        ASSERT_TRUE(window->isVisible()) << what;
        // Pending layout and paint events run first, so that the sizes measured are the final
        // ones.
        QApplication::processEvents();
        test::ExpectNothingCut(window, what);
        const fs::path picture = artefacts / (std::string(what) + ".png");
        EXPECT_TRUE(window->grab().save(QString::fromStdString(picture.string()))) << picture;
    }
}

}  // namespace
}  // namespace korvalin::gui
