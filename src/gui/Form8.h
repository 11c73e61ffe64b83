#pragma once
#include <QWidget>

class QLineEdit;
class QRadioButton;

namespace korvalin {
struct Session;
}

namespace korvalin::gui {

class Form5;

// The select historical data dialog: where the historical data are (one text file, a
// directory of text files, a database with History1) or which History.mdb to analyse.
// Closing it (by "Return to main menu" or the close box) derives the paths.
class Form8 : public QWidget {
    Q_OBJECT
public:
    Form8(Session& session, Form5& menu);

    // Refreshes the displays of the dialog and of the main menu from the session state.
    void DefineTextData();
    // Checks the option of the session's data structure, and only that one.
    void ShowStructure();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Closes the column dialogs: a choice made here ends the one they were made for.
    void CloseColumnDialogs();

    Session& session_;
    Form5& menu_;
    QRadioButton* options_[3] = {};
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
};

inline constexpr const char* kForm8Caption = "Korvalin - select historical data dialog";

}  // namespace korvalin::gui
