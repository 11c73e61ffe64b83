#include "gui/MenuActions.h"

namespace korvalin::gui {

void VerifyPortfolioPickingAction(MenuContext& ctx) { CommandNotAvailable(ctx); }

}  // namespace korvalin::gui
