#pragma once
// Everything the engine needs from a person or a screen. The Qt windows, the console front
// end and the tests each implement it.
#include <optional>
#include <string>
#include <vector>

namespace korvalin {

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A modal message box with an OK button.
    virtual void MessageBox(const std::string& text, const std::string& title) = 0;
    // A failure report (the fatal error report, a run-time error); a message box with an
    // OK button in the windows, standard error on the console.
    virtual void ErrorBox(const std::string& text, const std::string& title) { MessageBox(text, title); }
    // A modal text input box; nullopt when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) = 0;
    // The modal file-open dialog; filter as in ParseFileFilter. Empty text when cancelled.
    virtual std::string ChooseFile(const std::string& title, const std::string& filter) = 0;
    // The modal file-save dialog (the file may be new; replacing one is confirmed there).
    // Empty text when cancelled, and in a front end without such a dialog.
    virtual std::string ChooseSaveFile(const std::string& /*title*/, const std::string& /*filter*/) { return {}; }
    virtual void Beep() = 0;
    // The caption of the main window (long operations show what they work on).
    virtual void SetCaption(const std::string& caption) = 0;
    // Puts a value 0..100 on the progress bar and makes it visible.
    virtual void SetProgress(float value) = 0;
    // The busy (hourglass) pointer on or off.
    virtual void SetBusy(bool busy) = 0;
    // Lets pending window events run (repaint, input).
    virtual void ProcessEvents() = 0;
    // Starts a program without waiting for it and without a shell: each argument reaches
    // it as it is (blanks and quotes included). False when it could not be started.
    virtual bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& workingDir) = 0;
};

// Titles of message boxes.
inline constexpr const char* kAppTitle = "Korvalin v2.0";
inline constexpr const char* kWarningTitle = "Warning message.";

}  // namespace korvalin
