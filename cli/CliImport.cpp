#include "CliCommands.h"

namespace korvalin::cli {

int RunImportCommand(CliContext& ctx) { return NotAvailable(ctx, "import"); }

int RunDemoCommand(CliContext& ctx) { return NotAvailable(ctx, "demo"); }

}  // namespace korvalin::cli
