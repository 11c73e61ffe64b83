/*
 * Turns a Qt locale into one RegionalSettings value and uses such values to read numbers and dates
 * from text and to write short dates. ParseDate trims its text, tries the fixed ISO form first,
 * then splits off a time of day and leaves the rest to ParseDatePart, where the settings' date
 * order decides which number is the day. ParseNumber rewrites its text with a point and converts
 * the copy, so the process's locale plays no part. Input that does not fit gives nullopt rather
 * than an exception.
 */
#include "shell/RegionalSettings.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace korvalin {

namespace {

// Reduces the locale to single ASCII characters and one of three date orders. A feature that
// cannot be expressed that way falls back to a default, so this cannot fail.
RegionalSettings FromQLocale(const QLocale& locale) {
    RegionalSettings rs;
    rs.name = locale.name().toStdString();
    const QString dec = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Must be set before the thousands separator, whose last fallback looks at it to pick the
    // other one of ',' and '.'; the fallback therefore never makes the two equal.
    rs.decimalSeparator = dec.size() == 1 && dec[0].unicode() < 0x80 ? static_cast<char>(dec[0].unicode()) : '.';
    // Groups written with a non-ASCII blank are read as a plain blank.
    if (group.size() == 1 && group[0].unicode() < 0x80) rs.thousandsSeparator = static_cast<char>(group[0].unicode());
    else if (group.size() == 1 && group[0].isSpace()) rs.thousandsSeparator = ' ';
    else rs.thousandsSeparator = rs.decimalSeparator == ',' ? '.' : ',';
    const std::string format = locale.dateFormat(QLocale::ShortFormat).toStdString();
    // The positions of the first 'd', 'M' and 'y' give the order: "dd.MM.yy" has them at 0, 3 and
    // 6, so day comes first, while "M/d/yy" has 'M' before 'd'. If a letter is absent, the default
    // order stays.
    const auto d = format.find('d'), m = format.find('M'), y = format.find('y');
    if (y != std::string::npos && d != std::string::npos && m != std::string::npos) {
        if (y < m && m < d) rs.dateOrder = DateOrder::YearMonthDay;
        else if (d < m) rs.dateOrder = DateOrder::DayMonthYear;
        else rs.dateOrder = DateOrder::MonthDayYear;
    }
    // The first separator found counts for the whole format; without one of these three the
    // default '/' stays.
    for (char c : format) {
        if (c == '/' || c == '-' || c == '.') {
            rs.dateSeparator = c;
            break;
        }
    }
    return rs;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
// The month is tested before DaysInMonth runs, since that indexes its table with m - 1. Years
// below 100 are refused, so "0024-01-05" is no date.
bool ValidDate(int y, int m, int d) { return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m); }

// The result points into the caller's text and must not outlive it. Characters go through unsigned
// char because std::isspace is undefined for negative values, which bytes from 0x80 up can be
// where char is signed.
std::string_view TrimView(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Returns a copy, unlike TrimView, because callers pass temporaries such as the result of substr,
// into which a view would dangle.
std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// Returns 1 to 12, or 0 for a word that is no month. Case is ignored, and a name is taken in full
// or as its first three letters, which differ for all twelve months.
int MonthOfName(std::string_view word) {
    static constexpr std::array<const char*, 12> kNames = {"january", "february", "march",     "april",   "may",      "june",
                                                           "july",    "august",   "september", "october", "november", "december"};
    if (word.size() < 3) return 0;
    std::string lower;
    for (char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!lower.empty() && lower.back() == '.') lower.pop_back();
    for (int i = 0; i < 12; ++i) {
        const std::string full = kNames[i];
        // "sept" is the one accepted form that is neither the full name nor three letters; index 8
        // gives month 9.
        if (lower == full || lower == full.substr(0, 3) || (lower == "sept" && i == 8)) return i + 1;
    }
    return 0;
}

// Splits a date text into tokens: runs of digits and runs of letters; separators are
// kept as characters so the caller can check them.
struct Token {
    std::string text;
    bool digits;
};

// Only two or four digits make a year: "29" becomes 2029, "30" becomes 1930, and "124" is refused.
// Callers pass digit runs, as atoi reports no errors.
std::optional<int> ExpandYear(const std::string& digits) {
    if (digits.size() == 4) return std::atoi(digits.c_str());
    if (digits.size() == 2) {
        const int y = std::atoi(digits.c_str());
        return y < kTwoDigitYearPivot ? 2000 + y : 1900 + y;
    }
    return std::nullopt;
}

// An empty text counts as not all digits, so a missing part such as the seconds in "10:30:" is
// refused.
bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Parses "HH:MM" or "HH:MM:SS" (24-hour clock, optional AM/PM suffix).
bool ParseTime(std::string_view text, DateTime& dt) {
    std::string t = Trim(text);
    bool pm = false, am = false;
    // The suffix is cut off before the numbers are read, with or without a blank before it:
    // "2:05PM" and "2:05 pm" both leave "2:05".
    if (t.size() > 2) {
        std::string tail = t.substr(t.size() - 2);
        for (auto& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (tail == "PM" || tail == "AM") {
            pm = tail == "PM";
            am = !pm;
            t = Trim(t.substr(0, t.size() - 2));
        }
    }
    int h = 0, m = 0, s = 0;
    char extra = 0;
    // The count tells the form: 2 for hours and minutes, 3 with seconds, and 4 when something
    // follows the seconds. %d also takes signs and leading blanks, so the parts are checked again
    // below to hold digits alone.
    int n = std::sscanf(t.c_str(), "%d:%d:%d%c", &h, &m, &s, &extra);
    if (n == 4) return false;
    if (n < 2) return false;
    if (n == 2) {
        // make sure nothing follows the minutes
        const auto colon = t.find(':');
        if (!AllDigits(t.substr(0, colon)) || !AllDigits(t.substr(colon + 1))) return false;
    } else if (n == 3) {
        const auto c1 = t.find(':');
        const auto c2 = t.find(':', c1 + 1);
        if (!AllDigits(t.substr(0, c1)) || !AllDigits(t.substr(c1 + 1, c2 - c1 - 1)) || !AllDigits(t.substr(c2 + 1)))
            return false;
    }
    if (am || pm) {
        // With a suffix the hour must be 1 to 12. 12 AM becomes 0, 12 PM stays 12, and 1 PM
        // becomes 13.
        if (h < 1 || h > 12) return false;
        if (pm && h != 12) h += 12;
        if (am && h == 12) h = 0;
    }
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    // dt is written only after every check has passed, so a refused time leaves it as it was.
    // hasTime is set for midnight too.
    dt.hour = h;
    dt.minute = m;
    dt.second = s;
    dt.hasTime = true;
    return true;
}

// Takes the date without its time of day. The text must yield exactly three tokens: three numbers,
// or two numbers and an English month name.
std::optional<DateTime> ParseDatePart(const std::string& text, const RegionalSettings& rs) {
    // Tokenise into numbers and words; separators may be '/', '-', '.', ',', ' '.
    std::vector<Token> tokens;
    std::vector<char> separators;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c) || std::isalpha(c)) {
            const bool digits = std::isdigit(c);
            size_t j = i;
            // A run ends where the kind of character changes, so "2Jan2024" gives three tokens
            // even without separators.
            while (j < text.size() && (digits ? std::isdigit(static_cast<unsigned char>(text[j]))
                                              : std::isalpha(static_cast<unsigned char>(text[j]))))
                ++j;
            tokens.push_back({text.substr(i, j - i), digits});
            i = j;
        } else if (c == '/' || c == '-' || c == '.' || c == ',' || c == ' ') {
            separators.push_back(static_cast<char>(c));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (tokens.size() != 3) return std::nullopt;
    int words = 0;
    for (const auto& t : tokens) words += t.digits ? 0 : 1;
    int y = 0, m = 0, d = 0;
    if (words == 0) {
        // Numeric dates use one kind of separator, '/', '-' or '.', between the parts.
        if (separators.size() != 2 || separators[0] != separators[1]) return std::nullopt;
        // Both separators are equal by now, so testing one is enough. A comma or blank between
        // three numbers is refused; those serve the forms with a month name.
        const char sep = separators[0];
        if (sep != '/' && sep != '-' && sep != '.') return std::nullopt;
        const auto& a = tokens[0].text;
        const auto& b = tokens[1].text;
        const auto& c = tokens[2].text;
        // Four leading digits mark the year whatever the settings say, so "2024/3/4" is 4 March
        // under every date order.
        if (a.size() == 4) {  // year first: YYYY-MM-DD in any of the separators
            if (b.size() > 2 || c.size() > 2) return std::nullopt;
            y = std::atoi(a.c_str());
            m = std::atoi(b.c_str());
            d = std::atoi(c.c_str());
        } else {
            if (a.size() > 2 || b.size() > 2) return std::nullopt;
            std::string yearText, first = a, second = b;
            if (rs.dateOrder == DateOrder::YearMonthDay) {
                yearText = a;
                first = b;
                second = c;
                m = std::atoi(first.c_str());
                d = std::atoi(second.c_str());
            } else {
                yearText = c;
                // Here the settings decide: "03/04/2024" is 3 April with the day first and 4 March
                // with the month first.
                if (rs.dateOrder == DateOrder::DayMonthYear) {
                    d = std::atoi(a.c_str());
                    m = std::atoi(b.c_str());
                } else {
                    m = std::atoi(a.c_str());
                    d = std::atoi(b.c_str());
                }
            }
            // Only the year-first order needs this check on the last part; in the other two orders
            // that part is the year, and ExpandYear checks its length.
            if (rs.dateOrder == DateOrder::YearMonthDay && (c.size() > 2)) return std::nullopt;
            const auto year = ExpandYear(yearText);
            if (!year) return std::nullopt;
            y = *year;
        }
    } else if (words == 1) {
        // English month name: "Jan 2 2024", "2-Jan-2024", "January 2, 2024", "2 January 2024".
        int wordAt = tokens[0].digits ? (tokens[1].digits ? 2 : 1) : 0;
        // The month name may come first or second, never last, so the year is the third token in
        // each accepted form and the day is the remaining number.
        if (wordAt == 2) return std::nullopt;
        m = MonthOfName(tokens[wordAt].text);
        if (m == 0) return std::nullopt;
        const std::string& dayText = wordAt == 0 ? tokens[1].text : tokens[0].text;
        const std::string& yearText = tokens[2].text;
        if (dayText.size() > 2) return std::nullopt;
        d = std::atoi(dayText.c_str());
        const auto year = ExpandYear(yearText);
        if (!year) return std::nullopt;
        y = *year;
    } else {
        return std::nullopt;
    }
    // One check for all forms, which catches 30 February as well as a day and month swapped
    // against the settings, such as "12/31/2024" with the day first.
    if (!ValidDate(y, m, d)) return std::nullopt;
    DateTime dt;
    dt.year = y;
    dt.month = m;
    dt.day = d;
    return dt;
}

}  // namespace

RegionalSettings RegionalSettings::System() {
    // Without a language setting (LANG=C) the program reads and writes like --locale C.
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C) return RegionalSettings{};
    return FromQLocale(system);
}

