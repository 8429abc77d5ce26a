/*
 * Builds and drives the emissions page of the configuration window. Rows binds each numeric editor
 * to a data-module item. Build then uses a TFormConfig::Builder to place the editors, the two
 * rear-probe oxygen panels, the emissions map with its advance row and a hidden picture on the
 * sheet. LayoutEmissioniGrids resizes the grids and their outlines whenever the sheet or the map
 * grid changes geometry. TabEmissioniShow loads the bound editors by code, then loads the two-byte
 * emulation delay by hand with LoadingControls raised. The remaining methods serve the live tick;
 * the oxygen readings and the dot picture are written only when they change.
 */
#include "PageEmissioni.h"

#include "config/live/LiveBar.h"
#include "config/window/FormConfigParts.h"
#include "config/window/PageWidgets.h"
#include "datamodule/core/ItemCodes.h"

#include "complib/editors/NumericEdit.h"
#include "config/mapk/FormCentriCelle.h"
#include "config/rules/SwitchRules.h"
#include "config/tables/CorrectionGrid.h"
#include "config/tables/CorrectionGrids.h"
#include "config/tables_rules/TablesRules.h"
#include "datamodule/core/iodata.h"
#include "windowkit/WindowText.h"

#include "plat/PictureButton.h"
#include "plat/Shape.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Rows and columns of the emissions map; the advance grid is fitted with the same 13 columns and a
// single row, so its columns line up under the map's.
constexpr int kEmissionRows = 5;
constexpr int kEmissionColumns = 13;

} // namespace

using namespace cfgwin;

// The table is a function-local static, built once and returned by reference, so every Builder and
// every LoadByCode sees the same rows; each row names a member editor through QZ_BOUND and the
// item code, with an element index where one item holds several values.
const TFormConfig::BindingTable& TPageEmissioni::Rows()
{
    using F = TFormConfig;
    using Owner = TPageEmissioni;
    // kCommit, kRangeHint and kLoadByCode together are the common treatment of every editor on
    // this page except the emulation delay.
    constexpr unsigned kByCode = kCommit | kRangeHint | kLoadByCode;
    // The two rear-emulation rows share one item code and differ only by element: 1 for the
    // stabilised level, 0 for the cut-off. The delay row carries only kRangeHint, which is why
    // TabEmissioniShow loads it and EditRitardoGiriEmulazioneKeyPress commits it.
    static const F::BindingTable rows = {
        {QZ_BOUND(EditSovrapposizione), .code = dm::kOverlapTimeCode, .unitName = "LabelS15", .limits = kItemLimits,
         .flags = kByCode},
        {QZ_BOUND(EditCicchetto), .code = dm::kPrimingTimeCode, .limits = kItemLimits, .flags = kByCode},
        {QZ_BOUND(EditLivEmulAlto), .code = dm::kEmulationHighCode, .captionName = "LabelLivEmulAlto",
         .unitName = "LabelV11", .limits = kItemLimits, .flags = kByCode},
        {QZ_BOUND(EditLivEmulBasso), .code = dm::kEmulationLowCode, .captionName = "LabelLivEmulBasso",
         .unitName = "LabelVLivEmulBasso", .limits = kItemLimits, .flags = kByCode},
        {QZ_BOUND(EditLivEmulStabilizzato), .code = dm::kRearEmulationCode, .index = 1, .limits = kItemLimits,
         .flags = kByCode},
        {QZ_BOUND(EditLivEmulCutoff), .code = dm::kRearEmulationCode, .index = 0, .limits = kItemLimits,
         .flags = kByCode},
        // One value of two bytes (item 107 high, item 135 low): its own
        // loader and commit.
        {QZ_BOUND(EditRitardoGiriEmulazione), .code = dm::kEmulationDelayLowCode,
         .captionName = "LabelRitardoGiriEmulazione", .limits = {0, 500, 1}, .flags = kRangeHint},
    };
    return rows;
}

