/*
 * Draws and edits the map K grid in three views (extended map K, OBD target and the reduced
 * autotaratura correction). Outside the reduced view CellText gives row 0 and column 0 as axis
 * headers; paint walks only the cells a repaint reaches, and fitFont sizes the font from those
 * same texts. Keys and mouse move a current cell and an anchored selection kept inside the data
 * cells. Enter or a double click runs editCells, which asks for a variation and applies it to
 * every data cell of the selection with the data timer stopped, while a header double click opens
 * the breakpoints dialog. Copy and paste move blocks of cell texts through the clipboard, and both
 * edits and pastes keep map K's hidden row a copy of the last shown one.
 */
#include "DrawGridK.h"

#include "FormCentriCelleK.h"
#include "FormModificaMappa.h"
#include "complib/numbers/NumberText.h"
#include "complib/translator/Translator.h"
#include "datamodule/core/iodata.h"
#include "product/constants/BuildConstants.h"
#include "windowkit/WindowText.h"

#include "plat/CellDrawing.h"
#include "plat/Colors.h"
#include "plat/KeyChar.h"
#include "plat/Prompts.h"
#include "plat/ScreenCursor.h"
#include "plat/Services.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

// Fills for header cells, for the current cell and selection of a focused grid, and for the plain
// cells of the OBD target view.
constexpr std::uint32_t kFixedColour = plat::kLightGrey;
constexpr std::uint32_t kActiveColour = plat::kGrey;
constexpr std::uint32_t kObdColour = plat::kCream;
constexpr int kTextCopia = 83;
constexpr int kTextIncolla = 84;
constexpr int kTextPasteSizes = 180; // "Le aree di copia ed incolla hanno dimensioni diverse."
constexpr int kTextContinue = 181;   // "Continuare?"
// The side of the red dot drawn for the operating point without a picture.
constexpr int kDotSide = 10;

// The map-K row that the grid does not show, kept equal to the last shown one.
constexpr int kLastShownRow = 11;
constexpr int kHiddenRow = 12;

} // namespace

