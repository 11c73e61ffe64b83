#include "gui/MenuActions.h"

namespace korvalin::gui {

void PerformMarketAnalysisAction(MenuContext& ctx) { CommandNotAvailable(ctx); }

}  // namespace korvalin::gui
