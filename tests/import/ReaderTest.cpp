/*
 * Checks the steps that turn an import text file into typed fields: reading lines as UTF-8,
 * splitting a line into items, and classing an item as number, date or text. The steps are tested
 * apart, with no test chaining them. A reader is opened first, then ReadNextLine refills
 * CurrentLine, LineLength and LineTooLong until it returns false. ReadLines and Split wrap the
 * reader and the splitter so that tests can compare plain vectors.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "import/ColumnAnalysis.h"
#include "import/LineReader.h"
#include "import/LineSplitter.h"
#include "shell/Errors.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

using test::TempDir;
using namespace std::string_literals;

// Collects lines until ReadNextLine returns false, and also checks that this last call leaves
// CurrentLine empty rather than holding the previous line.
std::vector<std::string> ReadLines(const std::string& path) {
    LineReader reader;
    reader.OpenLineReader(path);
    std::vector<std::string> lines;
    while (reader.ReadNextLine()) lines.push_back(reader.CurrentLine);
    EXPECT_TRUE(reader.CurrentLine.empty());
    return lines;
}

TEST(LineReader, EveryLineEndAndTheLastLineWithoutBreak) {
    TempDir dir;
    const std::vector<std::string> expected = {"a,1", "b,2", "c,3"};
    // All cases must give the same three lines, so empty lines, NULs and the byte order mark have
    // to vanish. The s suffix keeps the NUL bytes, at which a plain literal would be cut when
    // converted to std::string.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"lf", "a,1\nb,2\nc,3\n"},
        {"crlf", "a,1\r\nb,2\r\nc,3\r\n"},
        {"cr", "a,1\rb,2\rc,3\r"},
        {"no final break", "a,1\nb,2\nc,3"},
        {"empty lines and NULs", "\n\r\n\0\0a,1\n\n\nb,2\r\n\r\nc,3\n\n"s},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "a,1\r\nb,2\r\nc,3\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadLines(dir.write("f.csv", c.bytes)), expected) << c.name;
    }
}

TEST(LineReader, LongLinesAreReadWholeAndBytesAreWindows1252) {
    TempDir dir;
    const std::string longLine(1 << 20, 'x');
    const auto lines = ReadLines(dir.write("f.csv", "first\n" + longLine + "\nS\xE9lection,1\n"));
    // ASSERT rather than EXPECT, because the indexing below is only valid with three lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "S\xC3\xA9lection,1");
}

// Beyond the limit only the start of a line is kept: one huge field would otherwise be
// held whole (and copied), several times the size of the file.
TEST(LineReader, ALineBeyondTheLimitKeepsOnlyItsStart) {
    TempDir dir;
    // 303 bytes in the file's one-byte encoding. The expected text below holds only y after the
    // third character, so KeptLength may not exceed 303, where the z filler starts.
    const std::string start = "A,\xE9" + std::string(300, 'y');
    const struct {
        const char* name;
        size_t length;
    } cases[] = {{"one character beyond", LineReader::MaxLineLength + 1},
                 {"a few MiB", 5 * LineReader::MaxLineLength + 7}};
    for (const auto& c : cases) {
        const std::string huge = start + std::string(c.length - start.size(), 'z');
        LineReader reader;
        reader.OpenLineReader(dir.write("f.csv", "first\n" + huge + "\r\nlast,1"));
        std::vector<std::string> lines;
        std::vector<std::uintmax_t> lengths;
        std::vector<bool> tooLong;
        while (reader.ReadNextLine()) {
            lines.push_back(reader.CurrentLine);
            lengths.push_back(reader.LineLength);
            tooLong.push_back(reader.LineTooLong);
        }
        // KeptLength counts characters, not UTF-8 bytes: A, the comma and the accented letter are
        // three characters, leaving KeptLength - 3 for y, although the accented letter takes two
        // bytes.
        EXPECT_EQ(lines, (std::vector<std::string>{"first", "A,\xC3\xA9" + std::string(LineReader::KeptLength - 3, 'y'),
                                                   "last,1"}))
            << c.name;
        // LineLength is the full length in the file without its line break, even when only the
        // start was kept. The line after the huge one must come out whole, so the rest of the huge
        // line has to be skipped.
        EXPECT_EQ(lengths, (std::vector<std::uintmax_t>{5, c.length, 6})) << c.name;
        EXPECT_EQ(tooLong, (std::vector<bool>{false, true, false})) << c.name;
    }
}

TEST(LineReader, AFileGrowingWhileReadEndsWhereItEndedWhenOpened) {
    // As the session log chosen as the import file: each line read appends another.
    TempDir dir;
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line" + std::to_string(i) + "\n";  // several read blocks
    const std::string path = dir.write("growing.txt", text);
    LineReader reader;
    reader.OpenLineReader(path);
    // Opened after the reader, so the appended text lies beyond the end the reader saw when it
    // opened the file.
    std::FILE* appender = std::fopen(path.c_str(), "ab");
    ASSERT_NE(appender, nullptr);
    int lines = 0;
    // The bound of 100000 ends the loop should the reader follow the growing file, which would
    // otherwise never run out of lines.
    while (reader.ReadNextLine() && lines < 100000) {
        ++lines;
        std::fputs("appended\n", appender);
        // Without the flush the appended lines could stay in the stdio buffer, unseen by the
        // reader, and the test would prove nothing.
        std::fflush(appender);
    }
    std::fclose(appender);
    EXPECT_EQ(lines, 20000);
    EXPECT_EQ(reader.CurrentLine, "");
}

TEST(LineReader, EmptyAndMissingFiles) {
    TempDir dir;
    EXPECT_TRUE(ReadLines(dir.write("empty.csv", "")).empty());
    // A byte order mark alone counts as no line, not as one empty line.
    EXPECT_TRUE(ReadLines(dir.write("mark.csv", "\xEF\xBB\xBF")).empty());
    LineReader reader;
    try {
        reader.OpenLineReader(dir.file("missing.csv"));
        FAIL() << "no failure";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), err::FileNotFound);
    }
    // A folder is refused when opened, not at the first read.
    EXPECT_THROW(reader.OpenLineReader(dir.path().string()), FileError);
}

TEST(LineReader, FileStem) {
    // Only the last dot cuts, and a leading dot does not count as the start of an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"ibm.csv", "ibm"}, {"data.2000.txt", "data.2000"}, {"quotes", "quotes"}, {".hidden", ".hidden"}, {"a.", "a"}};
    for (const auto& [name, stem] : cases) EXPECT_EQ(FileStemOf(name), stem) << name;
    EXPECT_EQ(UpperCaseText("ibm \xC3\xA9t\xC3\xA9"), "IBM \xC3\x89T\xC3\x89");
}

std::vector<std::string> Split(const std::string& line, bool* tooMany = nullptr) {
    LineItems items;
    SplitLine(line, "IBM", items);
    if (tooMany) *tooMany = items.TooMany;
    // Slot 0 of Items is skipped: the items stand at 1 to ItemCount, with the symbol passed in
    // coming first.
    return std::vector<std::string>(items.Items.begin() + 1, items.Items.begin() + 1 + items.ItemCount);
}

TEST(SplitLine, FieldsQuotesAndEmptyPieces) {
    using V = std::vector<std::string>;
    // Empty pieces are kept in front or between (",,5" gives two) but dropped at the end. A comma
    // inside paired quotes does not split, while an unpaired quote is removed and protects
    // nothing. Blanks go both outside and inside the quotes.
    const std::pair<std::string, V> cases[] = {
        {"IBM,2024-01-02,\"1,234.50\",100", {"IBM", "IBM", "2024-01-02", "1,234.50", "100"}},
        {"a,b,", {"IBM", "a", "b"}},
        {",,5", {"IBM", "", "", "5"}},
        {"   ", {"IBM"}},
        {"  a  , \" b \" ,c", {"IBM", "a", "b", "c"}},
        {"x,\"unpaired,y", {"IBM", "x", "unpaired", "y"}},
        {"\"O'Brien; DROP TABLE History1;--\",1", {"IBM", "O'Brien; DROP TABLE History1;--", "1"}},
        {"a,\"\"", {"IBM", "a"}},
        // One unquoting per piece, the last piece as every other.
        {"\"\"a\"\",x", {"IBM", "\"a\"", "x"}},
        {"x,\"\"a\"\"", {"IBM", "x", "\"a\""}},
        {"x,\"\"\"", {"IBM", "x", "\""}},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(Split(line), expected) << line;
    EXPECT_EQ(StripQuotes("\"a\""), "a");
    EXPECT_EQ(StripQuotes("\""), "");
    EXPECT_EQ(StripQuotes("a\"b"), "a\"b");
}

TEST(SplitLine, AtMostNineteenFields) {
    // Starts as true so that the first check fails unless the split really clears it.
    bool tooMany = true;
    std::string line = "1";
    for (int i = 2; i <= 19; ++i) line += "," + std::to_string(i);
    EXPECT_EQ(Split(line, &tooMany).size(), 20u);
    EXPECT_FALSE(tooMany);
    // The symbol and 19 fields make 20 items; a twentieth field is dropped and only raises the
    // flag.
    EXPECT_EQ(Split(line + ",20", &tooMany).size(), 20u);
    EXPECT_TRUE(tooMany);
}

TEST(ClassifyItem, NumbersDatesAndTexts) {
    const RegionalSettings us{};
    const RegionalSettings de = *RegionalSettings::Named("de_DE");
    // The regional settings decide the separators: "1,234.5" is a US number, but "1,23" is text
    // because its group has two digits. Eight bare digits are a number, not a date, and 13/13/2024
    // fits no month.
    const struct {
        const char* text;
        const RegionalSettings* rs;
        int type;
    } cases[] = {
        {"20240102", &us, kTypeNum},    {"-1.5e3", &us, kTypeNum},      {"1,234.5", &us, kTypeNum},
        {"1.234,5", &de, kTypeNum},     {"+7", &us, kTypeNum},          {"2024-01-02", &us, kTypeDate},
        {"1/2/2024", &us, kTypeDate},   {"02.01.2024", &de, kTypeDate}, {"Jan 2 2024", &us, kTypeDate},
        {"2-Jan-2024", &us, kTypeDate}, {"13/13/2024", &us, kTypeText}, {"IBM", &us, kTypeText},
        {"", &us, kTypeText},           {"1,23", &us, kTypeText},       {"A1", &us, kTypeText},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyItem(c.text, *c.rs), c.type) << c.text;
    double n = 0;
    DateTime d;
    EXPECT_EQ(ClassifyItem("1.234,5", de, &n), kTypeNum);
    // 1234.5 is exact in binary, so plain equality is enough.
    EXPECT_EQ(n, 1234.5);
    EXPECT_EQ(ClassifyItem("Jan 2 2024", us, nullptr, &d), kTypeDate);
    EXPECT_EQ(d.ToIso(), "2024-01-02");
}

}  // namespace
}  // namespace korvalin
