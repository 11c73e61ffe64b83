#include "gui/Form10.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QUuid>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <cmath>
#include <set>

#include "db/Database.h"
#include "db/Error.h"
#include "gui/Form5.h"
#include "import/HistorySchema.h"
#include "shell/Failures.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"
#include "splits/SplitsEventsEdit.h"

namespace korvalin::gui {

namespace {

constexpr int kSymbolColumn = 0, kTradeDateColumn = 1, kFactorColumn = 2;
const char* const kColumnNames[3] = {history::kSymbol, history::kTradeDate, history::kSplitsCoef};

QString Q(const std::string& s) { return QString::fromStdString(s); }

[[noreturn]] void ThrowSqlError(const QSqlError& e, const QString& what) {
    throw DbError(db::SqliteErrorBase + e.nativeErrorCode().toLong(), (e.text() + " (" + what + ")").toStdString());
}

// A factor is a single-precision value and is shown with its seven digits (1.1, not
// 1.10000002384186); a numeric trade date with up to 15.
QString NumberShown(double v, bool single, const RegionalSettings& rs) {
    QString text = single ? QString::number(static_cast<double>(static_cast<float>(v)), 'g', 7) : QString::number(v, 'g', 15);
    if (rs.decimalSeparator != '.') text.replace('.', QChar(rs.decimalSeparator));
    return text;
}

}  // namespace

// ---------------------------------------------------------------- SplitsEventsModel

SplitsEventsModel::SplitsEventsModel(const std::string& databasePath, RegionalSettings regional,
                                     std::function<void(const std::string&)> refuse)
    : path_(databasePath), regional_(std::move(regional)), refuse_(std::move(refuse)) {
    Open();
    Reload();
}

SplitsEventsModel::~SplitsEventsModel() { Close(); }

std::optional<SplitsEventsModel::FileIdentity> SplitsEventsModel::IdentityOfFile() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

void SplitsEventsModel::Close() {
    if (connection_.isEmpty()) return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
}

void SplitsEventsModel::Open() {
    // The driver would create a missing file; a missing database is a failure here.
    const auto identity = IdentityOfFile();
    if (!identity) throw DbError(3024, "Could not find file '" + path_ + "'.");
    connection_ = "SplitsEvents-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection_);
    db.setDatabaseName(Q(path_));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db = QSqlDatabase();
        Close();
        ThrowSqlError(e, Q(path_));
    }
    identity_ = *identity;
    bool found = false;
    {
        QSqlQuery info(db);
        // A file locked by another program fails here: that is not a missing table.
        if (!info.exec("PRAGMA table_info(SplitsEvents)")) {
            const QSqlError e = info.lastError();
            info = QSqlQuery();
            db = QSqlDatabase();
            Close();
            ThrowSqlError(e, "SplitsEvents");
        }
        while (info.next()) {
            found = true;
            if (info.value(1).toString().compare(history::kTradeDate, Qt::CaseInsensitive) == 0)
                tradeDateType_ = db::TypeCodeOfDeclaredType(info.value(2).toString().toStdString());
        }
    }
    if (!found) {
        db = QSqlDatabase();
        Close();
        throw DbError(db::SqliteErrorBase + 1, "no such table: SplitsEvents");
    }
}

void SplitsEventsModel::Reload(const std::string& databasePath) {
    const db::TypeCode typeBefore = tradeDateType_;
    if (databasePath != path_) {
        Close();
        path_ = databasePath;
    }
    // A new import replaces History.mdb by another file: the open connection would go on
    // showing, and taking the edits into, the deleted one.
    if (connection_.isEmpty() || IdentityOfFile() != std::optional<FileIdentity>(identity_)) {
        Close();
        Open();
    }
    std::vector<Row> read;
    QSqlQuery q(QSqlDatabase::database(connection_));
    if (!q.exec("SELECT rowid, Symbol, TradeDate, SplitsCoef FROM SplitsEvents ORDER BY rowid"))
        ThrowSqlError(q.lastError(), "SplitsEvents");
    while (q.next()) {
        Row row;
        row.rowid = q.value(0).toLongLong();
        for (int c = 0; c < 3; ++c) row.values[c] = q.value(c + 1);
        read.push_back(std::move(row));
    }
    for (const Row& r : rows_)
        if (r.rowid == 0) read.push_back(r);
    // Coming back to the grid mostly finds the table as it was. The rows then stay, and with
    // them the selection and the current cell: a reset dropped both, and "Delete rows" took
    // the first row, where the current cell had moved.
    if (tradeDateType_ == typeBefore && read == rows_) return;
    beginResetModel();
    rows_ = std::move(read);
    endResetModel();
}

int SplitsEventsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}
int SplitsEventsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QString SplitsEventsModel::Shown(const QVariant& value, int column) const {
    if (value.isNull()) return {};
    if (column == kFactorColumn || (column == kTradeDateColumn && tradeDateType_ == db::TypeCode::Double)) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok) return NumberShown(v, column == kFactorColumn, regional_);
    }
    if (column == kTradeDateColumn && tradeDateType_ == db::TypeCode::Date) {
        if (const auto d = DateTime::FromIso(value.toString().toStdString())) {
            std::string text = ShortDateText(*d, regional_);
            if (d->hasTime) text += d->ToIso().substr(10);
            return Q(text);
        }
    }
    return value.toString();
}

bool SplitsEventsModel::Formatted(const QVariant& value, int column) const {
    if (value.isNull() || column == kSymbolColumn) return false;
    const int type = value.typeId();
    const bool number = type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int;
    if (column == kFactorColumn) return number;
    switch (tradeDateType_) {
        case db::TypeCode::Date: return type == QMetaType::QString && DateTime::FromIso(value.toString().toStdString());
        case db::TypeCode::Text: return false;
        default: return number;
    }
}

