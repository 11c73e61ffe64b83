#include "commands/AnalysisCommands.h"
#include "gui/Form3.h"
#include "gui/Form5.h"
#include "gui/MenuActions.h"
#include "gui/StatusLine.h"
#include "gui/WindowPlacement.h"
#include "shell/Session.h"

namespace korvalin::gui {

// Loads the calendar of the selected History.mdb (as a long operation) and opens the
// parameters dialog, not modal, when the history has enough trading days. A new opening
// starts afresh.
void PerformMarketAnalysisAction(MenuContext& ctx) {
    Session& s = ctx.session;
    // Reading the calendar lets the window events run: the other commands wait meanwhile
    // (an import or a split estimation started then would change the history being read).
    commands::AnalysisPreparation preparation;
    if (!ctx.menu.RunLongOperation([&] { preparation = commands::PrepareAnalysis(s); }, &preparation,
                                   kPrepareAnalysisStatusName))
        return;
    if (!ctx.menu.Conclude(preparation, kPrepareAnalysisStatusName)) return;
    for (Form3* open : ctx.menu.findChildren<Form3*>(QString(), Qt::FindDirectChildrenOnly)) open->close();
    auto* dialog = new Form3(s, ctx.menu);
    ShowOverOwner(dialog);
}

}  // namespace korvalin::gui
