#pragma once
// A field value as the engine hands it out: null, number, text or date. Dates are carried
// as ISO 8601 text ("YYYY-MM-DD", with " HH:MM:SS" when a time is present), so their text
// order is date order.
#include <string>
#include <utility>

namespace korvalin::db {

enum class ValueKind { Null, Number, Text, Date };

// Type codes of fields, as callers test them.
enum class TypeCode : int { Short = 3, Long = 4, Single = 6, Double = 7, Date = 8, Text = 10 };

struct Value {
    ValueKind kind = ValueKind::Null;
    double number = 0.0;
    std::string text;  // the text, or the ISO text of a date

    static Value Null() { return {}; }
    static Value Number(double v) { return {ValueKind::Number, v, {}}; }
    static Value Text(std::string s) { return {ValueKind::Text, 0.0, std::move(s)}; }
    static Value Date(std::string iso) { return {ValueKind::Date, 0.0, std::move(iso)}; }

    bool isNull() const { return kind == ValueKind::Null; }
    bool isNumber() const { return kind == ValueKind::Number; }
    bool isText() const { return kind == ValueKind::Text; }
    bool isDate() const { return kind == ValueKind::Date; }

    // The number; a text that holds a number in SQL form converts, anything else throws.
    double asDouble() const;
    // The text as stored: numbers in their shortest exact SQL form, dates as ISO text, null as "".
    std::string asText() const;

    friend bool operator==(const Value&, const Value&) = default;
};

// Maps a declared column type (any letter case) to its type code; unknown words give Text.
TypeCode TypeCodeOfDeclaredType(const std::string& declared);
// The declared type word the program writes for a type code ("DOUBLE", "SINGLE", ...).
const char* DeclaredTypeOf(TypeCode code);

// Shortest text that reads back as the same double, with a point.
std::string NumberToSqlText(double v);

enum class LetterCase { Lower, Upper };
// The number text of everything a machine reads (SQL text, files, the figures the program
// parses again): v as printf's "%.<significantDigits>g" (or "%.<significantDigits>G" for
// Upper) writes it in the C locale, with a point whatever the locale of the process.
std::string GeneralNumberText(double v, int significantDigits, LetterCase letters = LetterCase::Lower);
// v with `decimals` digits after a point, as "%.<decimals>f" in the C locale: the exact
// decimal expansion of the binary value, rounded to nearest at the last digit.
std::string FixedNumberText(double v, int decimals);

}  // namespace korvalin::db
