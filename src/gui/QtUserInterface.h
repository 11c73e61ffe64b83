#pragma once
// The user interface of the windows: Qt message boxes, input box, file dialog, beep, and
// the main menu's caption and progress bar, and programs started beside the windows.
#include <QPointer>

#include "shell/UserInterface.h"

class QProgressBar;
class QWidget;

namespace korvalin::gui {

class QtUserInterface : public UserInterface {
public:
    // The main window that owns the dialogs, the caption and the progress bar.
    void Attach(QWidget* mainWindow, QProgressBar* progressBar);

    void MessageBox(const std::string& text, const std::string& title) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
    std::string ChooseFile(const std::string& title, const std::string& filter) override;
    std::string ChooseSaveFile(const std::string& title, const std::string& filter) override;
    void Beep() override;
    void SetCaption(const std::string& caption) override;
    void SetProgress(float value) override;
    void SetBusy(bool busy) override;
    void ProcessEvents() override;
    bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingDir) override;

private:
    // The open dialog (an existing file) or the save dialog (any name); empty when cancelled.
    std::string RunFileDialog(const std::string& title, const std::string& filter, bool save);
    QPointer<QWidget> mainWindow_;
    QPointer<QProgressBar> progressBar_;
    bool busy_ = false;
};

// The Qt name filters ("EXE files (*.exe)") of a filter text "description|pattern|...".
QStringList QtNameFilters(const std::string& filter);

}  // namespace korvalin::gui
