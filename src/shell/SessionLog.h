#pragma once
// The session log: created afresh at every start, one CR LF line per entry.
#include <string>

#include "shell/TextFile.h"

namespace korvalin {

class SessionLog {
public:
    // Creates (truncates) the log and writes the begin line.
    void Begin(const std::string& path);
    // "Time: " + time of day + text, e.g. WriteTimed(" Import file path: /data/x.txt").
    void WriteTimed(const std::string& text);
    // A line without a time stamp, e.g. "Rejected line: ...".
    void WriteLine(const std::string& text);
    // Writes the end line and closes (normal end of the program).
    void End();
    // Closes without the end line (fatal end).
    void CloseAbruptly() noexcept;
    bool isOpen() const { return file_.isOpen(); }
    const std::string& path() const { return path_; }

private:
    TextFileWriter file_;
    std::string path_;
};

// The time of day as the log writes it ("HH:MM:SS").
std::string TimeOfDayText();

inline constexpr const char* kLogFileName = "TorvaneLog.txt";
inline constexpr const char* kLogBeginText = " Begin of log file.";
inline constexpr const char* kLogEndText = " End of log file.";

}  // namespace korvalin
