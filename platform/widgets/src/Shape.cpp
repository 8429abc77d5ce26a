/*
 * Paints a mouse-transparent widget as a plain or rounded rectangle with a pen and a brush. Each
 * setter repaints only when the new value differs from the stored one. Painting insets the outline
 * by half the pen width, so the whole stroke stays inside the widget.
 */
#include "plat/Shape.h"

#include <QPainter>

#include <algorithm>

namespace plat {

Shape::Shape(QWidget* parent) : QWidget(parent), pen_(FromTColor(kBlack), 1), brush_(FromTColor(kWhite))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setKind(Kind kind)
{
    if (kind_ == kind)
        return;
    kind_ = kind;
    update();
}

void Shape::setPen(const QPen& pen)
{
    if (pen_ == pen)
        return;
    pen_ = pen;
    update();
}

void Shape::setBrush(const QBrush& brush)
{
    // The live windows set their colours on every tick: only a change repaints.
    if (brush_ == brush)
        return;
    brush_ = brush;
    update();
}

QRectF Shape::outline() const
{
    const qreal w = pen_.style() == Qt::NoPen ? 0 : pen_.widthF();
    // Half the pen width comes off each side. A 2-pixel pen on a 100x40 widget gives the outline
    // (1,1) to (99,39), 98 by 38. With NoPen nothing is inset.
    return QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
}

qreal Shape::cornerRadius() const
{
    const QRectF r = outline();
    // One eighth of the shorter side of the outline: for a 98x38 outline the radius is 4.75.
    return std::max<qreal>(0, std::min(r.width(), r.height()) / 8);
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, kind_ == Kind::RoundRect);
    QPen pen = pen_;
    // A pen of width zero or less draws no stroke at all here.
    if (pen.widthF() <= 0)
        pen = Qt::NoPen;
    else if (kind_ == Kind::Rectangle)
        pen.setJoinStyle(Qt::MiterJoin); // square corners
    p.setPen(pen);
    p.setBrush(brush_);
    if (kind_ == Kind::RoundRect)
        p.drawRoundedRect(outline(), cornerRadius(), cornerRadius());
    else
        p.drawRect(outline());
}

} // namespace plat