// Up on the first data row or Down on the last row, without Shift, hands the focus to the nearest
// enabled, visible, tab-focusable widget with the grid's parent, searching the focus chain
// backwards for Up and forwards for Down. Returns true only when the focus moved; the walk gives
// up at a null, on coming back to the grid, or after 10000 steps.
bool GridKeyDownLeaves(QWidget* grid, int key, Qt::KeyboardModifiers modifiers, int row, int firstDataRow, int rowCount)
{
    if (modifiers & Qt::ShiftModifier)
        return false;
    const bool up = key == Qt::Key_Up && row == firstDataRow;
    const bool down = key == Qt::Key_Down && row == rowCount - 1;
    if (!up && !down)
        return false;
    QWidget* w = grid;
    for (int guard = 0; guard < 10000; ++guard) {
        w = up ? w->previousInFocusChain() : w->nextInFocusChain();
        if (!w || w == grid)
            return false;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window())
            && w->parentWidget() == grid->parentWidget()) {
            w->setFocus(up ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

DrawGridK::DrawGridK(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DrawGridK"));
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel is painted by the cells.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Only the starting font: fitFont changes its point size to suit the view and the cells.
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    f.setPointSize(12);
    setFont(f);

    PopupMenuGrid = new QMenu(this);
    PopupMenuGrid->setObjectName(QStringLiteral("PopupMenuGrid"));
    MenuCopia = PopupMenuGrid->addAction(wkit::Text(kTextCopia), this, &DrawGridK::MenuCopiaTaraturaClick);
    MenuCopia->setObjectName(QStringLiteral("MenuCopia"));
    MenuCopia->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    MenuIncolla = PopupMenuGrid->addAction(wkit::Text(kTextIncolla), this, &DrawGridK::MenuIncollaTaraturaClick);
    MenuIncolla->setObjectName(QStringLiteral("MenuIncolla"));
    MenuIncolla->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    for (QAction* a : {MenuCopia, MenuIncolla}) {
        // The shortcuts act only while the grid itself has the focus, which is why the actions are
        // also added to the widget.
        a->setShortcutContext(Qt::WidgetShortcut);
        addAction(a);
    }
    // Each time the menu opens, Incolla is enabled only when the clipboard holds text.
    connect(PopupMenuGrid, &QMenu::aboutToShow, this, [this] { PopupMenuGridPopup(); });
}

void DrawGridK::SetDotPicture(const QPixmap& picture)
{
    dot_ = picture;
    // A repaint is asked only while an operating point is shown, i.e. both coordinates are
    // non-zero.
    if (OperatingPointX != 0 && OperatingPointY != 0)
        update();
}

QSize DrawGridK::DotSize() const
{
    // The device-independent size keeps a high-DPI picture in logical pixels.
    return dot_.isNull() ? QSize(kDotSide, kDotSide) : dot_.deviceIndependentSize().toSize();
}

int DrawGridK::FontSizeFor(mapk::View view, int ecuType)
{
    // The reduced view gets 26 points; the other views get 10 for the two OBD ECU types and 12
    // otherwise. fitFont starts from this size and may go lower.
    if (view == mapk::View::Reduced)
        return 26;
    return ecuType == qz::ECU_TYPE_4CIL_OBD || ecuType == qz::ECU_TYPE_8CIL_OBD ? 10 : 12;
}

void DrawGridK::RadioMapClick(mapk::View view)
{
    view_ = view;
    // Without a data module the shape is built for 12 rows and 12 columns; clampToData then pulls
    // the cursor and selection inside the new shape before the cells are refitted.
    shape_ = mapk::ShapeOf(view, StreamDati ? StreamDati->GetNumeroRighe() : 12,
                           StreamDati ? StreamDati->GetNumeroColonne() : 12);
    clampToData();
    FitCells();
    update();
}

void DrawGridK::FitCells()
{
    // Each cell owns a one-pixel gap on its right and bottom: 650 pixels over 13 columns gives
    // 49-pixel cells and a width of 13 x 50 = 650. The resize drops any remainder, so the cells
    // cover the widget exactly; each side is at least 1 pixel.
    colWidth_ = std::max(1, width() / shape_.cols - 1);
    rowHeight_ = std::max(1, height() / shape_.rows - 1);
    resize((colWidth_ + 1) * shape_.cols, (rowHeight_ + 1) * shape_.rows);
    fitFont();
}

void DrawGridK::fitFont()
{
    // The view's size, or smaller while a text that a cell shows would not
    // stand whole in it with room either side (cells that a small screen
    // makes narrow).
    constexpr int kRoom = 2;
    constexpr int kSmallest = 6;
    std::vector<QString> texts;
    for (int r = 0; r < shape_.rows; ++r)
        for (int c = 0; c < shape_.cols; ++c)
            texts.push_back(CellText(c, r));
    QFont f = font();
    int size = FontSizeFor(view_, StreamDati ? StreamDati->EcuInfo.EcuType : 0);
    // Walks down from the view's size and stops at the first size whose line height fits the row
    // and where every text plus 2 pixels either side fits the column. At 6 points it stops whether
    // or not the texts fit.
    for (; size > kSmallest; --size) {
        f.setPointSize(size);
        const QFontMetrics fm(f);
        if (fm.height() <= rowHeight_ && std::all_of(texts.begin(), texts.end(), [&](const QString& t) {
                return fm.horizontalAdvance(t) + 2 * kRoom <= colWidth_;
            }))
            break;
    }
    f.setPointSize(size);
    if (f != font())
        setFont(f);
}

void DrawGridK::clampToData()
{
    // Cell holds the row first, while the selection Rect is built as left, top, right, bottom.
    const auto clampCell = [this](mapk::Cell c) {
        return mapk::Cell{std::clamp(c.row, shape_.fixedRows, shape_.rows - 1),
                          std::clamp(c.col, shape_.fixedCols, shape_.cols - 1)};
    };
    current_ = clampCell(current_);
    anchor_ = clampCell(anchor_);
    const auto tl = clampCell({selection_.top, selection_.left});
    const auto br = clampCell({selection_.bottom, selection_.right});
    selection_ = {tl.col, tl.row, br.col, br.row};
}

void DrawGridK::SetSelection(Rect r)
{
    selection_ = r;
    // The current cell and the anchor go to the selection's top-left, so a later Shift move
    // extends from there.
    current_ = {r.top, r.left};
    anchor_ = current_;
    clampToData();
    update();
}

QRect DrawGridK::CellRect(int col, int row) const
{
    // The step is one pixel wider and taller than the cell; that gap shows the Mid colour painted
    // under the cells.
    return {col * (colWidth_ + 1), row * (rowHeight_ + 1), colWidth_, rowHeight_};
}

mapk::Cell DrawGridK::MouseToCell(QPoint p) const
{
    // A point left of or above the widget, or past the last column or row, gives -1 on that axis.
    const int col = p.x() >= 0 ? p.x() / (colWidth_ + 1) : -1;
    const int row = p.y() >= 0 ? p.y() / (rowHeight_ + 1) : -1;
    return {row < shape_.rows ? row : -1, col < shape_.cols ? col : -1};
}

QString DrawGridK::CellText(int col, int row) const
{
    if (!StreamDati)
        return {};
    // Outside the reduced view the headers come from the breakpoints at the grid index minus one:
    // rpm along row 0, injection times down column 0.
    if (view_ != mapk::View::Reduced) {
        if (col == 0 && row == 0)
            return QStringLiteral("inj");
        if (row == 0)
            return mapk::FormatRpmAxis(StreamDati->GetRifGiriK(col - 1));
        if (col == 0)
            return mapk::FormatTimeAxis(StreamDati->GetRifTempiK(row - 1), complib::DecimalSeparator());
    }
    // The data cell comes from mapping the grid cell for the current view.
    const auto data = mapk::DataCellOf(view_, {row, col});
    switch (view_) {
    case mapk::View::Extended: return mapk::FormatCellValue(view_, StreamDati->GetMappaK(data->row, data->col));
    case mapk::View::TargetObd: return mapk::FormatCellValue(view_, StreamDati->GetTargetObd(data->row, data->col));
    case mapk::View::Reduced:
        return mapk::FormatCellValue(view_, StreamDati->GetMappaCorrAutotaratura(data->row, data->col));
    }
    return {};
}

void DrawGridK::DrawGridKDrawCell(QPainter& painter, int col, int row, const QRect& rect, int state)
{
    const bool active = hasFocus();
    const QColor plain = view_ == mapk::View::TargetObd ? plat::FromTColor(kObdColour) : palette().color(QPalette::Base);
    // Header and focused marks override this fill; all other cells keep the view's plain colour.
    QColor fill = plain;
    QColor ink = palette().color(QPalette::Text);
    if (state & Fixed) {
        fill = plat::FromTColor(kFixedColour);
        ink = plat::FromTColor(plat::kBlack);
    } else if ((state & (Focused | Selected)) && active) {
        // Only a grid that holds the focus marks its current cell and its
        // selection; otherwise they look like every other cell of the view.
        fill = plat::FromTColor(kActiveColour);
        ink = plat::FromTColor(plat::kBlack);
    }
    painter.fillRect(rect, fill);
    // The operating point goes under the value of the cell it stands on.
    const bool tracked = OperatingPointX != 0 && OperatingPointY != 0;
    // The dot's position is in grid pixels; it is handed to every cell drawn while a point is
    // tracked.
    const plat::CellPicture dot{dot_, QPoint(OperatingPointX, OperatingPointY), kDotSide};
    plat::DrawCellText(painter, rect, CellText(col, row), ink, fill, tracked ? &dot : nullptr);
}

void DrawGridK::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    // The whole dirty area is filled with Mid first, which stays visible in the one-pixel gaps
    // between cells.
    p.fillRect(dirty, palette().color(QPalette::Mid));
    p.setFont(font());
    // Only the cells the repaint reaches.
    const int firstCol = std::max(0, dirty.left() / (colWidth_ + 1));
    const int lastCol = std::min(shape_.cols - 1, dirty.right() / (colWidth_ + 1));
    const int firstRow = std::max(0, dirty.top() / (rowHeight_ + 1));
    const int lastRow = std::min(shape_.rows - 1, dirty.bottom() / (rowHeight_ + 1));
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstCol; c <= lastCol; ++c) {
            int state = 0;
            // Header cells get only Fixed; the current-cell and selection marks apply to data
            // cells.
            if (r < shape_.fixedRows || c < shape_.fixedCols)
                state |= Fixed;
            else {
                if (r == current_.row && c == current_.col)
                    state |= Focused;
                if (c >= selection_.left && c <= selection_.right && r >= selection_.top && r <= selection_.bottom)
                    state |= Selected;
            }
            DrawGridKDrawCell(p, c, r, CellRect(c, r), state);
        }
    }
}