void TPageEmissioni::Build()
{
    using Builder = TFormConfig::Builder;
    // Bound resolves a member editor against these rows and returns it with its caption and unit
    // labels; the members it fills are used later in this method, for example by the connect at
    // the end.
    Builder b(&Form(), Sheet(), &Rows(), this);
    {
        // The first frame is itself a Shape named ShapeSovrapposizione, so its widget is kept as
        // that member.
        auto f = b.FrameAt(0, 0, "ShapeSovrapposizione");
        ShapeSovrapposizione = static_cast<plat::Shape*>(f.Widget());
        LabelSovrapposizione = b.Note("LabelSovrapposizione", f.Widget());
        // The overlap and priming editors share one grid cell through a horizontal layout. Only
        // the overlap's unit label is placed, and the priming row names no caption or unit.
        const auto over = b.Bound(&TPageEmissioni::EditSovrapposizione, f.Widget());
        const auto shot = b.Bound(&TPageEmissioni::EditCicchetto, f.Widget());
        LabelS15 = over.unit;
        auto* both = new QHBoxLayout;
        both->addWidget(over.control);
        both->addWidget(shot.control);
        // HandRow gives the grid row for the two editors; the caption, the pair and the unit then
        // go into columns 0, 1 and 2 of that row.
        const int row = f.HandRow({over.control, shot.control});
        f.Grid()->addWidget(LabelSovrapposizione, row, 0);
        f.Grid()->addLayout(both, row, 1);
        f.Grid()->addWidget(LabelS15, row, 2);
    }
    {
        // The emulation levels: the front probe's and the rear probe's side
        // by side.
        auto f = b.FrameAt(1, 0);
        // Column 0 holds captions, column 1 the front probe's editors, column 2 the rear probe's
        // and column 3 the units. Rows 1, 3 and 5 hold editors, rows 2 and 4 are gaps, row 0 the
        // headers and row 6 the note.
        QGridLayout* g = f.Grid();
        QLabel* front = b.Label("LabelLivelloAnteriore", f.Widget());
        QLabel* rear = b.Label("LabelLivelloPosteriore", f.Widget());
        // Both probe headers are bold and centred over their editor columns.
        for (QLabel* l : {front, rear}) {
            cfgwin::Bold(l);
            l->setAlignment(Qt::AlignCenter);
        }
        g->addWidget(front, 0, 1);
        g->addWidget(rear, 0, 2);
        const auto high = b.Bound(&TPageEmissioni::EditLivEmulAlto, f.Widget());
        const auto low = b.Bound(&TPageEmissioni::EditLivEmulBasso, f.Widget());
        const auto steady = b.Bound(&TPageEmissioni::EditLivEmulStabilizzato, f.Widget());
        const auto cutoff = b.Bound(&TPageEmissioni::EditLivEmulCutoff, f.Widget());
        // Between the lines of editors, room for their range hints.
        g->addWidget(high.caption, 1, 0, Qt::AlignVCenter);
        g->addWidget(high.control, 1, 1);
        g->addWidget(steady.control, 1, 2);
        g->addWidget(high.unit, 1, 3);
        // RowGap takes the controls above and the control below it; the second gap lists both the
        // high and the low editors.
        g->addItem(b.RowGap({high.control}, low.control), 2, 0, 1, 4);
        g->addWidget(low.caption, 3, 0, Qt::AlignVCenter);
        g->addWidget(low.control, 3, 1);
        g->addWidget(cutoff.control, 3, 2);
        g->addWidget(low.unit, 3, 3);
        // The delay editor is created only after the high and low rows exist, because its gap is
        // built from them.
        const auto delay = b.Bound(&TPageEmissioni::EditRitardoGiriEmulazione, f.Widget());
        g->addItem(b.RowGap({high.control, low.control}, delay.control), 4, 0, 1, 4);
        g->addWidget(delay.caption, 5, 0, Qt::AlignVCenter);
        g->addWidget(delay.control, 5, 1);
        // The note spans all four columns under the delay.
        QLabel* note = b.Note("LabelNotaEmiss", f.Widget());
        g->addWidget(note, 6, 0, 1, 4);
    }
    {
        // The rear probes' oxygen readings, while the ECU reports them.
        auto* obd = new QWidget(Sheet());
        obd->setObjectName(QStringLiteral("PanelObdEmissioni"));
        // The OBD column starts at row 0 of column 1 and spans two rows, top-aligned beside the
        // first two frames.
        b.Place(obd, 0, 1, 2, 1, Qt::AlignTop);
        Builder::Frame f(&b, obd);
        f.Grid()->setContentsMargins(0, 0, 0, 0);
        // Each bank gets a panel, a caption and a value label named with its digit
        // (PanelLambdaObd1, LabelOxigen1 and LabOxigen1 for bank 1). The panels start hidden;
        // ShowOxygen shows them.
        for (int bank = 0; bank < 2; ++bank) {
            const QByteArray n = QByteArray::number(bank);
            QFrame* panel = b.Panel(("PanelLambdaObd" + n).constData(), f.Widget());
            cfgwin::WhitePanel(panel);
            auto* line = new QHBoxLayout(panel);
            line->setContentsMargins(10, 6, 10, 6);
            line->addWidget(b.Label(("LabelOxigen" + n).constData(), panel), 1);
            QLabel* value = b.Label(("LabOxigen" + n).constData(), panel);
            cfgwin::Bold(value);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Fixed to the width of "0.00V" plus 8 pixels and one text line high, so a new reading
            // on each tick does not lay the line out again.
            value->setFixedSize(value->fontMetrics().horizontalAdvance(QStringLiteral("0.00V")) + 8,
                                value->fontMetrics().height());
            line->addWidget(value);
            cfgwin::KeepPlace(panel);
            panel->hide();
            f.Line(panel);
            (bank == 0 ? PanelLambdaObd0 : PanelLambdaObd1) = panel;
            (bank == 0 ? LabOxigen0 : LabOxigen1) = value;
        }
    }
    {
        // The map and the advance row, with the rpm title over the rpm
        // columns and the MAP axis framed; LayoutEmissioniGrids places them.
        auto f = b.FrameAt(2, 0, nullptr, 1, 2);
        // A zero-spacing column stacks the rpm band, the map and the advance row, so the advance
        // row's columns sit directly under the map's.
        PanelEmissioniGrids = new QWidget(f.Widget());
        PanelEmissioniGrids->setObjectName(QStringLiteral("PanelEmissioniGrids"));
        auto* column = new QVBoxLayout(PanelEmissioniGrids);
        column->setContentsMargins(1, 0, 1, 1);
        column->setSpacing(0);
        // The band over the rpm columns.
        auto* band = new QWidget(PanelEmissioniGrids);
        // The band's size and the title's geometry are set by LayoutEmissioniGrids, not here.
        ShapeGiriEmissioni = b.Shape("ShapeGiriEmissioni", band);
        ShapeGiriEmissioni->setBrush(plat::FromTColor(plat::kLightGrey));
        LabelGiriEmissioni = b.Label("LabelGiriEmissioni", band);
        LabelGiriEmissioni->setAlignment(Qt::AlignCenter);
        cfgwin::Bold(LabelGiriEmissioni);
        column->addWidget(band, 0, Qt::AlignLeft);
        // The grids come from b.Table by name and are then reparented into this panel's column.
        DrawGridEmissioni = b.Table("DrawGridEmissioni");
        DrawGridAnticipo = b.Table("DrawGridAnticipo");
        DrawGridEmissioni->setParent(PanelEmissioniGrids);
        DrawGridAnticipo->setParent(PanelEmissioniGrids);
        column->addWidget(DrawGridEmissioni, 0, Qt::AlignLeft);
        column->addWidget(DrawGridAnticipo, 0, Qt::AlignLeft);
        // An outline over the MAP axis: the clicks go through to its cells.
        ShapeMap = b.Shape("ShapeMap", PanelEmissioniGrids);
        // No brush, so only the outline is drawn and the axis cells stay visible beneath it.
        ShapeMap->setBrush(Qt::NoBrush);
        ShapeMap->setAttribute(Qt::WA_TransparentForMouseEvents);
        f.Line(PanelEmissioniGrids);
        // The outline follows the grid wherever the layout puts it.
        cfgwin::OnGeometry(DrawGridEmissioni, [this] { LayoutEmissioniGrids(); });
    }
    // The grids follow the page's width.
    cfgwin::OnGeometry(Sheet(), [this] { LayoutEmissioniGrids(); });
    // Never shown: its current picture is the dot the correction grids draw, and its size is given
    // to the tracker.
    ImageEmissioni = b.Picture("ImageEmissioni");
    ImageEmissioni->hide();
    b.RemainingRows();
    b.Finish(3, 2);
    // The emulation delay commits through its own handler.
    connect(EditRitardoGiriEmulazione, &TNumericEdit::keyPressed, this,
            [this](QChar c) { EditRitardoGiriEmulazioneKeyPress(c); });
    // The editor is given the same range and precision as its row's limits {0, 500, 1}, set
    // directly once the editor exists.
    EditRitardoGiriEmulazione->SetMinValue(0);
    EditRitardoGiriEmulazione->SetMaxValue(500);
    EditRitardoGiriEmulazione->SetPrecision(1);
}

