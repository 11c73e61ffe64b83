/*
 * Shows a text list in a window that deletes itself when closed; it opens empty until ShowList
 * fills it, and a later call replaces the text.
 */
#include "gui/DialogKeys.h"
#include "gui/Form9.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/FixedTextView.h"

namespace korvalin::gui {

Form9::Form9(QWidget* owner, QWidget* submenu) : QWidget(owner, Qt::Window), submenu_(submenu) {
    setObjectName("Form9");
    setWindowTitle(kForm9Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    text1_ = MakeFixedTextView(this, "Text1");
    auto* quit = new QPushButton("Quit", this);
    quit->setObjectName("Command1");
    connect(quit, &QPushButton::clicked, this, [this] {
        close();
        // Deletion after close() is deferred, so the member is still readable here; it is null if
        // the submenu was destroyed first.
        if (submenu_) submenu_->update();
    });
    SetDialogKeys(this, quit, quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text1_);
    layout->addWidget(quit);
    resize(640, 480);
}

void Form9::ShowList(const std::string& listText) {
    QString text = QString::fromStdString(listText);
    text.replace("\r\n", "\n");
    text1_->setPlainText(text);
}

}  // namespace korvalin::gui
