/*
 * Writes made-up quote lines stock by stock, each stock's days in order.
 */
#include "ImportTestSupport.h"

#include <cstdio>

namespace korvalin::test {

std::string QuoteLines(int stocks, int days) {
    std::string text;
    char line[96];
    for (int i = 1; i <= stocks; ++i)
        for (int d = 0; d < days; ++d) {
            // Stock 2 on day 1 gives "S02,2024-01-02,13.5,1010"; prices repeat every seven days.
            std::snprintf(line, sizeof line, "S%02d,%s,%d.5,%d\n", i, TradingDayIso(d).c_str(), 10 + i + d % 7,
                          1000 + 10 * d);
            text += line;
        }
    return text;
}

}  // namespace korvalin::test
