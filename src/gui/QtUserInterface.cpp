#include "gui/QtUserInterface.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QSpacerItem>
#include <QWidget>
#include <cmath>

#include "gui/WindowPlacement.h"
#include "shell/ChooseFile.h"
#include "viewing/ResultsViewing.h"

namespace korvalin::gui {

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Hands the focus back to the window a box or file dialog belonged to once it has closed;
// left to the window system, it may go to the main menu, which then covers that window.
void GiveBackFocus(const QPointer<QWidget>& owner) {
    if (owner && owner->isVisible()) owner->activateWindow();
}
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
        if (!description.endsWith(")"))
            description += " (" + joined + ")";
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
    // Owned by the window in use, the box opens over it and hands the focus back to it;
    // owned by the main menu, it brought the menu in front of that window when it closed.
    // The owner may be closed while the box lets events run, deleting its children.
    const QPointer<QWidget> owner = WindowInUse(mainWindow_);
    const QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, Q(title), Q(text), QMessageBox::Ok, owner);
    // A box is as wide as its text needs, and the window system cut a longer title ("Wa...
    // ge."): a spacer below the grid keeps it as wide as the title needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(TitleWidth(box, box->windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box->exec();
    delete box.data();
    GiveBackFocus(owner);
    if (wasBusy) QApplication::setOverrideCursor(Qt::WaitCursor);
}

std::optional<std::string> QtUserInterface::InputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& defaultText) {
    const QPointer<QWidget> owner = WindowInUse(mainWindow_);
    const QPointer<QInputDialog> dialog = new QInputDialog(owner);
    dialog->setWindowTitle(Q(title));
    dialog->setLabelText(Q(prompt));
    dialog->setTextValue(Q(defaultText));
    // The title shows whole (see MessageBox). The dialog takes its minimum from its layout,
    // so the entry field is the one made wide enough.
    if (auto* field = dialog->findChild<QLineEdit*>()) {
        const QMargins m = dialog->layout() ? dialog->layout()->contentsMargins() : QMargins();
        field->setMinimumWidth(TitleWidth(dialog, dialog->windowTitle()) - m.left() - m.right());
    }
    const bool ok = dialog->exec() == QDialog::Accepted;
    if (!dialog) return std::nullopt;
    const QString answer = dialog->textValue();
    delete dialog.data();
    GiveBackFocus(owner);
    if (!ok) return std::nullopt;
    return answer.toStdString();
}

std::string QtUserInterface::ChooseFile(const std::string& title, const std::string& filter) {
    return RunFileDialog(title, filter, false);
}

std::string QtUserInterface::ChooseSaveFile(const std::string& title, const std::string& filter) {
    return RunFileDialog(title, filter, true);
}

std::string QtUserInterface::RunFileDialog(const std::string& title, const std::string& filter, bool save) {
    const QStringList filters = QtNameFilters(filter);
    // Owned by the window in use (see MessageBox), which may be closed meanwhile.
    const QPointer<QWidget> owner = WindowInUse(mainWindow_);
    const QPointer<QFileDialog> dialog = new QFileDialog(owner, Q(title), QDir::currentPath());
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters(filters);
    if (!filters.isEmpty()) dialog->selectNameFilter(filters.front());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog) return {};
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    GiveBackFocus(owner);
    if (!accepted || chosen.isEmpty()) return {};
    return QDir::toNativeSeparators(chosen.front()).toStdString();
}

void QtUserInterface::Beep() {
    QApplication::beep();
}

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
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtUserInterface::ProcessEvents() {
    QCoreApplication::processEvents();
}

bool QtUserInterface::StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string& workingDir) {
    return StartDetachedProgram(program, arguments, workingDir);
}

}  // namespace korvalin::gui
