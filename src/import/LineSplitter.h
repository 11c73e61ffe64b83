#pragma once
// Splits one line of a delimited text file into items. Item 1 is the file stem in upper
// case; items 2 onwards are the comma separated fields, trimmed of blanks and unquoted.
// Commas between a pair of double quotes do not cut.
#include <string>
#include <string_view>

#include "import/ImportColumns.h"

namespace korvalin {

struct LineItems {
    ColumnArray<std::string> Items;  // 1..ItemCount valid
    int ItemCount = 0;
    // The line has more fields than the 20 columns hold (more than 19); only the first
    // 20 items are kept, and the import rejects such a line.
    bool TooMany = false;
};

// Fills items from the line; upperStem is the file stem already in upper case.
void SplitLine(std::string_view line, const std::string& upperStem, LineItems& items);

// Removes one double quote at the start (if there) and then one at the end (if there).
std::string_view StripQuotes(std::string_view text);

// Removes blanks (spaces) at both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace korvalin
