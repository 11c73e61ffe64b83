#pragma once
// Writing the program's text files: Windows-1252 bytes, lines ended by CR LF.
#include <cstdio>
#include <string>
#include <string_view>

namespace korvalin {

class TextFileWriter {
public:
    TextFileWriter() = default;
    // Creates or replaces the file; throws FileError when it cannot.
    explicit TextFileWriter(const std::string& path);
    TextFileWriter(TextFileWriter&& other) noexcept;
    TextFileWriter& operator=(TextFileWriter&& other) noexcept;
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;
    ~TextFileWriter();

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    // Writes UTF-8 text converted to Windows-1252, without a line end.
    void write(std::string_view utf8);
    // Writes the text and CR LF.
    void writeLine(std::string_view utf8);
    void flush();
    // Flushes and closes; throws FileError when the data could not be written.
    void close();

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

// The text with its control characters written as escapes ("\x1b", "\u009b"): C0 controls but
// tab and line breaks (LF, CR LF), DEL and the C1 controls, which some terminals obey.
std::string EscapeControlCharacters(const std::string& utf8);

// Reads a whole file as bytes; throws FileError when it cannot.
std::string ReadFileBytes(const std::string& path);

}  // namespace korvalin
