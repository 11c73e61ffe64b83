#include "gui/MenuActions.h"

namespace korvalin::gui {

void ViewResultsAction(MenuContext& ctx) { CommandNotAvailable(ctx); }

void HelpAction(MenuContext& ctx) { CommandNotAvailable(ctx); }

}  // namespace korvalin::gui
