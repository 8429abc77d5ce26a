/*
 * Builds and drives the Taratura page: calibration rpm and temperature loaded by code, a default
 * injection time, and a box that turns on an advanced injection sequence. The sequence is shown in
 * a grid whose first row and column are fixed headers. A single combo box is laid over the current
 * gas-row cell, and choosing an item writes that slot's set and repaints the grid. The grid's
 * sizes come from the frame's other rows, the cell texts and the combo's size hint, and are worked
 * out again when the frame's geometry changes while the grid shows. Turning the box on or off goes
 * through SequenceBoxClicked, which passes the last frame's rpm and status flags to cfgrules and
 * sets the box back to the stored state when the change is Cleared or not stored.
 */
#include "PageTaratura.h"

#include "PageCommutazione.h"
#include "config/window/FormConfigParts.h"
#include "config/window/PageWidgets.h"
#include "config/window/PanelBarra.h"
#include "datamodule/core/ItemCodes.h"

#include "complib/editors/KeyComboBox.h"
#include "complib/editors/NumericEdit.h"
#include "config/rules/SensorRules.h"
#include "config/rules/SequenceRules.h"
#include "datamodule/core/iodata.h"
#include "product/constants/BuildConstants.h"

#include "plat/Colors.h"
#include "plat/ScreenCursor.h"
#include "plat/Shape.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>
#include <map>

namespace {

// The fixed row and column of the sequence grid.
constexpr std::uint32_t kFixedColour = plat::kBlue;

} // namespace

using namespace cfgwin;

const TFormConfig::BindingTable& TPageTaratura::Rows()
{
    using F = TFormConfig;
    using Owner = TPageTaratura;
    // Rows tied to a data code: they commit on Enter, show their range, and LoadByCode fills them
    // in TabTaraturaShow.
    constexpr unsigned kByCode = kCommit | kRangeHint | kLoadByCode;
    static const F::BindingTable rows = {
        {QZ_BOUND(EditGiriAutotaratura), .code = dm::kCalibrationRpmCode, .captionName = "LabelGiriAutotaratura",
         .unitName = "LabGiriAutotaratura", .limits = kItemLimits, .flags = kByCode},
        {QZ_BOUND(EditTempTaratura), .code = dm::kCalibrationTempCode, .captionName = "LabelTempTaratura",
         .unitName = "LabelT3", .limits = kItemLimits, .flags = kByCode},
        // "Tempo iniezione gas di default", "ms"
        {QZ_BOUND(EditTInjDefault), .caption = 289, .captionName = "LabelTInjDefault", .unit = 90,
         .unitName = "LabelMsInjDefault", .limits = {1, 10, 0.01}, .flags = kRangeHint},
        {QZ_BOUND(CheckModificaSequenza), .caption = 387, .flags = kEnterClicks}, // "Anticipa la sequenza di iniezione"
    };
    return rows;
}

