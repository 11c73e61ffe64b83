#pragma once
// Enter and Escape in the program's windows, which are not QDialogs and so have neither.
class QPushButton;
class QWidget;

namespace korvalin::gui {

// Gives `window` a default button pressed by Enter and a cancel button pressed by Escape
// (either may be null). They act on keys the widget with the focus leaves unused: an entry
// field passes Enter on, a cell being edited keeps it; a push button with the focus takes
// Enter itself.
void SetDialogKeys(QWidget* window, QPushButton* defaultButton, QPushButton* cancelButton);

}  // namespace korvalin::gui
