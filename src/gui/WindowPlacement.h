#pragma once
// Where the windows and the boxes open: over the main menu, on the screen, and owned by the
// window in use so that closing a box hands the focus back to it.
class QString;
class QWidget;

namespace korvalin::gui {

// Shows `window` and brings it forward. A window not yet shown opens centred over the window
// of its parent (the main menu), moved as little as needed to lie on that screen; one that
// is open keeps the place the user gave it.
void ShowOverOwner(QWidget* window);

// The width a window needs for its title to show whole in the title bar: the caption in
// the title bar's (bold) font, and room for the icon and the window buttons.
int TitleWidth(const QWidget* window, const QString& title);

// The window a box or file dialog belongs to: an open modal dialog, else the active window
// of the program, else `fallback` (the main menu).
QWidget* WindowInUse(QWidget* fallback);

}  // namespace korvalin::gui