void DrawGridK::moveCurrent(int col, int row, bool extend)
{
    // The current cell stays inside the data cells. Without extend the anchor follows it and the
    // selection shrinks to that one cell; with extend the selection is the rectangle spanned by
    // anchor and current cell.
    current_ = {std::clamp(row, shape_.fixedRows, shape_.rows - 1), std::clamp(col, shape_.fixedCols, shape_.cols - 1)};
    if (!extend)
        anchor_ = current_;
    selection_ = {std::min(anchor_.col, current_.col), std::min(anchor_.row, current_.row),
                  std::max(anchor_.col, current_.col), std::max(anchor_.row, current_.row)};
    update();
}

bool DrawGridK::DrawGridKKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    return GridKeyDownLeaves(this, key, modifiers, current_.row, shape_.fixedRows, shape_.rows);
}

void DrawGridK::keyPressEvent(QKeyEvent* event)
{
    // A key that already moved the focus out of the grid is not also handled as a move.
    if (DrawGridKKeyDown(event->key(), event->modifiers()))
        return;
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Up: moveCurrent(current_.col, current_.row - 1, extend); return;
    case Qt::Key_Down: moveCurrent(current_.col, current_.row + 1, extend); return;
    case Qt::Key_Left: moveCurrent(current_.col - 1, current_.row, extend); return;
    case Qt::Key_Right: moveCurrent(current_.col + 1, current_.row, extend); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: DrawGridKKeyPress(QChar(plat::kEnter)); return;
    default: QWidget::keyPressEvent(event);
    }
}

