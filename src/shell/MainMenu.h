#pragma once
// The main menu's texts and its warning box. The checks before a command acts are in the
// command layer (commands/SelectionCommands.h); a warning changes no state.
#include <string>
#include <vector>

namespace korvalin {

struct Session;

inline constexpr const char* kW1Text = "Select historical file(s) for importing first!";
inline constexpr const char* kW2Text = "Select historical database for market analysis first!";
inline constexpr const char* kW3Text = "Select historical database for stock market analysis first!";
inline constexpr const char* kVerificationDoneText = "End of portfolio picking strategy verification!";

// W4: "Not enough trading days in the History.mdb (at least " MinWindowDays ")".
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
