#pragma once
// Pages laid out as columns of groups, each column stacked on its own, so
// that a tall group in one column leaves no gaps between the groups of the
// other.
#include "config/window/FormConfigParts.h"
#include "config/window/PageWidgets.h"

#include "plat/Shape.h"

#include <QGridLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace cfgwin {

// A column at the top of column col of the page's grid.
inline QVBoxLayout* PageColumn(TFormConfig::Builder& b, int col)
{
    auto* box = new QWidget(b.Page());
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(b.Grid()->verticalSpacing());
    b.Place(box, 0, col, 1, 1, Qt::AlignTop);
    return stack;
}

// A framed group at the bottom of a column; a named one is that shape of the
// window.
inline TFormConfig::Builder::Frame ColumnGroup(TFormConfig::Builder& b, QVBoxLayout* column,
                                               const char* shapeName = nullptr)
{
    plat::Shape* s = b.Shape(shapeName ? shapeName : "", column->parentWidget());
    column->addWidget(s);
    return TFormConfig::Builder::Frame(&b, s);
}

// A frame inside a group that only gathers controls to hide together: no
// outline and no margin of its own, and its controls in the column of the
// group's controls (its rows read as the group's own).
inline void PlainFrame(TFormConfig::Builder::Frame& f)
{
    static_cast<plat::Shape*>(f.Widget())->setPen(Qt::NoPen);
    f.Grid()->setContentsMargins(0, 0, 0, 0);
    QWidget* inner = f.Widget();
    QGridLayout* grid = f.Grid();
    // Once both are laid out, the controls' column is widened to the left
    // until it starts where the group's does (its right edge stays).
    const auto align = [inner, grid] {
        const auto* outer = qobject_cast<const QGridLayout*>(inner->parentWidget()->layout());
        if (!outer || !inner->isVisible())
            return;
        bool controls = false;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            controls = controls || (column == 1 && columnSpan == 1);
        }
        const QRect column = grid->cellRect(0, 1);
        const int room = column.right() + 1 - (outer->cellRect(0, 1).left() - inner->x());
        if (controls && column.isValid() && room > 0 && room != grid->columnMinimumWidth(1))
            grid->setColumnMinimumWidth(1, room);
    };
    OnGeometry(inner, [inner, align] { QTimer::singleShot(0, inner, align); });
}

} // namespace cfgwin
