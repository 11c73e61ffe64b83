#pragma once
// The main menu's selection checks and its texts. Each check shows its warning and
// returns false when the command must not act; a warning changes no state.
#include <string>
#include <vector>

namespace korvalin {

struct Session;

inline constexpr const char* kW1Text = "Select historical file(s) for importing first!";
inline constexpr const char* kW2Text = "Select historical database for market analysis first!";
inline constexpr const char* kW3Text = "Select historical database for stock market analysis first!";
inline constexpr const char* kVerificationDoneText = "End of portfolio picking strategy verification!";
inline constexpr const char* kNotAvailableText = "This command is not available yet.";

// Command1: an import file must be selected (W1).
bool CheckImportSelected(Session& s);
// Command2: a history database must be selected (W2).
bool CheckHistoryForAnalysis(Session& s);
// Command3 and Command7: a history database must be selected (W3).
bool CheckHistorySelected(Session& s);
// Command2 after the calendar is loaded: at least MinWindowDays trading days (W4).
bool CheckTradingDays(Session& s, long lowerDateNum, long upperDateNum);
std::string NotEnoughTradingDaysText(int minWindowDays);

// Shows a warning box ("Warning message.", OK button).
void ShowWarning(Session& s, const std::string& text);

struct MainMenuEntry {
    const char* button;       // objectName of the button
    const char* caption;
    const char* label;        // objectName of its description label
    const char* description;
};
// The eight commands in their order down the window.
const std::vector<MainMenuEntry>& MainMenuEntries();

inline constexpr const char* kMainMenuCaption = "Korvalin - main menu.";

}  // namespace korvalin