void TPageTaratura::Build()
{
    TFormConfig::Builder b(&Form(), Sheet(), &Rows(), this);
    {
        auto f = b.FrameAt(0, 0, "ShapeGiriTaratura");
        ShapeGiriTaratura = static_cast<plat::Shape*>(f.Widget());
        const auto giri = f.Row(&TPageTaratura::EditGiriAutotaratura);
        const auto temp = f.Row(&TPageTaratura::EditTempTaratura);
        LabelTempTaratura = temp.caption;
        LabelT3 = temp.unit;
        f.Row(&TPageTaratura::CheckModificaSequenza);

        // The headers are hidden because row 0 and column 0 serve as headers, coloured by
        // refreshSequenceGrid. Cells cannot be edited in place, since ComboSequenza changes them.
        // The grid stays hidden until the sequence is turned on.
        GridSequenza = new QTableWidget(cfgrules::kSequenceGridRows, cfgrules::kSequenceGridColumns, f.Widget());
        GridSequenza->setObjectName(QStringLiteral("GridSequenza"));
        GridSequenza->horizontalHeader()->hide();
        GridSequenza->verticalHeader()->hide();
        GridSequenza->setEditTriggers(QAbstractItemView::NoEditTriggers);
        GridSequenza->setSelectionMode(QAbstractItemView::SingleSelection);
        GridSequenza->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        GridSequenza->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        GridSequenza->hide();
        f.Line(GridSequenza);
        // The combo is a child of the grid's viewport, so the viewport coordinates from visualRect
        // place it straight over a cell.
        ComboSequenza = b.Combo("ComboSequenza", GridSequenza->viewport());
        ComboSequenza->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        ComboSequenza->hide();
        connect(GridSequenza, &QTableWidget::currentCellChanged, this,
                [this](int row, int column, int, int) { GridSequenzaSelectCell(column, row); });
        // activated fires only when the user chooses an item, not when placeSequenceCombo sets the
        // index, so placing the combo writes nothing.
        connect(ComboSequenza, &QComboBox::activated, this, [this](int i) { ComboSequenzaChange(i); });
        connect(CheckModificaSequenza, &QCheckBox::clicked, this, [this] { CheckModificaSequenzaClick(); });
        // A frame that its rows widen (another language, a larger screen
        // font) widens the grid with it.
        OnGeometry(ShapeGiriTaratura, [this] {
            if (!GridSequenza->isHidden())
                sizeSequenceGrid();
        });
        Q_UNUSED(giri);
    }
    {
        auto f = b.FrameAt(1, 0);
        const auto d = f.Row(&TPageTaratura::EditTInjDefault);
        LabelTInjDefault = d.caption;
        LabelMsInjDefault = d.unit;
    }
    b.RemainingRows();
    b.Finish(2, 1);
    connect(EditTInjDefault, &TNumericEdit::keyPressed, this, [this](QChar c) { EditTInjDefaultKeyPress(c); });
}

void TPageTaratura::TabTaraturaShow()
{
    Form().LoadByCode(kIndex);
    // A monoplug ECU has no calibration temperature row: its caption, editor and unit are hidden.
    const bool monoplug = dm().EcuInfo.EcuType == qz::ECU_TYPE_MONOPLUG;
    for (QWidget* w : {static_cast<QWidget*>(LabelTempTaratura), static_cast<QWidget*>(EditTempTaratura),
                       static_cast<QWidget*>(LabelT3)})
        w->setVisible(!monoplug);
    Form().ShowLoaded(EditTInjDefault, cfgrules::DefaultInjectionTime(dm()));
    const std::uint8_t wasLoading = LoadingControls;
    LoadingControls = 1;
    const bool on = dm().GetModificaSequenza() != 0;
    // setChecked runs only when the state differs, but the click handler runs either way, so the
    // grid's visibility always follows the stored flag.
    if (CheckModificaSequenza->isChecked() != on)
        CheckModificaSequenza->setChecked(on);
    CheckModificaSequenzaClick();
    LoadingControls = wasLoading;
}

// ---------------------------------------------------------------------------
// The advanced injection sequence

namespace {

void refreshSequenceGrid(QTableWidget* grid, const TStreamDati& d)
{
    const QColor fixed = plat::FromTColor(kFixedColour);
    // Unused cells take the grid palette's button colour; all other plain cells are white.
    const QColor unused = grid->palette().color(QPalette::Button);
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            // Items are created on the first refresh and reused after that.
            auto* item = grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                grid->setItem(r, c, item);
            }
            item->setText(cfgrules::SequenceCellText(d, c, r));
            item->setTextAlignment(Qt::AlignCenter);
            // Row 0 and column 0 are always the fixed colour, whatever cfgrules says about unused
            // cells.
            const bool isFixed = r == 0 || c == 0;
            if (isFixed)
                item->setBackground(fixed);
            else if (cfgrules::SequenceCellUnused(d, c, r))
                item->setBackground(unused);
            else
                item->setBackground(plat::FromTColor(plat::kWhite));
            // Every cell is enabled but none is editable; only cells that cfgrules marks
            // selectable can be selected.
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (cfgrules::SequenceCellSelectable(d, c, r))
                flags |= Qt::ItemIsSelectable;
            item->setFlags(flags);
        }
    }
    grid->viewport()->update();
}

} // namespace

void TPageTaratura::FillSequenceCombo()
{
    ComboSequenza->clear();
    // Each item stores its set as user data; placeSequenceCombo finds it with findData, and
    // ComboSequenzaChange reads it back with itemData.
    for (const auto& item : cfgrules::SequenceComboItems(dm()))
        ComboSequenza->addItem(item.text, item.set);
}