std::optional<RegionalSettings> RegionalSettings::Named(std::string_view name) {
    // Must come before the lookup: Qt answers an unknown name with its C locale, so afterwards a
    // wanted "C" could not be told from a failure.
    if (name == "C" || name == "POSIX") return RegionalSettings{};
    const QLocale locale(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (locale.language() == QLocale::C) return std::nullopt;
    return FromQLocale(locale);
}

std::string DateTime::ToIso() const {
    // The fixed-width code below has room for four digits and no sign, so other years are
    // formatted here.
    if (year < 0 || year > 9999) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
        return buffer;
    }
    // Written by hand: the import formats millions of dates.
    char b[19];
    // Fills a fixed-width field from its last digit backwards: put(5, 3, 2) writes '3' at 6, then
    // '0' at 5. The buffer gets no terminating zero, so the strings below are built with an
    // explicit length.
    auto put = [&b](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10) b[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, year, 4);
    b[4] = '-';
    put(5, month, 2);
    b[7] = '-';
    put(8, day, 2);
    // Midnight is the date itself: written with its time, "2024-01-05 00:00:00" and
    // "2024-01-05" would be two days wherever dates are grouped or matched as text (the
    // trading days of an import, a split event against its History rows).
    if (!hasTime || (hour == 0 && minute == 0 && second == 0)) return std::string(b, 10);
    b[10] = ' ';
    put(11, hour, 2);
    b[13] = ':';
    put(14, minute, 2);
    b[16] = ':';
    put(17, second, 2);
    return std::string(b, 19);
}

