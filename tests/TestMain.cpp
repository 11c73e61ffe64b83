// The tests run analyses that paint charts, and drawing text needs a QGuiApplication; the
// offscreen platform serves.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

#include "charts/ChartRenderer.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<QGuiApplication> app = korvalin::StartChartPainting(argc, argv);
    return RUN_ALL_TESTS();
}
