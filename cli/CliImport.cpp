#include "CliCommands.h"

namespace korvalin::cli {

int RunImportCommand(CliContext& ctx) { return NotAvailable(ctx, "import"); }

}  // namespace korvalin::cli