void TPageTaratura::placeSequenceCombo(int column)
{
    // The combo always covers the gas row of the column, whichever row was clicked.
    const QRect cell = GridSequenza->visualRect(GridSequenza->model()->index(cfgrules::kSequenceGasRow, column));
    ComboSequenza->setGeometry(cell);
    // Column 1 is slot 0, because column 0 is the fixed header. A set that no item carries gives
    // index -1, and the combo shows nothing.
    const int set = cfgrules::SequenceSetOfSlot(dm(), column - 1);
    ComboSequenza->setCurrentIndex(ComboSequenza->findData(set));
}

bool TPageTaratura::CheckSequenceConditions()
{
    return cfgrules::CheckSequenceConditions(
        dm(), static_cast<int>(Form().PanelBarra->LastFrameValues().Rpm),
        static_cast<std::uint8_t>(Form().PanelBarra->LastFrameValues().StatusFlags));
}

void TPageTaratura::SequenceBoxClicked(QCheckBox* box, bool taraturaBox)
{
    TFormConfig& form = Form();
    bool on = box->isChecked();
    // While loading, nothing is sent to the module; only the editor's visibility and contents
    // below are updated.
    if (!LoadingControls) {
        // The hourglass covers the whole call, including the ChooseGas callback on the commutation
        // page.
        plat::SetScreenCursor(plat::ScreenCursor::Hourglass);
        const auto outcome =
            cfgrules::SetSequenceAdvance(dm(), on, static_cast<int>(form.PanelBarra->LastFrameValues().Rpm),
                                         static_cast<std::uint8_t>(form.PanelBarra->LastFrameValues().StatusFlags),
                                         [&form] { form.Page<TPageCommutazione>().ChooseGas(); });
        plat::SetScreenCursor(plat::ScreenCursor::Default);
        // On these outcomes the box is set back to the flag as the module stores it, and the rest
        // of the handler works from that value.
        if (outcome == cfgrules::SequenceOutcome::Cleared || outcome == cfgrules::SequenceOutcome::NotStored) {
            on = dm().GetModificaSequenza() != 0;
            LoadingControls = 1;
            box->setChecked(on);
            LoadingControls = 0;
        }
    }
    // The grid and combo show only when the sequence is on and the box itself is visible within
    // the sheet.
    const bool editor = cfgrules::SequenceEditorVisible(on, CheckModificaSequenza->isVisibleTo(Sheet()));
    GridSequenza->setVisible(editor);
    ComboSequenza->setVisible(editor);
    // The commutation page's fuel choices follow the flag even when the editor is hidden.
    form.Page<TPageCommutazione>().EnableFuelChoices(on);
    if (on) {
        FillSequenceCombo();
        refreshSequenceGrid(GridSequenza, dm());
        sizeSequenceGrid();
        // The first slot (column 1) is made current and the combo placed over it.
        if (taraturaBox || GridSequenza->isVisible()) {
            GridSequenza->setCurrentCell(cfgrules::kSequenceGasRow, 1);
            placeSequenceCombo(1);
        }
        GridSequenza->viewport()->update();
    }
}

void TPageTaratura::CheckModificaSequenzaClick() { SequenceBoxClicked(CheckModificaSequenza, true); }

void TPageTaratura::GridSequenzaSelectCell(int column, int row)
{
    // A click on a cell that cannot be selected is ignored; the combo stays where it was.
    if (!cfgrules::SequenceCellSelectable(dm(), column, row))
        return;
    ComboSequenza->show();
    placeSequenceCombo(column);
    ComboSequenza->setFocus();
}

void TPageTaratura::ComboSequenzaChange(int index)
{
    // -1, meaning no item, writes nothing.
    if (index < 0)
        return;
    // The slot is the grid's current column, the one the combo was placed over.
    const int column = GridSequenza->currentColumn();
    cfgrules::ChangeSequenceCell(dm(), column, ComboSequenza->itemData(index).toInt());
    refreshSequenceGrid(GridSequenza, dm());
}

