#pragma once
// A session with working matrices filled by hand and an empty Results.mdb in a fresh
// folder, for the steps after the quality indicators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "db/Database.h"
#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin::test {

struct MarketFixture : ::testing::Test {
    ScriptedUserInterface ui;
    Session s{ui, RegionalSettings{}};
    TempDir dir;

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

    // Every row of a query, each field as text (numbers in their SQL form, null as "NULL").
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        db::Database db = Results();
        std::vector<std::vector<std::string>> out;
        for (db::Result r = db.query(sql); !r.eof(); r.moveNext()) {
            std::vector<std::string> row;
            for (int i = 0; i < r.fieldCount(); ++i) {
                const db::Value v = r.field(i);
                row.push_back(v.isNull() ? "NULL" : v.asText());
            }
            out.push_back(std::move(row));
        }
        return out;
    }
    // "Name TYPE" of each column of a table, in order.
    std::vector<std::string> Layout(const std::string& table) {
        db::Database db = Results();
        std::vector<std::string> out;
        for (const auto& c : db.columns(table)) out.push_back(c.name + " " + c.declaredType);
        return out;
    }
};

}  // namespace korvalin::test