QVariant SplitsEventsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return Shown(rows_[static_cast<size_t>(index.row())].values[index.column()], index.column());
}

QVariant SplitsEventsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section >= 0 && section < 3 ? QString(kColumnNames[section]) : QVariant();
    if (section >= 0 && section < rowCount() && rows_[static_cast<size_t>(section)].rowid == 0) return QString("*");
    return section + 1;
}

Qt::ItemFlags SplitsEventsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void SplitsEventsModel::Fail(const QString& what) const {
    if (refuse_) refuse_(what.toStdString());
}

QVariant SplitsEventsModel::Stored(const QString& text, int column, bool& ok) const {
    ok = true;
    const std::string typed = text.toStdString();
    if (column == kFactorColumn) {
        if (const auto v = splits::ParseSplitFactor(typed, regional_)) return *v;
        ok = false;
        Fail(splits::kFactorRefusedText);
        return {};
    }
    if (column == kTradeDateColumn) {
        const auto v = splits::ParseTradeDate(typed, tradeDateType_, regional_);
        if (!v) {
            ok = false;
            Fail(Q(splits::TradeDateRefusedText(typed, tradeDateType_)));
            return {};
        }
        if (v->isNumber()) return v->number;
        return Q(v->text);
    }
    if (const auto symbol = splits::ParseSymbol(typed)) return Q(*symbol);
    ok = false;
    Fail(splits::kSymbolRefusedText);
    return {};
}

bool SplitsEventsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount()) return false;
    const int column = index.column();
    // An editor left without typing in an empty cell (of a new row) changes nothing.
    const QVariant& old = rows_[static_cast<size_t>(index.row())].values[column];
    if (value.toString().trimmed().isEmpty() && old.isNull()) return false;
    // A cell confirmed as it shows (an editor left without typing) keeps its value: the text is
    // a rounding of it (seven digits of a factor, fifteen of a numeric date, a date without its
    // midnight time), and stored back it changed the factor or matched no History row any more.
    if (Formatted(old, column) && value.toString() == Shown(old, column)) return true;
    bool ok = false;
    // Checked first: a refusal shows a message box, during which the rows may be read again.
    const QVariant stored = Stored(value.toString(), column, ok);
    if (!ok || index.row() >= rowCount()) return false;
    Row& row = rows_[static_cast<size_t>(index.row())];

    QSqlDatabase db = QSqlDatabase::database(connection_);
    QSqlQuery q(db);
    if (row.rowid != 0) {
        q.prepare(QString("UPDATE SplitsEvents SET %1 = ? WHERE rowid = ?").arg(kColumnNames[column]));
        q.addBindValue(stored);
        q.addBindValue(row.rowid);
        if (!q.exec()) {
            Fail(q.lastError().text());
            return false;
        }
        row.values[column] = stored;
    } else {
        row.values[column] = stored;
        const bool complete = !row.values[kSymbolColumn].toString().isEmpty() && !row.values[kTradeDateColumn].isNull() &&
                              !row.values[kFactorColumn].isNull();
        if (complete) {
            q.prepare("INSERT INTO SplitsEvents (Symbol, TradeDate, SplitsCoef) VALUES (?, ?, ?)");
            for (const QVariant& v : row.values) q.addBindValue(v);
            if (!q.exec()) {
                row.values[column] = QVariant();
                Fail(q.lastError().text());
                return false;
            }
            row.rowid = q.lastInsertId().toLongLong();
            emit headerDataChanged(Qt::Vertical, index.row(), index.row());
        }
    }
    emit dataChanged(index, index);
    return true;
}

bool SplitsEventsModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare("DELETE FROM SplitsEvents WHERE rowid = ?");
    for (int r = row + count - 1; r >= row; --r) {
        const qint64 rowid = rows_[static_cast<size_t>(r)].rowid;
        if (rowid != 0) {
            q.addBindValue(rowid);
            if (!q.exec()) {
                Fail(q.lastError().text());
                return false;
            }
        }
        beginRemoveRows({}, r, r);
        rows_.erase(rows_.begin() + r);
        endRemoveRows();
    }
    return true;
}

int SplitsEventsModel::AddRow() {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].rowid == 0) return static_cast<int>(i);
    const int r = rowCount();
    beginInsertRows({}, r, r);
    rows_.push_back(Row{});
    endInsertRows();
    return r;
}

bool SplitsEventsModel::HasIncompleteRow() const {
    for (const Row& r : rows_)
        if (r.rowid == 0) return true;
    return false;
}

// ---------------------------------------------------------------- Form10

Form10::Form10(Session& session, QWidget* owner, QWidget* submenu)
    : QWidget(owner, Qt::Window), session_(session), submenu_(submenu) {
    setObjectName("Form10");
    setWindowTitle(kForm10Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    model_ = new SplitsEventsModel(session.HistoryDbPath, session.Regional,
                                   [this](const std::string& text) { ShowWarning(session_, text); });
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
    auto* quit = new QPushButton("Quit", this);
    quit->setObjectName("Command1");
    connect(quit, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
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
    if (session_.HistoryDbPath.empty()) model_->Reload();
    else model_->Reload(session_.HistoryDbPath);
}

void Form10::DeleteSelectedRows() {
    std::set<int> rows;
    // Only rows shown selected: the current cell alone may be one the person never chose (after
    // the rows were read anew it moves to the first row).
    for (const QModelIndex& i : grid_->selectionModel()->selectedIndexes()) rows.insert(i.row());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (!model_->removeRows(*it, 1)) break;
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