namespace {

// The least width of a frame's rows but one widget's: the widest
// caption, control and unit of the rows and the widest line across.
int widthOfRowsBut(const QWidget* frame, const QWidget* except)
{
    const auto* grid = qobject_cast<const QGridLayout*>(frame->layout());
    // With no grid layout, the frame's present width is used as it is.
    if (!grid)
        return frame->width();
    // Single-column items give each column its widest width; spanning items are measured on their
    // own. For example, columns of 80, 120 and 30 with spacing 6 give 242, and an across width of
    // 200 still gives 242, plus the margins.
    std::map<int, int> columns;
    int across = 0;
    for (int i = 0; i < grid->count(); ++i) {
        QLayoutItem* item = grid->itemAt(i);
        // The excluded widget and empty items (hidden widgets count as empty) add nothing, so a
        // hidden temperature row does not widen the frame.
        if (item->widget() == except || item->isEmpty())
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        const int width = item->minimumSize().width();
        if (columnSpan == 1)
            columns[column] = std::max(columns[column], width);
        else
            across = std::max(across, width);
    }
    int inColumns = 0;
    for (const auto& [column, width] : columns)
        inColumns += width;
    if (!columns.empty())
        inColumns += grid->horizontalSpacing() * static_cast<int>(columns.size() - 1);
    const QMargins margins = grid->contentsMargins();
    return std::max(inColumns, across) + margins.left() + margins.right();
}

} // namespace

void TPageTaratura::sizeSequenceGrid()
{
    const QFontMetrics fm = GridSequenza->fontMetrics();
    // Either side of a cell's text: the item view's text margin and a pixel
    // clear of the grid line.
    const int margins =
        2 * (GridSequenza->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, GridSequenza) + 2);
    const auto widest = [&](int column, int widths) {
        for (int r = 0; r < GridSequenza->rowCount(); ++r)
            if (const QTableWidgetItem* item = GridSequenza->item(r, column))
                widths = std::max(widths, fm.horizontalAdvance(item->text()));
        return widths;
    };
    // The widest header text, the margins on both sides, and 1 for the grid line drawn inside the
    // section.
    const int fixedColumn = widest(0, 0) + margins + 1;
    // A slot shows what it shows now, and never less than a pair of gas
    // injectors ("A+C"); the list over a gas cell shows its set whole.
    int letter = 0;
    // The least slot text is two of the widest letters A to H plus a '+': for example, letters 8
    // wide and a '+' 7 wide give 23.
    for (char c = 'A'; c <= 'H'; ++c)
        letter = std::max(letter, fm.horizontalAdvance(QLatin1Char(c)));
    int slotText = letter * 2 + fm.horizontalAdvance(QLatin1Char('+'));
    for (int c = 1; c < GridSequenza->columnCount(); ++c)
        slotText = widest(c, slotText);
    // (Its size hint follows its items; its least size is kept from before.)
    const QSize list = ComboSequenza->sizeHint();
    // From the frame as its other rows make it (a frame that the grid
    // widened would widen it again).
    const cfgwin::GridFit fit = cfgwin::FitSequenceGrid(
        widthOfRowsBut(ShapeGiriTaratura, GridSequenza), fixedColumn, std::max(slotText + margins, list.width()),
        GridSequenza->columnCount() - 1, GridSequenza->rowCount(), std::max(fm.height() + 10, list.height()));
    // The view draws a cell's line inside its section.
    GridSequenza->setColumnWidth(0, fixedColumn);
    for (int c = 1; c < GridSequenza->columnCount(); ++c)
        GridSequenza->setColumnWidth(c, fit.columnWidth + 1);
    for (int r = 0; r < GridSequenza->rowCount(); ++r)
        GridSequenza->setRowHeight(r, fit.rowHeight + 1);
    const int frame = 2 * GridSequenza->frameWidth();
    // The fixed size is the client area plus the frame on both sides.
    GridSequenza->setFixedSize(fit.clientWidth + frame, fit.clientHeight + frame);
    // After resizing, the combo is placed again over the current slot if it is showing.
    if (!ComboSequenza->isHidden() && GridSequenza->currentColumn() > 0)
        placeSequenceCombo(GridSequenza->currentColumn());
}

void TPageTaratura::EditTInjDefaultKeyPress(QChar key)
{
    // Unlike the bank correction, the value is committed as a double, without cutting it to an
    // integer.
    Form().CommitOwnEditor(
        EditTInjDefault, key, false, [this](double v) { return cfgrules::CommitDefaultInjectionTime(dm(), v); },
        [this] { return cfgrules::DefaultInjectionTime(dm()); });
}
