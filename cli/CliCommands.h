#pragma once
// The subcommands of korvalin-cli. Each gathers its input from the arguments, runs the
// command of the command layer and shows its outcome; it returns the exit status: 0 done,
// 1 a warning or a refused input, 2 a fatal end.
#include <iosfwd>
#include <string>
#include <vector>

#include "ConsoleUserInterface.h"

namespace korvalin {
struct Session;
namespace commands {
struct Outcome;
}
}  // namespace korvalin

namespace korvalin::cli {

struct CliContext {
    Session& session;
    ConsoleUserInterface& ui;
    std::vector<std::string> args;  // the arguments after the subcommand name
    std::ostream& out;
    std::ostream& err;
};

int RunImportCommand(CliContext& ctx);
int RunDemoCommand(CliContext& ctx);
int RunSplitsCommand(CliContext& ctx);
int RunAnalyzeCommand(CliContext& ctx);
int RunVerifyCommand(CliContext& ctx);
int RunViewCommand(CliContext& ctx);
int RunExportCommand(CliContext& ctx);
int RunHelpCommand(CliContext& ctx);  // help --open

// Shows a command's outcome that was not done: a refusal's warning, a fatal end's report.
// Returns the exit status of the outcome.
int ShowOutcome(CliContext& ctx, const commands::Outcome& outcome);

// The import step of the demo: copies the demonstration sample into `folder`, imports it
// there and sets historyDbPath to the History.mdb it made. Returns the exit status.
int DemoImportStep(CliContext& ctx, const std::string& folder, std::string& historyDbPath);
// The column numbers of the demonstration sample (stock name, date, price, volume).
inline constexpr const char* kDemoSampleColumns = "2,3,4,5";

// Option parsing. An option is "--name VALUE" or "--name=VALUE", given at most once, before
// a "--" that ends the options (so a path may look like one). TakeOption takes it out of
// args: 1 taken, 0 absent, -1 refused (its value is missing or it is given twice), with
// the refusal on `err` after `who` ("korvalin-cli import").
int TakeOption(std::ostream& err, const char* who, std::vector<std::string>& args, const std::string& name,
               std::string& value);
// A flag "--name" (no value), given at most once before a "--": taken out of args as
// TakeOption takes an option; "--name=VALUE" is refused.
int TakeFlag(std::ostream& err, const char* who, std::vector<std::string>& args, const std::string& name);
// After the command's options are taken: refuses an option left over as unknown, drops
// the "--", and refuses fewer than `least` or more than `most` arguments, naming the
// missing (`missing`) or the first unexpected one, and the one argument of a command of
// at most one when it is empty. False when refused.
bool CheckArguments(std::ostream& err, const char* who, std::vector<std::string>& args, size_t least, size_t most,
                    const char* missing);

// PATH of the subcommands that work on a history: a History.mdb, or the data folder
// holding it.
std::string HistoryDbOf(const std::string& given);

}  // namespace korvalin::cli
