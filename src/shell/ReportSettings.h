#pragma once
// The two texts of the results report that belong to whoever distributes the program:
// the contact address of its program line and the quotes web site it recommends. The
// defaults stand unless the environment names others (KORVALIN_CONTACT_ADDRESS,
// KORVALIN_QUOTES_SITE), read at the start of a session.
#include <string>

namespace korvalin {

inline constexpr const char* kDefaultReportContactAddress = "korvalin@example.org";
inline constexpr const char* kDefaultQuotesSiteName = "stooq.com";

inline constexpr const char* kContactAddressVariable = "KORVALIN_CONTACT_ADDRESS";
inline constexpr const char* kQuotesSiteVariable = "KORVALIN_QUOTES_SITE";

struct ReportSettings {
    std::string ReportContactAddress = kDefaultReportContactAddress;
    std::string QuotesSiteName = kDefaultQuotesSiteName;
};

// The defaults, with each one the environment names in its place (an empty value counts
// as none).
ReportSettings ReportSettingsFromEnvironment();

}  // namespace korvalin
