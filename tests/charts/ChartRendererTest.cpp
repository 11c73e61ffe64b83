#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <set>

#include "ChartFixture.h"
#include "charts/ChartRenderer.h"
#include "shell/Errors.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

using test::ColumnsWith;
using test::kBlackPixel;
using test::kBluePixel;
using test::kGreenPixel;
using test::kRedPixel;
using test::kWhitePixel;
using test::Px;
using test::RowsWith;

// The price chart's frame and plot area in twips: L 20, T 20, R 8155, B 2997; plot
// 220, 370, 6955, 2047. In pixels: frame 1, 1, 544, 200; plot 15, 25, 464, 136.
constexpr int kPlotLeftPx = 15, kPlotTopPx = 25, kPlotRightPx = 464, kPlotBottomPx = 136;
constexpr double kPlotLeft = 220, kPlotRight = 6955;

struct ChartRenderer : test::ChartFixture {
    ChartCanvas canvas{s.AppDir};
    ChartRenderer() { LayoutCharts(canvas); }
    const QImage& Price(const std::vector<float>& values, long a, long b) {
        Window(static_cast<long>(values.size()), a, b);
        Fill(1, values);
        DrawSeriesChart(s, canvas, 1, 1, "T");
        return canvas.Image();
    }
    // The pixel column of day k of n.
    static int DayX(long k, long n) { return Px(kPlotLeft + (k - 1) * (kPlotRight - kPlotLeft) / (n - 1)); }
};

std::vector<float> Falling(int n, float from, float step) {
    std::vector<float> v;
    for (int k = 0; k < n; ++k) v.push_back(from - step * k);
    return v;
}

TEST_F(ChartRenderer, FramesFromTheCanvasSize) {
    EXPECT_EQ(canvas.Image().size(), QSize(545, 361));
    EXPECT_EQ(canvas.ChartFrames[0], (ChartFrame{20, 20, 8155, 2997}));
    EXPECT_EQ(canvas.ChartFrames[1], (ChartFrame{20, 2997, 8155, 5395}));
    EXPECT_EQ(canvas.FontFamily(), "DejaVu Sans Mono");
}

TEST_F(ChartRenderer, AnalysedDaysFrameCornersAndCurveEnds) {
    // 11 days from 150 down to 50: day 1 is the maximum, day 11 the minimum.
    const QImage& im = Price(Falling(11, 150, 10), 3, 9);
    // Between the outer frame and the title only the two green dotted verticals pass.
    EXPECT_EQ(ColumnsWith(im, kGreenPixel, 0, 544, 2, 8), (std::set<int>{DayX(3, 11), DayX(9, 11)}));
    EXPECT_EQ(DayX(3, 11), 104);
    EXPECT_EQ(DayX(9, 11), 374);
    // Dotted: every other pixel, across the whole frame height (also below the plot area).
    EXPECT_EQ(RowsWith(im, kGreenPixel, 104, 104, 2, 8), (std::set<int>{3, 5, 7}));
    EXPECT_FALSE(RowsWith(im, kGreenPixel, 104, 104, 190, 199).empty());
    EXPECT_TRUE(RowsWith(im, kGreenPixel, 0, 544, 202, 360).empty());  // not into the volume chart
    // The outer frame is 2 pixels wide, the plot frame 1.
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {544, 0}, {543, 1}, {0, 200}, {1, 199}, {543, 200}, {544, 199}})
        EXPECT_EQ(im.pixel(x, y), kBlackPixel) << x << "," << y;
    EXPECT_NE(im.pixel(2, 2), kBlackPixel);
    for (auto [x, y] : {std::pair{kPlotRightPx, kPlotTopPx}, {kPlotLeftPx, kPlotBottomPx}})
        EXPECT_EQ(im.pixel(x, y), kBlackPixel) << x << "," << y;
    EXPECT_NE(im.pixel(kPlotLeftPx - 1, kPlotTopPx - 1), kBlackPixel);
    EXPECT_NE(im.pixel(kPlotRightPx + 1, kPlotBottomPx + 1), kBlackPixel);
    // The curve runs from the top left to the bottom right corner of the plot area, on top.
    EXPECT_EQ(im.pixel(kPlotLeftPx, kPlotTopPx), kBluePixel);
    EXPECT_EQ(im.pixel(kPlotRightPx, kPlotBottomPx), kBluePixel);
    EXPECT_EQ(ColumnsWith(im, kBluePixel, 0, 544, 0, 360), ColumnsWith(im, kBluePixel, 15, 464, 25, 136));
    EXPECT_EQ(ColumnsWith(im, kBluePixel, 0, 544, 0, 360).size(), 450u);
}

