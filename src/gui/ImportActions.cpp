#include "commands/ImportCommands.h"
#include "gui/Form5.h"
#include "gui/Form6.h"
#include "gui/Form8.h"
#include "gui/MenuActions.h"
#include "gui/StatusLine.h"
#include "gui/WindowPlacement.h"
#include "history/DataSource.h"
#include "shell/Session.h"
#include "shell/UserInterface.h"

namespace korvalin::gui {

// Opens the data selection window, or brings the open one forward. Opening it closes a
// column dialog: the new window empties the import path the dialog was made for, and its
// "Ok" would import whatever is chosen next with the columns of the earlier file.
void SelectHistoricalDataAction(MenuContext& ctx) {
    for (Form8* w : ctx.menu.findChildren<Form8*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible()) {
            w->raise();
            w->activateWindow();
            return;
        }
    }
    for (Form6* w : ctx.menu.findChildren<Form6*>(QString(), Qt::FindDirectChildrenOnly)) w->close();
    auto* dialog = new Form8(ctx.session, ctx.menu);
    ShowOverOwner(dialog);
}

// The window derives the paths only when it closes; until then they are those of the
// selection before it (none at all in a new session), and a command would import into,
// or analyse, that folder instead of the one just chosen.
void TakeOpenDataSelection(MenuContext& ctx) {
    for (Form8* w : ctx.menu.findChildren<Form8*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible()) return DerivePaths(ctx.session);
}

// Analyses the import file and opens the column dialog; a database is imported at once.
void ImportHistoricalDataAction(MenuContext& ctx) {
    Session& session = ctx.session;
    Form5& menu = ctx.menu;
    commands::ImportStart start;
    const auto show = [&menu] { menu.RefreshDisplayFields(); };
    if (!menu.RunLongOperation([&] { start = commands::StartImport(session, show); }, &start, kImportStatusName))
        return;
    if (!menu.Conclude(start, kImportStatusName)) return;
    if (start.analysis) {
        OpenColumnDialog(session, menu, *start.analysis);
    } else {
        menu.ShowStatus(ImportStatusText(start.summary, session.Regional));
        ShowImportSummary(session, start.summary);
    }
}

// An information box of its own, so that the specified closing message stays as it is.
void ShowImportSummary(Session& session, const ImportSummary& summary) {
    if (!summary.completed || summary.qualityText.empty()) return;
    session.ui.MessageBox(summary.qualityText, kAppTitle);
}

}  // namespace korvalin::gui
