#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/Value.h"
#include "shell/RegionalSettings.h"

class QTableView;

namespace korvalin {
struct Session;
}

namespace korvalin::gui {

class Form5;

// The rows of SplitsEvents of one database, read and written through Qt SQL's SQLite
// driver. Every accepted change is written to the table at once; a new row is inserted
// once its symbol, trade date and factor are all given. Typed values are checked: a date
// is parsed under the regional settings and stored as the column's type stores it, a
// factor must be a positive number.
class SplitsEventsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Opens the table; throws a DbError when the file or the table is missing.
    SplitsEventsModel(const std::string& databasePath, RegionalSettings regional,
                      std::function<void(const std::string&)> refuse);
    ~SplitsEventsModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    // Appends an empty new row (at most one at a time) and returns its row number.
    int AddRow();
    // True while a new row is not complete yet and therefore not in the table.
    bool HasIncompleteRow() const;
    // Reads the table again (a new estimation replaces every row); a new row being entered
    // stays. When the file at the path is another one now (a new import), or the path is
    // another one (another History.mdb selected), it is opened afresh; throws a DbError when
    // it is missing or has no table.
    void Reload(const std::string& databasePath);
    void Reload() { Reload(path_); }
    db::TypeCode tradeDateType() const { return tradeDateType_; }

private:
    struct Row {
        qint64 rowid = 0;  // 0: a new row not in the table yet
        QVariant values[3];
        friend bool operator==(const Row&, const Row&) = default;
    };
    QVariant Stored(const QString& text, int column, bool& ok) const;
    QString Shown(const QVariant& value, int column) const;
    // True when the value is shown formatted (and perhaps rounded), not as its own text: a
    // number of a number column, an ISO date of a DATE column.
    bool Formatted(const QVariant& value, int column) const;
    void Fail(const QString& what) const;

    struct FileIdentity {
        std::uint64_t device = 0, inode = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };
    std::optional<FileIdentity> IdentityOfFile() const;
    void Open();
    void Close();

    std::string path_;
    FileIdentity identity_;
    QString connection_;
    RegionalSettings regional_;
    std::function<void(const std::string&)> refuse_;
    db::TypeCode tradeDateType_ = db::TypeCode::Date;
    std::vector<Row> rows_;
};

// The edit window of the split events: a grid over SplitsEvents of the history database.
class Form10 : public QWidget {
    Q_OBJECT
public:
    // Opens the grid over the database at session.HistoryDbPath (throws when it cannot);
    // `submenu` is repainted when the window closes. While a long operation of the main
    // menu `owner` runs, the window takes no edits; it reads the table again afterwards.
    Form10(Session& session, QWidget* owner, QWidget* submenu);
    SplitsEventsModel* model() const { return model_; }
    // Reads the table again, from the History.mdb selected now.
    void Reload();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void DeleteSelectedRows();
    // Reload, a failure shown; a grid whose table cannot be read closes.
    void ReloadOrClose();

    Session& session_;
    QPointer<Form5> menu_;
    SplitsEventsModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QPointer<QWidget> submenu_;
};

inline constexpr const char* kForm10Caption = "Korvalin - edit splits events";
inline constexpr const char* kGridCaption = "SplitsEvents";
inline constexpr const char* kIncompleteRowText =
    "The new row needs a symbol, a trade date and a split factor; it was not saved.";

}  // namespace korvalin::gui
