/*
 * Routes a command's messages, warnings and progress to two streams and answers its questions from
 * queues filled beforehand. The bar is drawn without a line break, so each method that prints text
 * clears it first. Quiet mode silences captions and the bar, but not messages, warnings or errors.
 */
#include "ConsoleUserInterface.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "shell/TextFile.h"
#include "viewing/ResultsViewing.h"

namespace korvalin::cli {

// The qualified call reaches the outer namespace's function; unqualified, it would find this one
// and recurse without end.
std::string EscapeControlCharacters(const std::string& utf8) {
    return korvalin::EscapeControlCharacters(utf8);
}

ConsoleUserInterface::ConsoleUserInterface(std::ostream& out, std::ostream& err, bool terminal)
    : out_(out), err_(err), terminal_(terminal) {}

// Forgetting the last percentage lets SetProgress redraw the bar after a message even when the
// value has not moved.
void ConsoleUserInterface::ClearBar() {
    if (barShown_) {
        err_ << "\r\033[K";
        barShown_ = false;
        lastPercent_ = -1;
    }
}

void ConsoleUserInterface::MessageBox(const std::string& text, const std::string& title) {
    ClearBar();
    if (title == kWarningTitle) {
        ++warnings_;
        err_ << title << ' ' << EscapeControlCharacters(text) << '\n';
    } else {
        out_ << EscapeControlCharacters(text) << '\n';
        out_.flush();
    }
}

void ConsoleUserInterface::ErrorBox(const std::string& text, const std::string& title) {
    ClearBar();
    // LF CR is rewritten before the escaping, which keeps only LF and CR LF as line breaks.
    std::string oneLine = text;
    // The fatal report separates its heading with LF CR; on a terminal a plain line break reads better.
    for (size_t p; (p = oneLine.find("\n\r")) != std::string::npos;) oneLine.replace(p, 2, "\n");
    err_ << EscapeControlCharacters(oneLine) << '\n';
}

// A queued empty string counts as an answer and does not fall back to the default.
std::optional<std::string> ConsoleUserInterface::InputBox(const std::string& prompt, const std::string& title,
                                                          const std::string& defaultText) {
    if (inputs_.empty()) return defaultText;
    std::string answer = std::move(inputs_.front());
    inputs_.pop_front();
    return answer;
}

std::string ConsoleUserInterface::ChooseFile(const std::string& title, const std::string& filter) {
    if (files_.empty()) return {};
    std::string path = std::move(files_.front());
    files_.pop_front();
    return path;
}

void ConsoleUserInterface::SetCaption(const std::string& caption) {
    if (!terminal_ || quiet_) return;
    ClearBar();
    err_ << EscapeControlCharacters(caption) << '\n';
}

// The value must lie within 0 to 100, since the fill is subtracted from the width: 37.4 rounds to
// 37, giving 14 marks and 26 spaces. An unchanged percentage draws nothing.
void ConsoleUserInterface::SetProgress(float value) {
    if (!terminal_ || quiet_) return;
    const int percent = static_cast<int>(std::lround(value));
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), ' ');
    char line[64];
    std::snprintf(line, sizeof line, "\r[%s] %3d%%", bar.c_str(), percent);
    err_ << line;
    err_.flush();
    barShown_ = true;
}

bool ConsoleUserInterface::StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                                         const std::string& workingDir) {
    return StartDetachedProgram(program, arguments, workingDir);
}

void ConsoleUserInterface::SetBusy(bool busy) {
    if (!busy) ClearBar();
}

}  // namespace korvalin::cli
