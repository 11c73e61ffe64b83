#pragma once
// The read-only text views whose columns must line up (the import preview, the splits
// list): no line wrapping, both scroll bars, a fixed-pitch font.
class QPlainTextEdit;
class QWidget;

namespace korvalin::gui {

// A read-only view named `objectName`, in DejaVu Sans Mono (any fixed-pitch font where
// that is missing).
QPlainTextEdit* MakeFixedTextView(QWidget* parent, const char* objectName);

}  // namespace korvalin::gui
