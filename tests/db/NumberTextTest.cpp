/*
 * Checks that GeneralNumberText and FixedNumberText give the text snprintf gives in the C locale,
 * also while a decimal-comma locale is in force. PrintfTexts records the expected texts for
 * kValues, and ExpectTextsOf compares the functions with them index by index. The recording must
 * be done while LC_NUMERIC is still "C", because snprintf follows the current locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/Value.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

namespace korvalin::db {
namespace {

// The longest text asked for here, 3.4028234663852886e38 with 42 decimals, takes 39 + 1 + 42 = 82
// characters, so the buffer does not cut it; snprintf would shorten a longer one without failing.
std::string Printf(const char* format, int precision, double v) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, precision, v);
    return buffer;
}

const std::vector<double> kValues = {0.0,
                                     -0.0,
                                     22.75,
                                     43.2,
                                     0.70710677f,
                                     60.000000000000007,
                                     1.0 / 3.0,
                                     1e21,
                                     1.5e-7,
                                     123456789.0,
                                     -2.5e-320,
                                     3.4028234663852886e38,
                                     std::numeric_limits<double>::infinity()};

// The texts printf writes in the C locale, which the machine-read texts have always been.
struct Expected {
    std::vector<std::string> general7, general15Upper, fixed42;
};
Expected PrintfTexts() {
    Expected e;
    for (double v : kValues) {
        e.general7.push_back(Printf("%.*g", 7, v));
        e.general15Upper.push_back(Printf("%.*G", 15, v));
        // Infinity gets an empty placeholder, so the three lists keep the indexes of kValues.
        e.fixed42.push_back(std::isfinite(v) ? Printf("%.*f", 42, v) : "");
    }
    return e;
}

void ExpectTextsOf(const Expected& e, const std::string& where) {
    for (size_t i = 0; i < kValues.size(); ++i) {
        const double v = kValues[i];
        EXPECT_EQ(GeneralNumberText(v, 7), e.general7[i]) << v << " " << where;
        EXPECT_EQ(GeneralNumberText(v, 15, LetterCase::Upper), e.general15Upper[i]) << v << " " << where;
        if (std::isfinite(v)) {
            EXPECT_EQ(FixedNumberText(v, 42), e.fixed42[i]) << v << " " << where;
        }
    }
}

TEST(NumberText, IsWhatPrintfWritesInTheCLocale) {
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    ExpectTextsOf(PrintfTexts(), "C locale");
    EXPECT_EQ(GeneralNumberText(static_cast<double>(22.75f), 7), "22.75");
    EXPECT_EQ(GeneralNumberText(1e-5, 7), "1e-05");
    EXPECT_EQ(GeneralNumberText(1e-5, 15, LetterCase::Upper), "1E-05");
}

// Under a locale with a decimal comma printf writes "22,75", an SQL syntax error inside a
// statement; the number texts keep the point, and SQL built from them still reads.
TEST(NumberText, KeepsThePointUnderADecimalCommaLocale) {
    const Expected inC = PrintfTexts();
    test::CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma is installed, and localedef could not make one";
    ASSERT_EQ(Printf("%.*g", 7, 22.75), "22,75") << comma.name();  // the locale is really in force
    ExpectTextsOf(inC, comma.name());

    test::TempDir dir;
    Database db = Database::Create(dir.file("T.mdb"));
    // Nine digits keep the final 1 of 22.7500001; seven would round it to 22.75 and make the
    // comparison 0. With decimal commas the statement would read as three columns, 22, 75 < 22 and
    // 7500001, so field 0 would be 22 instead of 1.
    Result r = db.query("SELECT " + GeneralNumberText(22.75, 7) + " < " + GeneralNumberText(22.7500001, 9));
    EXPECT_EQ(r.field(0).asDouble(), 1.0) << comma.name();
}

}  // namespace
}  // namespace korvalin::db
