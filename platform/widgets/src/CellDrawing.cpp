/*
 * Draws centred text in a grid cell. When an overlay's area meets the cell, it first paints the
 * overlay's picture or dot, clipped to the cell, and outlines the text in the fill colour.
 */
#include "plat/CellDrawing.h"
#include "plat/Colors.h"

#include <QPainter>

namespace plat {

void DrawCellText(QPainter& p, const QRect& cell, const QString& text, const QColor& ink, const QColor& fill,
                  const CellPicture* over)
{
    if (over) {
        const QSize size = over->picture.isNull() ? QSize(over->dotSize, over->dotSize)
                                                  : over->picture.deviceIndependentSize().toSize();
        // The area is centred on the point: a 9-pixel dot at (50,50) covers (46,46) to (54,54).
        const QRect area(over->centre - QPoint(size.width() / 2, size.height() / 2), size);
        if (area.intersects(cell)) {
            // save/restore keeps the clip, brush and antialiasing confined to the overlay, so the
            // final ink text is drawn unclipped.
            p.save();
            p.setClipRect(cell);
            if (!over->picture.isNull()) {
                p.drawPixmap(area.topLeft(), over->picture);
            } else {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(FromTColor(kBlack));
                p.setBrush(FromTColor(kRed));
                p.drawEllipse(over->centre, over->dotSize / 2, over->dotSize / 2);
            }
            p.setPen(fill);
            // Drawing the text one pixel off in each of four directions, in the fill colour, makes
            // the halo that the ink text then sits on.
            for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
                p.drawText(cell.translated(d), Qt::AlignCenter, text);
            p.restore();
        }
    }
    p.setPen(ink);
    p.drawText(cell, Qt::AlignCenter, text);
}

} // namespace plat
