#pragma once
// The subcommands of korvalin-cli. Each runs the same engine procedures as the windows
// and returns the exit status: 0 done, 1 a warning or a refused input, 2 a fatal error.
#include <string>
#include <vector>

#include "ConsoleUserInterface.h"

namespace korvalin {
struct Session;
}

namespace korvalin::cli {

struct CliContext {
    Session& session;
    ConsoleUserInterface& ui;
    std::vector<std::string> args;  // the arguments after the subcommand name
};

int RunImportCommand(CliContext& ctx);
int RunDemoCommand(CliContext& ctx);
int RunSplitsCommand(CliContext& ctx);
int RunAnalyzeCommand(CliContext& ctx);
int RunVerifyCommand(CliContext& ctx);

// For subcommands whose engine part is not built yet.
int NotAvailable(CliContext& ctx, const char* name);

// Small helpers for option parsing: the value after "--name", if present.
bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string& value);
bool TakeFlag(std::vector<std::string>& args, const std::string& name);

}  // namespace korvalin::cli
