/*
 * Builds the report settings by starting from the defaults and replacing each text whose
 * environment variable is set and not empty; an unset variable leaves its default.
 */
#include "shell/ReportSettings.h"

#include <cstdlib>

namespace korvalin {

namespace {
void TakeFromEnvironment(const char* variable, std::string& value) {
    const char* text = std::getenv(variable);
    if (text && *text) value = text;
}
}  // namespace

ReportSettings ReportSettingsFromEnvironment() {
    ReportSettings settings;
    TakeFromEnvironment(kContactAddressVariable, settings.ReportContactAddress);
    TakeFromEnvironment(kQuotesSiteVariable, settings.QuotesSiteName);
    return settings;
}

}  // namespace korvalin
