#include <gtest/gtest.h>

#include "support/CliRunner.h"

namespace korvalin {
namespace {

// The built program runs its thin main(): everything else is tested in-process.
TEST(CliProgram, TheBuiltProgramRuns) {
    const test::CliRun run = test::RunProgram(test::CliPath(), {"--version"});
    EXPECT_EQ(run.status, 0) << test::CliPath();
    EXPECT_EQ(run.out, std::string("korvalin-cli ") + KORVALIN_VERSION + "\n");
}

}  // namespace
}  // namespace korvalin
