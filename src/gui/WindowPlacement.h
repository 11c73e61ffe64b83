#pragma once
// Where the windows and the boxes open: over the main menu, on the screen, and owned by the
// window in use so that closing a box hands the focus back to it.
class QWidget;

namespace korvalin::gui {

// Shows `window` and brings it forward. A window not yet shown opens centred over the window
// of its parent (the main menu), moved as little as needed to lie on that screen; one that
// is open keeps the place the user gave it.
void ShowOverOwner(QWidget* window);

// The window a box or file dialog belongs to: an open modal dialog, else the active window
// of the program, else `fallback` (the main menu).
QWidget* WindowInUse(QWidget* fallback);

}  // namespace korvalin::gui
