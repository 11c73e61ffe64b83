#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "commands/ExportCommands.h"

class QComboBox;
class QLineEdit;
class QListWidget;

namespace korvalin {
struct Session;
}

namespace korvalin::gui {

// The caption of the entry beside "View results" and of its window.
inline constexpr const char* kExportTablesCaption = "Export tables as CSV…";
inline constexpr const char* kExportChooseFolderTitle = "Folder of the CSV files";
// The closing message: the number of files, this text and the folder.
inline constexpr const char* kExportDoneMiddle = " tables exported as CSV files to ";
inline constexpr const char* kExportNoTableText = "Choose at least one table to export, please!";

// The choices of an export: the folder (with a folder chooser), the separator and the
// decimal sign (by default those of the user's locale: the semicolon and the comma under a
// decimal comma) and the tables (those of the results chosen, the history's offered).
class ExportTablesDialog : public QDialog {
    Q_OBJECT
public:
    ExportTablesDialog(const Session& s, QWidget* owner);
    // The request the choices make.
    commands::ExportRequest Request() const;

private:
    void OnDecimalChanged();

    QLineEdit* folder_ = nullptr;
    QComboBox* separator_ = nullptr;
    QComboBox* decimal_ = nullptr;
    QListWidget* tables_ = nullptr;
};

}  // namespace korvalin::gui
