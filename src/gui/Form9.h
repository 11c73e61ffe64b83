#pragma once
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;

namespace korvalin::gui {

// The list of the currently applied split factors, in a fixed-pitch font.
class Form9 : public QWidget {
    Q_OBJECT
public:
    // `submenu` is repainted when the window closes; the window belongs to `owner`.
    Form9(QWidget* owner, QWidget* submenu);
    // Shows the list (lines ended with CR LF).
    void ShowList(const std::string& listText);

private:
    QPlainTextEdit* text1_ = nullptr;
    QPointer<QWidget> submenu_;
};

inline constexpr const char* kForm9Caption = "Korvalin - current splits coeficients viewing.";

}  // namespace korvalin::gui
