#pragma once
// Checks of how a window looks, read from its rendered picture.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <cstdlib>

namespace korvalin::test {

// The window row (y) of the first line of pixels of `child` that carries text, or -1 when
// the child shows nothing but the window's background.
inline int FirstInkRow(QWidget* window, QWidget* child) {
    const QImage image = window->grab().toImage();
    const QRect r(child->mapTo(window, QPoint(0, 0)), child->size());
    const QColor background = window->palette().color(QPalette::Window);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.lightness() - background.lightness()) > 60) return y;
        }
    return -1;
}

}  // namespace korvalin::test
