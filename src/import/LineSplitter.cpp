#include "import/LineSplitter.h"

namespace korvalin {

std::string_view TrimBlanks(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ') ++a;
    while (b > a && text[b - 1] == ' ') --b;
    return text.substr(a, b - a);
}

std::string_view StripQuotes(std::string_view text) {
    if (!text.empty() && text.front() == '"') text.remove_prefix(1);
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return text;
}

void SplitLine(std::string_view line, const std::string& upperStem, LineItems& items) {
    items.Items[1].assign(upperStem);
    items.ItemCount = 1;
    items.TooMany = false;
    auto clean = [](std::string_view piece) { return TrimBlanks(StripQuotes(TrimBlanks(piece))); };
    // Adds a piece already trimmed and unquoted.
    auto add = [&](std::string_view item) {
        if (items.ItemCount == kMaxImportColumns) {
            items.TooMany = true;
            return;
        }
        items.Items[static_cast<size_t>(++items.ItemCount)].assign(item);
    };
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // The text up to the closing quote is masked; an unpaired quote masks nothing.
            const size_t close = line.find('"', i + 1);
            if (close != std::string_view::npos) i = close;
        } else if (c == ',') {
            add(clean(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The piece after the last comma counts only when it is not empty.
    const std::string_view last = clean(line.substr(start));
    if (!last.empty()) add(last);
}

}  // namespace korvalin
