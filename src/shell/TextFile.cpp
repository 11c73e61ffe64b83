/*
 * Writes text files in Windows-1252 from UTF-8 input, reads whole files as raw bytes, and makes
 * control characters visible in text. A TextFileWriter owns its handle alone, and a null handle
 * means closed or moved from. I/O failures are thrown as FileError, except in the destructor and
 * in move assignment, which close silently.
 */
#include "shell/TextFile.h"

#include <cstdio>
#include <utility>

#include "shell/Errors.h"
#include "shell/TextCodec.h"

namespace korvalin {

TextFileWriter::TextFileWriter(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw FileError(err::PathFileAccess, path);
}

// Takes the handle and leaves null behind, so that only one of the two writers closes the file.
TextFileWriter::TextFileWriter(TextFileWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_)) {}

TextFileWriter& TextFileWriter::operator=(TextFileWriter&& other) noexcept {
    if (this != &other) {
        if (file_) std::fclose(file_);
        file_ = std::exchange(other.file_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

// A failed close goes unnoticed here; a caller who must know that the data was written calls
// close() first.
TextFileWriter::~TextFileWriter() {
    if (file_) std::fclose(file_);
}

// Each call is converted on its own, so a UTF-8 character must not be split between two calls. As
// output is buffered, a full disk may show only at flush() or close().
void TextFileWriter::write(std::string_view utf8) {
    if (!file_) throw FileError(err::BadFileName, path_, "file not open");
    const std::string bytes = Utf8ToCp1252(utf8);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) throw FileError(err::DeviceIoError, path_);
}

void TextFileWriter::writeLine(std::string_view utf8) {
    write(utf8);
    write("\r\n");
}

void TextFileWriter::flush() {
    if (file_ && std::fflush(file_) != 0) throw FileError(err::DeviceIoError, path_);
}

void TextFileWriter::close() {
    if (!file_) return;
    // The handle is given up before the result is known, because it is invalid after fclose even
    // on failure; otherwise the destructor would close it a second time.
    std::FILE* f = std::exchange(file_, nullptr);
    if (std::fclose(f) != 0) throw FileError(err::DeviceIoError, path_);
}

std::string ReadFileBytes(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw FileError(err::FileNotFound, path);
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    // fread returns 0 at the end and on an error alike; the stream has to be asked which it was
    // before it is closed.
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) throw FileError(err::DeviceIoError, path);
    return out;
}

std::string EscapeControlCharacters(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    char escape[8];
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // A CR counts as a line break only right before LF; a lone one is written as \x0d.
        const bool lineBreak = c == '\n' || (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n');
        if ((c < 0x20 && c != '\t' && !lineBreak) || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(utf8[i + 1]));
            out += escape;
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace korvalin
