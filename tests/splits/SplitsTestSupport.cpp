#include "SplitsTestSupport.h"

#include <cstdio>

#include "db/Database.h"

namespace korvalin::test {

SplitsTestSession::SplitsTestSession() { StartSession(session, dir.path().string()); }

std::vector<std::string> SplitsTestSession::PseudoSplitLines() {
    if (session.LogFile.isOpen()) EndSession(session);  // writes the buffered lines out
    const std::string text = ReadAll(session.LogFile.path());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2) {
        std::string line = text.substr(start, p - start);
        if (line.starts_with("Pseudo split: ")) lines.push_back(line);
    }
    return lines;
}

std::string DayText(int day, db::TypeCode type) {
    char buffer[32];
    switch (type) {
        case db::TypeCode::Date: std::snprintf(buffer, sizeof buffer, "2024-%02d-%02d", 1 + (day - 1) / 28, 1 + (day - 1) % 28); break;
        case db::TypeCode::Double: std::snprintf(buffer, sizeof buffer, "2024%02d%02d", 1 + (day - 1) / 28, 1 + (day - 1) % 28); break;
        default: std::snprintf(buffer, sizeof buffer, "D%03d", day); break;
    }
    return buffer;
}

std::vector<std::string> Coefficients(const std::string& dbPath) {
    db::Database db = db::Database::Open(dbPath);
    auto r = db.query("SELECT Symbol, DateNum, SplitsCoef FROM History WHERE SplitsCoef IS NOT 1 ORDER BY Symbol, DateNum");
    std::vector<std::string> out;
    for (; !r.eof(); r.moveNext())
        out.push_back(r.field(0).asText() + " " + r.field(1).asText() + " " + r.field(2).asText());
    return out;
}

std::vector<std::string> Events(const std::string& dbPath) {
    db::Database db = db::Database::Open(dbPath);
    auto r = db.query("SELECT Symbol, TradeDate, SplitsCoef FROM SplitsEvents ORDER BY rowid");
    std::vector<std::string> out;
    for (; !r.eof(); r.moveNext())
        out.push_back(r.field(0).asText() + "|" + r.field(1).asText() + "|" + r.field(2).asText());
    return out;
}

void AddStock(std::vector<QuoteRow>& rows, const std::string& symbol, const std::vector<double>& prices,
              const std::vector<double>& volumes, db::TypeCode type) {
    for (size_t i = 0; i < prices.size(); ++i)
        rows.push_back({symbol, DayText(static_cast<int>(i) + 1, type), prices[i], volumes[i]});
}

}  // namespace korvalin::test
