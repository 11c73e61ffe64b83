#include <string>

#include "commands/ExportCommands.h"
#include "commands/ViewingCommands.h"
#include "gui/ExportDialog.h"
#include "gui/Form5.h"
#include "gui/MenuActions.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"
#include "shell/UserInterface.h"

namespace korvalin::gui {

// The report opens in the browser; the main menu stays usable while the browser runs.
void ViewResultsAction(MenuContext& ctx) {
    ctx.menu.Conclude(commands::ViewResults(ctx.session));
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
        if (!menu.RunLongOperation([&] { outcome = commands::ExportTables(s, request); }, &outcome)) return;
        if (!menu.Conclude(outcome)) return;
        s.ui.MessageBox(std::to_string(outcome.tables.size()) + kExportDoneMiddle + outcome.folder + ".", kAppTitle);
    });
    dialog->open();
}

void HelpAction(MenuContext& ctx) {
    ctx.menu.Conclude(commands::OpenHelp(ctx.session));
}

}  // namespace korvalin::gui
