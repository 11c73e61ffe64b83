#pragma once
// The actions behind the main menu's buttons, each defined beside the windows of its
// subsystem. Form5 runs the selection checks first; an action opens its window or runs its
// long operation (Form5 disables the other commands meanwhile).
namespace korvalin {
struct Session;
struct ImportSummary;
}

namespace korvalin::gui {

class Form5;

struct MenuContext {
    Session& session;
    Form5& menu;
};

void SelectHistoricalDataAction(MenuContext& ctx);  // Command6: opens the data selection window
// Derives the paths from the choices of a data selection window left open, as returning
// from it would; does nothing when none is open.
void TakeOpenDataSelection(MenuContext& ctx);
void ImportHistoricalDataAction(MenuContext& ctx);    // Command1 (ImportPath selected)
// Shows the data-quality summary of a completed import, after its closing message.
void ShowImportSummary(Session& session, const ImportSummary& summary);
void ShowSplitsSubmenuAction(MenuContext& ctx);       // Command7 (history selected)
void PerformMarketAnalysisAction(MenuContext& ctx);   // Command2 (history selected): calendar, days check, parameters
void ViewResultsAction(MenuContext& ctx);             // Command3 (history selected)
// Command3's context menu (history selected): the export window, not modal to the menu.
void ExportTablesAction(MenuContext& ctx);
void VerifyPortfolioPickingAction(MenuContext& ctx);  // Command8
void HelpAction(MenuContext& ctx);                    // Command4

}  // namespace korvalin::gui
