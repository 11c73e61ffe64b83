/*
 * Converts field values between numbers and text, and type codes to and from declared type words.
 * Numbers are parsed and printed with std::from_chars and std::to_chars, so a decimal comma in the
 * process locale has no effect. A number that cannot be read or written raises a DbError instead
 * of giving a substitute value.
 */
#include "db/Value.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "db/Error.h"

namespace korvalin::db {

namespace {
std::string Upper(std::string s) {
    // The parameter is unsigned char because std::toupper is undefined for negative values, which
    // plain char can give for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
// std::to_chars is specified to write as printf does in the C locale, and reads no locale.
template <class... Format>
std::string CharsOf(double v, std::size_t capacity, Format... format) {
    // The capacity is the caller's upper bound; the text is cut to the written length afterwards,
    // and a result that does not fit throws.
    std::string text(capacity, '\0');
    auto [ptr, ec] = std::to_chars(text.data(), text.data() + text.size(), v, format...);
    if (ec != std::errc()) throw DbError(ErrDataTypeConversion, "Data type conversion error.");
    text.resize(static_cast<std::size_t>(ptr - text.data()));
    return text;
}
}  // namespace

double Value::asDouble() const {
    switch (kind) {
        case ValueKind::Number:
            return number;
        case ValueKind::Text: {
            double v = 0.0;
            const char* first = text.data();
            const char* last = text.data() + text.size();
            while (first < last && *first == ' ') ++first;
            // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped
            // first: " +1.5" gives 1.5.
            if (first < last && *first == '+') ++first;
            auto [ptr, ec] = std::from_chars(first, last, v);
            // The number must use up the whole text: "1,5" and "1.5 " stop early and throw, as do
            // an empty text and the out-of-range "1e999".
            if (ec == std::errc() && ptr == last && first != last) return v;
            throw DbError(ErrDataTypeConversion, "Data type conversion error.");
        }
        // Null has a number of its own, so a caller can tell a missing value from one that does
        // not convert.
        case ValueKind::Null:
            throw DbError(94, "Invalid use of Null");
        case ValueKind::Date:
            break;
    }
    throw DbError(ErrDataTypeConversion, "Data type conversion error.");
}

std::string Value::asText() const {
    switch (kind) {
        case ValueKind::Number:
            return NumberToSqlText(number);
        case ValueKind::Text:
        case ValueKind::Date:
            return text;
        case ValueKind::Null:
            break;
    }
    return {};
}

// Only the beginning of the word counts, so "numeric(10,2)" gives Double and "DateTime" gives
// Date.
TypeCode TypeCodeOfDeclaredType(const std::string& declared) {
    const std::string d = Upper(declared);
    if (d.starts_with("DOUBLE") || d.starts_with("FLOAT") || d.starts_with("REAL") || d.starts_with("NUMERIC"))
        return TypeCode::Double;
    if (d.starts_with("SINGLE")) return TypeCode::Single;
    if (d.starts_with("DATE")) return TypeCode::Date;
    if (d.starts_with("SHORT") || d.starts_with("SMALLINT")) return TypeCode::Short;
    if (d.starts_with("INTEGER") || d.starts_with("INT") || d.starts_with("LONG")) return TypeCode::Long;
    return TypeCode::Text;
}

// Each word maps back to the same code through TypeCodeOfDeclaredType; a change to one function
// needs its match in the other.
const char* DeclaredTypeOf(TypeCode code) {
    switch (code) {
        case TypeCode::Short: return "SHORT";
        case TypeCode::Long: return "INTEGER";
        case TypeCode::Single: return "SINGLE";
        case TypeCode::Double: return "DOUBLE";
        case TypeCode::Date: return "DATE";
        case TypeCode::Text: return "TEXT";
    }
    return "TEXT";
}

std::string NumberToSqlText(double v) {
    // Infinity and NaN have no numeric literal in SQL, so they are refused here.
    if (!std::isfinite(v)) throw DbError(ErrDataTypeConversion, "Data type conversion error.");
    // The shortest form of a double takes at most 24 characters, as in "-1.7976931348623157e+308",
    // so the conversion cannot run out of room.
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, ptr);
}

// The 32 extra characters cover sign, point, leading zeros and exponent. With 3 digits, 1234567
// gives "1.23e+06", or "1.23E+06" in upper case.
std::string GeneralNumberText(double v, int significantDigits, LetterCase letters) {
    std::string text = CharsOf(v, 32 + static_cast<std::size_t>(std::max(significantDigits, 0)),
                               std::chars_format::general, significantDigits);
    if (letters == LetterCase::Upper)
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Sign, 309 digits and point make 311 characters, within the 320 allowed besides the decimals.
// With 2 decimals, 1234.5 gives "1234.50".
std::string FixedNumberText(double v, int decimals) {
    // The largest double has 309 digits before the point.
    return CharsOf(v, 320 + static_cast<std::size_t>(std::max(decimals, 0)), std::chars_format::fixed, decimals);
}

}  // namespace korvalin::db
