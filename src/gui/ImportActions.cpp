#include <optional>

#include "gui/Form5.h"
#include "gui/Form6.h"
#include "gui/Form8.h"
#include "gui/MenuActions.h"
#include "import/ImportPipeline.h"
#include "shell/Session.h"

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
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// Analyses the import file and opens the column dialog; a database is imported at once.
void ImportHistoricalDataAction(MenuContext& ctx) {
    Session& session = ctx.session;
    Form5& menu = ctx.menu;
    std::optional<ColumnAnalysis> analysis;
    menu.RunLongOperation([&] {
        ImportHistoricalData(
            session, [&](const ColumnAnalysis& a) { analysis = a; }, [&menu] { menu.RefreshDisplayFields(); });
    });
    if (analysis) OpenColumnDialog(session, menu, *analysis);
}

}  // namespace korvalin::gui
