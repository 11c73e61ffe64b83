#include "ConsoleUserInterface.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvalin::cli {

ConsoleUserInterface::ConsoleUserInterface() : terminal_(::isatty(STDERR_FILENO) != 0) {}

void ConsoleUserInterface::ClearBar() {
    if (barShown_) {
        std::fputs("\r\033[K", stderr);
        barShown_ = false;
        lastPercent_ = -1;
    }
}

void ConsoleUserInterface::MessageBox(const std::string& text, const std::string& title) {
    ClearBar();
    if (title == kWarningTitle) {
        ++warnings_;
        std::fprintf(stderr, "%s %s\n", title.c_str(), text.c_str());
    } else {
        std::fprintf(stdout, "%s\n", text.c_str());
        std::fflush(stdout);
    }
}

void ConsoleUserInterface::ErrorBox(const std::string& text, const std::string& title) {
    ClearBar();
    std::string oneLine = text;
    // The fatal report separates its heading with LF CR; on a terminal a plain line break reads better.
    for (size_t p; (p = oneLine.find("\n\r")) != std::string::npos;) oneLine.replace(p, 2, "\n");
    std::fprintf(stderr, "%s\n", oneLine.c_str());
}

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
    std::fprintf(stderr, "%s\n", caption.c_str());
}

void ConsoleUserInterface::SetProgress(float value) {
    if (!terminal_ || quiet_) return;
    const int percent = static_cast<int>(std::lround(value));
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), ' ');
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), percent);
    std::fflush(stderr);
    barShown_ = true;
}

void ConsoleUserInterface::SetBusy(bool busy) {
    if (!busy) ClearBar();
}

void ConsoleUserInterface::EndProgram(int status) {
    ClearBar();
    std::fflush(stdout);
    std::exit(status);
}

}  // namespace korvalin::cli
