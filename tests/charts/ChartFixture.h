#pragma once
// A session with working matrices for a displayed window of chosen length, date texts for
// its days and a results folder, and helpers that read the painted pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "charts/ChartRenderer.h"
#include "setup/WorkingMatrices.h"
#include "support/TestSession.h"

namespace korvalin::test {

struct ChartFixture : ::testing::Test, TestSession {
    ChartFixture() {
        s.ResultsDir = dir.path().string() + "/";
        s.ResultsDbPath = s.ResultsDir + "Results.mdb";
        s.AppDir = std::string(std::getenv("KORVALIN_TEST_DATA") ? std::getenv("KORVALIN_TEST_DATA") : "") + "/";
    }

    // `days` displayed days from DateNum `from`, analysed rows a .. b; date texts "D<n>".
    void Window(long days, long a, long b, long from = 1) {
        AnalysisWindows& w = s.Analysis.Windows;
        w.DisplayFrom = from;
        w.DisplayTo = from + days - 1;
        w.DayCount = days;
        w.AnalyzeFrom = a;
        w.AnalyzeTo = b;
        TradingCalendar& c = s.Analysis.Calendar;
        c.lowerDateNum = 1;
        c.upperDateNum = w.DisplayTo + 5;
        c.TradeDateTexts.assign(static_cast<std::size_t>(c.upperDateNum + 11), "empty date");
        for (long d = 1; d <= c.upperDateNum; ++d) c.TradeDateTexts[d] = "2024-01-" + std::to_string(d);
        AllocateMatrices(s.Analysis.Matrices, 3, c.upperDateNum);
    }
    float& Cell(int row, int column) { return s.Analysis.Matrices.SeriesMatrix(row, column); }
    void Fill(int column, const std::vector<float>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) Cell(static_cast<int>(i) + 1, column) = values[i];
    }
};

inline constexpr QRgb kWhitePixel = 0xFFFFFFFF, kBlackPixel = 0xFF000000, kGreenPixel = 0xFF008000,
                      kRedPixel = 0xFF800000, kBluePixel = 0xFF000080;

// The pixel of a twip coordinate, written out independently of the renderer.
inline int Px(double twips) {
    return static_cast<int>(std::floor(twips / 15.0 + 0.5));
}

// Rows (x = -1) or columns (y = -1) of the rectangle [x0, x1] x [y0, y1] holding `color`.
inline std::set<int> RowsWith(const QImage& im, QRgb color, int x0, int x1, int y0, int y1) {
    std::set<int> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (im.pixel(x, y) == color) out.insert(y);
    return out;
}
inline std::set<int> ColumnsWith(const QImage& im, QRgb color, int x0, int x1, int y0, int y1) {
    std::set<int> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (im.pixel(x, y) == color) out.insert(x);
    return out;
}

}  // namespace korvalin::test
