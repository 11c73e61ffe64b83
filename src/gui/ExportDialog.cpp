/*
 * Builds the dialog that collects the choices of an export and turns them into an ExportRequest;
 * it writes no file itself. The constructor fills the widgets from the session: results folder,
 * regional decimal sign and exportable tables. From then on the widgets alone hold the choices,
 * and Request() reads them afresh at each call. A change of the decimal sign may also move the
 * separator, so that the two do not clash.
 */
#include "gui/ExportDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/Session.h"

namespace korvalin::gui {

namespace {
// The comparison is by content, exact and case-sensitive, since one side is a std::string.
bool IsHistoryTable(const std::string& name) {
    for (const char* t : commands::kExportHistoryTables)
        if (name == t) return true;
    return false;
}
}  // namespace

ExportTablesDialog::ExportTablesDialog(const Session& s, QWidget* owner) : QDialog(owner) {
    setObjectName("ExportTablesDialog");
    setWindowTitle(kExportTablesCaption);

    // The folder name is appended as it is, so ResultsDir must already end with a path separator.
    folder_ = new QLineEdit(QString::fromStdString(s.ResultsDir + kExportFolderName), this);
    folder_->setObjectName("ExportFolder");
    // Room for a usual path, shown from its start (a line edit shows the end it was typed to).
    folder_->setMinimumWidth(folder_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
    folder_->setCursorPosition(0);
    connect(folder_, &QLineEdit::textChanged, folder_, [this](const QString& text) { folder_->setToolTip(text); });
    // The first text was set before the connection above existed, so its tooltip is set directly.
    folder_->setToolTip(folder_->text());
    auto* browse = new QPushButton("Browse…", this);
    browse->setObjectName("ExportBrowse");
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, kExportChooseFolderTitle, folder_->text());
        // The chooser returns an empty string when cancelled; the folder entered before then
        // stays.
        if (!chosen.isEmpty()) {
            folder_->setText(chosen);
            folder_->setCursorPosition(0);
        }
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);

    separator_ = new QComboBox(this);
    separator_->setObjectName("ExportSeparator");
    // Each entry carries its character as an int, which Request() casts back. The order matters
    // too: the semicolon must stay at index 1, which is selected by number below and in
    // OnDecimalChanged().
    separator_->addItem("Comma ( , )", QVariant(int(',')));
    separator_->addItem("Semicolon ( ; )", QVariant(int(';')));
    separator_->addItem("Tab", QVariant(int('\t')));
    decimal_ = new QComboBox(this);
    decimal_->setObjectName("ExportDecimal");
    decimal_->addItem("Point ( . )", QVariant(int('.')));
    decimal_->addItem("Comma ( , )", QVariant(int(',')));
    const bool comma = s.Regional.decimalSeparator == ',';
    // A decimal ',' selects index 1 in both boxes, giving comma and semicolon; any other sign
    // selects index 0, giving point and comma. Both are set before the signal is connected, so
    // OnDecimalChanged() does not run here.
    decimal_->setCurrentIndex(comma ? 1 : 0);
    separator_->setCurrentIndex(comma ? 1 : 0);
    connect(decimal_, &QComboBox::currentIndexChanged, this, [this] { OnDecimalChanged(); });

    tables_ = new QListWidget(this);
    tables_->setObjectName("ExportTables");
    for (const std::string& name : commands::ExportableTables(s)) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), tables_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // History tables start unticked but can still be ticked; the others start ticked.
        item->setCheckState(IsHistoryTable(name) ? Qt::Unchecked : Qt::Checked);
    }

    auto* buttons = new QDialogButtonBox(this);
    auto* exportButton = buttons->addButton("Export", QDialogButtonBox::AcceptRole);
    exportButton->setObjectName("ExportButton");
    exportButton->setDefault(true);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("ExportCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow("Folder:", folderRow);
    form->addRow("Separator:", separator_);
    form->addRow("Decimal sign:", decimal_);
    form->addRow("Tables:", tables_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// With ',' as separator, choosing the decimal comma moves the separator to ';'. A tab or semicolon
// is left alone, and going back to the point does not restore the comma.
void ExportTablesDialog::OnDecimalChanged() {
    // The comma cannot be both; the semicolon is what decimal-comma spreadsheets expect.
    if (decimal_->currentData().toInt() == ',' && separator_->currentData().toInt() == ',')
        separator_->setCurrentIndex(1);
}

// The tables come in list order, ticked ones only; with none ticked the vector is empty. The
// folder is passed on as typed, without a check here.
commands::ExportRequest ExportTablesDialog::Request() const {
    commands::ExportRequest request;
    request.folder = folder_->text().toStdString();
    request.format.separator = static_cast<char>(separator_->currentData().toInt());
    request.format.decimal = static_cast<char>(decimal_->currentData().toInt());
    for (int i = 0; i < tables_->count(); ++i)
        if (tables_->item(i)->checkState() == Qt::Checked)
            request.tables.push_back(tables_->item(i)->text().toStdString());
    return request;
}

}  // namespace korvalin::gui
