// korvalin-cli view and help: the report and the help page reach the browser found on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "support/CliRunner.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders and replaces an existing file. The ASSERT leaves only this helper
// when the file can't be opened; the calling test runs on with the failure recorded.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// PATH holds only a folder of the test, with or without a fake xdg-open that writes its
// arguments to a record; the current folder is kept (viewing moves into the results).
class CliView : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        oldDir_ = fs::current_path();
        fs::create_directories(dir.path() / "bin");
        ::setenv("PATH", dir.file("bin").c_str(), 1);
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // folder by the time dir goes.
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        fs::current_path(oldDir_);
    }
    // The fake browser; its record lies beside it.
    std::string InstallBrowser(const std::string& name = "xdg-open") {
        const fs::path program = dir.path() / "bin" / name;
        // The script sets its own PATH because the one it inherits holds only the test's bin
        // folder, where mv isn't found. It records the number of arguments, then each in brackets,
        // so a path split at its blanks would show. Writing to ".part" and renaming means a record
        // that exists is complete.
        WriteFile(program,
                  "#!/bin/sh\nPATH=/usr/bin:/bin\n{ echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; } > '" +
                      Record() + ".part' && mv '" + Record() + ".part' '" + Record() + "'\n");
        ::chmod(program.c_str(), 0755);
        return program.string();
    }
    std::string Record() const { return dir.file("record"); }
    // Polls every 10 ms for up to 1000 rounds, about ten seconds, since the command may return
    // before the browser has written its record. Gives nullopt when none appears.
    std::optional<std::string> AwaitRecord() const {
        for (int i = 0; i < 1000; ++i) {
            if (fs::exists(Record())) return test::ReadAll(Record());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    // A data folder with a History.mdb (any file will do for viewing) and, when asked, its report.
    fs::path DataFolder(bool withReport) const {
        // Blanks, double quotes and an apostrophe in the name check that the path reaches the
        // browser intact as one argument.
        const fs::path data = dir.path() / "quotes \"2024\" o'Brien";
        WriteFile(data / "History.mdb", "");
        if (withReport) WriteFile(data / "RESULTS" / "Korvalin.htm", "<html></html>");
        return data;
    }

    test::TempDir dir;

private:
    std::string oldPath_;
    fs::path oldDir_;
};

TEST_F(CliView, OpensTheReportOfTheDataFolderWithXdgOpen) {
    InstallBrowser();
    const fs::path data = DataFolder(true);
    const test::CliRun run = test::RunCli({"view", data.string()}, true);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string report = (data / "RESULTS" / "Korvalin.htm").string();
    const std::optional<std::string> record = AwaitRecord();
    ASSERT_TRUE(record) << "the browser did not run";
    EXPECT_EQ(*record, "1\n[" + report + "]\n");
    EXPECT_NE(run.out.find("Report: " + report), std::string::npos) << run.out;
}

TEST_F(CliView, WarnsWithoutReportOrBrowser) {
    const fs::path data = DataFolder(false);
    const test::CliRun noReport = test::RunCli({"view", (data / "History.mdb").string()}, true);
    EXPECT_EQ(noReport.status, 1);
    EXPECT_EQ(noReport.out, "Warning message. Results not found!\n");

    // Same folder as before, now with a report, so only the browser is missing.
    DataFolder(true);
    const test::CliRun noBrowser = test::RunCli({"view", data.string()}, true);
    EXPECT_EQ(noBrowser.status, 1);
    EXPECT_EQ(noBrowser.out,
              "Warning message. Internet browser not found - manual search is following.\n"
              "Warning message. Internet browser not found!\n");

    const test::CliRun noHistory = test::RunCli({"view", dir.file("nowhere")}, true);
    EXPECT_EQ(noHistory.status, 1);
    EXPECT_NE(noHistory.out.find("korvalin-cli view: no History.mdb at "), std::string::npos) << noHistory.out;
}

// The first run gets the browser from the option and stores it in Torvane.ini in the program
// folder; the second run, without the option, must find it there. Both therefore use the same
// program folder.
TEST_F(CliView, TheBrowserOptionAnswersTheSearchAndIsRemembered) {
    const std::string browser = InstallBrowser("my browser");  // not on PATH as xdg-open
    const fs::path data = DataFolder(true);
    const fs::path program = dir.path() / "program";
    fs::create_directories(program);
    const test::CliRun chosen = test::RunCliIn(program.string(), {"view", data.string(), "--browser", browser}, true);
    // Status 1 here doesn't mean that nothing opened: the record awaited below shows the browser
    // ran.
    ASSERT_EQ(chosen.status, 1) << chosen.out;  // the search warning was shown
    EXPECT_EQ(chosen.out.rfind("Warning message. Internet browser not found - manual search is following.\n", 0), 0u);
    ASSERT_TRUE(AwaitRecord());
    EXPECT_EQ(test::ReadAll((program / "Torvane.ini").string()), browser + "\r\n");

    // Without this the first run's record would satisfy the wait below, even if the second run
    // opened nothing.
    fs::remove(Record());
    const test::CliRun remembered = test::RunCliIn(program.string(), {"view", data.string()}, true);
    EXPECT_EQ(remembered.status, 0) << remembered.out;
    EXPECT_TRUE(AwaitRecord());
}

TEST_F(CliView, HelpPrintsTheUsageOrOpensThePage) {
    const test::CliRun usage = test::RunCli({"help"});
    EXPECT_EQ(usage.status, 0);
    EXPECT_NE(usage.out.find("  view PATH [--browser PROGRAM]"), std::string::npos);

    // Installed before the first "help --open", so the missing page is the only reason for that
    // run to fail.
    InstallBrowser();
    const fs::path program = dir.path() / "program";
    const char* data = std::getenv("KORVALIN_TEST_DATA");
    ASSERT_NE(data, nullptr);
    fs::create_directories(program);
    const test::CliRun missing = test::RunCliIn(program.string(), {"help", "--open"}, true);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Warning message. Help file not found!\n");

    // With the page now in the program folder, the same call succeeds and passes the page's full
    // path.
    fs::copy_file(fs::path(data) / "KorvalinHelp.htm", program / "KorvalinHelp.htm");
    const test::CliRun opened = test::RunCliIn(program.string(), {"help", "--open"}, true);
    EXPECT_EQ(opened.status, 0) << opened.out;
    const std::optional<std::string> record = AwaitRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, "1\n[" + (program / "KorvalinHelp.htm").string() + "]\n");

    // A misspelt option is refused rather than ignored, which would print the usage with status 0.
    EXPECT_EQ(test::RunCli({"help", "--opne"}).status, 1);
}

}  // namespace
}  // namespace korvalin
