/*
 * Creates one TCorrectionGrid for each entry of tables::GridTable(). The paint, key and
 * double-click callbacks of each grid go to shared handlers here, keyed by the GridId each lambda
 * captures. Cell texts, edit targets and double-click actions come from the tables rules over the
 * TStreamDati. This code chooses colours and fonts and runs an edit in order: the host's dialog,
 * stopping the data timer, repainting the window, applying the edit, restarting the timer. Tracked
 * is read at paint time to mark the live column or cell. The named grid pointers and the macro
 * handlers lead to the same grids and the same paths.
 */
#include "CorrectionGrids.h"

#include "complib/numbers/NumberText.h"
#include "datamodule/core/iodata.h"
#include "plat/CellDrawing.h"
#include "plat/Colors.h"
#include "plat/KeyChar.h"
#include "plat/ScreenCursor.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cmath>

using tables::GridId;

namespace {

const QColor kGrey() { return plat::FromTColor(plat::kGrey); }
const QColor kLightGrey() { return plat::FromTColor(plat::kLightGrey); }
const QColor kLightYellow() { return plat::FromTColor(plat::kLightYellow); }
const QColor kBlue() { return plat::FromTColor(plat::kBlue); }
const QColor kWindow() { return plat::FromTColor(plat::kSystemWindow); }

enum class Align { Centre, Right };

// An invalid fill, such as a default QColor, means no fill, so the background the grid already
// painted stays. Right-aligned text keeps a 4-pixel right margin.
void paintCell(QPainter& p, const QRect& rect, const QColor& fill, const QColor& ink, const QString& s, Align a)
{
    if (fill.isValid())
        p.fillRect(rect, fill);
    p.setPen(ink);
    if (a == Align::Centre)
        p.drawText(rect, Qt::AlignCenter, s);
    else
        p.drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, s);
}

} // namespace

TCorrectionGrids::TCorrectionGrids(TStreamDati& data, TablesHost host,
                                   const std::function<QWidget*(tables::Page)>& pageOf, QObject* owner)
    : QObject(owner), data_(data), host_(std::move(host))
{
    for (const auto& spec : tables::GridTable()) {
        // A grid gets its page as parent when pageOf gives one; a grid left without a parent is
        // deleted by the destructor.
        auto* g = new TCorrectionGrid(pageOf ? pageOf(spec.page) : nullptr);
        g->setObjectName(QString::fromLatin1(spec.name));
        // The row count comes from the data module, so the Variatore grid starts with 6 rows when
        // the MAP axis is present.
        g->SetLayout(tables::RowCount(data_, spec.id), spec.cols, spec.fixedRows, spec.fixedCols);
        const GridId id = spec.id;
        g->OnDrawCell = [this, id](int c, int r, const QRect& rect, int state) { drawCell(id, c, r, rect, state); };
        g->OnKeyPress = [this, id](int& key) { keyPress(id, key); };
        g->OnDblClick = [this, id] { dblClick(id); };
        // The lambda captures the grid itself because the host's key rule works per grid. It
        // returns false when the host has no rule, so the grid's own navigation runs.
        g->OnKeyDown = [this, g](int key, Qt::KeyboardModifiers m) {
            return host_.DrawGridKKeyDown && host_.DrawGridKKeyDown(g, key, m);
        };
        // grids_ is indexed by the GridId value, and Grid() reads it back the same way.
        grids_[static_cast<std::size_t>(id)] = g;
    }
    DrawGridPressDiff = Grid(GridId::PressDiff);
    DrawGridTempGas = Grid(GridId::TempGas);
    DrawGridTempRid = Grid(GridId::TempRid);
    DrawGridEmissioni = Grid(GridId::Emissioni);
    DrawGridAnticipo = Grid(GridId::Anticipo);
    DrawGridVariatore = Grid(GridId::Variatore);
    DrawPressPassaggio = Grid(GridId::PressPassaggio);
    DrawDelayGasTemp = Grid(GridId::DelayGasTemp);
}

TCorrectionGrids::~TCorrectionGrids()
{
    // Grids without a page are ours.
    for (auto* g : grids_)
        if (g && !g->parent())
            delete g;
}

void TCorrectionGrids::UpdateVariatorLayout()
{
    const auto& spec = tables::GridSpecOf(GridId::Variatore);
    // The layout is redone only when the row count changes, because SetLayout resets the current
    // cell and the selection. The repaint after it always runs, so new values show.
    if (DrawGridVariatore->RowCount() != tables::RowCount(data_, GridId::Variatore))
        DrawGridVariatore->SetLayout(tables::RowCount(data_, GridId::Variatore), spec.cols, spec.fixedRows,
                                     spec.fixedCols);
    DrawGridVariatore->update();
}

