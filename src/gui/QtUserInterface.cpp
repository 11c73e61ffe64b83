#include "gui/QtUserInterface.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QWidget>

#include <cmath>

#include "shell/ChooseFile.h"
#include "viewing/ResultsViewing.h"

namespace korvalin::gui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QStringList QtNameFilters(const std::string& filter) {
    QStringList out;
    for (const auto& f : ParseFileFilter(filter)) {
        QStringList patterns;
        // "*.*" means every file in these filters; Qt would take it for names with a dot
        // and hide the files without an extension.
        for (const auto& p : f.patterns) patterns << (p == "*.*" ? QString("*") : Q(p));
        const QString joined = patterns.join(' ');
        QString description = Q(f.description).trimmed();
        // Qt reads the patterns from the parentheses at the end of the description.
        if (!description.endsWith(")")) description += " (" + joined + ")";
        else {
            const auto open = description.lastIndexOf('(');
            description = description.left(open).trimmed() + " (" + joined + ")";
        }
        out << description;
    }
    return out;
}

void QtUserInterface::Attach(QWidget* mainWindow, QProgressBar* progressBar) {
    mainWindow_ = mainWindow;
    progressBar_ = progressBar;
}

void QtUserInterface::MessageBox(const std::string& text, const std::string& title) {
    const bool wasBusy = busy_;
    if (wasBusy) QApplication::restoreOverrideCursor();
    QMessageBox box(QMessageBox::NoIcon, Q(title), Q(text), QMessageBox::Ok, mainWindow_);
    box.exec();
    if (wasBusy) QApplication::setOverrideCursor(Qt::WaitCursor);
}

std::optional<std::string> QtUserInterface::InputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& defaultText) {
    bool ok = false;
    const QString answer = QInputDialog::getText(mainWindow_, Q(title), Q(prompt), QLineEdit::Normal, Q(defaultText), &ok);
    if (!ok) return std::nullopt;
    return answer.toStdString();
}

std::string QtUserInterface::ChooseFile(const std::string& title, const std::string& filter) {
    const QStringList filters = QtNameFilters(filter);
    QFileDialog dialog(mainWindow_, Q(title), QDir::currentPath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
}

void QtUserInterface::Beep() { QApplication::beep(); }

void QtUserInterface::SetCaption(const std::string& caption) {
    if (mainWindow_) mainWindow_->setWindowTitle(Q(caption));
}

void QtUserInterface::SetProgress(float value) {
    if (!progressBar_) return;
    progressBar_->setValue(static_cast<int>(std::lround(value)));
    progressBar_->setVisible(true);
}

void QtUserInterface::SetBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void QtUserInterface::ProcessEvents() { QCoreApplication::processEvents(); }

bool QtUserInterface::StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string& workingDir) {
    return StartDetachedProgram(program, arguments, workingDir);
}

}  // namespace korvalin::gui
