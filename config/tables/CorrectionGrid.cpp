/*
 * Draws a grid of equal cells and leaves the content of each cell to the OnDrawCell callback. It
 * keeps a current cell and an anchor, and the two span a rectangular selection. Keys and mouse
 * move the current cell through moveTo, which clamps it into the non-fixed area; Shift or a
 * left-button drag keeps the anchor, so the selection grows. OnKeyDown sees every key first. Enter
 * and single-character keys then go to OnKeyPress, and double-clicks go to OnDblClick. The press
 * position is stored so the owner can map it back to a cell. The painter is reachable through
 * Canvas() only while an OnDrawCell call runs.
 */
#include "CorrectionGrid.h"

#include "plat/Colors.h"
#include "plat/KeyChar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

TCorrectionGrid::TCorrectionGrid(QWidget* parent)
    : QWidget(parent), FixedColor(plat::FromTColor(plat::kLightGrey)), Color(plat::FromTColor(plat::kSystemWindow))
{
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel is painted by the cells.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCorrectionGrid::SetLayout(int rows, int cols, int fixedRows, int fixedCols)
{
    // There is always at least one row and one column. Fixed rows and columns are clamped so that
    // one editable row and column remain: rows 2 with fixedRows 5 gives fixedRows 1.
    rows_ = std::max(rows, 1);
    cols_ = std::max(cols, 1);
    fixedRows_ = std::clamp(fixedRows, 0, rows_ - 1);
    fixedCols_ = std::clamp(fixedCols, 0, cols_ - 1);
    // Puts the current cell and the anchor on the first non-fixed cell, so a selection from the
    // old layout cannot reach past the new size.
    SetCurrent(fixedCols_, fixedRows_);
    updateGeometry();
}

void TCorrectionGrid::SetCurrent(int col, int row)
{
    // Moves the anchor together with the current cell, which shrinks the selection to this one
    // cell.
    col_ = anchorCol_ = std::clamp(col, fixedCols_, cols_ - 1);
    row_ = anchorRow_ = std::clamp(row, fixedRows_, rows_ - 1);
    update();
}

tables::Selection TCorrectionGrid::Selection() const
{
    // Sorts the ends so that left <= right and top <= bottom even when the anchor lies right of or
    // below the current cell.
    return {std::min(col_, anchorCol_), std::min(row_, anchorRow_), std::max(col_, anchorCol_),
            std::max(row_, anchorRow_)};
}

void TCorrectionGrid::SelectRange(int anchorCol, int anchorRow, int col, int row)
{
    // The anchor is set first; moveTo with extend then keeps it and moves only the current cell.
    SetCurrent(anchorCol, anchorRow);
    moveTo(col, row, true);
}

QRect TCorrectionGrid::CellRect(int col, int row) const
{
    // Each cell takes its size plus a one-pixel gap, so column 3 starts at x = 3 *
    // (DefaultColWidth + 1).
    return {col * (DefaultColWidth + 1), row * (DefaultRowHeight + 1), DefaultColWidth, DefaultRowHeight};
}

void TCorrectionGrid::MouseToCell(QPoint p, int& col, int& row) const
{
    // The sign check is needed because integer division truncates toward zero: x = -1 would
    // otherwise give column 0. The gap pixel after a cell counts as part of that cell.
    col = p.x() >= 0 ? p.x() / (DefaultColWidth + 1) : -1;
    row = p.y() >= 0 ? p.y() / (DefaultRowHeight + 1) : -1;
    if (col >= cols_)
        col = -1;
    if (row >= rows_)
        row = -1;
}

QSize TCorrectionGrid::sizeHint() const
{
    return {cols_ * (DefaultColWidth + 1), rows_ * (DefaultRowHeight + 1)};
}

void TCorrectionGrid::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect dirty = e->rect();
    // The Mid fill shows through the one-pixel gaps. It has to be painted here because
    // WA_OpaquePaintEvent stops Qt from clearing the area first.
    p.fillRect(dirty, palette().color(QPalette::Mid));
    const auto sel = Selection();
    // Only the cells the repaint reaches.
    const int firstCol = std::max(0, dirty.left() / (DefaultColWidth + 1));
    const int lastCol = std::min(cols_ - 1, dirty.right() / (DefaultColWidth + 1));
    const int firstRow = std::max(0, dirty.top() / (DefaultRowHeight + 1));
    const int lastRow = std::min(rows_ - 1, dirty.bottom() / (DefaultRowHeight + 1));
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstCol; c <= lastCol; ++c) {
            const QRect cell = CellRect(c, r);
            // Fixed cells get only the Fixed flag, never Selected or Focused.
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            int state = fixed ? Fixed : 0;
            if (!fixed && c >= sel.left && c <= sel.right && r >= sel.top && r <= sel.bottom)
                state |= Selected;
            if (!fixed && c == col_ && r == row_)
                state |= Focused;
            // save and restore stop a font or pen that the handler sets from carrying over to the
            // next cell.
            p.save();
            p.fillRect(cell, fixed ? FixedColor : Color);
            p.setPen(palette().color(QPalette::WindowText));
            // Canvas() gives a painter only during this call and null outside it; the owner's
            // drawCell checks for that null.
            canvas_ = &p;
            if (OnDrawCell)
                OnDrawCell(c, r, cell, state);
            canvas_ = nullptr;
            p.restore();
        }
    }
}

