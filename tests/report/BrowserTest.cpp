// The report of the demonstration sample as a person sees it: opened from disk by a real
// browser (headless Chromium), every chart bitmap it names must load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// Chromium on PATH (Debian installs /usr/bin/chromium), or empty.
std::string FindChromium() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (const char* name : {"chromium", "chromium-browser"}) {
            const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// The browser's options: headless, no network of its own, a fresh profile; as root it
// cannot start without --no-sandbox (the project's users are not root).
std::vector<std::string> BrowserOptions(const std::string& profile) {
    std::vector<std::string> options = {"--headless",          "--disable-gpu",
                                        "--disable-quic",      "--no-first-run",
                                        "--disable-background-networking", "--disable-component-update",
                                        "--disable-sync",      "--user-data-dir=" + profile};
    if (::geteuid() == 0) options.push_back("--no-sandbox");
    return options;
}

// A copy of the report beside it (so that its relative image paths hold) with a script that
// writes, once the page has loaded, how many images it has and which failed into the title.
constexpr const char* kImageCheck =
    "<script>window.addEventListener('load', function () {"
    " var all = Array.prototype.slice.call(document.images);"
    " var bad = all.filter(function (i) { return !(i.complete && i.naturalWidth > 0); })"
    "              .map(function (i) { return i.getAttribute('src'); });"
    " document.title = 'IMAGES ' + all.length + ' FAILED ' + bad.length + ' ' + bad.join('|');"
    "});</script>\r\n";

TEST(Browser, EveryChartOfTheDemonstrationReportLoads) {
    const std::string chromium = FindChromium();
    if (chromium.empty()) {
        // scripts/install-deps installs it; a CI run without it is a fault of the set-up.
        if (std::getenv("CI")) FAIL() << "chromium not found on PATH";
        GTEST_SKIP() << "chromium not found on PATH (scripts/install-deps installs it)";
    }
    test::TempDir dir;
    const std::string work = dir.file("demo");
    // The demonstration run, then the market analysis, which also paints the trend groups.
    ASSERT_EQ(test::RunCli({"demo", work}).status, 0);
    ASSERT_EQ(test::RunCli({"analyze", work, "--preset", "market"}).status, 0);
    const fs::path report = fs::path(work) / "RESULTS" / "Korvalin.htm";
    ASSERT_TRUE(fs::exists(report));

    const fs::path check = report.parent_path() / "check.htm";
    {
        std::ofstream out(check, std::ios::binary);
        out << test::ReadAll(report.string()) << kImageCheck;
    }
    std::vector<std::string> args = BrowserOptions(dir.file("profile"));
    args.push_back("--virtual-time-budget=20000");
    args.push_back("--dump-dom");
    args.push_back("file://" + check.string());
    const test::CliRun page = test::RunProgram(chromium, args);
    ASSERT_EQ(page.status, 0) << page.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page.out, m, std::regex("<title>IMAGES (\\d+) FAILED (\\d+) ?([^<]*)</title>")))
        << page.out.substr(0, 2000);
    long bitmaps = 0;
    for (const auto& e : fs::directory_iterator(report.parent_path()))
        if (e.path().extension() == ".bmp") ++bitmaps;
    EXPECT_GT(std::stol(m[1]), 10) << "images on the page";
    EXPECT_EQ(std::stol(m[1]), bitmaps) << "every bitmap is shown once";
    EXPECT_EQ(m[2], "0") << "images that did not load: " << m[3];

    // The top of the page, kept beside the test executables for a person to look at.
    const char* binDir = std::getenv("KORVALIN_BIN_DIR");
    const fs::path artefacts = fs::path(binDir ? binDir : ".") / ".." / "test-artefacts";
    fs::create_directories(artefacts);
    std::vector<std::string> shot = BrowserOptions(dir.file("profile2"));
    shot.push_back("--window-size=1200,1600");
    shot.push_back("--screenshot=" + (artefacts / "report-top.png").string());
    shot.push_back("file://" + report.string());
    const test::CliRun screenshot = test::RunProgram(chromium, shot);
    EXPECT_EQ(screenshot.status, 0) << screenshot.out;
    EXPECT_GT(fs::file_size(artefacts / "report-top.png"), 10000u);
}

}  // namespace
}  // namespace korvalin