// Runs on geometry changes of the sheet and the map grid, and from Fit; it returns early until
// Build has created the panel.
void TPageEmissioni::LayoutEmissioniGrids()
{
    if (!PanelEmissioniGrids)
        return;
    const int screenHeight = Form().WindowScreenHeight();
    // Rows as tall as the cells' text, which follows the screen height.
    QFont f = DrawGridEmissioni->font();
    // Point size is the screen height times 10 / 817, at least 1. In integer division, a screen
    // 817 pixels tall gives 10 points and one 1080 pixels tall gives 13.
    f.setPointSize(std::max(1, screenHeight * 10 / 817));
    // Each row is the text height plus 8 pixels.
    const int rowHeight = QFontMetrics(f).height() + 8;
    // 96 % of the page, within what its frame leaves.
    const int width = std::min(cfgwin::ScaleWidth(Sheet()->width(), 0.96), Sheet()->width() - 44);
    // The map is fitted to five rows, each one pixel taller than rowHeight, and the advance grid
    // to one; both use the same width and column count.
    const cfgwin::GridFit em = cfgwin::FitColumns(width, (rowHeight + 1) * kEmissionRows, kEmissionColumns, rowHeight);
    const cfgwin::GridFit an = cfgwin::FitColumns(width, rowHeight + 1, kEmissionColumns, rowHeight);
    // At least 1 pixel; this column width also sets the rpm title's offset and the width of the
    // MAP outline.
    const int column = std::max(1, em.columnWidth);
    const int band = LabelGiriEmissioni->sizeHint().height() + 6;

    // Each size is floored at 1 so that a tiny sheet never gives a grid a zero or negative size.
    DrawGridEmissioni->DefaultColWidth = column;
    DrawGridEmissioni->DefaultRowHeight = std::max(1, em.rowHeight);
    DrawGridEmissioni->setFixedSize(std::max(1, em.clientWidth), std::max(1, em.clientHeight));
    DrawGridAnticipo->DefaultColWidth = std::max(1, an.columnWidth);
    DrawGridAnticipo->DefaultRowHeight = std::max(1, an.rowHeight);
    DrawGridAnticipo->setFixedSize(std::max(1, an.clientWidth), std::max(1, an.clientHeight));
    // The band is the shape's parent. It is made as wide as the map grid and as tall as the
    // title's height hint plus 6.
    QWidget* bandRow = ShapeGiriEmissioni->parentWidget();
    bandRow->setFixedSize(DrawGridEmissioni->width(), band);
    // The rpm title over the columns right of the MAP axis; the MAP axis's
    // column framed down to the advance row when it shows.
    ShapeGiriEmissioni->setGeometry(column + 1, 0, DrawGridEmissioni->width() - column - 1, band - 1);
    LabelGiriEmissioni->setGeometry(ShapeGiriEmissioni->geometry());
    // A hidden advance grid adds nothing, so the outline stops at the map's bottom edge; otherwise
    // it extends by one advance row.
    const int anticipo = DrawGridAnticipo->isHidden() ? 0 : DrawGridAnticipo->DefaultRowHeight;
    const QRect grid = DrawGridEmissioni->geometry();
    // One pixel outside the grid on each side, so it is column + 2 wide and grid height + advance
    // row + 2 tall.
    ShapeMap->setGeometry(grid.left() - 1, grid.top() - 1, column + 2, grid.height() + anticipo + 2);
    // Raised so that the outline is drawn over both grids.
    ShapeMap->raise();
}

