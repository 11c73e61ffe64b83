#include <string>

#include "commands/ExportCommands.h"
#include "commands/ViewingCommands.h"
#include "gui/ExportDialog.h"
#include "gui/Form5.h"
#include "gui/MenuActions.h"
#include "gui/StatusLine.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"
#include "shell/UserInterface.h"

namespace korvalin::gui {

// The report opens in the browser; the main menu stays usable while the browser runs.
void ViewResultsAction(MenuContext& ctx) {
    if (ctx.menu.Conclude(commands::ViewResults(ctx.session), kViewResultsStatusName))
        ctx.menu.ShowStatus(std::string(kViewResultsStatusName) + ": " + ctx.session.ReportPath + " opened in " +
                            ctx.session.BrowserPath);
}

// The export's choices in a window of their own; "Export" writes the files as a long
// operation and closes with the folder they went to.
void ExportTablesAction(MenuContext& ctx) {
    auto* dialog = new ExportTablesDialog(ctx.session, &ctx.menu);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Session& s = ctx.session;
    Form5& menu = ctx.menu;
    QObject::connect(dialog, &QDialog::accepted, &menu, [&s, &menu, dialog] {
        if (menu.busy()) return;
        const commands::ExportRequest request = dialog->Request();
        if (request.tables.empty()) {
            ShowWarning(s, kExportNoTableText);
            return;
        }
        commands::ExportOutcome outcome;
        if (!menu.RunLongOperation([&] { outcome = commands::ExportTables(s, request); }, &outcome, kExportStatusName))
            return;
        if (!menu.Conclude(outcome, kExportStatusName)) return;
        const std::string done = std::to_string(outcome.tables.size()) + kExportDoneMiddle + outcome.folder + ".";
        menu.ShowStatus(std::string(kExportStatusName) + ": " + done);
        s.ui.MessageBox(done, kAppTitle);
    });
    dialog->open();
}

void HelpAction(MenuContext& ctx) {
    if (ctx.menu.Conclude(commands::OpenHelp(ctx.session), kHelpStatusName))
        ctx.menu.ShowStatus(std::string(kHelpStatusName) + ": the help page opened in " + ctx.session.BrowserPath);
}

}  // namespace korvalin::gui
