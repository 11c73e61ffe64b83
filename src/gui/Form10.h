#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/Value.h"
#include "shell/FolderLock.h"
#include "splits/SplitsEventsTable.h"

class QTableView;

namespace korvalin {
struct Session;
}

namespace korvalin::gui {

class Form5;

// The grid's view of SplitsEvents: the rows as last read, shown and changed through the
// engine's table object, which holds the rules (typed checks, rowid identity, a cell
// confirmed as it shows). Each edit holds the data folder's lock, as the command line's
// does, and is refused while another run holds it. Refusals are shown as warnings,
// failures as run-time errors.
class SplitsEventsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Reads the table; throws a DbError when the file or the table is missing.
    SplitsEventsModel(Session& session, const std::string& databasePath);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    // Deletes the rows of these row numbers from the table and the grid, all or none.
    bool RemoveRowSet(const std::set<int>& rows);
    // Appends an empty new row (at most one at a time) and returns its row number.
    int AddRow();
    // True while a new row is not complete yet and therefore not in the table.
    bool HasIncompleteRow() const;
    // Reads the table again (a new estimation replaces every row); a new row being entered
    // stays. Another path (another History.mdb selected) is opened afresh; throws a DbError
    // when the file is missing or has no table.
    void Reload(const std::string& databasePath);
    void Reload() { Reload(table_.path()); }
    const std::string& path() const { return table_.path(); }
    db::TypeCode tradeDateType() const { return table_.tradeDateType(); }

private:
    // Takes the data folder's lock for one edit into `lock`; false, with the refusal or the
    // failure shown, when another run holds the folder.
    bool LockFolder(std::optional<FolderLock>& lock);
    // The rows read again after the table was found changed under an edit.
    void ReadAgain();

    Session& session_;
    splits::SplitsEventsTable table_;
    std::vector<splits::EventsRow> rows_;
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
    // The list buttons: events added from a list file (all or, when a line is refused, none),
    // and the table written to one.
    void LoadList();
    void SaveList();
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
inline constexpr const char* kLoadListCaption = "Load list…";
inline constexpr const char* kSaveListCaption = "Save list…";
inline constexpr const char* kLoadListTitle = "Load split events from a list.";
inline constexpr const char* kSaveListTitle = "Save the split events as a list.";
inline constexpr const char* kListFileFilter = "Lists (*.csv; *.txt)|*.csv;*.txt|All (*.*)|*.*";
// The refused lines a warning box shows at most; the rest are counted.
inline constexpr size_t kShownListRefusals = 20;
inline constexpr const char* kIncompleteRowText =
    "The new row needs a symbol, a trade date and a split factor; it was not saved.";

}  // namespace korvalin::gui