// exec blocks until the modal dialog closes; the dialog is then deleted here, since its parent is
// the window form.
void TPageEmissioni::ShowCentriCelle()
{
    auto* dialog = new TFormCentriCelle(&Form());
    dialog->exec();
    delete dialog;
}

void TPageEmissioni::TabEmissioniShow()
{
    // The grids get the current dot picture before any value is loaded.
    Form().CorrectionGrids->SetEmissioniDot(ImageEmissioni->currentPicture());
    // Signed lambda references: the two fixed emulation levels do not apply.
    const bool signedReferences = tables::TipoDiLambdaBit7(dm());
    // Only the two fixed levels depend on the lambda type bit; the rear-probe levels are enabled
    // again on every show.
    EditLivEmulAlto->setEnabled(!signedReferences);
    EditLivEmulBasso->setEnabled(!signedReferences);
    EditLivEmulStabilizzato->setEnabled(true);
    EditLivEmulCutoff->setEnabled(true);
    // Fills every row of this page that carries kLoadByCode; the delay row has no such flag and is
    // loaded below.
    Form().LoadByCode(cfgwin::PageEmissioni);
    // Items 107 and 135 are the high and the low byte of one value.
    const std::uint8_t wasLoading = LoadingControls;
    LoadingControls = 1;
    // SplitValue joins the two items into one integer, which is shown as a loaded value.
    Form().ShowLoadedInteger(EditRitardoGiriEmulazione, cfgrules::SplitValue(dm(), cfgrules::kEmulationDelay));
    LoadingControls = wasLoading;
}