// A grid counts as active while it has keyboard focus. Marked cells are drawn grey only then.
bool TCorrectionGrids::active(const TCorrectionGrid* g) const { return g->hasFocus(); }

QString TCorrectionGrids::text(GridId id, int col, int row) const
{
    // Without a host text function, every numbered text shows as empty.
    const tables::TextFn fallback = [](int) { return QString(); };
    return tables::CellText(data_, id, col, row, host_.Text ? host_.Text : fallback, complib::DecimalSeparator());
}

void TCorrectionGrids::drawCell(GridId id, int c, int r, const QRect& rect, int state)
{
    TCorrectionGrid* g = Grid(id);
    QPainter* canvas = g->Canvas();
    // There is no painter when a handler is called outside a paint pass, for example through the
    // public ...DrawCell methods, so nothing is drawn.
    if (!canvas)
        return;
    QPainter& p = *canvas;
    const QString s = text(id, c, r);
    const bool marked = (state & (TCorrectionGrid::Focused | TCorrectionGrid::Selected)) != 0;
    const bool isActive = active(g);
    const QColor black = plat::FromTColor(plat::kBlack);
    const QColor ink = g->palette().color(QPalette::WindowText);
    // -1 when nothing is tracked; no column compares equal to it, so no header cell is darkened.
    const int tracked = tables::TrackedColumn(id, Tracked);

    switch (id) {
    case GridId::PressDiff:
    case GridId::PressPassaggio:
        // Row 0 holds the axis, darker on the tracked column. Marked cells are grey while the grid
        // has focus and take the grid's Color otherwise. Other cells keep the background already
        // painted.
        if (r == 0)
            paintCell(p, rect, c == tracked ? kGrey() : kLightGrey(), black, s, Align::Centre);
        else if (marked)
            paintCell(p, rect, isActive ? kGrey() : g->Color, black, s, Align::Centre);
        else
            paintCell(p, rect, {}, ink, s, Align::Centre);
        return;
    case GridId::TempGas:
    case GridId::TempRid:
        if (r == 0)
            paintCell(p, rect, c == tracked ? kGrey() : kLightGrey(), black, s, Align::Right);
        else if (marked && isActive)
            paintCell(p, rect, kGrey(), g->Color, s, Align::Centre);
        else
            paintCell(p, rect, g->Color, ink, s, Align::Centre);
        return;
    case GridId::Emissioni:
    case GridId::Anticipo: {
        // The screen height comes from the host, else from the grid's screen, else 768. For 1080
        // the data columns get 1080 * 10 / 817 = 13 points and column 0 gets 1080 * 8 / 817 = 10
        // points.
        const int screen = host_.ScreenHeight > 0 ? host_.ScreenHeight
                                                  : (g->screen() ? g->screen()->geometry().height() : 768);
        QFont f = p.font();
        // The size in points, as the rest of the window's text; a caption
        // wider than its cell takes a smaller one.
        f.setPointSize(std::max(1, screen * (c >= 1 ? 10 : 8) / 817));
        constexpr int kRoom = 2;
        // Shrinks one point at a time until the text plus 2 * kRoom fits in the cell, but not
        // below 6 points.
        while (f.pointSize() > 6 && QFontMetrics(f).horizontalAdvance(s) + 2 * kRoom > rect.width())
            f.setPointSize(f.pointSize() - 1);
        p.setFont(f);
        QColor fill;
        QColor cellInk = ink;
        if (state & TCorrectionGrid::Fixed) {
            fill = kLightGrey();
            cellInk = black;
        } else if (marked) {
            fill = isActive ? kGrey() : kWindow();
            cellInk = black;
        }
        if (fill.isValid())
            p.fillRect(rect, fill);
        // The operating point goes under the value of the cell it stands on.
        const plat::CellPicture dot{emissioniDot_, QPoint(Tracked.OperatingPointX, Tracked.OperatingPointY), 9};
        // The dot shows only on Emissioni, and only when both coordinates are non-zero; a zero
        // coordinate means there is no operating point.
        const bool showsDot = id == GridId::Emissioni && Tracked.OperatingPointX != 0 && Tracked.OperatingPointY != 0;
        plat::DrawCellText(p, rect, s, cellInk, fill.isValid() ? fill : g->Color, showsDot ? &dot : nullptr);
        return;
    }
    case GridId::Variatore:
        // Row 0 and column 0 are headers, so the tracked cell sits one row and one column further
        // on. A negative VariatorColumn means none, and it is tested before the header case.
        if (r == Tracked.VariatorRow + 1 && c == Tracked.VariatorColumn + 1 && Tracked.VariatorColumn >= 0)
            paintCell(p, rect, kBlue(), black, s, Align::Right);
        else if (r == 0 || c == 0)
            paintCell(p, rect, kLightGrey(), black, s, Align::Right);
        else if (marked)
            paintCell(p, rect, isActive ? kGrey() : kWindow(), black, s, Align::Right);
        else
            paintCell(p, rect, {}, ink, s, Align::Right);
        return;
    case GridId::DelayGasTemp:
        if (r == 0)
            paintCell(p, rect, kLightGrey(), black, s, Align::Centre);
        else if (r == 2)
            paintCell(p, rect, kLightYellow(), ink, s, Align::Centre);
        else if (marked && isActive)
            paintCell(p, rect, kGrey(), g->Color, s, Align::Centre);
        else
            paintCell(p, rect, {}, ink, s, Align::Centre);
        return;
    }
}