TEST_F(ChartRenderer, TheHundredPercentLineWhereHundredFalls) {
    struct Case {
        std::vector<float> values;
        int row;
    };
    // y(100) = 370 + (100 - max) * 1677 / (min - max) twips.
    const std::vector<Case> cases = {
        {Falling(11, 150, 10), 81},  // inside: 1208.5 twips
        {Falling(11, 160, 5), 159},  // above 100 everywhere: below the plot area (2382.4)
        {Falling(11, 90, 5), 2},     // below 100 everywhere: above it (34.6)
    };
    for (const Case& c : cases) {
        ChartCanvas fresh(s.AppDir);
        LayoutCharts(fresh);
        Window(11, 2, 10);
        Fill(1, c.values);
        DrawSeriesChart(s, fresh, 1, 1, "T");
        const QImage& im = fresh.Image();
        EXPECT_EQ(RowsWith(im, kRedPixel, 0, 544, 0, 360), (std::set<int>{c.row})) << c.values[0];
        // Across the whole frame width, dotted, also through the margins.
        const std::set<int> columns = ColumnsWith(im, kRedPixel, 0, 544, c.row, c.row);
        EXPECT_TRUE(columns.count(2) + columns.count(3) == 1) << c.row;
        EXPECT_TRUE(columns.count(541) + columns.count(542) == 1) << c.row;
        EXPECT_GT(columns.size(), 150u);
    }
}

TEST_F(ChartRenderer, AConstantSeriesLiesOnTheTopEdge) {
    Window(6, 2, 5);
    Fill(1, std::vector<float>(6, 80.0f));
    Fill(2, {10, 20, 30, 40, 50, 60});
    DrawSeriesChart(s, canvas, 1, 1, "T");
    const QImage& im = canvas.Image();
    EXPECT_EQ(RowsWith(im, kBluePixel, 0, 544, 0, 360), (std::set<int>{kPlotTopPx}));
    EXPECT_EQ(ColumnsWith(im, kBluePixel, 0, 544, 0, 360).size(), 450u);
    // sy = 0 puts the 100 % line on the top edge too: it shows only beside the plot area.
    EXPECT_EQ(RowsWith(im, kRedPixel, 0, 544, 0, 360), (std::set<int>{kPlotTopPx}));
    // Both value labels read the same: the two label boxes hold the same pixels.
    const int labelX = Px(6955 + 140);
    EXPECT_EQ(im.copy(labelX, Px(370 - 60) + 5, 70, 8), im.copy(labelX, Px(2047 - 60) + 5, 70, 8));
    EXPECT_NE(im.copy(labelX, Px(370 - 60) + 5, 70, 8), QImage(70, 8, im.format()));
}

TEST_F(ChartRenderer, ValueLabelsWithOneDecimal) {
    Window(5, 2, 4);
    Fill(1, {123.456f, 50, 60, 70, 80});
    DrawSeriesChart(s, canvas, 1, 1, "T");
    ChartCanvas expected(s.AppDir);
    expected.Text(6955 + 140, 370 - 60, "123.5%");
    expected.Text(6955 + 140, 2047 - 60, "50.0%");
    // Right of the ticks, above the date labels (which start at row 146).
    const QRect right(kPlotRightPx + 6, 0, 545 - kPlotRightPx - 8, 145);
    QImage drawn = canvas.Image().copy(right);
    for (int y = 0; y < drawn.height(); ++y)  // without the 100 % line and the outer frame
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != kBlackPixel || y < 3) drawn.setPixel(x, y, kWhitePixel);
    EXPECT_EQ(drawn, expected.Image().copy(right));
}

