#include <QWidget>

#include "gui/Form5.h"
#include "gui/Form7.h"
#include "gui/MenuActions.h"
#include "gui/WindowPlacement.h"

namespace korvalin::gui {

// Opens the stock splits submenu beside the main menu, or brings the open one forward.
void ShowSplitsSubmenuAction(MenuContext& ctx) {
    Form7* submenu = nullptr;
    for (Form7* w : ctx.menu.findChildren<Form7*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible()) submenu = w;
    if (!submenu) submenu = new Form7(ctx.session, ctx.menu);
    ShowOverOwner(submenu);
}

}  // namespace korvalin::gui