void TCorrectionGrids::editCells(GridId id)
{
    TCorrectionGrid* g = Grid(id);
    const auto setup = tables::EditSetupAt(data_, id, g->Col(), g->Row());
    // A cell with no setup opens no dialog.
    if (!setup)
        return;
    int mode = 0;
    double value = 0;
    int result = 0;
    // Real values get the real dialog and the others the integer one. Without the matching host
    // callback, nothing happens.
    if (setup->real) {
        if (!host_.EditReal)
            return;
        value = setup->prefill;
        result = host_.EditReal(&value, &mode);
    } else {
        if (!host_.EditInteger)
            return;
        int v = static_cast<int>(setup->prefill);
        result = host_.EditInteger(&v, &mode);
        value = v;
    }
    // Only OK (1) goes on to write; a cancel leaves the data untouched.
    if (result != 1)
        return;
    {
        // The busy cursor stays for this whole block, so it is gone before the function returns.
        plat::ScopedScreenCursor busy;
        if (host_.StopTimerDati)
            host_.StopTimerDati();
        if (host_.RepaintWindow)
            host_.RepaintWindow();
        // The current cell and the selection both go in. The press-difference bounds callback runs
        // after each press-difference axis point that is written.
        tables::ApplyEdit(data_, id, g->Col(), g->Row(), g->Selection(), value, mode, host_.BuildPressDiffCellBounds);
        g->update();
        if (host_.StartTimerDati)
            host_.StartTimerDati();
    }
}

void TCorrectionGrids::keyPress(GridId id, int& key)
{
    // Only Enter starts an edit; every other character is ignored.
    if (key == plat::kEnter)
        editCells(id);
}

void TCorrectionGrids::dblClick(GridId id)
{
    TCorrectionGrid* g = Grid(id);
    int c = -1, r = -1;
    // Uses the position stored at the last press. A point outside the grid gives -1, which the
    // click rule turns into no action.
    g->MouseToCell(g->LastMouse(), c, r);
    switch (tables::DoubleClickAction(id, c, r)) {
    case tables::ClickAction::Edit:
        editCells(id);
        break;
    case tables::ClickAction::CellCentres:
        // Shows the cell-centres dialog, then rebuilds the emission cell bounds and repaints, so
        // the changes show at once.
        if (host_.ShowCentriCelle)
            host_.ShowCentriCelle();
        if (host_.BuildEmissionCellBounds)
            host_.BuildEmissionCellBounds();
        g->update();
        break;
    case tables::ClickAction::Nothing:
        break;
    }
}

// Gives each grid its three named handlers, all of which forward to the shared private handlers
// with that grid's GridId.
#define QZ_GRID_HANDLERS(Name, Id)                                                                       \
    void TCorrectionGrids::Name##DrawCell(int col, int row, const QRect& rect, int state)                \
    {                                                                                                    \
        drawCell(GridId::Id, col, row, rect, state);                                                     \
    }                                                                                                    \
    void TCorrectionGrids::Name##KeyPress(int& key) { keyPress(GridId::Id, key); }                       \
    void TCorrectionGrids::Name##DblClick() { dblClick(GridId::Id); }

QZ_GRID_HANDLERS(DrawGridPressDiff, PressDiff)
QZ_GRID_HANDLERS(DrawGridTempGas, TempGas)
QZ_GRID_HANDLERS(DrawGridTempRid, TempRid)
QZ_GRID_HANDLERS(DrawGridEmissioni, Emissioni)
QZ_GRID_HANDLERS(DrawGridAnticipo, Anticipo)
QZ_GRID_HANDLERS(DrawGridVariatore, Variatore)
QZ_GRID_HANDLERS(DrawPressPassaggio, PressPassaggio)
QZ_GRID_HANDLERS(DrawDelayGasTemp, DelayGasTemp)
