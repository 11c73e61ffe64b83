/*
 * Supplies the main menu's fixed table of commands and the texts of its warnings. The table ties
 * each button's object name and caption to the label that describes it, so a window can be filled
 * by walking the entries in order. Warnings go through the session's user interface, and nothing
 * is written to the session here.
 */
#include "shell/MainMenu.h"

#include "shell/Session.h"

namespace korvalin {

// Returns nothing about the box: whether the command goes on after the warning is up to the
// caller.
void ShowWarning(Session& s, const std::string& text) { s.ui.MessageBox(text, kWarningTitle); }

// A number that is not negative brings its own sign blank, which follows the blank after "least":
// 30 gives "(at least  30)" with two blanks, -1 gives "(at least -1)" with one.
std::string NotEnoughTradingDaysText(int minWindowDays) {
    return "Not enough trading days in the History.mdb (at least " + std::string(minWindowDays >= 0 ? " " : "") +
           std::to_string(minWindowDays) + ")";
}

// The button numbers do not follow the menu order (Command6 comes first, Command1 second), while
// the labels run from Label4 to Label11. Find an entry by its object name, not by a position
// worked out from the number. Some captions hold double or trailing blanks, which a comparison
// must match.
const std::vector<MainMenuEntry>& MainMenuEntries() {
    static const std::vector<MainMenuEntry> entries = {
        {"Command6", "Select historical data", "Label4",
         "You must start with this command, unless you want to view help file only or to exit the program. You will "
         "tell the program where to find the historical data on your hard disk and their format. You can select "
         "historical data for importing or History.mdb database for market analysis."},
        {"Command1", "Import historical data", "Label5",
         "This command transforms historical data in comma separated values format into historical database "
         "History.mdb for further processing. Please check whether control panel setting of date and number format is "
         "compatible with your historical data format. Do not forget stock splits!"},
        {"Command7", "Show  stock splits submenu", "Label6",
         "Do not avoid this command if you have imported new historical data. You should provide reliable list of "
         "stock splits from some internet site for precise verification of the splits, estimated by this program."},
        {"Command2", "Perform  stock market analysis", "Label7",
         "This is the very substance of the Korvalin program. Stocks are automatically distributed into various groups "
         "and categories, portfolio candidates are calculated and corresponding relative price and volume charts are "
         "painted and saved in Results subdirectory."},
        {"Command3", "View results", "Label8",
         "All results calculated by the previous command are visualized by the internet browser capable of displaying "
         "bitmap images. If iexplore.exe is not found in its custom directory you will get the chance to select the "
         "browser of your choice. Results can be viewed directly from Windows95."},
        {"Command8", "Verify portfolio picking ", "Label9",
         "With this command you can verify portfolio picking strategy, supposing your data are reliable. Historical "
         "data of SP500 reaching back one year is the optimal choice. View PortfolioStrategies*.csv with some "
         "spreadsheet program. Browse new subdirectories."},
        {"Command4", "Help", "Label10", "With this command you can read the Korvalin help file."},
        {"Command5", "Exit ", "Label11", "With this command the Korvalin program is ended. "},
    };
    // The table is built at the first call and lives until the program ends, so callers may keep
    // the reference.
    return entries;
}

}  // namespace korvalin
