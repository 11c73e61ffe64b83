/*
 * Splits a filter text into description and pattern pairs, and hands the file dialog to the
 * session's user interface, which gets the filter text unparsed.
 */
#include "shell/ChooseFile.h"

#include "shell/Session.h"

namespace korvalin {

// Cuts the text at each bar, then takes the parts two by two. A part left without a partner is
// dropped, so an empty text gives no filters.
std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        const auto bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<FileFilter> out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f;
        f.description = parts[i];
        size_t p = 0;
        const std::string& patterns = parts[i + 1];
        while (p <= patterns.size()) {
            const auto semi = patterns.find(';', p);
            std::string one = patterns.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
            // Empty patterns are skipped: "*.csv;;*.txt" gives two.
            if (!one.empty()) f.patterns.push_back(one);
            if (semi == std::string::npos) break;
            p = semi + 1;
        }
        out.push_back(std::move(f));
    }
    return out;
}

std::string ChooseFile(Session& s, const std::string& title, const std::string& filter) {
    std::string path = s.ui.ChooseFile(title, filter);
    s.ui.ProcessEvents();
    return path;
}

}  // namespace korvalin
