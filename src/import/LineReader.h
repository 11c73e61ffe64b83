#pragma once
// Reads a delimited text file line by line. Bytes become characters one for one through
// Windows-1252; lines are handed out as UTF-8.
//
// A line ends at a line feed, a carriage return, or the end of the file; carriage
// returns, line feeds and NUL characters before a line are skipped, so empty lines never
// come out. A line is read whole up to MaxLineLength characters; of a longer one only the
// start is kept (LineTooLong), so that one huge field cannot take the memory. A UTF-8 byte order mark at the start of
// the file (spreadsheets write one) is not part of the first line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace korvalin {

class LineReader {
public:
    // Characters read from the file at a time.
    static constexpr size_t BlockLength = 1 << 16;
    // The longest line read whole, and the characters kept of a longer one.
    static constexpr size_t MaxLineLength = 1 << 20;
    static constexpr size_t KeptLength = 200;

    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader() { CloseLineReader(); }

    // Opens the file and sets FileStem; throws FileError when the file is missing or unreadable.
    void OpenLineReader(const std::string& path);
    // Sets CurrentLine to the next line, or to empty text when there is none; returns
    // whether a line was found. Throws FileError on a read failure.
    bool ReadNextLine();
    void CloseLineReader() noexcept;

    std::string CurrentLine;
    // Whether the current line was longer than MaxLineLength (CurrentLine is then its first
    // KeptLength characters), and its length in characters.
    bool LineTooLong = false;
    std::uintmax_t LineLength = 0;
    // The file's name without folder and without the part from its last "." (the whole
    // name when it has no "." after its first character).
    std::string FileStem;

private:
    bool Fill();
    // Sets CurrentLine from the bytes of a line.
    void TakeLine(std::string_view line);
    // Keeps the start of the line beyond the limit at pos_ and reads past its end.
    bool SkipLongLine();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string buffer_;
    size_t pos_ = 0;
    std::uintmax_t unread_ = 0;  // bytes of the file's length at opening not read yet
    bool exhausted_ = true;
    bool atStart_ = false;
};

// The stem rule of FileStem for a file name without folder.
std::string FileStemOf(const std::string& fileName);
// Upper case as the item 1 of every line shows the stem.
std::string UpperCaseText(const std::string& utf8);

}  // namespace korvalin
