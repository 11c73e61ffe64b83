/*
 * Exports a database table as a CSV file that takes its final name only once it is complete.
 * WriteCsv formats the header and the rows into the buffer of a PartFile, which passes it on to a
 * temporary file in large blocks. Its commit() writes the remainder, syncs the file and renames
 * it. An exception before the rename destroys the PartFile uncommitted, and the temporary file is
 * removed with it.
 */
#include "export/TableExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "db/Database.h"
#include "db/Error.h"

namespace korvalin {

namespace {

constexpr const char* kLineEnd = "\r\n";
// The bytes gathered before they go to the file: large writes, little memory.
constexpr std::size_t kWriteBlock = 1 << 20;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// A file written under a temporary name and renamed to its final name by commit(); removed
// when it is destroyed uncommitted (a failure on the way).
class PartFile {
public:
    // The file is tried at most twice: the second attempt follows the removal of a leftover, and
    // if the name is taken again the constructor throws.
    explicit PartFile(std::string path) : path_(std::move(path)), partPath_(path_ + kExportPartSuffix) {
        for (int attempt = 0; attempt < 2 && fd_ < 0; ++attempt) {
            // O_EXCL makes an existing name fail with EEXIST instead of opening what is there,
            // which leads to the check below.
            fd_ = ::open(partPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST || attempt > 0) break;
            // A file left by an export that was cut off; anything else of that name (a link,
            // a folder) is not ours to remove.
            struct stat st {};
            if (::lstat(partPath_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) break;
            ::unlink(partPath_.c_str());
        }
        if (fd_ < 0) throw FileError(err::PathFileAccess, partPath_, ErrnoText(errno));
        // The buffer is tested after whole rows, so it can pass the block size by part of a row;
        // the extra 4096 bytes spare a reallocation unless that row is long.
        buffer_.reserve(kWriteBlock + 4096);
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    // It does not run when the constructor throws, so a link or folder found under the temporary
    // name stays in place. After a successful commit() there is nothing left to close or remove.
    ~PartFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(partPath_.c_str());
    }

    std::string& buffer() { return buffer_; }
    void flushIfFull() {
        if (buffer_.size() >= kWriteBlock) flush();
    }
    // The order matters: the data is on disk before the rename, so a crash cannot leave the final
    // name on a half-written file. The rename replaces an existing file of that name in one step.
    void commit() {
        flush();
        if (::fsync(fd_) != 0) throw FileError(err::DeviceIoError, partPath_, ErrnoText(errno));
        const int fd = fd_;
        // Cleared before the result of close is known, so that the destructor does not close the
        // same descriptor number a second time.
        fd_ = -1;
        if (::close(fd) != 0) throw FileError(err::DeviceIoError, partPath_, ErrnoText(errno));
        if (::rename(partPath_.c_str(), path_.c_str()) != 0)
            throw FileError(err::PathFileAccess, path_, ErrnoText(errno));
        // The temporary name no longer exists from here on. Syncing the folder comes after this,
        // and its failure is not reported.
        committed_ = true;
        // The rename lasts only once the folder is on disk.
        const std::string folder = std::filesystem::path(path_).parent_path().string();
        const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    void flush() {
        const char* p = buffer_.data();
        std::size_t left = buffer_.size();
        // A write may take only part of the bytes, so the loop goes on from where it ended; one
        // interrupted by a signal is repeated.
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw FileError(err::DeviceIoError, partPath_, ErrnoText(errno));
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

    std::string path_;
    std::string partPath_;
    int fd_ = -1;
    bool committed_ = false;
    std::string buffer_;
};

// The test depends on the separator: "1,5" needs quotes in a file separated by commas but none in
// one separated by semicolons.
bool NeedsQuotes(std::string_view field, char separator) {
    for (const char c : field)
        if (c == separator || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}

// A SINGLE value 0.1 comes back as the double 0.10000000149011612; printing it as a float gives
// "0.1", which reads back as the same 32-bit value.
void AppendNumber(std::string& line, double v, bool single, char decimal) {
    char text[64];
    std::to_chars_result end{};
    const float f = static_cast<float>(v);
    // A SINGLE column holds 32-bit values; one that does not (written by hand) keeps its
    // double's digits, so the text is exact either way.
    if (single && std::isfinite(v) && static_cast<double>(f) == v)
        end = std::to_chars(text, text + sizeof text, f);
    else
        end = std::to_chars(text, text + sizeof text, v);
    // std::to_chars writes a point, so another decimal sign is put in afterwards: 2.5 becomes
    // "2,5" for a comma.
    if (decimal != '.')
        for (char* c = text; c != end.ptr; ++c)
            if (*c == '.') *c = decimal;
    line.append(text, end.ptr);
}

void AppendHex(std::string& line, std::string_view bytes) {
    constexpr const char* kDigits = "0123456789ABCDEF";
    for (const char c : bytes) {
        // Unsigned, so that a byte above 127 does not give a negative index: 0xAF is appended as
        // "AF".
        const auto b = static_cast<unsigned char>(c);
        line += kDigits[b >> 4];
        line += kDigits[b & 15];
    }
}

}  // namespace

std::vector<std::string> DatabaseTables(db::Database& db) {
    std::vector<std::string> names;
    // The underscore is escaped because LIKE takes it for any character; unescaped, the pattern
    // would also leave out a table named "sqlitedata".
    db::Result tables = db.query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    for (; !tables.eof(); tables.moveNext()) names.push_back(tables.field(0).asText());
    return names;
}

std::string CsvFilePath(const std::string& folder, const std::string& table) {
    // Slashes, backslashes and control characters become underscores, so table "a/b" gives
    // "a_b.csv" and not a file in a subfolder "a". Bytes above 127 are kept, so UTF-8 names
    // survive.
    std::string name = table;
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    return (std::filesystem::path(folder) / (name + ".csv")).string();
}

// Gives the same text as a REAL value gets in an exported file, since both use AppendNumber.
std::string CsvNumberText(double v, bool single, char decimal) {
    std::string text;
    AppendNumber(text, v, single, decimal);
    return text;
}

void AppendCsvField(std::string& line, std::string_view field, char separator) {
    if (!NeedsQuotes(field, separator)) {
        line.append(field);
        return;
    }
    line += '"';
    // Quotes inside the field are doubled: a"b becomes "a""b".
    for (const char c : field) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

std::int64_t WriteCsv(db::Database& db, const std::string& table, const std::string& path, const CsvFormat& format,
                      const std::function<void()>& onRow) {
    // Prepared before the PartFile is made, so a table that cannot be read leaves no temporary
    // file behind.
    db::Statement rows = db.prepare("SELECT * FROM " + db::QuoteName(table));
    const int columns = rows.columnCount();
    std::vector<bool> single(static_cast<std::size_t>(columns));
    PartFile file(path);
    // Refers to the PartFile's own buffer, which flushing empties in place, so it stays usable for
    // the whole export.
    std::string& out = file.buffer();
    for (int c = 0; c < columns; ++c) {
        const auto declared = rows.columnDeclaredType(c);
        // Looked up once per column for all rows; a column without a declared type counts as not
        // SINGLE.
        single[static_cast<std::size_t>(c)] = declared && db::TypeCodeOfDeclaredType(*declared) == db::TypeCode::Single;
        if (c > 0) out += format.separator;
        AppendCsvField(out, rows.columnName(c), format.separator);
    }
    out += kLineEnd;

    std::int64_t count = 0;
    while (rows.step()) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0) out += format.separator;
            // Chosen for each value and not by the column's type, because SQLite can store
            // different classes in one column.
            switch (rows.columnStorageClass(c)) {
                // Null adds nothing between the separators, and neither does an empty text, so the
                // two look the same in the file.
                case db::StorageClass::Null:
                    break;
                case db::StorageClass::Integer: {
                    // A 64-bit integer takes at most 20 characters, sign included.
                    char text[24];
                    const auto end = std::to_chars(text, text + sizeof text, rows.columnInt(c));
                    out.append(text, end.ptr);
                    break;
                }
                case db::StorageClass::Real:
                    AppendNumber(out, rows.columnDouble(c), single[static_cast<std::size_t>(c)], format.decimal);
                    break;
                case db::StorageClass::Text:
                    AppendCsvField(out, rows.columnTextView(c), format.separator);
                    break;
                case db::StorageClass::Blob:
                    // No table of the program holds one; its bytes as hex digits keep the
                    // line a line.
                    AppendHex(out, rows.columnTextView(c));
                    break;
            }
        }
        out += kLineEnd;
        ++count;
        file.flushIfFull();
        // An exception from the callback ends the export before commit(), leaving a file already
        // at the final path untouched.
        if (onRow) onRow();
    }
    file.commit();
    // Counts the data rows; the header line is not included, so an empty table gives 0 and a file
    // with just the header.
    return count;
}

}  // namespace korvalin