void TCorrectionGrid::moveTo(int col, int row, bool extend)
{
    col_ = std::clamp(col, fixedCols_, cols_ - 1);
    row_ = std::clamp(row, fixedRows_, rows_ - 1);
    if (!extend) {
        anchorCol_ = col_;
        anchorRow_ = row_;
    }
    update();
}

void TCorrectionGrid::keyPressEvent(QKeyEvent* e)
{
    // When OnKeyDown returns true, the key is used up and no navigation happens.
    if (OnKeyDown && OnKeyDown(e->key(), e->modifiers()))
        return;
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Left: moveTo(col_ - 1, row_, extend); return;
    case Qt::Key_Right: moveTo(col_ + 1, row_, extend); return;
    case Qt::Key_Up: moveTo(col_, row_ - 1, extend); return;
    case Qt::Key_Down: moveTo(col_, row_ + 1, extend); return;
    // Home goes to the first non-fixed column and End to the last column; the row does not change.
    case Qt::Key_Home: moveTo(fixedCols_, row_, extend); return;
    case Qt::Key_End: moveTo(cols_ - 1, row_, extend); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The key is passed by reference as plat::kEnter, but its value is not read back after the
        // call.
        int key = plat::kEnter;
        if (OnKeyPress)
            OnKeyPress(key);
        return;
    }
    default:
        break;
    }
    const QString t = e->text();
    // Only keys that produce exactly one character reach OnKeyPress. All other keys, and every key
    // when no handler is set, go to QWidget.
    if (t.size() == 1 && OnKeyPress) {
        int key = t.at(0).unicode();
        OnKeyPress(key);
        return;
    }
    QWidget::keyPressEvent(e);
}

void TCorrectionGrid::mousePressEvent(QMouseEvent* e)
{
    // The position is stored for every button, before the left-button check; dblClick of the owner
    // maps it back to a cell.
    lastMouse_ = e->position().toPoint();
    if (e->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    int c = 0, r = 0;
    MouseToCell(lastMouse_, c, r);
    // A click on a fixed cell, or outside the grid (-1), leaves the current cell where it is.
    if (c >= fixedCols_ && r >= fixedRows_)
        moveTo(c, r, e->modifiers() & Qt::ShiftModifier);
}

void TCorrectionGrid::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    int c = 0, r = 0;
    MouseToCell(e->position().toPoint(), c, r);
    if (c >= fixedCols_ && r >= fixedRows_)
        moveTo(c, r, true);
}

void TCorrectionGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    lastMouse_ = e->position().toPoint();
    if (e->button() == Qt::LeftButton && OnDblClick)
        OnDblClick();
}