void TPageEmissioni::EditRitardoGiriEmulazioneKeyPress(QChar key)
{
    // CommitOwnEditor gets the key, a flag (true here, false for the injection page's maximum
    // time), a writer that commits through CommitSplitValue, and a reader of the stored joined
    // value. The cast truncates toward zero, so 12.9 would be written as 12.
    Form().CommitOwnEditor(
        EditRitardoGiriEmulazione, key, true,
        [this](double v) { return cfgrules::CommitSplitValue(dm(), cfgrules::kEmulationDelay, static_cast<int>(v)); },
        [this] { return cfgrules::SplitValue(dm(), cfgrules::kEmulationDelay); });
}

// ---------------------------------------------------------------------------
// What the window shows on the page

void TPageEmissioni::LoadPictures() { ImageEmissioni->setPicture(cfglive::PicEmissionsDot); }

// Only the two fixed emulation levels are marked; the rear-probe levels are left as they are.
void TPageEmissioni::MarkEmulationLevelsPending()
{
    cfgwin::MarkDefaultPending(EditLivEmulAlto);
    cfgwin::MarkDefaultPending(EditLivEmulBasso);
}

void TPageEmissioni::ShowOverlapCaption(bool gasOnly)
{
    // The caption text is chosen by cfgrules from the gas-only option, then looked up through
    // wkit::Text.
    LabelSovrapposizione->setText(wkit::Text(cfgrules::OverlapCaption(gasOnly)));
}

void TPageEmissioni::ShowFuelDot(int picture)
{
    // The picture is replaced only when its id differs. The grids still receive the current
    // picture and the map repaints on every call.
    if (ImageEmissioni->currentId() != picture)
        ImageEmissioni->setPicture(picture);
    Form().CorrectionGrids->SetEmissioniDot(ImageEmissioni->currentPicture());
    DrawGridEmissioni->update();
}

void TPageEmissioni::ShowOxygen(int bank, const QString& text, bool shown)
{
    // Any bank other than 0 selects bank 1's label and panel.
    QLabel* value = bank == 0 ? LabOxigen0 : LabOxigen1;
    QFrame* panel = bank == 0 ? PanelLambdaObd0 : PanelLambdaObd1;
    // What changed repaints itself.
    if (value->text() != text)
        value->setText(text);
    // The value and its panel both follow shown; setVisible runs only when the hidden state
    // disagrees with shown.
    for (QWidget* w : {static_cast<QWidget*>(value), static_cast<QWidget*>(panel)})
        if (w->isHidden() == shown)
            w->setVisible(shown);
}

cfglive::Repaint TPageEmissioni::TrackOperatingPoint(cfglive::MapTracker& tracking, std::uint32_t rpm,
                                                     std::int32_t mapHundredths) const
{
    // The tracker places rpm and MAP in hundredths using the grid's cell size and the dot
    // picture's size, reading the axis breakpoints by index through the two lambdas.
    TStreamDati& d = dm();
    return cfglive::TrackEmissionPoint(
        tracking, rpm, mapHundredths, {DrawGridEmissioni->DefaultColWidth, DrawGridEmissioni->DefaultRowHeight},
        ImageEmissioni->currentPicture().deviceIndependentSize().toSize(),
        [&d](int i) { return static_cast<double>(d.GetRifGiri(i)); },
        [&d](int i) { return static_cast<double>(d.GetRifMapEmissioni(i)); });
}

cfglive::Repaint TPageEmissioni::DropOperatingPoint(cfglive::MapTracker& tracking) const
{
    // The tracker gets the dot picture's size, which it uses to release the point last placed in
    // tracking.
    return cfglive::DropEmissionPoint(tracking, ImageEmissioni->currentPicture().deviceIndependentSize().toSize());
}
