#include "gui/MenuActions.h"

namespace korvalin::gui {

void ShowSplitsSubmenuAction(MenuContext& ctx) { CommandNotAvailable(ctx); }

}  // namespace korvalin::gui