void DrawGridK::DrawGridKKeyPress(QChar key)
{
    if (key != QChar(plat::kEnter))
        return;
    switch (view_) {
    case mapk::View::Extended: EditGridKCells(); break;
    case mapk::View::TargetObd: EditGridKObdTargetCells(); break;
    case mapk::View::Reduced: EditGridKReducedCells(); break;
    }
}

void DrawGridK::mousePressEvent(QMouseEvent* event)
{
    // Any button takes the focus; only the left button moves the current cell, extending the
    // selection with Shift.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const auto cell = MouseToCell(event->position().toPoint());
    if (cell.row >= shape_.fixedRows && cell.col >= shape_.fixedCols)
        moveCurrent(cell.col, cell.row, event->modifiers() & Qt::ShiftModifier);
}

void DrawGridK::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const auto cell = MouseToCell(event->position().toPoint());
    // Dragging with the left button extends the selection from the anchor; a press outside the
    // data cells moves nothing.
    if (cell.row >= shape_.fixedRows && cell.col >= shape_.fixedCols)
        moveCurrent(cell.col, cell.row, true);
}

void DrawGridK::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DrawGridKDblClick(event->position().toPoint());
}

void DrawGridK::DrawGridKDblClick(QPoint pos)
{
    // The reduced view shows no headers, so every double click there edits the selection.
    if (view_ == mapk::View::Reduced) {
        EditGridKReducedCells();
        return;
    }
    const auto cell = MouseToCell(pos);
    // A data cell opens the edit of its view; the edit works on the selection, not on the clicked
    // cell alone.
    if (cell.col > 0 && cell.row > 0) {
        if (view_ == mapk::View::Extended)
            EditGridKCells();
        else
            EditGridKObdTargetCells();
        return;
    }
    if (cell.col == 0 || cell.row == 0)
        EditBreakpoints();
}

void DrawGridK::EditBreakpoints()
{
    auto* dialog = new TFormCentriCelleK(window());
    // A set runner runs the dialog in place of exec; the dialog is deleted right after either way,
    // so the runner must be done with it before it returns.
    if (breakpointsRunner_)
        breakpointsRunner_(*dialog);
    else
        dialog->exec();
    delete dialog;
    // New axis texts may ask for a smaller font.
    fitFont();
    emit BreakpointsDialogClosed();
    update();
}

