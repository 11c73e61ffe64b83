// The old History.mdb stays as it was until the new one is complete: an import killed,
// ended fatally, or out of disk space leaves it (and its split events) whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ImportTestSupport.h"
#include "db/Database.h"
#include "history/DataSource.h"
#include "history/HistorySchema.h"
#include "import/ColumnAnalysis.h"
#include "import/HistoryTables.h"
#include "import/ImportPipeline.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using test::Rows;

// A user interface that runs a test's hook whenever the import lets window events run.
struct HookedUserInterface : test::ScriptedUserInterface {
    std::function<void()> hook;
    void ProcessEvents() override {
        ScriptedUserInterface::ProcessEvents();
        if (hook) hook();
    }
};

struct HookedSession {
    HookedSession() { StartSession(s, dir.path().string()); }
    test::TempDir dir;
    HookedUserInterface ui;
    Session s{ui, RegionalSettings{}};
};

ImportSummary Import(Session& s, const std::string& path,
                     const std::array<std::string, 4>& entries = {"2", "3", "4", "5"}) {
    s.DataStructure = 1;
    s.ImportPath = path;
    s.HistoryDbPath.clear();
    DerivePaths(s);
    const ColumnAnalysis a = AnalyzeImportFile(s, s.ImportPath);
    const auto mapping = AcceptColumnEntries(entries, a.ColumnTypes, s.Regional);
    if (!mapping) throw std::runtime_error("column entries refused");
    return RunImport(s, *mapping);
}

// Every table of the database with all its rows, and whether the engine finds it sound.
std::vector<test::Table> Contents(const std::string& db) {
    if (!fs::is_regular_file(db)) return {{{"no file"}}};
    std::vector<test::Table> contents{Rows(db, "PRAGMA integrity_check")};
    for (const std::string& table : test::Tables(db))
        contents.push_back(Rows(db, "SELECT '" + table + "', * FROM " + db::QuoteName(table) + " ORDER BY rowid"));
    return contents;
}

// A history imported from a small file, with a split event entered by hand.
std::vector<test::Table> MakeOldHistory(Session& s, const std::string& path) {
    EXPECT_TRUE(Import(s, path).completed);
    {
        db::Database d = db::Database::Open(s.HistoryDbPath);
        d.execute("INSERT INTO SplitsEvents VALUES ('S01', '2024-01-03', 2)");
        d.close();
    }
    auto contents = Contents(s.HistoryDbPath);
    EXPECT_EQ(contents.at(0), (test::Table{{"ok"}}));
    EXPECT_EQ(Rows(s.HistoryDbPath, "SELECT COUNT(*) FROM SplitsEvents"), (test::Table{{"1"}}));
    return contents;
}

// Runs the import in a child process stopped at the hook's point and killed there.
// Returns false when the child was not killed at that point.
bool KillImportWhen(HookedSession& t, const std::string& path, const std::function<bool()>& point) {
    int ready[2];
    if (::pipe(ready) != 0) return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        t.ui.hook = [&] {
            if (!point()) return;
            const char byte = 'k';
            if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
            for (;;) ::pause();
        };
        try {
            Import(t.s, path);
        } catch (...) {
        }
        ::_exit(3);  // the import ended before the point was reached
    }
    ::close(ready[1]);
    char byte = 0;
    const bool reached = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (reached) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return reached && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(ReplaceHistory, AKilledImportLeavesTheOldHistoryAndTheNextOneRemovesItsFile) {
    const struct {
        const char* name;
        long position;  // where the child is killed
    } points[] = {
        {"while the lines are loaded", kPositionImportTextFile},
        {"while the tables are built", kPositionBuildHistory},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.name);
        HookedSession t;
        const std::string small = t.dir.write("quotes/small.csv", test::QuoteLines(3, 20));
        const auto before = MakeOldHistory(t.s, small);
        const std::string big = t.dir.write("quotes/big.csv", test::QuoteLines(40, 300));
        const std::string newFile = NewHistoryDbPath(t.s.HistoryDbPath);

        ASSERT_TRUE(KillImportWhen(t, big, [&] { return t.s.ErrorPosition == p.position && fs::exists(newFile); }));
        EXPECT_TRUE(fs::exists(newFile));  // the killed import's unfinished file
        EXPECT_EQ(Contents(t.s.HistoryDbPath), before);

        ASSERT_TRUE(Import(t.s, big).completed);
        EXPECT_FALSE(fs::exists(newFile));
        EXPECT_EQ(Rows(t.s.HistoryDbPath, "SELECT COUNT(*), COUNT(DISTINCT Symbol) FROM History"),
                  (test::Table{{"12000", "40"}}));
        EXPECT_EQ(Rows(t.s.HistoryDbPath, "SELECT COUNT(*) FROM SplitsEvents"), (test::Table{{"0"}}));
    }
}

