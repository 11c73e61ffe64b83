#include "CliCommands.h"

namespace korvalin::cli {

int RunSplitsCommand(CliContext& ctx) { return NotAvailable(ctx, "splits"); }

}  // namespace korvalin::cli
