#pragma once
// Texts of trade dates and factors as the log and the splits list write them.
#include <string>

#include "db/Value.h"
#include "shell/RegionalSettings.h"

namespace korvalin::splits {

// The first `width` characters of the text (UTF-8 characters, not bytes).
std::string CutText(const std::string& text, size_t width);
// The text padded with blanks and cut to exactly `width` characters.
std::string PadCut(const std::string& text, size_t width);

// A trade date as the log writes a value of its type: a date in the short date form, a
// number with one blank before and one after it, a text unchanged.
std::string LogTradeDateText(const db::Value& tradeDate, const RegionalSettings& rs);

// A trade date as the splits list writes it, cut to 13 characters: a number with one
// blank before it and the settings' decimal separator, padded with 15 blanks; a date in the short date form, padded
// with 11 blanks; any other value unchanged, padded with 11 blanks.
std::string ListTradeDateText(const db::Value& tradeDate, const RegionalSettings& rs);

// A split factor of the list after one blank: rounded to single precision, as the
// coefficients it comes from are, and written with up to seven significant digits, so
// that a factor typed as 1.1 reads 1.1 and not its binary neighbour; the list is read by
// people, so the settings' decimal separator stands between the digits.
std::string ListFactorText(double factor, const RegionalSettings& rs);

}  // namespace korvalin::splits
