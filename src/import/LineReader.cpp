#include "import/LineReader.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "shell/Errors.h"
#include "shell/TextCodec.h"

namespace korvalin {

namespace {
bool IsBreak(char c) {
    return c == '\n' || c == '\r';
}
}  // namespace

std::string FileStemOf(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0) return fileName;
    return fileName.substr(0, dot);
}

std::string UpperCaseText(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUpper().toStdString();
}

void LineReader::OpenLineReader(const std::string& path) {
    CloseLineReader();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw FileError(err::FileNotFound, path);
    if (!std::filesystem::is_regular_file(path, ec)) throw FileError(err::PathFileAccess, path);
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) throw FileError(err::PathFileAccess, path, std::strerror(errno));
    path_ = path;
    // Read as long as the file was when opened: a file that grows meanwhile (the session log,
    // which takes a line for each line it rejects, chosen as the import file) would not end.
    const auto size = std::filesystem::file_size(path, ec);
    unread_ = ec ? static_cast<std::uintmax_t>(-1) : size;
    buffer_.clear();
    pos_ = 0;
    exhausted_ = false;
    atStart_ = true;
    CurrentLine.clear();
    FileStem = FileStemOf(std::filesystem::path(path).filename().string());
}

bool LineReader::Fill() {
    if (exhausted_ || !file_) return false;
    if (pos_ > 0) {
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
    const size_t old = buffer_.size();
    const size_t wanted = static_cast<size_t>(std::min<std::uintmax_t>(BlockLength, unread_));
    buffer_.resize(old + wanted);
    const size_t got = wanted == 0 ? 0 : std::fread(buffer_.data() + old, 1, wanted, file_);
    buffer_.resize(old + got);
    unread_ -= got;
    if (got < BlockLength) {
        if (std::ferror(file_)) throw FileError(err::DeviceIoError, path_);
        exhausted_ = true;
    }
    return got > 0;
}

bool LineReader::ReadNextLine() {
    CurrentLine.clear();
    LineTooLong = false;
    LineLength = 0;
    if (!file_) return false;
    if (atStart_) {
        atStart_ = false;
        // Otherwise the mark would become three characters of the first stock name.
        while (buffer_.size() - pos_ < 3 && Fill()) {
        }
        if (buffer_.compare(pos_, 3, "\xEF\xBB\xBF") == 0) pos_ += 3;
    }
    // Skip line breaks and NUL characters before the line.
    for (;;) {
        while (pos_ < buffer_.size() && (IsBreak(buffer_[pos_]) || buffer_[pos_] == '\0')) ++pos_;
        if (pos_ < buffer_.size()) break;
        if (!Fill()) return false;
    }
    size_t searched = pos_;
    size_t end = std::string::npos;
    for (;;) {
        for (size_t i = searched; i < buffer_.size(); ++i) {
            if (IsBreak(buffer_[i])) {
                end = i;
                break;
            }
        }
        if (end != std::string::npos) break;
        if (buffer_.size() - pos_ > MaxLineLength) return SkipLongLine();
        const size_t start = pos_;
        const size_t size = buffer_.size();
        if (!Fill()) {
            end = buffer_.size();  // the last line of a file without a final line break
            break;
        }
        searched = size - start;  // Fill moved the unread text to the front
    }
    const std::string_view line(buffer_.data() + pos_, end - pos_);
    pos_ = end;
    LineLength = line.size();
    LineTooLong = line.size() > MaxLineLength;
    TakeLine(LineTooLong ? line.substr(0, KeptLength) : line);
    return true;
}

void LineReader::TakeLine(std::string_view line) {
    bool ascii = true;
    for (char c : line) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        CurrentLine.assign(line);
    else
        CurrentLine = Cp1252ToUtf8(line);
}

bool LineReader::SkipLongLine() {
    // The start is kept for the log; the rest goes block by block up to the line's end.
    TakeLine(std::string_view(buffer_.data() + pos_, KeptLength));
    LineTooLong = true;
    for (;;) {
        size_t i = pos_;
        while (i < buffer_.size() && !IsBreak(buffer_[i])) ++i;
        LineLength += i - pos_;
        pos_ = i;
        if (i < buffer_.size() || !Fill()) return true;
    }
}

void LineReader::CloseLineReader() noexcept {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    exhausted_ = true;
    buffer_.clear();
    buffer_.shrink_to_fit();
    pos_ = 0;
}

}  // namespace korvalin
