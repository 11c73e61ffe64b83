#include <cstdlib>
#include <string>

#include "CliCommands.h"

namespace korvalin::cli {

// The whole run on the demonstration sample, in a working folder outside the source tree:
// the import, the split estimation and the analysis, each step as its command does it.
int RunDemoCommand(CliContext& ctx) {
    std::string folder;
    if (!ctx.args.empty()) folder = ctx.args[0];
    else if (const char* home = std::getenv("HOME")) folder = std::string(home) + "/korvalin-demo";
    else folder = "korvalin-demo";
    return NotAvailable(ctx, "demo");
}

}  // namespace korvalin::cli
