/*
 * Draws a check box as a bare indicator square with no text, centred in the widget. The whole
 * widget area toggles it, and focus adds a frame 3 pixels around the square.
 */
#include "plat/SquareCheckBox.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>

namespace plat {

SquareCheckBox::SquareCheckBox(QWidget* parent) : QCheckBox(parent) {}

QRect SquareCheckBox::indicatorRect() const
{
    // Three fifths of the shorter side, rounded down by integer division: a 50x30 widget gives an
    // 18-pixel square at its centre.
    const int side = std::min(width(), height()) * 3 / 5;
    QRect r(0, 0, side, side);
    r.moveCenter(rect().center());
    return r;
}

bool SquareCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void SquareCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = indicatorRect();
    option.text.clear();
    p.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = indicatorRect().adjusted(-3, -3, 3, 3);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace plat
