#pragma once
// korvalin-cli as a library: the whole command line in one call, so that the program's
// main() and the tests run the same code.
#include <iosfwd>
#include <string>
#include <vector>

namespace korvalin::cli {

// Runs one command line (the arguments after the program name) and returns its exit
// status: 0 done, 1 a warning or a refused input, 2 a fatal end. Messages go to `out`,
// warnings and failures to `err`; programDir is the program's folder (the sample lies
// there, the session log goes there when it is writable); `terminal` draws the progress
// bar on `err`.
int Run(std::vector<std::string> args, std::ostream& out, std::ostream& err, const std::string& programDir,
        bool terminal = false);

}  // namespace korvalin::cli
