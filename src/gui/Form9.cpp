#include "gui/Form9.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvalin::gui {

Form9::Form9(QWidget* owner, QWidget* submenu) : QWidget(owner, Qt::Window), submenu_(submenu) {
    setObjectName("Form9");
    setWindowTitle(kForm9Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    text1_ = new QPlainTextEdit(this);
    text1_->setObjectName("Text1");
    text1_->setReadOnly(true);
    text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A fixed-pitch font, so that the columns of the list line up.
    QFont font(kListFontFamily);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    text1_->setFont(font);
    auto* quit = new QPushButton("Quit", this);
    quit->setObjectName("Command1");
    connect(quit, &QPushButton::clicked, this, [this] {
        close();
        if (submenu_) submenu_->update();
    });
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