TEST_F(ChartRenderer, DateLabelsEveryStepDays) {
    struct Case {
        long n, step, labels;
    };
    for (const Case c : {Case{14, 1, 14}, Case{15, 2, 8}, Case{27, 2, 14}, Case{28, 3, 10}, Case{5, 1, 5}}) {
        ChartCanvas fresh(s.AppDir);
        LayoutCharts(fresh);
        Window(c.n, 2, c.n - 1);
        Fill(1, Falling(static_cast<int>(c.n), 50, 1));  // 100 % above the plot area
        DrawSeriesChart(s, fresh, 1, 1, "T");
        std::set<int> ticks;
        for (long k = 1; k <= c.n; k += c.step) ticks.insert(DayX(k, c.n));
        ASSERT_EQ(static_cast<long>(ticks.size()), c.labels);
        // The ticks hang 80 twips below the plot area; the labels start 140 below it.
        EXPECT_EQ(ColumnsWith(fresh.Image(), kBlackPixel, 2, 470, 138, 141), ticks) << c.n;
        // Each label runs down to the right, one character per 120 x 60 twips: a
        // ten-character date reaches 36 pixels further down than it starts.
        const int first = DayX(1, c.n);
        EXPECT_FALSE(RowsWith(fresh.Image(), kBlackPixel, first + 50, first + 62, 180, 195).empty()) << c.n;
    }
}

TEST_F(ChartRenderer, EveryPixelIsAPaletteColourAndTheBitmapKeepsIt) {
    Window(30, 5, 25);
    for (int k = 1; k <= 30; ++k) {
        Cell(k, 1) = 80.0f + static_cast<float>((k * 37) % 50);
        Cell(k, 2) = 100.0f + static_cast<float>((k * 53) % 90);
    }
    DrawSeriesChart(s, canvas, 1, 1, std::string(kPriceChartTitle) + "TrendGroup 1");
    DrawSeriesChart(s, canvas, 2, 2, std::string(kVolumeChartTitle) + "TrendGroup 1");
    const QImage& im = canvas.Image();
    std::set<QRgb> palette;
    for (std::uint32_t c : kChartPalette) palette.insert(0xFF000000u | c);
    std::set<QRgb> used;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) used.insert(im.pixel(x, y));
    EXPECT_EQ(used, (std::set<QRgb>{kWhitePixel, kBlackPixel, kGreenPixel, kRedPixel, kBluePixel}));

    const std::string path = dir.file("chart.bmp");
    WriteIndexedBitmap(im, path);
    const std::string bytes = test::ReadAll(path);
    ASSERT_EQ(bytes.size(), 118u + 276u * 361u);  // 4 bits a pixel, rows of 276 bytes
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(bytes[28], 4);
    QImage back(QString::fromStdString(path), "BMP");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), im);
}

TEST_F(ChartRenderer, SavingNamesTheFileAfterTheList) {
    Window(5, 2, 4);
    Fill(1, {100, 101, 102, 103, 104});
    Fill(2, {90, 100, 110, 120, 130});
    SaveChartBitmap(s, canvas, "TrendGroup 1");
    EXPECT_TRUE(std::filesystem::exists(dir.file("TrendGroup 1.bmp")));
    // The canvas is cleared for the next list.
    EXPECT_EQ(canvas.Image(), [] {
        QImage blank(545, 361, QImage::Format_RGB32);
        blank.fill(kWhitePixel);
        return blank;
    }());
    EXPECT_FALSE(ui.busy);
    EXPECT_FALSE(ui.progress.empty());
}

TEST_F(ChartRenderer, AListNameCannotLeaveTheResultsFolder) {
    const std::vector<std::pair<std::string, std::string>> cases = {{"TrendGroup 1", "R/TrendGroup 1.bmp"},
                                                                    {"../x", "R/.._x.bmp"},
                                                                    {"a/b/c", "R/a_b_c.bmp"},
                                                                    {"..\\y", "R/.._y.bmp"},
                                                                    {"..", "R/...bmp"},
                                                                    {"t\nab", "R/t_ab.bmp"}};
    for (const auto& [name, path] : cases) EXPECT_EQ(ChartBitmapPath("R/", name), path) << name;

    Window(5, 2, 4);
    SaveChartBitmap(s, canvas, "../Escaped");
    EXPECT_TRUE(std::filesystem::exists(dir.file(".._Escaped.bmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "Escaped.bmp"));
}

TEST_F(ChartRenderer, AFileThatCannotBeWrittenFails) {
    Window(5, 2, 4);
    s.ResultsDir = dir.file("missing") + "/";
    EXPECT_THROW(SaveChartBitmap(s, canvas, "All"), FileError);
    EXPECT_THROW(WriteIndexedBitmap(canvas.Image(), "/dev/full"), FileError);
}

}  // namespace
}  // namespace korvalin
