#include "shell/SessionLog.h"

#include <ctime>

namespace korvalin {

std::string TimeOfDayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
    return buffer;
}

void SessionLog::Begin(const std::string& path) {
    path_ = path;
    file_ = TextFileWriter(path);
    try {
        WriteTimed(kLogBeginText);
    } catch (...) {
        // A log that takes not even its first line (a full disk) is not kept open: every
        // later line, the end line included, would fail again.
        CloseAbruptly();
        throw;
    }
}

void SessionLog::WriteTimed(const std::string& text) {
    if (!file_.isOpen()) return;
    file_.writeLine("Time: " + TimeOfDayText() + text);
    file_.flush();
}

void SessionLog::WriteLine(const std::string& text) {
    if (!file_.isOpen()) return;
    file_.writeLine(text);
    file_.flush();  // a rejected line or a pseudo split stays on record even if the program dies
}

void SessionLog::End() {
    if (!file_.isOpen()) return;
    try {
        WriteTimed(kLogEndText);
    } catch (...) {
        CloseAbruptly();
        throw;
    }
    file_.close();
}

void SessionLog::CloseAbruptly() noexcept {
    try {
        file_.close();
    } catch (...) {
    }
}

}  // namespace korvalin
