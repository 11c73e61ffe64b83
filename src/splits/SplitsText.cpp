/*
 * Turns trade dates and factors into text, choosing the form by the kind of the value. The list
 * texts are padded with blanks first and then cut by CutText, so that columns line up by
 * characters and not by bytes.
 */
#include "splits/SplitsText.h"

#include "db/Value.h"
#include "shell/Format.h"

namespace korvalin::splits {

namespace {
// A date value whose text is not ISO is written as it stands.
std::string DateText(const db::Value& v, const RegionalSettings& rs) {
    if (const auto d = DateTime::FromIso(v.text)) return ShortDateText(*d, rs);
    return v.text;
}
}  // namespace

std::string CutText(const std::string& text, size_t width) {
    size_t chars = 0, end = 0;
    while (end < text.size() && chars < width) {
        // Takes the first byte of a character, then its continuation bytes (10xxxxxx), so a
        // two-byte "é" counts once and is never split.
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        ++chars;
    }
    return text.substr(0, end);
}

std::string PadCut(const std::string& text, size_t width) { return CutText(text + std::string(width, ' '), width); }

std::string LogTradeDateText(const db::Value& tradeDate, const RegionalSettings& rs) {
    switch (tradeDate.kind) {
        case db::ValueKind::Number: return PrintStyleText(tradeDate.number);
        case db::ValueKind::Date: return DateText(tradeDate, rs);
        default: return tradeDate.text;
    }
}

std::string ListTradeDateText(const db::Value& tradeDate, const RegionalSettings& rs) {
    switch (tradeDate.kind) {
        case db::ValueKind::Number:
            // For 45000: a blank and five digits, then seven of the 15 blanks.
            return CutText(ShownNumberText(SignPlaceText(tradeDate.number), rs) + std::string(15, ' '), 13);
        case db::ValueKind::Date: return CutText(DateText(tradeDate, rs) + std::string(11, ' '), 13);
        default: return CutText(tradeDate.text + std::string(11, ' '), 13);
    }
}

std::string ListFactorText(double factor, const RegionalSettings& rs) {
    const float single = static_cast<float>(factor);
    // The sign has its own place, so 1.5 gives " 1.5" and -1.5 gives "-1.5".
    return std::string(1, single < 0 ? '-' : ' ') +
           ShownNumberText(
               db::GeneralNumberText(static_cast<double>(single < 0 ? -single : single), 7, db::LetterCase::Upper), rs);
}

}  // namespace korvalin::splits
