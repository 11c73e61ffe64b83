#pragma once
// The usage of korvalin-cli's commands: one table, read by "help COMMAND", "COMMAND --help",
// the program's usage and the refusal of a wrong call, so that they cannot disagree.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalin::cli {

struct CommandUsage {
    const char* name;      // the command word
    const char* synopsis;  // its forms without the program name, one a line; a line
                           // beginning with a blank continues the form before it
    const char* summary;   // what it does, in one line
    const char* details;   // its arguments and options, one a line, indented
    const char* options;   // its options, separated by blanks (the completion offers them)
    const char* example;   // one command line without the program name
};

// Every command, in the order the program's usage lists them.
const std::vector<CommandUsage>& CommandUsages();
// The command of that name; nullptr when there is none.
const CommandUsage* FindCommandUsage(std::string_view name);

// The usage of one command: its synopsis, its arguments and options, and an example.
std::string CommandUsageText(const CommandUsage& usage);
// The usage of the whole program: its options and one entry per command.
std::string ProgramUsageText();

// Answers "help COMMAND" and "COMMAND --help" (or -h, before a "--"): the command's usage on
// `out` and 0, or, for "help" with a wrong argument, the refusal on `err` and 1. nullopt when
// the arguments ask for neither (the command then runs).
std::optional<int> ShowAskedUsage(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The refusal of a wrong call, after the line naming the fault: the command's synopsis and
// where its full usage is. Returns the exit status of a refused input.
int RefuseCall(std::ostream& err, std::string_view name);

}  // namespace korvalin::cli
