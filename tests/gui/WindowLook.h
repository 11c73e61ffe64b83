#pragma once
// Checks of how a window looks, read from its rendered picture.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <cstdlib>
#include <string>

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

// The width a title needs in a title bar: its bold text and room for the window's icon and
// buttons.
inline int TitleNeeds(const QWidget* window, const QString& title) {
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + 80;
}

// What a window shows at its size: every caption whole, every wrapped text with the height
// its lines need, and the window as wide as its title needs.
inline void ExpectNothingCut(QWidget* window, const std::string& what) {
    EXPECT_GE(window->width(), TitleNeeds(window, window->windowTitle())) << what;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty()) continue;
        const std::string name = what + " " + label->objectName().toStdString();
        if (label->wordWrap())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
        else
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << name;
        EXPECT_LE(label->mapTo(window, QPoint(0, label->height())).y(), window->height()) << name;
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty()) continue;
        EXPECT_GE(button->width(), button->sizeHint().width()) << what << " " << button->objectName().toStdString();
    }
}

}  // namespace korvalin::test
