#include "gui/MenuActions.h"

namespace korvalin::gui {

void SelectHistoricalDataAction(MenuContext& ctx) { CommandNotAvailable(ctx); }

void ImportHistoricalDataAction(MenuContext& ctx) { CommandNotAvailable(ctx); }

}  // namespace korvalin::gui
