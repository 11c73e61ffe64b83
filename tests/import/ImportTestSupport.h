#pragma once
// A session in a fresh folder with the scripted user interface, and small readers of the
// tables and the log, for the import tests.
#include <string>
#include <vector>

#include "db/Database.h"
#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin::test {

struct ImportSession {
    ImportSession() : s(ui, RegionalSettings{}) { StartSession(s, dir.path().string()); }
    // Closes the log and returns its lines (CR LF split).
    std::vector<std::string> LogLines();
    // Selects a text file (structure 1 or 2) and derives the paths.
    void Select(int structure, const std::string& path);

    TempDir dir;
    ScriptedUserInterface ui;
    Session s;
};

// Every row of a table (or query), each field as text, "NULL" for null, in the given order.
std::vector<std::vector<std::string>> Rows(const std::string& dbPath, const std::string& sql);
// "name TYPE" of each column of a table.
std::vector<std::string> Columns(const std::string& dbPath, const std::string& table);
std::vector<std::string> Tables(const std::string& dbPath);

// Lines "SYMBOL,YYYY-MM-DD,price,volume" for `stocks` stocks S01.. over weekdays from 2024-01-01.
std::string QuoteLines(int stocks, int days);
// The ISO date of the weekday number d (0 = 2024-01-01).
std::string WeekdayIso(int d);

}  // namespace korvalin::test
