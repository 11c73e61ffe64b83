#include "gui/Form10.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "commands/FolderLocking.h"
#include "commands/SplitsCommands.h"
#include "gui/DialogKeys.h"
#include "gui/Form5.h"
#include "history/HistorySchema.h"
#include "shell/ChooseFile.h"
#include "shell/Failures.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"

namespace korvalin::gui {

namespace {

const char* const kColumnNames[splits::kEventsColumnCount] = {history::kSymbol, history::kTradeDate,
                                                              history::kSplitsCoef};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// ---------------------------------------------------------------- SplitsEventsModel

SplitsEventsModel::SplitsEventsModel(Session& session, const std::string& databasePath)
    : session_(session), table_(databasePath, session.Regional), rows_(table_.ReadRows()) {}

void SplitsEventsModel::Reload(const std::string& databasePath) {
    // The grid left open while another History.mdb was selected would go on showing, and
    // taking the edits into, the one selected before.
    if (databasePath != table_.path()) table_ = splits::SplitsEventsTable(databasePath, session_.Regional);
    // Coming back to the grid mostly finds the table as it was. The rows then stay, and with
    // them the selection and the current cell: a reset dropped both, and "Delete rows" took
    // the first row, where the current cell had moved.
    auto read = table_.ReadChanged(rows_);
    if (!read) return;
    beginResetModel();
    rows_ = std::move(*read);
    endResetModel();
}

bool SplitsEventsModel::LockFolder(std::optional<FolderLock>& lock) {
    // An edit under another run's import or estimation would be lost with the file it
    // rebuilds, or be mixed into the table it rewrites.
    commands::Outcome outcome;
    bool taken = false;
    if (!RunUnguarded(session_, [&] {
            taken = commands::LockDataFolder(commands::FolderOf(table_.path()), commands::kEditSplitsCommandName, lock,
                                             outcome);
        }))
        return false;
    if (!taken) ShowWarning(session_, outcome.warning);
    return taken;
}

void SplitsEventsModel::ReadAgain() {
    ShowWarning(session_, splits::kEventsChangedText);
    RunUnguarded(session_, [this] { Reload(); });
}

int SplitsEventsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}
int SplitsEventsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : splits::kEventsColumnCount;
}

QVariant SplitsEventsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return Q(table_.ShownText(rows_[static_cast<size_t>(index.row())], index.column()));
}

QVariant SplitsEventsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < splits::kEventsColumnCount ? QString(kColumnNames[section]) : QVariant();
    if (section >= 0 && section < rowCount() && rows_[static_cast<size_t>(section)].isNew()) return QString("*");
    return section + 1;
}

Qt::ItemFlags SplitsEventsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool SplitsEventsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount()) return false;
    const size_t r = static_cast<size_t>(index.row());
    std::optional<FolderLock> lock;
    if (!LockFolder(lock)) return false;
    splits::CellEdit edit;
    if (!RunUnguarded(session_,
                      [&] { edit = table_.SetCell(rows_[r], index.column(), value.toString().toStdString()); }))
        return false;
    switch (edit.outcome) {
        case splits::CellEdit::Outcome::Ignored:
            return false;
        case splits::CellEdit::Outcome::Kept:
            return true;
        case splits::CellEdit::Outcome::Refused:
            ShowWarning(session_, edit.message);
            return false;
        case splits::CellEdit::Outcome::Changed:
            ReadAgain();
            return false;
        case splits::CellEdit::Outcome::Stored:
            break;
    }
    const bool inserted = rows_[r].isNew() && !edit.row.isNew();
    rows_[r] = std::move(edit.row);
    if (inserted) emit headerDataChanged(Qt::Vertical, index.row(), index.row());
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), splits::kEventsColumnCount - 1));
    return true;
}

bool SplitsEventsModel::RemoveRowSet(const std::set<int>& rows) {
    std::vector<splits::EventsRow> doomed;
    for (int r : rows) {
        if (r < 0 || r >= rowCount()) return false;
        doomed.push_back(rows_[static_cast<size_t>(r)]);
    }
    if (doomed.empty()) return false;
    std::optional<FolderLock> lock;
    if (!LockFolder(lock)) return false;
    splits::EventEdit edit;
    if (!RunUnguarded(session_, [&] { edit = table_.DeleteRows(doomed); })) return false;
    if (edit.refused) {
        ReadAgain();
        return false;
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        beginRemoveRows({}, *it, *it);
        rows_.erase(rows_.begin() + *it);
        endRemoveRows();
    }
    return true;
}

bool SplitsEventsModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
    std::set<int> rows;
    for (int r = row; r < row + count; ++r) rows.insert(r);
    return RemoveRowSet(rows);
}

int SplitsEventsModel::AddRow() {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].isNew()) return static_cast<int>(i);
    const int r = rowCount();
    beginInsertRows({}, r, r);
    rows_.push_back(splits::EventsRow{});
    endInsertRows();
    return r;
}

bool SplitsEventsModel::HasIncompleteRow() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const splits::EventsRow& r) { return r.isNew(); });
}

