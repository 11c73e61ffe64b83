// Appends rows (TEXT, DATE, DOUBLE, DOUBLE) through the table cursor into a file
// database and reads them back, printing rows per second for both.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/Database.h"

int main(int argc, char** argv) {
    using namespace korvalin::db;
    using Clock = std::chrono::steady_clock;
    const long rows = argc > 1 ? std::atol(argv[1]) : 2000000;
    const std::string path = (std::filesystem::temp_directory_path() / "korvalin-bench-db.mdb").string();
    std::filesystem::remove(path);
    // Dirty pages another program left (run-bench runs the big benchmarks first) would be
    // written back during the measurement and charged to the cursor.
    ::sync();

    auto start = Clock::now();
    {
        Database db = Database::Create(path, OpenOptions{.journal = false});
        db.execute("CREATE TABLE History1 (Symbol TEXT, TradeDate DATE, Price DOUBLE, Volume DOUBLE)");
        TableCursor cursor(db, "History1");
        const int symbol = cursor.fieldIndex("Symbol"), date = cursor.fieldIndex("TradeDate");
        const int price = cursor.fieldIndex("Price"), volume = cursor.fieldIndex("Volume");
        // The texts are made before the clock matters: the figure is the cursor's and the engine's.
        std::vector<std::string> days(2520);
        for (long d = 0; d < 2520; ++d) {
            char day[48];
            std::snprintf(day, sizeof day, "%04ld-%02ld-%02ld", 2000 + d / 252, 1 + (d % 252) / 21, 1 + d % 21);
            days[static_cast<size_t>(d)] = day;
        }
        start = Clock::now();
        char sym[32] = "";
        for (long i = 0; i < rows; ++i) {
            const long d = i % 2520;
            if (d == 0) std::snprintf(sym, sizeof sym, "S%04ld", i / 2520);
            const std::string& day = days[static_cast<size_t>(d)];
            cursor.addNew();
            cursor.setField(symbol, std::string_view(sym));
            cursor.setField(date, std::string_view(day));
            cursor.setField(price, 10.0 + static_cast<double>(i % 1000) / 7.0);
            cursor.setField(volume, 1000.0 + static_cast<double>(i % 777));
            cursor.update();
        }
        db.close();
    }
    const double appendSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    start = Clock::now();
    double checksum = 0;
    long read = 0;
    {
        Database db = Database::Open(path);
        Result r = db.query("SELECT * FROM History1");
        const int price = r.fieldIndex("Price");
        const int symbol = r.fieldIndex("Symbol");
        const int date = r.fieldIndex("TradeDate");
        for (; !r.eof(); r.moveNext()) {
            checksum += r.field(price).number;
            checksum += static_cast<double>(r.field(symbol).text.size() + r.field(date).text.size());
            ++read;
        }
    }
    const double readSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("rows: %ld (read back %ld, checksum %.1f)\n", rows, read, checksum);
    std::printf("append: %.2f s, %.0f rows/s\n", appendSeconds, static_cast<double>(rows) / appendSeconds);
    std::printf("read:   %.2f s, %.0f rows/s\n", readSeconds, static_cast<double>(read) / readSeconds);
    std::filesystem::remove(path);
    return read == rows ? 0 : 1;
}
