/*
 * Feeds cli::EscapeControlCharacters a table of texts and compares each result exactly with the
 * form expected on the terminal.
 */
#include <gtest/gtest.h>

#include <string>

#include "ConsoleUserInterface.h"

namespace korvalin {
namespace {

TEST(ConsoleText, ControlCharactersAreEscaped) {
    // A CR stays only before an LF: "\r\n" passes through, while a lone or final CR becomes \x0d.
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain text, \xC3\xA9 and \xE2\x82\xAC", "plain text, \xC3\xA9 and \xE2\x82\xAC"},
        {"rows\r\nend\nlast\tcell", "rows\r\nend\nlast\tcell"},
        {"\x1b[2Jclear", "\\x1b[2Jclear"},
        {"bell\x07 back\x08 cr\ronly nul" + std::string(1, '\0') + "\x7f",
         "bell\\x07 back\\x08 cr\\x0donly nul\\x00\\x7f"},
        {"csi \xC2\x9B"
         "31m and nbsp \xC2\xA0",
         "csi \\u009b31m and nbsp \xC2\xA0"},
        {"ends with cr\r", "ends with cr\\x0d"},
    };
    for (const auto& c : cases) EXPECT_EQ(cli::EscapeControlCharacters(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace korvalin
