#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "SplitsTestSupport.h"
#include "import/ColumnAnalysis.h"
#include "history/DataSource.h"
#include "import/ImportPipeline.h"
#include "splits/SplitCoefficients.h"
#include "splits/SplitEstimation.h"

namespace korvalin {
namespace {

// The demonstration sample holds six planted splits (the generator lists them with the
// last day before the split). Five are found with their factors; the 3:2 split of RGWP
// comes with a volume 3.64 times the older one, above 1.6 times the price ratio, so the
// estimation rejects it as a pseudo split and logs it.
TEST(DemoSampleSplits, PlantedSplitsAreFoundWithTheirFactors) {
    const char* data = std::getenv("KORVALIN_TEST_DATA");
    if (!data) GTEST_SKIP() << "run through ctest";
    test::SplitsTestSession t;
    const std::string sample = t.dir.file(kDemoSampleFile);
    std::filesystem::copy_file(std::string(data) + "/" + kDemoSampleFile, sample);
    t.s.DataStructure = 1;
    t.s.ImportPath = sample;
    DerivePaths(t.s);
    const ColumnAnalysis analysis = AnalyzeImportFile(t.s, t.s.ImportPath);
    const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, analysis.ColumnTypes, t.s.Regional);
    ASSERT_TRUE(mapping);
    ASSERT_TRUE(RunImport(t.s, *mapping).completed);
    ASSERT_EQ(t.s.HistoryDbPath, t.dbPath);

    const auto estimate = splits::EstimateSplits(t.s, t.dbPath);
    auto events = test::Events(t.dbPath);
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"DNBJ|2023-07-07|2", "KJWO|2024-01-11|2", "ORHM|2023-04-10|2",
                                                "WMAV|2023-08-30|2", "YTTU|2023-10-23|1.5"}));
    EXPECT_EQ(estimate.pseudoSplits, 1);
    EXPECT_EQ(splits::BuildSplitsList(t.s, t.dbPath), 5);
    EXPECT_EQ(t.PseudoSplitLines(), (std::vector<std::string>{"Pseudo split: RGWP  4/13/2023  1.50  3.64"}));
}

}  // namespace
}  // namespace korvalin
