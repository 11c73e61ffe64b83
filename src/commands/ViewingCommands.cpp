/*
 * Opens the results report or the help page and turns a start that did not succeed into a refusal
 * with its warning; only the results need a selected history, checked before ShowResults is
 * called.
 */
#include "commands/ViewingCommands.h"

#include "commands/SelectionCommands.h"
#include "shell/Session.h"

namespace korvalin::commands {

namespace {
Outcome FromStart(const BrowserStart& start) {
    return start.started ? Outcome{} : Refused(start.warning);
}
}  // namespace

Outcome ViewResults(Session& s, const ViewingRequest& request) {
    if (Outcome selected = CheckHistorySelected(s); !selected.done()) return selected;
    return FromStart(ShowResults(s, request.defaultBrowser));
}

Outcome OpenHelp(Session& s, const ViewingRequest& request) {
    return FromStart(ShowHelp(s, request.defaultBrowser));
}

}  // namespace korvalin::commands