// ---------------------------------------------------------------- Form10

Form10::Form10(Session& session, QWidget* owner, QWidget* submenu)
    : QWidget(owner, Qt::Window), session_(session), submenu_(submenu) {
    setObjectName("Form10");
    setWindowTitle(kForm10Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    model_ = new SplitsEventsModel(session, session.HistoryDbPath);
    model_->setParent(this);
    model_->setObjectName("Data1");
    // An operation may rewrite the table (an estimation) or build the file afresh (an
    // import) while its progress lets this window be used.
    if ((menu_ = qobject_cast<Form5*>(owner))) {
        connect(menu_, &Form5::busyChanged, this, [this](bool busy) {
            setEnabled(!busy);
            if (!busy && isVisible()) ReloadOrClose();
        });
    }

    auto* caption = new QLabel(kGridCaption, this);
    caption->setObjectName("DBGrid1Caption");
    caption->setAlignment(Qt::AlignCenter);
    grid_ = new QTableView(this);
    grid_->setObjectName("DBGrid1");
    grid_->setModel(model_);
    grid_->horizontalHeader()->setVisible(true);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* add = new QPushButton("Add row", this);
    add->setObjectName("AddRow");
    connect(add, &QPushButton::clicked, this, [this] {
        const int r = model_->AddRow();
        grid_->setCurrentIndex(model_->index(r, 0));
        grid_->edit(model_->index(r, 0));
    });
    auto* remove = new QPushButton("Delete rows", this);
    remove->setObjectName("DeleteRows");
    connect(remove, &QPushButton::clicked, this, &Form10::DeleteSelectedRows);
    auto* del = new QShortcut(QKeySequence::Delete, grid_);
    connect(del, &QShortcut::activated, this, &Form10::DeleteSelectedRows);
    auto* load = new QPushButton(kLoadListCaption, this);
    load->setObjectName("LoadList");
    connect(load, &QPushButton::clicked, this, &Form10::LoadList);
    auto* save = new QPushButton(kSaveListCaption, this);
    save->setObjectName("SaveList");
    connect(save, &QPushButton::clicked, this, &Form10::SaveList);
    auto* quit = new QPushButton("Quit", this);
    quit->setObjectName("Command1");
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // A cell being edited keeps Enter and Escape (they end or undo the edit).
    // Escape closes the grid; Enter is left to the grid (it moves between and confirms cells).
    SetDialogKeys(this, nullptr, quit);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(560, 480);
}

void Form10::Reload() {
    // The grid left open while another History.mdb was selected would go on showing, and
    // taking the edits into, the one selected before. No path is selected while the data
    // selection window is open: the grid stays on its database meanwhile.
    if (session_.HistoryDbPath.empty())
        model_->Reload();
    else
        model_->Reload(session_.HistoryDbPath);
}

void Form10::DeleteSelectedRows() {
    std::set<int> rows;
    // Only rows shown selected: the current cell alone may be one the person never chose (after
    // the rows were read anew it moves to the first row).
    for (const QModelIndex& i : grid_->selectionModel()->selectedIndexes()) rows.insert(i.row());
    if (!rows.empty()) model_->RemoveRowSet(rows);
}

void Form10::LoadList() {
    const std::string list = ChooseFile(session_, kLoadListTitle, kListFileFilter);
    if (list.empty()) return;
    // Into the History.mdb the grid shows once it has followed the selection.
    if (!RunUnguarded(session_, [this] { Reload(); })) return;
    commands::SplitsListImport r;
    const auto load = [&] { r = commands::ImportSplitsEventsList(session_, {model_->path(), list}); };
    const bool ran = RunUnguarded(session_, load);
    if (ran && r.refused())
        ShowWarning(session_, r.figures.refused.empty()
                                  ? r.warning
                                  : commands::SplitsListRefusedText(r.figures, false, kShownListRefusals));
    ReloadOrClose();
}

void Form10::SaveList() {
    const std::string list = session_.ui.ChooseSaveFile(kSaveListTitle, kListFileFilter);
    session_.ui.ProcessEvents();
    if (list.empty()) return;
    commands::SplitsListExport r;
    const auto save = [&] { r = commands::ExportSplitsEventsList(session_, {model_->path(), list}); };
    if (RunUnguarded(session_, save) && r.refused())
        ShowWarning(session_, r.warning);
}

void Form10::ReloadOrClose() {
    // A failure cannot leave an event handler: it is shown, and a grid whose table is gone
    // closes.
    if (!RunUnguarded(session_, [this] { Reload(); }))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void Form10::changeEvent(QEvent* event) {
    // Another command may have rewritten the table meanwhile (a new estimation). While an
    // operation runs the table is read once it has ended.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !(menu_ && menu_->busy())) ReloadOrClose();
    QWidget::changeEvent(event);
}

void Form10::closeEvent(QCloseEvent* event) {
    if (model_->HasIncompleteRow()) ShowWarning(session_, kIncompleteRowText);
    if (submenu_) submenu_->update();
    event->accept();
}

}  // namespace korvalin::gui
