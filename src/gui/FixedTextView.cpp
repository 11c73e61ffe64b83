#include "gui/FixedTextView.h"

#include <QFont>
#include <QPlainTextEdit>

namespace korvalin::gui {

namespace {
// Installed with the program (fonts-dejavu-core); Qt falls back to another fixed-pitch font.
constexpr const char* kFixedFontFamily = "DejaVu Sans Mono";
}  // namespace

QPlainTextEdit* MakeFixedTextView(QWidget* parent, const char* objectName) {
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(objectName);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(kFixedFontFamily);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    view->setFont(font);
    return view;
}

}  // namespace korvalin::gui
