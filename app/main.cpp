// korvalin: the windows of the program.
#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>

#include "gui/Form5.h"
#include "gui/QtUserInterface.h"
#include "shell/RegionalSettings.h"
#include "shell/Session.h"

// Reads the options in order, then builds the user interface, the session on it and the menu on
// the session, and hands control to the event loop, whose result is the exit status. An unknown
// locale, --version or --help returns before any window is made.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Korvalin");
    QApplication::setApplicationVersion(KORVALIN_VERSION);

    bool exitAfterStart = false;
    korvalin::RegionalSettings regional = korvalin::RegionalSettings::System();
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        // A --locale at the end of the line has no name after it, matches no branch and is
        // ignored.
        if (args[i] == "--locale" && i + 1 < args.size()) {
            // The ++i consumes the name, so args[i] below is already the name and the loop does
            // not read it as an option.
            const auto named = korvalin::RegionalSettings::Named(args[++i].toStdString());
            if (!named) {
                std::fprintf(stderr, "korvalin: unknown locale %s\n", args[i].toUtf8().constData());
                return 1;
            }
            regional = *named;
        } else if (args[i] == "--exit-after-start") {
            // Starts the main menu and closes it at once, as a smoke test of the start-up.
            exitAfterStart = true;
        } else if (args[i] == "--version") {
            std::printf("korvalin %s\n", KORVALIN_VERSION);
            return 0;
        } else if (args[i] == "--help") {
            std::printf("Usage: korvalin [--locale NAME]\nStarts the main menu of Korvalin.\n");
            return 0;
        }
    }

    // Locals are destroyed in reverse order: the menu goes before the session it was given, and
    // the session before ui.
    korvalin::gui::QtUserInterface ui;
    korvalin::Session session(ui, regional);
    korvalin::gui::StartWindowSession(session, QCoreApplication::applicationDirPath().toStdString());

    korvalin::gui::Form5 menu(session);
    ui.Attach(&menu, menu.progressBar());
    menu.show();
    // The zero timer fires only once app.exec() runs events, so the close happens inside the loop.
    if (exitAfterStart) QTimer::singleShot(0, &menu, &QWidget::close);
    return app.exec();
}
