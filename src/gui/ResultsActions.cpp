#include "commands/ViewingCommands.h"
#include "gui/Form5.h"
#include "gui/MenuActions.h"

namespace korvalin::gui {

// The report opens in the browser; the main menu stays usable while the browser runs.
void ViewResultsAction(MenuContext& ctx) {
    ctx.menu.Conclude(commands::ViewResults(ctx.session));
}

void HelpAction(MenuContext& ctx) {
    ctx.menu.Conclude(commands::OpenHelp(ctx.session));
}

}  // namespace korvalin::gui
