#pragma once
#include <QWidget>

#include "import/ColumnAnalysis.h"

class QLineEdit;
class QPlainTextEdit;

namespace korvalin {
struct Session;
}

namespace korvalin::gui {

class Form5;

// The column dialog of the import: shows the preview of the import file with the detected
// column types and asks in which columns the stock name, date, price and volume stand.
// "Ok" with acceptable entries starts the import.
class Form6 : public QWidget {
    Q_OBJECT
public:
    Form6(Session& session, Form5& menu, ColumnAnalysis analysis);

private:
    void OnOk();

    Session& session_;
    Form5& menu_;
    ColumnAnalysis analysis_;
    QPlainTextEdit* text1_ = nullptr;
    QLineEdit* entries_[4] = {};
};

inline constexpr const char* kForm6Caption = "Korvalin - import file(s) structure description";

// Opens the column dialog for the analysis (closing one that is still open).
Form6* OpenColumnDialog(Session& session, Form5& menu, const ColumnAnalysis& analysis);

}  // namespace korvalin::gui
