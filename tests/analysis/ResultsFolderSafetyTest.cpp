// The results folder is emptied of the program's own files only: a link in its place (or
// anything that is no folder) is refused before anything is deleted, and of its entries only
// the regular files go; links and sub-folders stay with what they lead to.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "AnalysisFixture.h"
#include "analysis/AnalyzeMarket.h"
#include "db/Error.h"
#include "support/CliRunner.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// The names whose entries differ between two listings (for a short failure message).
std::string Changed(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::string names;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes) names += " " + name;
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) names += " +" + name;
    return names;
}

// A data folder with its history, the user's own files and a folder beside it.
struct DataFolders {
    test::TempDir root;
    fs::path data = root.path() / "data";
    fs::path results = data / "RESULTS";
    DataFolders() {
        fs::create_directories(data);
        std::vector<double> a, b;
        for (int d = 1; d <= 60; ++d) {
            a.push_back(10.0 + d * 0.1);
            b.push_back(20.0 + (d % 7));
        }
        auto rows = test::Quotes("AAA", a, {});
        for (auto& r : test::Quotes("BBB", b, {})) rows.push_back(r);
        test::MakeHistoryDb((data / "History.mdb").string(), rows);
        root.write("data/Quotes.csv", "AAA,2024-01-01,10,100\n");
        root.write("data/MyNotes.txt", "mine");
        root.write("elsewhere/Keep.txt", "theirs");
    }
};

TEST(ResultsFolderSafety, NothingOutsideTheFolderIsDeletedAndOnlyItsOwnFilesGo) {
    struct Case {
        const char* name;
        std::function<void(const DataFolders&)> arrange;
        bool refused;
    };
    const Case cases[] = {
        {"RESULTS -> .", [](const DataFolders& f) { fs::create_directory_symlink(".", f.results); }, true},
        {"RESULTS -> ../elsewhere",
         [](const DataFolders& f) { fs::create_directory_symlink("../elsewhere", f.results); }, true},
        {"RESULTS a regular file", [](const DataFolders& f) { f.root.write("data/RESULTS", "a file"); }, true},
        {"a link to a file inside RESULTS",
         [](const DataFolders& f) {
             fs::create_directories(f.results);
             fs::create_symlink("../MyNotes.txt", f.results / "Notes.bmp");
             fs::create_symlink("../../elsewhere", f.results / "Elsewhere");
         },
         false},
        {"a sub-folder inside RESULTS",
         [](const DataFolders& f) { f.root.write("data/RESULTS/Sub/Inner.txt", "inner"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolders f;
        c.arrange(f);
        // A file of an earlier run, where one can be: it is the one thing to go.
        if (!c.refused) f.root.write("data/RESULTS/Old.bmp", "old");
        const auto before = test::FolderContents(f.root.path());
        const std::string resultsDir = f.results.string() + "/";
        const std::string refusal = "The results folder " + resultsDir +
                                    " is a link or not a folder: nothing was deleted or written there. Make it a "
                                    "folder of its own, please!";

        // The command refuses before the run: a plain warning, exit status 1.
        const test::CliRun run = test::RunCli({"analyze", f.data.string()}, true);
        if (c.refused) {
            EXPECT_EQ(run.status, 1) << run.out;
            EXPECT_NE(run.out.find("Warning message. " + refusal + "\n"), std::string::npos) << run.out;
            EXPECT_EQ(Changed(before, test::FolderContents(f.root.path())), "");
            // The driver's own check, for callers that skip the command's.
            try {
                PrepareResultsFolder(resultsDir);
                ADD_FAILURE() << "not refused";
            } catch (const FileError& e) {
                EXPECT_EQ(e.number(), 75);
                EXPECT_NE(std::string(e.what()).find("(" + refusal + ")"), std::string::npos) << e.what();
            }
            EXPECT_EQ(Changed(before, test::FolderContents(f.root.path())), "");
            EXPECT_FALSE(fs::is_directory(fs::symlink_status(f.results)));
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.out;
        auto after = test::FolderContents(f.root.path());
        EXPECT_FALSE(after.count("data/RESULTS/Old.bmp"));
        // Everything else there before is there still, byte for byte (the run added its own files).
        for (const auto& [path, bytes] : before) {
            if (path == "data/RESULTS/Old.bmp") continue;
            EXPECT_TRUE(after.count(path) && after[path] == bytes) << path;
        }
        EXPECT_TRUE(after.count("data/RESULTS/Results.mdb"));
    }
}

// A run cut off between its two renames is settled by the next one before it builds: without
// the results folder the old one goes back whole; beside it (the new results in place) the
// old one's links and sub-folders move on and its files go. Either way a fresh, empty folder
// is built in.
TEST(ResultsFolderSafety, ARunCutOffBetweenTheRenamesIsSettledByTheNext) {
    for (const bool newInPlace : {false, true}) {
        SCOPED_TRACE(newInPlace ? "the new results in place" : "the results folder renamed away");
        DataFolders f;
        const std::string resultsDir = f.results.string() + "/";
        const fs::path oldDir = f.data / "RESULTS.korvalin-old", newDir = f.data / "RESULTS.korvalin-new";
        f.root.write("data/RESULTS.korvalin-old/Results.mdb", "previous");
        f.root.write("data/RESULTS.korvalin-old/Sub/Inner.txt", "inner");
        fs::create_symlink("../MyNotes.txt", oldDir / "Notes.bmp");
        f.root.write("data/RESULTS.korvalin-new/Korvalin.htm", "unfinished");
        if (newInPlace) f.root.write("data/RESULTS/Results.mdb", "new");
        const auto previous = test::FolderContents(oldDir);

        EXPECT_EQ(StartResultsBuild(resultsDir), newDir.string() + "/");
        EXPECT_FALSE(fs::exists(fs::symlink_status(oldDir)));
        EXPECT_TRUE(fs::is_directory(newDir));
        EXPECT_TRUE(fs::is_empty(newDir));
        auto expected = previous;
        if (newInPlace) expected["Results.mdb"] = "new";
        EXPECT_EQ(test::FolderContents(f.results), expected);
        EXPECT_EQ(test::ReadAll((f.data / "MyNotes.txt").string()), "mine");
    }
}

// The run writes into a folder made afresh, so a link planted where the results go (inside the
// results folder, or as the folder the run builds in or renames the old results to) receives nothing; the run's files
// replace a link of their name, and the files it leads to stay as they were.
TEST(ResultsFolderSafety, ALinkPlantedWhereTheResultsGoReceivesNothing) {
    DataFolders f;
    fs::create_directories(f.results);
    fs::create_symlink("../MyNotes.txt", f.results / "Results.mdb");
    fs::create_symlink("../MyNotes.txt", f.results / "Korvalin.htm");
    fs::create_directory_symlink("../elsewhere", f.data / "RESULTS.korvalin-new");
    fs::create_directory_symlink("../elsewhere", f.data / "RESULTS.korvalin-old");
    const auto outside = test::FolderContents(f.root.path() / "elsewhere");

    const test::CliRun run = test::RunCli({"analyze", f.data.string()}, true);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(test::ReadAll((f.data / "MyNotes.txt").string()), "mine");
    EXPECT_EQ(test::FolderContents(f.root.path() / "elsewhere"), outside);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.results / "Results.mdb")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.results / "Korvalin.htm")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.data / "RESULTS.korvalin-new")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.data / "RESULTS.korvalin-old")));
}

}  // namespace
}  // namespace korvalin
