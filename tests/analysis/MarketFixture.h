#pragma once
// A session with working matrices filled by hand and an empty Results.mdb in a fresh
// folder, for the steps after the quality indicators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "db/Database.h"
#include "support/Tables.h"
#include "support/TestSession.h"

namespace korvalin::test {

struct MarketFixture : ::testing::Test, TestSession {
    MarketFixture() {
        s.ResultsDbPath = dir.file("Results.mdb");
        db::Database::Create(s.ResultsDbPath).close();
    }

    WorkingMatrices& M() { return s.Analysis.Matrices; }
    // The request of a run over the session as it stands.
    AnalysisRequest Run() const { return CaptureAnalysisRequest(s); }

    // Room for `stocks` stocks over `days` displayed days, all analysed; stocks named S1, S2, ...
    void Allocate(int stocks, int days = 10) {
        WorkingMatrices& m = M();
        m.StockCapacity = stocks + 10;
        m.DayCapacity = days + 10;
        const int columns = m.StockColumnBase + m.StockCapacity;
        m.SeriesMatrix.Allocate(m.DayCapacity, columns);
        m.QualityMatrix.Allocate(kQualityRows, columns);
        m.SymbolNames.assign(columns + 1, std::string());
        m.StockFlags.assign(columns + 1, 0);
        m.StockCount = stocks;
        for (int i = 1; i <= stocks; ++i) m.SymbolNames[m.StockColumnBase + i] = "S" + std::to_string(i);
        AnalysisWindows& w = s.Analysis.Windows;
        w.DisplayFrom = 1;
        w.DisplayTo = days;
        w.DayCount = days;
        w.AnalyzeFrom = 1;
        w.AnalyzeTo = days;
    }
    float& Q(int k, int stock) { return M().QualityMatrix(k, M().StockColumnBase + stock); }
    float& Series(int row, int stock) { return M().SeriesMatrix(row, M().StockColumnBase + stock); }
    short& Flag(int stock) { return M().StockFlags[M().StockColumnBase + stock]; }

    db::Database Results() { return db::Database::Open(s.ResultsDbPath); }
    // Every row of a query of Results.mdb (see test::Rows).
    Table Rows(const std::string& sql) { return test::Rows(s.ResultsDbPath, sql); }
    // "Name Type" of each column of a table of Results.mdb, the type as declared.
    std::vector<std::string> Layout(const std::string& table) { return DeclaredColumns(s.ResultsDbPath, table); }
};

}  // namespace korvalin::test
