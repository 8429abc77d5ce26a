#pragma once
// Drawing a grid cell's text under which a picture may stand (the operating
// point of a map).
#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace plat {

// A picture centred on a point of a grid: a null picture stands for a red
// dot `dotSize` pixels wide.
struct CellPicture {
    QPixmap picture;
    QPoint centre;
    int dotSize = 9;
};

// The cell's text in `ink`, centred. When `over` reaches into the cell, its
// part inside the cell is drawn first and the text outlined in the cell's
// colour `fill`, so that the value stays readable on it.
void DrawCellText(QPainter& p, const QRect& cell, const QString& text, const QColor& ink, const QColor& fill,
                  const CellPicture* over = nullptr);

} // namespace plat
