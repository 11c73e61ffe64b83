#include "commands/ViewingCommands.h"
#include "gui/Form5.h"
#include "gui/MenuActions.h"
#include "gui/StatusLine.h"
#include "shell/Session.h"

namespace korvalin::gui {

// The report opens in the browser; the main menu stays usable while the browser runs.
void ViewResultsAction(MenuContext& ctx) {
    if (ctx.menu.Conclude(commands::ViewResults(ctx.session), kViewResultsStatusName))
        ctx.menu.ShowStatus(std::string(kViewResultsStatusName) + ": " + ctx.session.ReportPath + " opened in " +
                            ctx.session.BrowserPath);
}

void HelpAction(MenuContext& ctx) {
    if (ctx.menu.Conclude(commands::OpenHelp(ctx.session), kHelpStatusName))
        ctx.menu.ShowStatus(std::string(kHelpStatusName) + ": the help page opened in " + ctx.session.BrowserPath);
}

}  // namespace korvalin::gui
