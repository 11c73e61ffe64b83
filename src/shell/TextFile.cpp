#include "shell/TextFile.h"

#include <utility>

#include "shell/Errors.h"
#include "shell/TextCodec.h"

namespace korvalin {

TextFileWriter::TextFileWriter(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw FileError(err::PathFileAccess, path);
}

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

TextFileWriter::~TextFileWriter() {
    if (file_) std::fclose(file_);
}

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
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) throw FileError(err::DeviceIoError, path);
    return out;
}

}  // namespace korvalin