void DrawGridK::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The current cell and selection are drawn only while the grid has the focus, so each focus
    // change repaints.
    update();
}

void DrawGridK::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---- Cell edits -----------------------------------------------------------------

bool DrawGridK::askVariation(int& value, int& mode, int preFill, int presetMode)
{
    if (!modifica_) {
        // An outside dialog in modifica_ is used when one is set; otherwise one owned dialog is
        // created on first need and reused.
        ownDialog_ = ownDialog_ ? ownDialog_ : new TFormModificaMappa(this);
        modifica_ = ownDialog_;
    }
    value = preFill;
    mode = presetMode;
    // Paints the grid at once, before the dialog runs.
    repaint();
    modifica_->GroupModalita->setEnabled(true);
    modifica_->EditInteger(&value, &mode);
    // Only a dialog result of 1 applies the variation.
    return modifica_->ModalResult() == 1;
}

template <class Apply>
void DrawGridK::editCells(int preFill, int presetMode, Apply apply, bool clearsAutotaratura)
{
    int value = 0;
    int mode = 0;
    if (!StreamDati || !askVariation(value, mode, preFill, presetMode))
        return;
    plat::ScopedScreenCursor busy;
    // The data timer is stopped while the cells are written and started again afterwards, only
    // when one is set.
    if (timerDati_)
        timerDati_->stop();
    window()->repaint();
    // Grid cells for which DataCellOf gives no data cell are skipped.
    for (int r = selection_.top; r <= selection_.bottom; ++r)
        for (int c = selection_.left; c <= selection_.right; ++c)
            if (const auto data = mapk::DataCellOf(view_, {r, c}))
                apply(*data, value, mode);
    if (clearsAutotaratura)
        emit AutotaraturaCleared();
    update();
    if (timerDati_)
        timerDati_->start();
}

void DrawGridK::EditGridKCells()
{
    if (!StreamDati)
        return;
    TStreamDati& dm = *StreamDati;
    // The pre-fill is the data value under the selection's top-left; grid indexes run one past the
    // data's because of the header row and column.
    const int preFill = dm.GetMappaK(selection_.top - 1, selection_.left - 1);
    editCells(preFill, mapk::ModeAdd, [&dm](mapk::Cell d, int v, int m) {
        dm.SetMappaK(d.row, d.col, mapk::ExtendedCellValue(dm.GetMappaK(d.row, d.col), v, m));
        // An edit of the last shown row is copied at once into the hidden row of the same column.
        if (d.row == kLastShownRow)
            dm.SetMappaK(kHiddenRow, d.col, dm.GetMappaK(kLastShownRow, d.col));
    }, true);
}

void DrawGridK::EditGridKObdTargetCells()
{
    if (!StreamDati)
        return;
    TStreamDati& dm = *StreamDati;
    const int preFill = dm.GetTargetObd(selection_.top - 1, selection_.left - 1);
    editCells(preFill, mapk::ModeSet, [&dm](mapk::Cell d, int v, int m) {
        dm.SetTargetObd(d.row, d.col, mapk::TargetObdCellValue(dm.GetTargetObd(d.row, d.col), v, m));
    }, false);
}

void DrawGridK::EditGridKReducedCells()
{
    if (!StreamDati)
        return;
    TStreamDati& dm = *StreamDati;
    // The reduced view has no headers, so its grid and data indexes match and the pre-fill is read
    // without the offset.
    const int preFill = dm.GetMappaCorrAutotaratura(selection_.top, selection_.left);
    editCells(preFill, mapk::ModeAdd, [&dm](mapk::Cell d, int v, int m) {
        dm.ShiftMappaKZone(d.row, d.col, mapk::ReducedZoneShift(dm.GetMappaCorrAutotaratura(d.row, d.col), v, m));
    }, true);
}

// ---- Clipboard -------------------------------------------------------------------

QString DrawGridK::CopyText() const
{
    // Copies each selected cell's text as the grid shows it, one line per row.
    std::vector<std::vector<QString>> rows;
    for (int r = selection_.top; r <= selection_.bottom; ++r) {
        auto& line = rows.emplace_back();
        for (int c = selection_.left; c <= selection_.right; ++c)
            line.push_back(CellText(c, r));
    }
    return mapk::FormatBlock(rows);
}

