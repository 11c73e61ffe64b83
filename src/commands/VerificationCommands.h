#pragma once
// The verification command: "Verify portfolio picking " in the windows, `korvalin-cli
// verify` on the command line. The update step is the input box's answer.
#include <string>
#include <vector>

#include "commands/Outcome.h"
#include "verification/VerifyPortfolioPicking.h"

namespace korvalin::commands {

struct VerificationRun : Outcome {
    // A refusal's message box with the application title ("Wrong choice - try again,
    // please!", too few trading days); empty for the warning box and for a cancelled entry.
    std::string message;
    long step = 0;
    std::string filePath;            // the verification file (empty before it was created)
    std::string periodTitle;         // "Trading period from  ... to  ..."
    std::vector<std::string> lines;  // the iteration lines of the file
    GroupProfits compounded{};       // Category1, Portfolio1, Portfolio2, Portfolio3 in %
    double holdingDays = 0;
};
// Runs the verification: refused with W3 without a data source, with its message for a
// history too short or a wrong entry, without any for a cancelled entry; a failed analysis
// is the fatal end. The front end then shows the chart (when done) and in every case but
// the fatal end kVerificationDoneText. Refused with FolderInUseText, before the input box,
// while another run holds the data folder.
VerificationRun VerifyPortfolioPicking(Session& s, const VerificationOptions& options = {});

}  // namespace korvalin::commands
