#pragma once
// Shared pieces of the quote generators: a portable random number generator (the same
// numbers on every machine and compiler, unlike the standard distributions), weekday
// calendars, ticker names and buffered line output.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvalin::tools {

// splitmix64: tiny, fast, and the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform whole number in [0, n).
    long Below(long n) { return static_cast<long>(Uniform() * static_cast<double>(n)); }
    // Standard normal (Box-Muller, one value per call).
    double Normal() {
        double u = Uniform();
        while (u <= 0.0) u = Uniform();
        const double v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    std::uint64_t state_;
};

struct CivilDate {
    int year, month, day;
};

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
inline long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
inline CivilDate CivilFromDays(long z) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// `count` consecutive weekdays (Monday to Friday) from the first weekday on or after y-m-d,
// as ISO texts.
inline std::vector<std::string> WeekdayDates(int y, int m, int d, long count) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(count));
    for (long z = DaysFromCivil(y, m, d); static_cast<long>(out.size()) < count; ++z) {
        const long weekday = ((z % 7) + 7 + 3) % 7;  // 0 = Monday (1970-01-01 was a Thursday)
        if (weekday >= 5) continue;
        const CivilDate c = CivilFromDays(z);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", c.year, c.month, c.day);
        out.emplace_back(buffer);
    }
    return out;
}

// A distinct four-letter ticker for each index below 26^4 (a bijection, not in name order).
inline std::string TickerOf(long index) {
    constexpr long kSpace = 26L * 26 * 26 * 26;
    long code = (index * 7919L + 1234L) % kSpace;
    std::string name(4, 'A');
    for (int i = 3; i >= 0; --i) {
        name[static_cast<size_t>(i)] = static_cast<char>('A' + code % 26);
        code /= 26;
    }
    return name;
}

// A price with cents, or with a tenth of a cent below 10.
inline int FormatPrice(char* out, size_t size, double price) {
    return std::snprintf(out, size, price < 10.0 ? "%.3f" : "%.2f", price);
}

// Buffered output of text lines to a file (or standard output for "-").
class LineWriter {
public:
    explicit LineWriter(const std::string& path) {
        file_ = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
        if (!file_) throw std::runtime_error("cannot create " + path);
        buffer_.reserve(kFlushAt + 256);
    }
    ~LineWriter() {
        if (file_) Close();
    }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    void Append(const char* text, size_t n) {
        buffer_.append(text, n);
        if (buffer_.size() >= kFlushAt) Flush();
    }
    void Append(const std::string& text) { Append(text.data(), text.size()); }
    void Close() {
        Flush();
        const bool failed = std::ferror(file_) != 0;
        if (file_ != stdout) std::fclose(file_);
        file_ = nullptr;
        if (failed) throw std::runtime_error("write error");
    }

private:
    static constexpr size_t kFlushAt = 1 << 20;
    void Flush() {
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
            throw std::runtime_error("write error");
        buffer_.clear();
    }
    std::FILE* file_ = nullptr;
    std::string buffer_;
};

}  // namespace korvalin::tools
