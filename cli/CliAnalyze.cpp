#include "CliCommands.h"

namespace korvalin::cli {

int RunAnalyzeCommand(CliContext& ctx) { return NotAvailable(ctx, "analyze"); }

}  // namespace korvalin::cli