std::optional<DateTime> DateTime::FromIso(std::string_view text) {
    // Digits only, at fixed places: "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS".
    auto number = [&](size_t from, size_t n, int& out) {
        int v = 0;
        for (size_t i = from; i < from + n; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        out = v;
        return true;
    };
    // The length is settled first, as the fixed positions read below rely on it. A time without
    // seconds has 16 characters and is left to ParseDate's general path.
    if (text.size() != 10 && text.size() != 19) return std::nullopt;
    DateTime dt;
    if (!number(0, 4, dt.year) || text[4] != '-' || !number(5, 2, dt.month) || text[7] != '-' ||
        !number(8, 2, dt.day) || !ValidDate(dt.year, dt.month, dt.day))
        return std::nullopt;
    if (text.size() == 19) {
        // Upper limits are enough, because number() accepts digits only and cannot yield a
        // negative value.
        if (text[10] != ' ' || !number(11, 2, dt.hour) || text[13] != ':' || !number(14, 2, dt.minute) ||
            text[16] != ':' || !number(17, 2, dt.second) || dt.hour > 23 || dt.minute > 59 || dt.second > 59)
            return std::nullopt;
        dt.hasTime = true;
    }
    return dt;
}

std::optional<double> ParseNumber(std::string_view input, const RegionalSettings& rs) {
    // Called for every field of every imported line: works on views and a stack buffer.
    const std::string_view text = TrimView(input);
    if (text.empty()) return std::nullopt;
    char stack[128];
    std::string heap;
    char* plain = stack;  // the number rewritten with a point, for from_chars
    // Each input character adds at most one character to the copy, so the text's length plus two
    // always suffices. Longer texts use the heap string, which must live until the conversion is
    // done.
    if (text.size() + 2 > sizeof stack) {
        heap.resize(text.size() + 2);
        plain = heap.data();
    }
    size_t n = 0;
    size_t i = 0;
    bool negative = false;
    // A leading '+' is skipped but not copied, since from_chars does not accept one.
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    if (negative) plain[n++] = '-';
    // Integer part: digits, optionally grouped by the thousands separator in threes.
    size_t intDigits = 0;
    int groupLen = -1;  // length of the current group after a separator; -1 before any
    bool sawDigit = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain[n++] = c;
            ++intDigits;
            sawDigit = true;
            if (groupLen >= 0) ++groupLen;
            ++i;
        } else if (c == rs.thousandsSeparator && c != rs.decimalSeparator && sawDigit) {
            // Every group after a separator needs exactly three digits and the first one at most
            // three: "1,234,567" passes, while "1,23,456" and "1234,567" are refused.
            if (groupLen >= 0 && groupLen != 3) return std::nullopt;
            if (groupLen < 0 && intDigits > 3) return std::nullopt;
            groupLen = 0;
            ++i;
        } else {
            break;
        }
    }
    // The last group is closed by the decimal separator, the exponent or the end rather than by
    // another separator, so it is checked here: "1,23" is refused, not read as 123.
    if (groupLen >= 0 && groupLen != 3) return std::nullopt;
    bool fraction = false;
    // From here on a thousands separator is no longer accepted. With ',' as decimal and '.' as
    // thousands separator, "1.234,5" is copied as "1234.5".
    if (i < text.size() && text[i] == rs.decimalSeparator) {
        plain[n++] = '.';
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            plain[n++] = text[i++];
            fraction = true;
        }
    }
    // Digits on one side of the decimal separator are enough: ".5" and "5." pass, a lone sign or
    // separator does not.
    if (!sawDigit && !fraction) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain[n++] = 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain[n++] = text[i++];
        bool expDigits = false;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            plain[n++] = text[i++];
            expDigits = true;
        }
        if (!expDigits) return std::nullopt;
    }
    // Whatever is left, such as a unit or a second decimal separator, refuses the whole text
    // instead of reading just its beginning.
    if (i != text.size()) return std::nullopt;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(plain, plain + n, v);
    if (ec == std::errc::result_out_of_range) {
        // Overflow is refused below; an underflow reads as the nearest tiny value or 0. The
        // text has a point, so it is read in the C locale whatever the process's locale.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
        const std::string copy(plain, n);
        v = strtod_l(copy.c_str(), nullptr, cLocale);
    } else if (ec != std::errc() || end != plain + n) {
        return std::nullopt;
    }
    // An overflow such as "1e999" arrives as infinity from strtod_l and ends here.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<DateTime> ParseDate(std::string_view input, const RegionalSettings& rs) {
    const std::string_view view = TrimView(input);
    // ISO goes first because its meaning does not depend on the settings; it is also the only path
    // that avoids copying the text.
    if (auto iso = DateTime::FromIso(view)) return iso;
    // Every accepted form has a numeric day or year: a text without digits is no date.
    if (std::none_of(view.begin(), view.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const std::string text(view);
    // A time of day after the date: the last blank-separated part containing ':'.
    const auto colon = text.find(':');
    if (colon != std::string::npos) {
        // The search runs back from the first colon, so in "Jan 2 2024 10:30 PM" the cut falls
        // before "10:30 PM" and the suffix stays with the time. A time without a date has no such
        // blank and is refused.
        const auto blank = text.rfind(' ', colon);
        if (blank == std::string::npos) return std::nullopt;
        auto date = ParseDatePart(Trim(text.substr(0, blank)), rs);
        if (!date || !ParseTime(text.substr(blank + 1), *date)) return std::nullopt;
        return date;
    }
    return ParseDatePart(text, rs);
}

// Ignores the time of day. The month-first form is written without leading zeros, the other two
// with two-digit days and months.
std::string ShortDateText(const DateTime& d, const RegionalSettings& rs) {
    char buffer[32];
    const char s = rs.dateSeparator;
    switch (rs.dateOrder) {
        case DateOrder::DayMonthYear:
            std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%04d", d.day, s, d.month, s, d.year);
            break;
        case DateOrder::MonthDayYear:
            std::snprintf(buffer, sizeof buffer, "%d%c%d%c%04d", d.month, s, d.day, s, d.year);
            break;
        case DateOrder::YearMonthDay:
            std::snprintf(buffer, sizeof buffer, "%04d%c%02d%c%02d", d.year, s, d.month, s, d.day);
            break;
    }
    return buffer;
}

}  // namespace korvalin
