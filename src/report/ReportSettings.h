#pragma once
// The two texts of the results report that belong to whoever distributes the program:
// the contact address of its program line and the quotes web site it recommends. The
// front ends may fill them; the defaults stand otherwise.
#include <string>

namespace korvalin {

inline constexpr const char* kDefaultReportContactAddress = "korvalin@example.org";
inline constexpr const char* kDefaultQuotesSiteName = "stooq.com";

struct ReportSettings {
    std::string ReportContactAddress = kDefaultReportContactAddress;
    std::string QuotesSiteName = kDefaultQuotesSiteName;
};

}  // namespace korvalin
