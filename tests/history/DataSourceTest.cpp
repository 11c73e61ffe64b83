/*
 * Checks how the choice of a data source turns into the session's paths. The dialog functions set
 * DataStructure and either ImportPath or HistoryDbPath, taking their file names from answers
 * queued in the scripted interface; DerivePaths then fills in the data folder, the database names
 * and the results paths from whichever was chosen. The tests follow that order and read the
 * outcome from the session fields and the recorded messages. The demonstration sample has tests of
 * its own, for a program folder that holds it and for an installed layout where it is copied
 * first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "history/DataSource.h"
#include "import/ColumnAnalysis.h"
#include "support/Environment.h"
#include "support/TestSession.h"

namespace korvalin {
namespace {

// Only the extension depends on the case; the database and results names are the same for all five
// files, because they follow from the folder alone.
TEST(DerivePaths, FromTheChosenFile) {
    test::TestSession t(test::StartLog::Yes);
    // The folder name has a space and a letter of two UTF-8 bytes, so a path that is split or
    // re-encoded on the way fails the comparisons.
    const std::string folder = t.dir.path().string() + "/quotes dir \xC3\x96l/";
    const struct {
        int structure;
        std::string file;
        // The extension is what follows the last dot, so data.2000.txt gives txt and quotes gives
        // nothing. It is kept for structure 2 only: ibm.csv under structure 1 leaves it empty.
        const char* extension;
    } cases[] = {
        {2, "ibm.csv", "csv"}, {2, "data.2000.txt", "txt"}, {2, "quotes", ""}, {1, "ibm.csv", ""}, {3, "History.mdb", ""},
    };
    for (const auto& c : cases) {
        // The file has to exist, or DerivePaths would report PathError 1 and empty the paths.
        t.dir.write("quotes dir \xC3\x96l/" + c.file, "x");
        t.Select(c.structure, folder + c.file);
        EXPECT_EQ(t.s.PathError, 0);
        EXPECT_EQ(t.s.DataDir, folder);
        EXPECT_EQ(t.s.ImportExtension, c.extension) << c.file;
        EXPECT_EQ(t.s.HistoryDbName, "History");
        EXPECT_EQ(t.s.HistoryDbFile, "History.mdb");
        EXPECT_EQ(t.s.HistoryDbPath, folder + "History.mdb");
        EXPECT_EQ(t.s.ResultsDir, folder + "RESULTS/");
        EXPECT_EQ(t.s.ResultsDbName, "Results");
        EXPECT_EQ(t.s.ResultsDbFile, "Results.mdb");
        EXPECT_EQ(t.s.ResultsDbPath, folder + "RESULTS/Results.mdb");
        EXPECT_EQ(t.s.ReportPath, folder + "RESULTS/Korvalin.htm");
    }
}

TEST(DerivePaths, AnExistingDatabaseForAnalysisAndNothingChosen) {
    test::TestSession t(test::StartLog::Yes);
    const std::string db = t.dir.write("db/History.mdb", "x");
    t.ui.files.push_back(db);
    DataSourceDialogOpened(t.s);
    // A value other than 1 is set first, so that the check below proves that browsing for a
    // database changes it.
    t.s.DataStructure = 2;
    DataSourceBrowseDatabase(t.s);
    EXPECT_EQ(t.s.DataStructure, 1);
    EXPECT_TRUE(t.s.ImportPath.empty());
    DerivePaths(t.s);
    EXPECT_EQ(t.s.HistoryDbPath, db);
    EXPECT_EQ(t.s.ReportPath, t.dir.path().string() + "/db/RESULTS/Korvalin.htm");

    // Nothing chosen, a file that doesn't exist and a folder in place of a file all count as
    // errors. The first round also shows that the paths left from the database above are emptied.
    for (const std::string& missing : {std::string(), t.dir.file("nothing.csv"), t.dir.path().string()}) {
        t.s.ImportPath = missing;
        // With an empty ImportPath the paths come from HistoryDbPath, as above, so it must be
        // empty too for nothing to be chosen.
        t.s.HistoryDbPath.clear();
        DerivePaths(t.s);
        EXPECT_EQ(t.s.PathError, 1) << missing;
        for (const std::string* p : {&t.s.DataDir, &t.s.HistoryDbPath, &t.s.HistoryDbFile, &t.s.ResultsDir,
                                     &t.s.ResultsDbPath, &t.s.ReportPath, &t.s.ImportExtension})
            EXPECT_TRUE(p->empty()) << missing << ": " << *p;
    }
}

TEST(DataSourceDialog, OptionsBrowsingAndTheDemonstrationSample) {
    test::TestSession t(test::StartLog::Yes);
    t.s.ImportPath = "a";
    t.s.HistoryDbPath = "b";
    DataSourceStructureChosen(t.s, 1);  // the selected option: nothing changes
    EXPECT_EQ(t.s.ImportPath, "a");
    DataSourceStructureChosen(t.s, 2);
    EXPECT_EQ(t.s.DataStructure, 2);
    EXPECT_TRUE(t.s.ImportPath.empty() && t.s.HistoryDbPath.empty());

    t.ui.files.push_back("/x/ibm.csv");
    DataSourceBrowseImport(t.s);
    EXPECT_EQ(t.s.ImportPath, "/x/ibm.csv");
    EXPECT_EQ(t.ui.fileDialogs.back(), std::string(kBrowseTextTitle) + "|" + kBrowseTextFilter);
    DataSourceBrowseImport(t.s);  // cancelled: the path is emptied
    EXPECT_TRUE(t.s.ImportPath.empty());
    DataSourceStructureChosen(t.s, 3);
    // The same function serves both kinds of import; structure 3 makes it ask with the database
    // title and filter instead of the text ones.
    DataSourceBrowseImport(t.s);
    EXPECT_EQ(t.ui.fileDialogs.back(), std::string(kBrowseImportDbTitle) + "|" + kBrowseImportDbFilter);

    // Even when the sample is missing, the structure goes from 3 to 1 and the import path stays
    // empty, so no earlier choice survives the warning.
    DataSourceDemonstrationSample(t.s);  // no sample in the program folder
    EXPECT_EQ(t.s.DataStructure, 1);
    EXPECT_TRUE(t.s.ImportPath.empty());
    ASSERT_EQ(t.ui.messages.size(), 1u);
    EXPECT_EQ(t.ui.messages[0].text, "Demonstration sample file was not found!");
    EXPECT_EQ(t.ui.messages[0].title, "Warning message.");
    // Found in the program folder itself, the sample is selected where it lies, without a copy.
    t.dir.write("DemoHist.txt", "x");
    DataSourceDemonstrationSample(t.s);
    EXPECT_EQ(t.s.ImportPath, t.s.AppDir + "DemoHist.txt");
    EXPECT_EQ(t.ui.messages.size(), 1u);
}

// An installed program's sample lies in a shared folder nobody may write in, and the import
// writes History.mdb beside the file it reads: the user's copy is selected instead, made
// afresh at every choice, and read with the settings of the shipped sample.
TEST(DataSourceDialog, AnInstalledProgramSelectsTheUsersCopyOfTheSample) {
    namespace fs = std::filesystem;
    test::TestSession t(test::StartLog::No);
    test::ScopedEnvironment env;
    // The user's data folder is moved into the temporary one, so the copy never lands in the home
    // of whoever runs the test.
    env.Set("XDG_DATA_HOME", t.dir.file("xdg"));
    fs::create_directories(t.dir.path() / "bin");
    // The program folder holds no sample here, which leads the search to share/korvalin beside
    // bin.
    t.s.AppDir = t.dir.file("bin") + "/";
    const std::string shipped = t.dir.write("share/korvalin/DemoHist.txt", "DEMO,2024-01-02,12.5,100\n");
    const std::string copy = t.dir.file("xdg/Korvalin/Demo/DemoHist.txt");

    t.s.HistoryDbPath = "b";
    DataSourceDemonstrationSample(t.s);
    EXPECT_TRUE(t.ui.messages.empty());
    EXPECT_EQ(t.s.ImportPath, copy);
    EXPECT_TRUE(t.s.HistoryDbPath.empty());
    EXPECT_EQ(test::ReadAll(copy), "DEMO,2024-01-02,12.5,100\n");
    DerivePaths(t.s);
    EXPECT_EQ(t.s.HistoryDbPath, t.dir.file("xdg/Korvalin/Demo/History.mdb"));

    t.dir.write("share/korvalin/DemoHist.txt", "DEMO,2024-01-03,13.5,200\n");  // a newer release
    DataSourceDemonstrationSample(t.s);
    EXPECT_EQ(test::ReadAll(copy), "DEMO,2024-01-03,13.5,200\n");
    EXPECT_FALSE(fs::exists(copy + ".part"));
    // One entry means the shipped file is still alone: neither a database nor a copy was written
    // into the shared folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.dir.path() / "share/korvalin"), fs::directory_iterator()), 1);

    // The sample writes 12.5 with a point, so it must be read with one even for a user whose
    // separator is a comma; other files keep the user's setting.
    t.s.Regional.decimalSeparator = ',';
    for (const std::string& sample : {shipped, copy})
        EXPECT_EQ(FileRegionalSettings(t.s, sample).decimalSeparator, '.');
    EXPECT_EQ(FileRegionalSettings(t.s, t.dir.write("other.txt", "x")).decimalSeparator, ',');
}

TEST(DataSourceDialog, ACopyOfTheSampleThatFailsIsShownAndSelectsNothing) {
    namespace fs = std::filesystem;
    test::TestSession t(test::StartLog::No);
    test::ScopedEnvironment env;
    env.Set("XDG_DATA_HOME", t.dir.file("xdg"));
    // A plain file at this place makes creating Korvalin/Demo fail for any user, which withdrawn
    // write permission wouldn't do for root.
    t.dir.write("xdg/Korvalin", "a file where the folder belongs");
    fs::create_directories(t.dir.path() / "bin");
    t.s.AppDir = t.dir.file("bin") + "/";
    t.dir.write("share/korvalin/DemoHist.txt", "x");
    t.s.ImportPath = "a";
    DataSourceDemonstrationSample(t.s);
    EXPECT_TRUE(t.s.ImportPath.empty());
    ASSERT_EQ(t.ui.messages.size(), 1u);
    // rfind with position 0 tests for a prefix: the text after the bracket is left open.
    EXPECT_EQ(t.ui.messages[0].text.rfind(
                  std::string(kDemoSampleCopyFailedText) + t.dir.file("xdg/Korvalin/Demo/") + " (", 0),
              0u)
        << t.ui.messages[0].text;
}

}  // namespace
}  // namespace korvalin
