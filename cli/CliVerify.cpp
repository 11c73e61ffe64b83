#include "CliCommands.h"

namespace korvalin::cli {

int RunVerifyCommand(CliContext& ctx) {
    return NotAvailable(ctx, "verify");
}

}  // namespace korvalin::cli
