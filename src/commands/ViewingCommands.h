#pragma once
// "View results" and "Help" of the main menu, and korvalin-cli view and help --open: the
// report or the help page opened in the internet browser, without waiting for it.
#include <string>

#include "commands/Outcome.h"
#include "viewing/ResultsViewing.h"

namespace korvalin {
struct Session;
}

namespace korvalin::commands {

struct ViewingRequest {
    // Where the default browser is (the tests put a fake one there).
    std::string defaultBrowser = DefaultBrowserLocation();
};

// Needs a selected history (W3); refused with "Results not found!" when no report exists,
// "Internet browser not found!" when no browser is found, or a start failure's text.
Outcome ViewResults(Session& s, const ViewingRequest& request = {});
// The help page in the browser; refused with "Help file not found!" when neither beside the
// program nor in the installed data folder, and as ViewResults when no browser starts.
Outcome OpenHelp(Session& s, const ViewingRequest& request = {});

}  // namespace korvalin::commands