// A build that ends fatally (the type mismatch of a text column taken for the price) and
// one that runs out of space (the file size limit stands for a full disk) keep the old history.
TEST(ReplaceHistory, AFatalEndOrAFullDiskLeavesTheOldHistory) {
    for (const bool fullDisk : {false, true}) {
        SCOPED_TRACE(fullDisk ? "full disk" : "type mismatch");
        HookedSession t;
        const auto before = MakeOldHistory(t.s, t.dir.write("quotes/small.csv", test::QuoteLines(3, 20)));
        const std::string newFile = NewHistoryDbPath(t.s.HistoryDbPath);
        if (!fullDisk) {
            const std::string bad = t.dir.write("quotes/bad.csv", "A,2024-01-02,10.5,100\nB,2024-01-02,11,200\n");
            EXPECT_TRUE(Import(t.s, bad, {"3", "4", "2", "5"}).fatal);
        } else {
            const std::string big = t.dir.write("quotes/big.csv", test::QuoteLines(60, 500));
            const pid_t child = ::fork();
            if (child == 0) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{512 * 1024, 512 * 1024};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(4);
                try {
                    const ImportSummary summary = Import(t.s, big);
                    ::_exit(summary.completed ? 1 : 0);
                } catch (...) {
                    ::_exit(0);  // the failure of the write, raised
                }
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the import did not fail";
        }
        EXPECT_FALSE(fs::exists(newFile));
        EXPECT_EQ(Contents(t.s.HistoryDbPath), before);
    }
}

// The engine opens no database path longer than its limit: an import that would build its
// new file at such a path is refused before it writes anything, naming the path. At the
// limit itself it succeeds.
TEST(ReplaceHistory, APathTooLongForTheEngineIsRefusedAndTheOldHistoryKept) {
    for (const size_t over : {0u, 1u}) {
        SCOPED_TRACE(over);
        HookedSession t;
        const std::string quotes = test::QuoteLines(3, 20);
        MakeOldHistory(t.s, t.dir.write("short/q.csv", quotes));
        const std::string shortHistory = t.s.HistoryDbPath;

        // A folder whose History.mdb.korvalin-new is `over` characters longer than the limit.
        const size_t wanted = db::MaxDatabasePathLength() + over - std::string("/History.mdb.korvalin-new").size();
        std::string folder = fs::absolute(t.dir.path()).string();
        while (folder.size() < wanted)
            folder += "/" + std::string(std::min<size_t>(200, wanted - folder.size() - 1), 'd');
        ASSERT_EQ(folder.size(), wanted);
        fs::create_directories(folder);
        const std::string history = folder + "/History.mdb";
        fs::copy_file(shortHistory, history);
        const std::string oldBytes = test::ReadAll(history);

        const std::string input = folder + "/q.csv";
        std::ofstream(input, std::ios::binary) << quotes;
        const ImportSummary summary = Import(t.s, input);
        ASSERT_EQ(t.s.HistoryDbPath, history);
        EXPECT_FALSE(fs::exists(NewHistoryDbPath(history)));
        if (over == 0) {
            EXPECT_TRUE(summary.completed) << summary.refusal;
            EXPECT_EQ(Rows(history, "SELECT COUNT(*) FROM SplitsEvents"), (test::Table{{"0"}}));
            continue;
        }
        EXPECT_FALSE(summary.completed);
        EXPECT_EQ(summary.refusal, kHistoryPathTooLongText + std::to_string(db::MaxDatabasePathLength()) +
                                       kHistoryPathNeedsText + std::to_string(db::MaxDatabasePathLength() + 1) +
                                       kHistoryPathTooLongTail + "\n" + history);
        EXPECT_EQ(test::ReadAll(history), oldBytes);
    }
}

// A folder where the import needs a file of its own (the new history it builds, the old
// history's journal) fails the import at once, naming the folder; the folder, empty or not,
// and the old history stay as they were.
TEST(ReplaceHistory, AFolderInThePlaceOfTheProgramsFileIsNamedAndTheOldHistoryKept) {
    for (const char* suffix : {kNewHistoryDbSuffix, "-journal"}) {
        for (const char* inside : {"", "/kept"}) {
            SCOPED_TRACE(std::string(suffix) + inside);
            HookedSession t;
            const std::string quotes = t.dir.write("quotes/q.csv", test::QuoteLines(3, 20));
            const auto before = MakeOldHistory(t.s, quotes);
            const std::string folder = t.s.HistoryDbPath + suffix;
            fs::create_directories(folder + inside);
            try {
                Import(t.s, quotes);
                ADD_FAILURE() << "the import went on";
            } catch (const FileError& e) {
                EXPECT_EQ(e.description(), "Path/File access error: " + folder + " (" + kFolderInPlaceOfFileText + ")");
            }
            EXPECT_TRUE(fs::is_directory(folder + inside));
            fs::remove_all(folder);  // the engine opens no database beside a folder of its journal's name
            EXPECT_EQ(Contents(t.s.HistoryDbPath), before);
        }
    }
}

}  // namespace
}  // namespace korvalin
