#pragma once
// The user interface of the command line: messages on the output stream, warnings and
// failures on the error stream, a progress bar there when it is a terminal. Questions are
// answered from the command line's options (queued answers), never read from the
// terminal, so scripts never hang.
#include <deque>
#include <iosfwd>
#include <string>

#include "shell/UserInterface.h"

namespace korvalin::cli {

// The text with its control characters written as escapes ("\x1b", "\u009b"), so that bytes
// of a data file (ESC sequences) cannot drive the terminal; line breaks (LF, CR LF) and tabs stay.
std::string EscapeControlCharacters(const std::string& utf8);

class ConsoleUserInterface : public UserInterface {
public:
    ConsoleUserInterface(std::ostream& out, std::ostream& err, bool terminal);

    void MessageBox(const std::string& text, const std::string& title) override;
    void ErrorBox(const std::string& text, const std::string& title) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
    std::string ChooseFile(const std::string& title, const std::string& filter) override;
    void Beep() override {}
    void SetCaption(const std::string& caption) override;
    void SetProgress(float value) override;
    void SetBusy(bool busy) override;
    void ProcessEvents() override {}
    bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingDir) override;

    // Answers for the next input boxes and file dialogs, in order. Without an answer an
    // input box takes its default and a file dialog is cancelled.
    void QueueInput(std::string answer) { inputs_.push_back(std::move(answer)); }
    void QueueFile(std::string path) { files_.push_back(std::move(path)); }
    // Number of warnings shown so far (a command that showed one exits with status 1).
    int warnings() const { return warnings_; }
    void setQuiet(bool quiet) { quiet_ = quiet; }

private:
    void ClearBar();

    std::ostream& out_;
    std::ostream& err_;
    std::deque<std::string> inputs_;
    std::deque<std::string> files_;
    bool terminal_ = false;
    bool barShown_ = false;
    bool quiet_ = false;
    int lastPercent_ = -1;
    int warnings_ = 0;
};

}  // namespace korvalin::cli