DrawGridK::PasteOutcome DrawGridK::PasteText(const QString& clip)
{
    const auto parsed = mapk::ParseBlock(clip);
    if (!StreamDati || !parsed)
        return PasteOutcome::Nothing;
    const auto& block = *parsed;
    const int selRows = selection_.bottom - selection_.top + 1;
    const int selCols = selection_.right - selection_.left + 1;
    // A single-cell selection takes a block of any size from its top-left; a larger selection of
    // another size asks first, with No as the default, and any answer but Yes declines.
    if ((selRows > 1 || selCols > 1) && (selRows != block.rows || selCols != block.cols)) {
        const int answer = plat::CurrentPrompts().ask(
            {QString::fromUtf8(qz::ProductTitle()),
             wkit::Text(kTextPasteSizes) + QStringLiteral("\n\n") + wkit::Text(kTextContinue),
             plat::PromptIcon::Warning, plat::PromptButtons::YesNo, plat::IDNO});
        if (answer != plat::IDYES)
            return PasteOutcome::Declined;
    }
    TStreamDati& dm = *StreamDati;
    const int top = selection_.top;
    const int left = selection_.left;
    // Only the cells the grid shows: a block hanging over the edge must not
    // reach the hidden row of map K.
    const int rows = std::min(block.rows, shape_.rows - top);
    const int cols = std::min(block.cols, shape_.cols - left);
    bool lastShownRow = false;
    for (int j = 0; j < rows; ++j) {
        for (int k = 0; k < cols; ++k) {
            const auto& value = block.cells[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
            // An empty entry in the block leaves its cell unchanged.
            if (!value)
                continue;
            const auto d = *mapk::DataCellOf(view_, {top + j, left + k});
            switch (view_) {
            case mapk::View::Extended:
                dm.SetMappaK(d.row, d.col, mapk::MapKValue(*value));
                lastShownRow = lastShownRow || d.row == kLastShownRow;
                break;
            case mapk::View::TargetObd: dm.SetTargetObd(d.row, d.col, *value); break;
            case mapk::View::Reduced:
                // The pasted value is the target correction: the zone is shifted by its difference
                // from the current one, truncated and saturated; pasting 5 over a cell at 2 shifts
                // by 3.
                dm.ShiftMappaKZone(d.row, d.col,
                                   mapk::TruncSaturated(static_cast<long double>(*value)
                                                        - dm.GetMappaCorrAutotaratura(d.row, d.col)));
                break;
            }
        }
    }
    // The hidden row stays a copy of the last shown one, as after a cell edit.
    if (lastShownRow)
        for (int k = 0; k < cols; ++k) {
            // Grid column minus one is the data column, matching the header offset of the extended
            // view.
            const int col = left + k - 1;
            dm.SetMappaK(kHiddenRow, col, dm.GetMappaK(kLastShownRow, col));
        }
    // Extended and reduced changes clear autotaratura, as their cell edits do; OBD target changes
    // do not.
    if (view_ != mapk::View::TargetObd)
        emit AutotaraturaCleared();
    // The new selection covers the block clipped to the grid, with the current cell and anchor at
    // its top-left.
    selection_ = {left, top, std::min(left + block.cols - 1, shape_.cols - 1),
                  std::min(top + block.rows - 1, shape_.rows - 1)};
    current_ = {top, left};
    anchor_ = current_;
    update();
    return PasteOutcome::Written;
}

void DrawGridK::MenuCopiaTaraturaClick() { QGuiApplication::clipboard()->setText(CopyText()); }

void DrawGridK::MenuIncollaTaraturaClick()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // Pastes only when the clipboard offers text; the outcome is not used here.
    if (mime && mime->hasText())
        PasteText(QGuiApplication::clipboard()->text());
}

bool DrawGridK::PopupMenuGridPopup()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const bool text = mime && mime->hasText();
    MenuIncolla->setEnabled(text);
    // Reports whether text is there; the aboutToShow handler ignores this value.
    return text;
}

void DrawGridK::contextMenuEvent(QContextMenuEvent* event) { PopupMenuGrid->exec(event->globalPos()); }
