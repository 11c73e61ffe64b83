#pragma once
// A session over a small test History.mdb in a data folder of its own, with the paths the
// data selection derives, for the verification.
#include <optional>
#include <string>

#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"
#include "verification/VerifyPortfolioPicking.h"

namespace korvalin::test {

struct VerificationFixture {
    TempDir dir;
    ScriptedUserInterface ui;
    Session session{ui, RegionalSettings{}};

    // `stocks` stocks with rising, falling and swinging prices on `days` consecutive days.
    explicit VerificationFixture(int days, int stocks = 8);

    std::string dataDir() const { return session.DataDir; }
    // The verification with `entry` as the answer of the input box (nullopt: cancelled).
    VerificationReport Verify(const std::optional<std::string>& entry, const VerificationOptions& options = {});
    // The four future profits of one standalone analysis over the iteration's window, in
    // a folder of its own: what the iteration must have found.
    GroupProfits AnalyzeAlone(const VerificationIteration& it, const std::string& folderName);
};

// The ISO date of day d (1 = 2024-01-01), one calendar day apart.
std::string IsoDay(int d);

}  // namespace korvalin::test
