/*
 * Turns strings into numbers and dates and back again, and compares the results with values
 * written out by hand. The parsing tests walk tables whose rows pair a text with one of two
 * regional settings, because the same text can be valid under one and refused under the other. The
 * formatting tests pass values to the text functions, and the codec test goes from bytes to UTF-8
 * and back. The tests share only German(), which builds a new object per call, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include "shell/Format.h"
#include "shell/RegionalSettings.h"
#include "shell/TextCodec.h"

namespace korvalin {
namespace {

// Changes four fields of the default settings; the rest keep the values that the tests' us object
// has.
RegionalSettings German() {
    RegionalSettings rs;
    rs.decimalSeparator = ',';
    rs.thousandsSeparator = '.';
    rs.dateOrder = DateOrder::DayMonthYear;
    rs.dateSeparator = '.';
    return rs;
}

TEST(Numbers, ParsedUnderTheRegionalSettings) {
    const RegionalSettings us;
    const RegionalSettings de = German();
    struct Case {
        const char* text;
        const RegionalSettings* rs;
        std::optional<double> expected;
    };
    // A group separator must stand before groups of three digits: 1.234,5 gives 1234.5 with German
    // settings, while 12.5 is refused there instead of being read as 125. An exponent needs
    // digits, so 1e fails as a whole rather than yielding 1.
    const Case cases[] = {
        {"12.5", &us, 12.5},        {"-1,234.5", &us, -1234.5}, {"+3", &us, 3.0},        {" 1e3 ", &us, 1000.0},
        {"2.5E-2", &us, 0.025},     {".5", &us, 0.5},           {"20240102", &us, 20240102.0},
        {"1.234,5", &de, 1234.5},   {"12,5", &de, 12.5},        {"1,23,4", &us, std::nullopt},
        {"1,2345", &us, std::nullopt}, {"12.5", &de, std::nullopt}, {"abc", &us, std::nullopt},
        {"", &us, std::nullopt},    {"1e", &us, std::nullopt},  {"1.2.3", &us, std::nullopt}, {"-", &us, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text, *c.rs), c.expected) << c.text;
}

TEST(Dates, ParsedInTheFormsTheDataUses) {
    const RegionalSettings us;
    const RegionalSettings de = German();
    struct Case {
        const char* text;
        const RegionalSettings* rs;
        const char* iso;  // nullptr: not a date
    };
    // The settings decide only the day and month order: 2/1/24 is 2 January in German order
    // although its separator is a slash. A year in front overrides that order. Two-digit years
    // land in different centuries, 24 in 2024 and 95 in 1995. A bare 20240102 is a number, not a
    // date.
    const Case cases[] = {
        {"2024-01-02", &us, "2024-01-02"},  {"1/2/2024", &us, "2024-01-02"},     {"01-02-2024", &us, "2024-01-02"},
        {"02.01.2024", &de, "2024-01-02"},  {"2/1/24", &de, "2024-01-02"},       {"1/2/95", &us, "1995-01-02"},
        {"Jan 2 2024", &us, "2024-01-02"},  {"2-Jan-2024", &de, "2024-01-02"},   {"January 2, 2024", &us, "2024-01-02"},
        {"2024/01/02", &de, "2024-01-02"},  {"2024-01-02 13:45:00", &us, "2024-01-02 13:45:00"},
        {"1/2/2024 9:30", &us, "2024-01-02 09:30:00"}, {"1/2/2024 0:00", &us, "2024-01-02"},
        {"2024-01-02 00:00:00", &us, "2024-01-02"},
        {"2/30/2024", &us, nullptr},        {"13/1/2024", &us, nullptr},          {"20240102", &us, nullptr},
        {"1/2-2024", &us, nullptr},         {"Foo 2 2024", &us, nullptr},         {"12.5", &us, nullptr},
        {"2023-02-29", &us, nullptr},       {"2024-02-29", &us, "2024-02-29"},
    };
    for (const auto& c : cases) {
        const auto d = ParseDate(c.text, *c.rs);
        if (!c.iso) {
            EXPECT_FALSE(d.has_value()) << c.text;
        } else {
            // ASSERT leaves the test here, so the next line does not dereference an empty
            // optional.
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(d->ToIso(), c.iso) << c.text;
        }
    }
}

TEST(Format, PatternsRoundHalfAwayFromZeroOnTheExactValue) {
    const RegionalSettings us;
    const RegionalSettings de = German();
    EXPECT_EQ(FormatFixed(2.675, 2, us), "2.67");  // 2.67499999...
    EXPECT_EQ(FormatFixed(0.125, 2, us), "0.13");  // exact tie
    EXPECT_EQ(FormatFixed(-0.125, 2, us), "-0.13");
    // A negative value that rounds to zero loses its sign.
    EXPECT_EQ(FormatFixed(-0.001, 2, us), "0.00");
    // The double nearest to 9.995 lies just below it, so there is no tie and the result rounds
    // down.
    EXPECT_EQ(FormatFixed(9.995, 2, de), "9,99");
    EXPECT_EQ(FormatFixed(99.996, 2, us), "100.00");
    EXPECT_EQ(FormatFixed(0.5, 0, us), "1");
    // The decimal separator stays although no digits follow it.
    EXPECT_EQ(FormatWholePoint(2.5, us), "3.");
    EXPECT_EQ(FormatWholePoint(-2.5, de), "-3,");
    EXPECT_EQ(FormatWholePoint(1234567.4, us), "1234567.");
    // A value that is not negative gets a space where the minus would stand.
    EXPECT_EQ(SignPlaceText(1.5), " 1.5");
    EXPECT_EQ(SignPlaceText(-0.25), "-0.25");
    EXPECT_EQ(SignPlaceText(20200105), " 20200105");
    EXPECT_EQ(PrintStyleText(2), " 2 ");
    EXPECT_EQ(PrintStyleText(-2), "-2 ");
}

// The texts shown to people: the decimal separator and the grouping of the settings.
TEST(Format, ShownNumbersFollowTheSettings) {
    const RegionalSettings us = *RegionalSettings::Named("en_US");
    const RegionalSettings de = German();
    const struct {
        long long whole;
        const char* us;
        const char* de;
    } grouped[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1000, "1,000", "1.000"},
        {12340, "12,340", "12.340"},
        {-1234567, "-1,234,567", "-1.234.567"},
        {-9223372036854775807LL - 1, "-9,223,372,036,854,775,808", "-9.223.372.036.854.775.808"},
    };
    // The smallest long long has no positive counterpart in its type, so negating it before
    // grouping would overflow.
    for (const auto& g : grouped) {
        EXPECT_EQ(GroupedWholeText(g.whole, us), g.us) << g.whole;
        EXPECT_EQ(GroupedWholeText(g.whole, de), g.de) << g.whole;
    }
    // Only the decimal point is exchanged; the leading space stays and the whole part is not
    // grouped.
    EXPECT_EQ(ShownNumberText(" 20240105.5", de), " 20240105,5");
    EXPECT_EQ(ShownNumberText("-0.7071068", us), "-0.7071068");
    EXPECT_EQ(ShownNumberText("1E-05", de), "1E-05");
}

TEST(TextCodec, Windows1252RoundTripAndUnknownCharacters) {
    const std::string bytes = "Caf\xE9 \x80 \x9F";
    const std::string utf8 = Cp1252ToUtf8(bytes);
    EXPECT_EQ(utf8, "Caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8");
    EXPECT_EQ(Utf8ToCp1252(utf8), bytes);
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // a CJK letter
    std::string all;
    // Includes the zero byte and the five bytes Windows-1252 leaves undefined, which must survive
    // the round trip too.
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

}  // namespace
}  // namespace korvalin
