// One run at a time writes in a data folder: every command that writes there is refused while
// another run holds the folder's lock, touching nothing; reading commands run meanwhile; the
// lock ends with the command and with a process that is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/FolderLock.h"
#include "support/CliRunner.h"
#include "support/HistoryFixture.h"
#include "support/TempDir.h"
#include "support/TradingDays.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

struct DataFolder {
    test::TempDir dir;
    std::string data = dir.file("data");
    std::string history = dir.file("data/History.mdb");
    DataFolder() {
        std::vector<test::QuoteRow> rows;
        for (int d = 1; d <= 60; ++d) {
            rows.push_back({"AAA", test::DayIso(d), 10.0 + d * 0.1, 1000.0});
            rows.push_back({"BBB", test::DayIso(d), 20.0 + (d % 7), 500.0});
        }
        fs::create_directories(data);
        test::MakeHistoryDb(history, rows);
        dir.write("data/Quotes.csv", "AAA,2024-01-01,10,100\nAAA,2024-01-02,11,100\n");
        dir.write("Events.csv", "AAA,2024-01-10,2\n");
    }
};

std::string InUse(const std::string& folder, const std::string& command, long pid) {
    return "Another Korvalin run is using the folder " + folder + " (" + command + ", process " + std::to_string(pid) +
           "). Try again once it has ended, please!";
}

// Each command is refused with the text naming the holder, and History.mdb stays as it was.
void ExpectRefusedWhileHeld(const DataFolder& f, const std::vector<std::vector<std::string>>& commands,
                            const std::string& historyBefore) {
    for (const auto& args : commands) {
        const test::CliRun run = test::RunCli(args, true);
        EXPECT_EQ(run.status, 1) << args[0] << ' ' << args[1] << '\n' << run.out;
        EXPECT_NE(run.out.find(InUse(f.data, "test holder", ::getpid())), std::string::npos) << run.out;
        EXPECT_EQ(test::ReadAll(f.history), historyBefore) << args[0] << ' ' << args[1];
    }
}

TEST(FolderLock, EveryWritingCommandIsRefusedWhileAnotherRunHoldsTheFolder) {
    DataFolder f;
    const std::vector<std::vector<std::string>> writing = {
        {"analyze", f.data},
        {"verify", f.data, "--step", "10"},
        {"import", f.dir.file("data/Quotes.csv"), "--columns", "1,2,3,4"},
        {"splits", "estimate", f.data},
        {"splits", "update", f.data},
        {"splits", "remove", f.data},
        {"splits", "set", f.data, "AAA", "2024-01-10", "2"},
        {"splits", "delete", f.data, "AAA", "2024-01-10"},
        {"splits", "import", f.data, f.dir.file("Events.csv")},
    };
    const std::string historyBefore = test::ReadAll(f.history);
    {
        const FolderLock held = FolderLock::Take(f.data, "test holder");
        ASSERT_TRUE(held.held());
        ExpectRefusedWhileHeld(f, writing, historyBefore);
        EXPECT_FALSE(fs::exists(f.dir.file("data/RESULTS")));
        EXPECT_FALSE(fs::exists(f.dir.file("data/PortfolioStrategies10.csv")));
        // Reading runs meanwhile.
        const test::CliRun list = test::RunCli({"splits", "list", f.data}, true);
        EXPECT_EQ(list.status, 0) << list.out;
        const test::CliRun exported = test::RunCli({"splits", "export", f.data}, true);
        EXPECT_EQ(exported.status, 0) << exported.out;
    }
    // Released with its holder; each command releases it at its end, so the next one runs.
    for (const auto& args : {writing[3], writing[0], writing[0]}) {
        const test::CliRun run = test::RunCli(args, true);
        EXPECT_EQ(run.status, 0) << args[0] << ' ' << args[1] << '\n' << run.out;
    }
    EXPECT_TRUE(fs::exists(f.dir.file("data/RESULTS/Results.mdb")));
}

TEST(FolderLock, AKilledHolderReleasesTheFolder) {
    DataFolder f;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const FolderLock held = FolderLock::Take(f.data, "analysis in another process");
        const char flag = held.held() ? 'y' : 'n';
        if (::write(ready[1], &flag, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char flag = 0;
    ASSERT_EQ(::read(ready[0], &flag, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(flag, 'y');

    test::CliRun run = test::RunCli({"splits", "update", f.data}, true);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(InUse(f.data, "analysis in another process", child)), std::string::npos) << run.out;

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    run = test::RunCli({"splits", "update", f.data}, true);
    EXPECT_EQ(run.status, 0) << run.out;
}

// A path without a folder names a file of the current folder, whose derived data folder is
// empty: the commands lock the current folder then, as they lock a folder named in full.
TEST(FolderLock, APathInTheCurrentFolderLocksThatFolder) {
    DataFolder f;
    const fs::path started = fs::current_path();
    fs::current_path(f.data);
    const std::vector<std::vector<std::string>> writing = {
        {"analyze", "History.mdb"},
        {"import", "Quotes.csv", "--columns", "2,3,4,5"},
        {"splits", "update", "History.mdb"},
        {"splits", "set", "History.mdb", "AAA", "2024-01-10", "2"},
    };
    const std::string historyBefore = test::ReadAll(f.history);
    {
        const FolderLock held = FolderLock::Take(f.data, "test holder");
        ASSERT_TRUE(held.held());
        ExpectRefusedWhileHeld(f, writing, historyBefore);
    }
    fs::current_path(started);
}

}  // namespace
}  // namespace korvalin
