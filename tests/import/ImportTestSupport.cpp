#include "ImportTestSupport.h"

#include <cstdio>

#include "history/DataSource.h"
#include "support/TempDir.h"

namespace korvalin::test {

std::vector<std::string> ImportSession::LogLines() {
    s.LogFile.CloseAbruptly();
    const std::string text = ReadAll(s.LogFile.path());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2) lines.push_back(text.substr(start, p - start));
    return lines;
}

void ImportSession::Select(int structure, const std::string& path) {
    s.DataStructure = structure;
    s.ImportPath = path;
    s.HistoryDbPath.clear();
    DerivePaths(s);
}

std::vector<std::vector<std::string>> Rows(const std::string& dbPath, const std::string& sql) {
    db::Database db = db::Database::Open(dbPath);
    std::vector<std::vector<std::string>> out;
    db::Statement st = db.prepare(sql);
    while (st.step()) {
        std::vector<std::string> row;
        for (int i = 0; i < st.columnCount(); ++i) row.push_back(st.columnIsNull(i) ? "NULL" : st.columnValue(i).asText());
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<std::string> Columns(const std::string& dbPath, const std::string& table) {
    db::Database db = db::Database::Open(dbPath);
    std::vector<std::string> out;
    for (const auto& c : db.columns(table)) out.push_back(c.name + " " + db::DeclaredTypeOf(c.type));
    return out;
}

std::vector<std::string> Tables(const std::string& dbPath) {
    std::vector<std::string> out;
    for (const auto& r : Rows(dbPath, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) out.push_back(r[0]);
    return out;
}

std::string WeekdayIso(int d) {
    // 2024-01-01 was a Monday; whole weeks of five weekdays.
    static constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int day = d / 5 * 7 + d % 5;  // days after 2024-01-01
    int month = 0;
    while (day >= kMonthDays[month]) day -= kMonthDays[month++];
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "2024-%02d-%02d", month + 1, day + 1);
    return buffer;
}

std::string QuoteLines(int stocks, int days) {
    std::string text;
    char line[96];
    for (int i = 1; i <= stocks; ++i)
        for (int d = 0; d < days; ++d) {
            std::snprintf(line, sizeof line, "S%02d,%s,%d.5,%d\n", i, WeekdayIso(d).c_str(), 10 + i + d % 7, 1000 + 10 * d);
            text += line;
        }
    return text;
}

}  // namespace korvalin::test
