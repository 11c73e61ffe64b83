/*
 * Gives a plain window the Enter and Escape keys through one event filter. Qt passes a key press
 * no child accepted up to the window, where the filter turns it into a click on a button. The
 * filter is a child of the window and is destroyed with it.
 */
#include "gui/DialogKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace korvalin::gui {

namespace {

// Sees the key presses that reach the window: those its children did not take.
class DialogKeyFilter : public QObject {
public:
    DialogKeyFilter(QWidget* window, QPushButton* defaultButton, QPushButton* cancelButton)
        : QObject(window), window_(window), default_(defaultButton), cancel_(cancelButton) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, so that one is let through; Shift+Enter, for
        // example, is not handled.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto* focused = qobject_cast<QPushButton*>(window_->focusWidget());
            QPushButton* target = focused && focused->window() == window_ ? focused : default_.data();
            return Press(target);
        }
        if (key->key() == Qt::Key_Escape) return Press(cancel_);
        return false;
    }

private:
    static bool Press(QPushButton* button) {
        // The QPointer is null once its button is destroyed. False lets the key go on to the
        // window's own handling.
        if (!button || !button->isVisible() || !button->isEnabled()) return false;
        button->click();
        return true;
    }

    QWidget* window_;
    QPointer<QPushButton> default_;
    QPointer<QPushButton> cancel_;
};

}  // namespace

void SetDialogKeys(QWidget* window, QPushButton* defaultButton, QPushButton* cancelButton) {
    if (defaultButton) defaultButton->setDefault(true);
    window->installEventFilter(new DialogKeyFilter(window, defaultButton, cancelButton));
}

}  // namespace korvalin::gui
