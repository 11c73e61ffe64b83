#include "gui/WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace korvalin::gui {

namespace {

// The left or top edge of a span of `size` centred on `centre`, kept inside [low, high]; a
// span longer than the room starts at `low`, so that its title bar stays reachable.
int KeptOn(int centre, int size, int low, int high) {
    const int start = centre - size / 2;
    return std::max(low, std::min(start, high - size + 1));
}

}  // namespace

void ShowOverOwner(QWidget* window) {
    const bool opening = !window->isVisible();
    window->show();
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (opening && owner && owner->isVisible()) {
        // Placed once shown: the size then includes what the layout needs and the frame
        // the window system gave it (move() places the frame).
        const QSize size = window->frameGeometry().size();
        const QRect over = owner->frameGeometry();
        QScreen* screen = owner->screen();
        const QRect room = screen ? screen->availableGeometry() : over;
        window->move(KeptOn(over.center().x(), size.width(), room.left(), room.right()),
                     KeptOn(over.center().y(), size.height(), room.top(), room.bottom()));
    }
    window->raise();
    window->activateWindow();
}

int TitleWidth(const QWidget* window, const QString& title) {
    QFont font = window->font();
    font.setBold(true);
    const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // The icon and three buttons, each about as wide as the bar is high, and the margins.
    return QFontMetrics(font).horizontalAdvance(title) + 4 * std::max(bar, 20) + 16;
}

QWidget* WindowInUse(QWidget* fallback) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    // A modal dialog not yet active (the window system activates it later) is in use all the same.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal()) return w;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
    return fallback;
}

}  // namespace korvalin::gui
