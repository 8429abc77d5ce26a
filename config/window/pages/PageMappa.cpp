/*
 * Builds and drives the map page. On the left are the injection-time map grid (DrawGridK) with its
 * axis bands and view buttons. On the right are the target times, the leaning and neutral K, the
 * acceleration enrichment slider, the extra-injection box and slider, the auto-calibration limit
 * and the live OBD correctors. Build creates all of these through a TFormConfig::Builder and hooks
 * several geometry changes to LayoutMappaGrid, which fits the grid between the band above it and
 * the foot of the correctors. TabMappaShow loads the controls; the sliders and the hand-handled
 * editors write to the data module directly, and the live-tick methods change widgets only where
 * something differs.
 */
#include "PageMappa.h"

#include "config/window/FormConfigParts.h"
#include "config/window/PageWidgets.h"
#include "config/window/PanelBarra.h"
#include "datamodule/core/ItemCodes.h"

#include "complib/numbers/NumberText.h"
#include "complib/editors/NumericEdit.h"
#include "config/mapk/DrawGridK.h"
#include "config/rules/MappaControls.h"
#include "datamodule/core/Scaling.h"
#include "datamodule/core/iodata.h"
#include "product/constants/BuildConstants.h"
#include "windowkit/StatusLamps.h"

#include "plat/Colors.h"
#include "plat/KeyChar.h"
#include "plat/PictureButton.h"
#include "plat/Shape.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <tuple>

namespace {

using plat::kEnter;
// kExtraInjOffFlag is set while the extra-injection box is unticked, kCutExtraInjBit follows the
// cut box, and the neutral K row shows when the second injector pair's type equals
// kInjectorNeutralK.
constexpr int kExtraInjOffFlag = 2;
constexpr int kCutExtraInjBit = 0;
constexpr int kInjectorPairSecond = 1;
constexpr int kInjectorNeutralK = 35;
// Picture id that each slider bar starts with.
constexpr int kBarPictureOff = 10042;
// The dot's picture, and the buttons' pictures released and pressed.
constexpr int kPictureDot = 10039;
constexpr int kPictureTarget = 10033, kPictureTargetDown = 10034;
constexpr int kPicturePlus = 10035, kPicturePlusDown = 10036;
constexpr int kPictureMinus = 10037, kPictureMinusDown = 10038;

// The live tick's writes: each only when it changes something, so that an
// unchanged reading repaints nothing.
void setFill(QWidget* w, std::uint32_t colour)
{
    // The Window role colour is compared first; an equal colour returns before setPalette, so
    // nothing repaints.
    const QColor c = plat::FromTColor(colour);
    if (w->palette().color(QPalette::Window) == c)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
}

void setText(QLabel* l, const QString& text)
{
    // Compared first, so an unchanged reading does not call setText.
    if (l->text() != text)
        l->setText(text);
}

void setPicture(plat::PictureButton* p, int id)
{
    // Compared by id, so an unchanged picture is not loaded again.
    if (p->currentId() != id)
        p->setPicture(id);
}

void setShown(QWidget* w, bool shown)
{
    // isHidden equal to shown means the state is wrong: the widget is hidden while it should show,
    // or shown while it should hide.
    if (w->isHidden() == shown)
        w->setVisible(shown);
}

} // namespace

using namespace cfgwin;

// Only the leaning loads and commits by code. The radio buttons and boxes are bound for their
// captions and kEnterClicks, and their states are loaded in TabMappaShow.
const TFormConfig::BindingTable& TPageMappa::Rows()
{
    using F = TFormConfig;
    using Owner = TPageMappa;
    static const F::BindingTable rows = {
        {QZ_BOUND(EditSmagrimento), .code = dm::kLeaningCode, .captionName = "LabelSmagrimento", .limits = kItemLimits,
         .flags = kCommit | kRangeHint | kLoadByCode},
        {QZ_BOUND(RadioMapK), .caption = 691}, // "mappa estesa"
        {QZ_BOUND(RadioMapAdatta)},
        {QZ_BOUND(RadioMapCorr), .caption = 692}, // "mappa ridotta"
        {QZ_BOUND(CheckExtraInj), .flags = kEnterClicks},
        // "Taglio extrainiettate"
        {QZ_BOUND(CheckTagliaExtraIniettate), .caption = 693, .captionName = "LabelTagliaExtraIniettate",
         .flags = kEnterClicks},
        {QZ_BOUND(CheckAutotaratura), .caption = 742, .flags = kEnterClicks}, // "Autotaratura con t. b. max."
        // The auto-calibration limit and the neutral K commit through their
        // own handlers; the neutral K only shows its value.
        {QZ_BOUND(EditAutotaratura), .limits = {10, 25, 0.01}, .flags = kRangeHint},
        {QZ_BOUND(EditKMappaNeutro), .limits = {1.5, 2.5, 0.1}, .flags = kReadOnly},
    };
    return rows;
}

void TPageMappa::Build()
{
    // The builder lays out the sheet's grid, which has the map in column 0 and the control column
    // in column 1.
    TFormConfig::Builder b(&Form(), Sheet(), &Rows(), this);

    // The map in its frame, placed by LayoutMappaGrid.
    PanelMappaK = new QWidget(Sheet());
    PanelMappaK->setObjectName(QStringLiteral("PanelMappaK"));
    // Expanding, so that the map panel takes the space Build's last lines give to column 0 and row
    // 5.
    PanelMappaK->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ShapeTempoIniezione = b.Shape("ShapeTempoIniezione", PanelMappaK);
    ShapeTempoIniezione->setBrush(plat::FromTColor(plat::kLightGrey));
    ShapeGiri = b.Shape("ShapeGiri", PanelMappaK);
    ShapeGiri->setBrush(plat::FromTColor(plat::kLightGrey));
    LabelGiriMappa = b.Label("LabelGiriMappa", PanelMappaK);
    LabelTempiMappa = b.Label("LabelTempiMappa", PanelMappaK);
    // A double click on either axis title opens the breakpoints dialog.
    for (QLabel* l : {LabelGiriMappa, LabelTempiMappa}) {
        cfgwin::Bold(l);
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        OnDoubleClick(l, [this] { ButtonModificaRiferimentiClick(); });
    }
    // The radio buttons are bound into the map panel; LayoutMappaGrid places them in the band by
    // hand.
    for (auto member : {&TPageMappa::RadioMapK, &TPageMappa::RadioMapAdatta, &TPageMappa::RadioMapCorr})
        b.Bound(member, PanelMappaK);
    RadioMapAdatta->setText(QStringLiteral("target obd"));
    // The extended view starts checked; TabMappaShow reapplies whatever view the grid holds.
    RadioMapK->setChecked(true);
    for (QRadioButton* r : {RadioMapK, RadioMapAdatta, RadioMapCorr})
        connect(r, &QRadioButton::clicked, this, [this] { RadioMapClick(); });
    // The leading :: names the class, because the member has the same name.
    DrawGridK = new ::DrawGridK(PanelMappaK);
    DrawGridK->setObjectName(QStringLiteral("DrawGridK"));
    // Only a ticked box is cleared. CheckAutotaraturaClick then writes the limit through
    // AutotaraturaClick unless LoadingControls is set.
    connect(DrawGridK, &::DrawGridK::AutotaraturaCleared, this, [this] {
        // Clearing the box runs its click, which switches the limit off.
        if (CheckAutotaratura->isChecked()) {
            CheckAutotaratura->setChecked(false);
            CheckAutotaraturaClick();
        }
    });
    // After the breakpoints dialog closes, the live bar rebuilds the map's cell bounds and the
    // grid repaints.
    connect(DrawGridK, &::DrawGridK::BreakpointsDialogClosed, this, [this] {
        Form().PanelBarra->BuildMapKCellBounds();
        DrawGridK->update();
    });
    // Every geometry change of the map panel lays the grid out again.
    OnGeometry(PanelMappaK, [this] { LayoutMappaGrid(); });
    // Column 0, rows 0 to 6, so the map panel runs beside the whole control column.
    b.Place(PanelMappaK, 0, 0, 7, 1);
    // Never shown: its current picture is what the grid draws as the operating-point dot.
    ImagePallino = b.Picture("ImagePallino", Sheet());
    ImagePallino->hide();

    // The petrol times as targets.
    {
        // The target frame is itself a Shape, kept as ShapeTarget; LayoutMappaGrid uses its x to
        // end the map.
        auto f = b.FrameAt(0, 1, "ShapeTarget");
        ShapeTarget = static_cast<plat::Shape*>(f.Widget());
        ImageTarget = b.Picture("ImageTarget", f.Widget());
        connect(ImageTarget, &plat::PictureButton::clicked, this, [this] { ImageTargetClick(); });
        LabelTarget1 = b.Label("LabelTarget1", f.Widget());
        LabelTarget2 = b.Label("LabelTarget2", f.Widget());
        LabTarget1 = b.Label("LabTarget1", f.Widget());
        LabTarget2 = b.Label("LabTarget2", f.Widget());
        LabelMsTarget1 = b.Label("LabelMsTarget1", f.Widget());
        LabelMsTarget2 = b.Label("LabelMsTarget2", f.Widget());
        ImageTarget2 = b.Picture("ImageTarget2", f.Widget());
        // Right-aligned and at least as wide as "000.0" plus 6 pixels, so a target time fits
        // without the row shifting.
        for (QLabel* l : {LabTarget1, LabTarget2}) {
            cfgwin::Bold(l);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("000.0")) + 6);
        }
        QGridLayout* g = f.Grid();
        g->addWidget(ImageTarget, 0, 0, 2, 1, Qt::AlignCenter);
        g->addWidget(LabelTarget1, 0, 1);
        g->addWidget(LabTarget1, 0, 2);
        g->addWidget(LabelMsTarget1, 0, 3);
        g->addWidget(LabelTarget2, 1, 1);
        g->addWidget(ImageTarget2, 1, 2);
        g->addWidget(LabTarget2, 1, 2);
        g->addWidget(LabelMsTarget2, 1, 3);
        // Column 1, holding the captions, takes the spare width; the picture column does not grow.
        g->setColumnStretch(0, 0);
        g->setColumnStretch(1, 1);
        // KeepPlace is applied to the whole second target row.
        for (QWidget* w : std::initializer_list<QWidget*>{LabelTarget2, LabTarget2, ImageTarget2, LabelMsTarget2})
            cfgwin::KeepPlace(w);
    }
    // The leaning and the neutral K.
    {
        // The leaning panel sits at row 1 of the control column, top-aligned.
        PanelSmagrimento = b.Panel("PanelSmagrimento");
        cfgwin::WhitePanel(PanelSmagrimento);
        b.Place(PanelSmagrimento, 1, 1, 1, 1, Qt::AlignTop);
        TFormConfig::Builder::Frame f(&b, PanelSmagrimento);
        f.Row(&TPageMappa::EditSmagrimento);
        // The neutral K a row of the group, its editor in the column of the
        // leaning's.
        LabelKMappaNeutro = b.Label("LabelKMappaNeutro", PanelSmagrimento);
        LabelKMappaNeutro->setText(QStringLiteral("K *"));
        // The neutral K row reuses the leaning's columns. Its editor is read-only in the rows, and
        // Enter only shows the stored value again.
        f.Row(LabelKMappaNeutro, b.Bound(&TPageMappa::EditKMappaNeutro, PanelSmagrimento).control);
        connect(EditKMappaNeutro, &TNumericEdit::keyPressed, this, [this](QChar c) { EditKMappaNeutroKeyPress(c); });
    }
    // A slider: its minus and plus buttons either side of the track, the bar
    // placed over the track.
    const auto slider = [&](QWidget* parent, plat::PictureButton*& minus, const char* minusName,
                            plat::PictureButton*& plus, const char* plusName, plat::PictureButton*& track,
                            const char* trackName, plat::PictureButton*& bar, const char* barName) {
        // Returns a new layout of minus, groove, plus and a stretch; the caller's grid takes it
        // over through addLayout.
        auto* line = new QHBoxLayout;
        minus = b.Picture(minusName, parent);
        plus = b.Picture(plusName, parent);
        auto* groove = new QWidget(parent);
        track = b.Picture(trackName, groove);
        track->setPicturePath(QStringLiteral(":/bmp/cfgtrack.png"));
        bar = b.Picture(barName, groove);
        bar->setPicture(kBarPictureOff);
        const QSize t = track->sizeHint();
        const QSize k = bar->sizeHint();
        // The groove is the track plus one bar wide, so the bar can reach half its width past
        // either end of the track. With a 100-pixel track and a 10-pixel bar, the groove is 110
        // wide and the track starts at x 5.
        groove->setFixedSize(t.width() + k.width(), std::max(t.height(), k.height()));
        track->setGeometry(k.width() / 2, (groove->height() - t.height()) / 2, t.width(), t.height());
        // The bar starts at the track's left edge and is centred vertically; placeSliderBars later
        // moves it to the stored value.
        bar->move(track->x(), (groove->height() - k.height()) / 2);
        bar->resize(k);
        line->addWidget(minus);
        line->addWidget(groove);
        line->addWidget(plus);
        line->addStretch(1);
        return line;
    };
    // The acceleration enrichment.
    {
        PanelArricchimentoAcc = b.Panel("PanelArricchimentoAcc");
        cfgwin::WhitePanel(PanelArricchimentoAcc);
        b.Place(PanelArricchimentoAcc, 2, 1, 1, 1, Qt::AlignTop);
        TFormConfig::Builder::Frame f(&b, PanelArricchimentoAcc);
        LabelArricchimento = f.Title("LabelArricchimento");
        // The slider goes in the row after the title and spans three columns.
        f.Grid()->addLayout(slider(PanelArricchimentoAcc, ImageMinus, "ImageMinus", ImagePlus, "ImagePlus", ImageBarra2,
                                   "ImageBarra2", ImageBar2, "ImageBar2"),
                            f.NextRow(), 0, 1, 3);
        connect(ImageMinus, &plat::PictureButton::clicked, this, [this] { ImageMinusClick(); });
        connect(ImagePlus, &plat::PictureButton::clicked, this, [this] { ImagePlusClick(); });
    }
    // The extra injections: cutting them hides their sensitivity.
    {
        auto f = b.FrameAt(3, 1);
        // The cut box's caption label is kept so that it can be referred to later.
        LabelTagliaExtraIniettate = f.Row(&TPageMappa::CheckTagliaExtraIniettate).caption;
        auto inner = f.InnerFrame("ShapeExtraInj");
        ShapeExtraInj = static_cast<plat::Shape*>(inner.Widget());
        // No pen, so the inner frame draws no outline of its own.
        ShapeExtraInj->setPen(Qt::NoPen);
        QWidget* box = inner.Widget();
        inner.Grid()->setContentsMargins(0, 0, 0, 0);
        LabelExtraInj = b.Label("LabelExtraInj", box);
        const auto check = b.Bound(&TPageMappa::CheckExtraInj, box);
        // ButtonWithCaption pairs the box with its separate caption label across three columns.
        inner.Grid()->addLayout(cfgwin::ButtonWithCaption(check.control, LabelExtraInj), 0, 0, 1, 3);
        inner.Grid()->addLayout(slider(box, ImageMinusExtraInj, "ImageMinusExtraInj", ImagePlusExtraInj,
                                       "ImagePlusExtraInj", ImageBarra1, "ImageBarra1", ImageBar1, "ImageBar1"),
                                1, 0, 1, 3);
        connect(ImageMinusExtraInj, &plat::PictureButton::clicked, this, [this] { ImageMinusExtraInjClick(); });
        connect(ImagePlusExtraInj, &plat::PictureButton::clicked, this, [this] { ImagePlusExtraInjClick(); });
        connect(CheckExtraInj, &QCheckBox::clicked, this, [this] { CheckExtraInjClick(); });
        connect(CheckTagliaExtraIniettate, &QCheckBox::clicked, this, [this] { CheckTagliaExtraIniettateClick(); });
    }
    // The auto-calibration limit.
    {
        PanelAutotaratura = b.Panel("PanelAutotaratura");
        cfgwin::WhitePanel(PanelAutotaratura);
        b.Place(PanelAutotaratura, 4, 1, 1, 1, Qt::AlignTop);
        auto* line = new QHBoxLayout(PanelAutotaratura);
        line->setContentsMargins(10, 6, 10, 6);
        b.Bound(&TPageMappa::CheckAutotaratura, PanelAutotaratura);
        b.Bound(&TPageMappa::EditAutotaratura, PanelAutotaratura);
        LabAutotaratura = b.Label("LabAutotaratura", PanelAutotaratura);
        LabAutotaratura->setText(QStringLiteral("ms"));
        line->addWidget(CheckAutotaratura, 1);
        line->addWidget(EditAutotaratura);
        line->addWidget(LabAutotaratura);
        // Both are hidden while the box is unticked; KeepPlace is applied to each.
        cfgwin::KeepPlace(EditAutotaratura);
        cfgwin::KeepPlace(LabAutotaratura);
        connect(CheckAutotaratura, &QCheckBox::clicked, this, [this] { CheckAutotaraturaClick(); });
        connect(EditAutotaratura, &TNumericEdit::keyPressed, this, [this](QChar c) { EditAutotaraturaKeyPress(c); });
    }
    // The live OBD correctors of the two banks, at the foot of the column:
    // the map reaches down to them.
    {
        // Nothing shows here while the ECU reports no OBD values.
        auto* obd = new QWidget(Sheet());
        obd->setObjectName(QStringLiteral("PanelObd"));
        // Row 6, column 1, bottom-aligned. LayoutMappaGrid ends the map at the foot of
        // PanelCorrettori0, which sits in this column.
        b.Place(obd, 6, 1, 1, 1, Qt::AlignBottom);
        TFormConfig::Builder::Frame f(&b, obd);
        f.Grid()->setContentsMargins(0, 0, 0, 0);
        auto* lampsRow = new QWidget(obd);
        auto* state = new QHBoxLayout(lampsRow);
        state->setContentsMargins(0, 0, 0, 0);
        // Each entry holds a member pointer, an object name and a resource path. Each lamp is
        // created hidden and stored through its member pointer; ShowCorrectors shows them.
        const std::tuple<plat::PictureButton * TPageMappa::*, const char*, const char*> lamps[] = {
            {&TPageMappa::ImageObdInfo, "ImageObdInfo", ":/bmp/obdinfo.png"},
            {&TPageMappa::ImageObdOk, "ImageObdOk", ":/bmp/obdok.png"},
            {&TPageMappa::ImageObdKo, "ImageObdKo", ":/bmp/obdko.png"}};
        for (const auto& [member, name, picture] : lamps) {
            plat::PictureButton* p = b.Picture(name, lampsRow);
            p->setPicturePath(QString::fromLatin1(picture));
            cfgwin::KeepPlace(p);
            p->hide();
            state->addWidget(p);
            this->*member = p;
        }
        state->addStretch(1);
        f.Line(lampsRow);
        // Each bank gets a panel holding a title, slow and fast captions and values, all named
        // with the bank's digit. The panels start hidden.
        for (int bank = 0; bank < 2; ++bank) {
            const QByteArray n = QByteArray::number(bank);
            QFrame* panel = b.Panel(("PanelCorrettori" + n).constData(), f.Widget());
            cfgwin::WhitePanel(panel);
            auto* g = new QGridLayout(panel);
            g->setContentsMargins(8, 4, 8, 4);
            QLabel* title = b.Label(("LabelCorrettori" + n).constData(), panel);
            cfgwin::Bold(title);
            // Auto-filled, so the Window colour that ShowCorrectors sets through setFill is
            // painted behind the title.
            title->setAutoFillBackground(true);
            title->setAlignment(Qt::AlignCenter);
            g->addWidget(title, 0, 0, 1, 4);
            QLabel* slow = b.Label(("LabCorrSlow" + n).constData(), panel);
            QLabel* fast = b.Label(("LabCorrFast" + n).constData(), panel);
            for (QLabel* v : {slow, fast}) {
                cfgwin::Bold(v);
                v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // Fixed: a new reading on every tick lays nothing out again.
                v->setFixedSize(v->fontMetrics().horizontalAdvance(QStringLiteral("-100.0%")) + 6,
                                v->fontMetrics().height());
                cfgwin::KeepPlace(v);
            }
            g->addWidget(b.Label(("LabelSlow" + n).constData(), panel), 1, 0);
            g->addWidget(slow, 1, 1);
            g->addWidget(b.Label(("LabelFast" + n).constData(), panel), 1, 2);
            g->addWidget(fast, 1, 3);
            cfgwin::KeepPlace(panel);
            panel->hide();
            f.Line(panel);
            (bank == 0 ? PanelCorrettori0 : PanelCorrettori1) = panel;
            (bank == 0 ? LabelCorrettori0 : LabelCorrettori1) = title;
            (bank == 0 ? LabCorrSlow0 : LabCorrSlow1) = slow;
            (bank == 0 ? LabCorrFast0 : LabCorrFast1) = fast;
        }
        // The map's bottom follows PanelCorrettori0, so geometry changes of the OBD column also
        // lay the map out again.
        OnGeometry(f.Widget(), [this] { LayoutMappaGrid(); });
    }
    // The map's right edge follows the target frame's x, so a move of the frame lays the map out
    // again.
    OnGeometry(ShapeTarget, [this] { LayoutMappaGrid(); });
    b.RemainingRows();
    // The map takes what the column of controls leaves; its frame ends at the
    // correctors.
    b.Grid()->setColumnStretch(0, 1);
    b.Grid()->setRowStretch(5, 1);
}

// ---------------------------------------------------------------------------
// The map

void TPageMappa::RadioMapClick()
{
    // Reduced wins over target obd, which wins over extended; with none checked the grid gets
    // Extended.
    const mapk::View view = RadioMapCorr->isChecked()     ? mapk::View::Reduced
                            : RadioMapAdatta->isChecked() ? mapk::View::TargetObd
                                                          : mapk::View::Extended;
    DrawGridK->RadioMapClick(view);
    // Laid out again because the reduced view moves the rpm band and hides the axis shapes.
    LayoutMappaGrid();
    DrawGridK->update();
}

void TPageMappa::LayoutMappaGrid()
{
    // The geometry hooks are attached before the target frame and the correctors exist, so the
    // method returns until all three widgets are there.
    if (!PanelMappaK || !ShapeTarget || !PanelCorrettori0)
        return;
    const bool reduced = DrawGridK->View() == mapk::View::Reduced;
    // The band over the grid holds the titles and the radio buttons.
    int band = LabelGiriMappa->sizeHint().height();
    for (QRadioButton* r : {RadioMapK, RadioMapAdatta, RadioMapCorr})
        band = std::max(band, r->sizeHint().height());
    band += 6;
    const int left = 1;
    const int top = band;
    // The grid ends at 96 % of the target frame's left edge, and at the foot
    // of the correctors' frame.
    const int right = ShapeTarget->x() * 96 / 100 - PanelMappaK->x();
    // The correctors' foot is mapped to sheet coordinates, taken relative to the map panel and
    // capped at the panel's height.
    const QPoint foot = PanelCorrettori0->mapTo(Sheet(), QPoint(0, PanelCorrettori0->height()));
    const int bottom = std::min(foot.y() - PanelMappaK->y(), PanelMappaK->height());
    // At least 40 pixels each way, even when the frames leave less room; FitCells then sizes the
    // cells to the new geometry.
    DrawGridK->setGeometry(left, top, std::max(right - left, 40), std::max(bottom - top, 40));
    DrawGridK->FitCells();

    const int column = DrawGridK->DefaultColWidth();
    const QRect grid = DrawGridK->geometry();
    // The row axis's column with the band above it, and the band over the
    // rpm columns (the whole grid in the reduced view).
    ShapeTempoIniezione->setGeometry(grid.left() - 1, grid.top() - band, column + 2, grid.height() + band);
    // In the reduced view the rpm band starts at the grid's left edge and covers the whole grid;
    // otherwise it starts one pixel past the row axis column.
    const int giriLeft = reduced ? grid.left() - 1 : grid.left() + column + 1;
    ShapeGiri->setGeometry(giriLeft, grid.top() - band, grid.right() + 2 - giriLeft, band - 1);
    LabelTempiMappa->setGeometry(ShapeTempoIniezione->x(), ShapeGiri->y(), ShapeTempoIniezione->width(), band - 1);
    LabelGiriMappa->setGeometry(ShapeGiri->geometry());
    // The reduced view hides the row-axis shape and both titles; ShapeGiri stays visible as the
    // buttons' band.
    for (QWidget* w : std::initializer_list<QWidget*>{ShapeTempoIniezione, LabelTempiMappa, LabelGiriMappa})
        w->setVisible(!reduced);
    // The radio buttons in the band: "mappa estesa" at its left, "mappa
    // ridotta" at its right end, "target obd" before it with the same gap.
    const int gap = ShapeGiri->height();
    const auto place = [&](QRadioButton* r, int x) {
        r->resize(r->sizeHint());
        r->move(x, ShapeGiri->y() + (ShapeGiri->height() - r->height()) / 2);
    };
    place(RadioMapK, ShapeGiri->x() + gap);
    // With the band at x 60 and 400 wide, a gap of 20 and a button 80 wide, "mappa ridotta" lands
    // at 60 + 400 - 80 - 10 = 370.
    place(RadioMapCorr, ShapeGiri->x() + ShapeGiri->width() - RadioMapCorr->sizeHint().width() - gap / 2);
    place(RadioMapAdatta, RadioMapCorr->x() - gap - RadioMapAdatta->sizeHint().width());
    // The shapes go to the back, then the grid, and the titles and buttons are raised last so
    // nothing covers them.
    ShapeTempoIniezione->lower();
    ShapeGiri->lower();
    DrawGridK->raise();
    for (QWidget* w :
         std::initializer_list<QWidget*>{LabelTempiMappa, LabelGiriMappa, RadioMapK, RadioMapAdatta, RadioMapCorr})
        w->raise();
}

void TPageMappa::ButtonModificaRiferimentiClick()
{
    // The grid's own breakpoints dialog: shown modally, then the bounds are
    // built again and the grid repainted.
    DrawGridK->EditBreakpoints();
}

// ---------------------------------------------------------------------------
// The sliders

void TPageMappa::placeSliderBars()
{
    // The enrichment bar is placed from the stored value truncated to an int; the extra-injection
    // bar from the stored element converted to steps.
    placeEnrichmentBar(dm::TruncToInt(dm().GetValueByCode(cfgrules::kEnrichmentCode)));
    placeExtraInjBar(cfgrules::ExtraInjSteps(
        static_cast<double>(dm().GetElementByCode(cfgrules::kExtraInjCode, cfgrules::kExtraInjElement))));
}

void TPageMappa::placeEnrichmentBar(int value)
{
    // EnrichmentBarLeft gives the bar's x from the value and the track's x and width; the bar
    // keeps its y.
    ImageBar2->move(cfgrules::EnrichmentBarLeft(value, ImageBarra2->x(), ImageBarra2->width(), ImageBar2->width()),
                    ImageBar2->y());
}

void TPageMappa::placeExtraInjBar(int steps)
{
    // ExtraInjBarLeft does the same from the step count and the extra-injection track.
    ImageBar1->move(cfgrules::ExtraInjBarLeft(steps, ImageBarra1->x(), ImageBarra1->width(), ImageBar1->width()),
                    ImageBar1->y());
}

namespace {

// A step of the enrichment: written at once; the bar goes where the step
// says, without reading the value back.
int enrichmentStep(TStreamDati& d, bool up)
{
    // EnrichmentStep returns nothing at an end of the range; then nothing is written and the bar
    // stays at the stored value.
    const double stored = static_cast<double>(d.GetValueByCode(cfgrules::kEnrichmentCode));
    const auto next = cfgrules::EnrichmentStep(stored, up);
    if (!next)
        return dm::TruncToInt(stored);
    // The written value is returned, and the bar is placed from it.
    d.SetValueByCode(cfgrules::kEnrichmentCode, *next);
    return *next;
}

int extraInjStep(TStreamDati& d, bool up)
{
    const double stored = static_cast<double>(d.GetElementByCode(cfgrules::kExtraInjCode, cfgrules::kExtraInjElement));
    const auto next = cfgrules::ExtraInjStep(stored, up);
    // At an end of the range the step count of the unchanged value is returned.
    if (!next)
        return cfgrules::ExtraInjSteps(stored);
    d.SetElementByCode(cfgrules::kExtraInjCode, cfgrules::kExtraInjElement, *next);
    // Counted as the stored steps plus or minus one, not recomputed from the written value.
    return cfgrules::ExtraInjSteps(stored) + (up ? 1 : -1);
}

} // namespace

// Each slider button takes one step, written at once, and moves its bar to the result.
void TPageMappa::ImageMinusClick() { placeEnrichmentBar(enrichmentStep(dm(), false)); }
void TPageMappa::ImagePlusClick() { placeEnrichmentBar(enrichmentStep(dm(), true)); }
void TPageMappa::ImageMinusExtraInjClick() { placeExtraInjBar(extraInjStep(dm(), false)); }
void TPageMappa::ImagePlusExtraInjClick() { placeExtraInjBar(extraInjStep(dm(), true)); }

// ---------------------------------------------------------------------------
// The boxes and editors

void TPageMappa::showExtraInjControls()
{
    // While cutting is ticked, the whole extra-injection box with its slider hides. Otherwise it
    // shows, with the step buttons enabled only while the box is ticked.
    const bool cut = CheckTagliaExtraIniettate->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LabelExtraInj, ShapeExtraInj, CheckExtraInj, ImageMinusExtraInj,
                                                      ImagePlusExtraInj, ImageBar1, ImageBarra1})
        w->setVisible(!cut);
    const bool on = CheckExtraInj->isChecked();
    ImageMinusExtraInj->setEnabled(on);
    ImagePlusExtraInj->setEnabled(on);
}

void TPageMappa::CheckExtraInjClick()
{
    // The flag is written only on a user click, never during a load. It stores "off", so it is the
    // inverse of the tick.
    if (!LoadingControls)
        dm().SetFlag(kExtraInjOffFlag, !CheckExtraInj->isChecked());
    const bool on = CheckExtraInj->isChecked();
    ImageMinusExtraInj->setEnabled(on);
    ImagePlusExtraInj->setEnabled(on);
}

void TPageMappa::CheckTagliaExtraIniettateClick()
{
    // Flag3's bit follows the tick directly, then the box's visibility is refreshed.
    if (!LoadingControls)
        dm().SetFlag3(kCutExtraInjBit, CheckTagliaExtraIniettate->isChecked());
    showExtraInjControls();
}

void TPageMappa::CheckAutotaraturaClick()
{
    // AutotaraturaClick takes the tick, the remembered limit and the stored one, and returns what
    // to remember and what to write.
    const bool ticked = CheckAutotaratura->isChecked();
    if (!LoadingControls) {
        const auto change =
            cfgrules::AutotaraturaClick(ticked, RememberedAutotaratura, static_cast<double>(dm().GetTOpenLoop(0)));
        RememberedAutotaratura = change.remembered;
        dm().SetTOpenLoop(0, change.write);
    }
    // The editor shows the stored limit and appears only while the box is ticked.
    Form().ShowLoaded(EditAutotaratura, static_cast<double>(dm().GetTOpenLoop(0)));
    EditAutotaratura->setVisible(ticked);
    LabAutotaratura->setVisible(ticked);
}

void TPageMappa::EditAutotaraturaKeyPress(QChar key)
{
    // Keys other than Enter are ignored.
    if (key.unicode() != kEnter)
        return;
    // Untouched, it writes nothing and shows the stored limit again.
    if (Form().Touched(EditAutotaratura))
        dm().SetTOpenLoop(0, EditAutotaratura->GetAsFloat());
    Form().ShowLoaded(EditAutotaratura, static_cast<double>(dm().GetTOpenLoop(0)));
}

void TPageMappa::EditKMappaNeutroKeyPress(QChar key)
{
    // The neutral K is shown, not typed: Enter shows the stored value again
    // and writes nothing (a write of the shown, rounded value would change it).
    if (key.unicode() == kEnter)
        Form().ShowLoaded(EditKMappaNeutro, static_cast<double>(dm().GetValueByCode(dm::kNeutralKCode)));
}

void TPageMappa::ImageTargetClick()
{
    // A target taken while no frame comes would be an old time shown as
    // the engine's own: it says "n.d." instead.
    const TPanelBarra& bar = *Form().PanelBarra;
    if (!bar.ReadingsCurrent()) {
        // Both target labels show the same not-available message.
        const QString missing = Form().Message(cfglive::kTextNotAvailable);
        LabTarget1->setText(missing);
        LabTarget2->setText(missing);
        return;
    }
    // The times are formatted with complib's decimal separator.
    const QChar separator = complib::DecimalSeparator();
    const dm::TLiveValues& live = bar.LastFrameValues();
    LabTarget1->setText(cfglive::TargetTimeText(live.PetrolTime1, separator));
    LabTarget2->setText(cfglive::TargetTimeText(live.PetrolTime2, separator));
}

// ---------------------------------------------------------------------------
// Loading

void TPageMappa::TabMappaShow()
{
    // The grid: all three views on offer, the grid fitted to the page, and
    // the dot placed again on the next tick.
    for (QRadioButton* r : {RadioMapAdatta, RadioMapCorr, RadioMapK})
        r->setVisible(true);
    // Applying the grid's own view refreshes it without changing which view is shown.
    DrawGridK->RadioMapClick(DrawGridK->View());
    LayoutMappaGrid();
    Form().PanelBarra->PlaceMapKPointAgain();
    DrawGridK->SetDotPicture(ImagePallino->currentPicture());

    // The controls.
    Form().LoadByCode(cfgwin::PageMappa);
    // The slider bars are placed from values read directly, after LoadByCode.
    placeSliderBars();
    const std::uint8_t wasLoading = LoadingControls;
    // setChecked emits no clicked signal, so the click handlers do not run here;
    // showExtraInjControls is called once the boxes are set.
    LoadingControls = 1;
    // The stored flag means off, so a zero flag ticks the box.
    CheckExtraInj->setChecked(dm().GetFlag(kExtraInjOffFlag) == 0);
    CheckTagliaExtraIniettate->setChecked(dm().GetFlag3(kCutExtraInjBit) != 0);
    // The cut box can be changed only when Flag34Present is non-zero.
    CheckTagliaExtraIniettate->setEnabled(dm().Flag34Present != 0);
    const double limit = static_cast<double>(dm().GetTOpenLoop(0));
    // AutotaraturaOn decides the tick from the stored limit alone.
    CheckAutotaratura->setChecked(cfgrules::AutotaraturaOn(limit));
    Form().ShowLoaded(EditAutotaratura, limit);
    EditAutotaratura->setVisible(CheckAutotaratura->isChecked());
    LabAutotaratura->setVisible(CheckAutotaratura->isChecked());
    LoadingControls = wasLoading;
    showExtraInjControls();
    Form().ShowLoadedInteger(EditSmagrimento, dm::TruncToInt(dm().GetValueByCode(dm::kLeaningCode)));
    // On a monoplug ECU the enrichment slider is hidden.
    const bool monoplug = dm().EcuInfo.EcuType == qz::ECU_TYPE_MONOPLUG;
    PanelArricchimentoAcc->setVisible(!monoplug);
    Form().ShowLoaded(EditKMappaNeutro, static_cast<double>(dm().GetValueByCode(dm::kNeutralKCode)));
    // The neutral K shows only when ItemBCPresent is set and either the second injector pair's
    // type is kInjectorNeutralK or the ECU is monoplug; its value is loaded in either case.
    const bool neutralK =
        dm().ItemBCPresent != 0 && (dm().GetTipoIniettore(kInjectorPairSecond) == kInjectorNeutralK || monoplug);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelKMappaNeutro, EditKMappaNeutro})
        w->setVisible(neutralK);
}

// ---------------------------------------------------------------------------
// What the window asks of the page

void TPageMappa::SetCellDialog(TFormModificaMappa* dialog) { DrawGridK->SetModificaMappa(dialog); }

void TPageMappa::SetTimerDati(QTimer* timer) { DrawGridK->SetTimerDati(timer); }

void TPageMappa::LoadPictures()
{
    // The dot, the target button and each slider's plus and minus buttons get their released and
    // pressed pictures.
    ImagePallino->setPicture(kPictureDot);
    ImageTarget->setPictures(kPictureTarget, kPictureTargetDown);
    for (plat::PictureButton* plus : {ImagePlusExtraInj, ImagePlus})
        plus->setPictures(kPicturePlus, kPicturePlusDown);
    for (plat::PictureButton* minus : {ImageMinusExtraInj, ImageMinus})
        minus->setPictures(kPictureMinus, kPictureMinusDown);
}

void TPageMappa::ShowFuelDot(int picture)
{
    setPicture(ImagePallino, picture);
    // The grid gets the current picture on every call, even when the id did not change.
    DrawGridK->SetDotPicture(ImagePallino->currentPicture());
}

void TPageMappa::ShowEnrichmentBar(int picture) { setPicture(ImageBar2, picture); }

cfglive::Repaint TPageMappa::TrackOperatingPoint(cfglive::MapKTracker& tracking, const dm::TLiveValues& live)
{
    TStreamDati& d = dm();
    // The view passed to the tracker holds the cell size, whether the view is reduced, and the
    // dot's size.
    const cfglive::MapKView view{{DrawGridK->DefaultColWidth(), DrawGridK->DefaultRowHeight()},
                                 DrawGridK->View() == mapk::View::Reduced,
                                 DrawGridK->DotSize()};
    // Rpm and the first petrol time are placed against the map's breakpoints, which are read
    // through the two lambdas.
    cfglive::Repaint dirty = cfglive::TrackMapKPoint(
        tracking, live.Rpm, live.PetrolTime1, view, [&d](int i) { return static_cast<double>(d.GetRifGiriK(i)); },
        [&d](int i) { return static_cast<double>(d.GetRifTempiK(i)); });
    // The dot position left in tracking is copied into the grid for painting.
    DrawGridK->OperatingPointX = tracking.dot.x();
    DrawGridK->OperatingPointY = tracking.dot.y();
    return dirty;
}

cfglive::Repaint TPageMappa::DropOperatingPoint(cfglive::MapKTracker& tracking)
{
    cfglive::Repaint dirty = cfglive::DropMapKPoint(tracking, DrawGridK->DotSize());
    // After the tracker drops the dot, the grid's operating point returns to 0, 0.
    DrawGridK->OperatingPointX = 0;
    DrawGridK->OperatingPointY = 0;
    return dirty;
}

void TPageMappa::RepaintOperatingPoint(const cfglive::Dirty& dirty)
{
    // A dirty cell repaints only that cell's rectangle; otherwise the given area is repainted.
    DrawGridK->update(dirty.IsCell() ? DrawGridK->CellRect(dirty.col, dirty.row) : dirty.area);
}

void TPageMappa::AddFramePictures(wkit::StatusLamps& lamps) { lamps.AddFramePicture(ImageBar2); }

void TPageMappa::ShowCorrectors(const cfglive::ObdView& view)
{
    // The three lamps, the titles' colour and enabled state, the values and the visibilities each
    // change only when they differ from the view.
    setShown(ImageObdInfo, view.info);
    setShown(ImageObdOk, view.ok);
    setShown(ImageObdKo, view.ko);
    // Banks 0 and 1 read view.banks[0] and view.banks[1].
    for (int i = 0; i < 2; ++i) {
        const cfglive::ObdBank& b = view.banks[static_cast<std::size_t>(i)];
        QLabel* caption = i == 0 ? LabelCorrettori0 : LabelCorrettori1;
        setFill(caption, b.labelColour);
        if (caption->isEnabled() != b.labelEnabled)
            caption->setEnabled(b.labelEnabled);
        QLabel* slow = i == 0 ? LabCorrSlow0 : LabCorrSlow1;
        QLabel* fast = i == 0 ? LabCorrFast0 : LabCorrFast1;
        QFrame* correctors = i == 0 ? PanelCorrettori0 : PanelCorrettori1;
        setText(slow, b.slow);
        setText(fast, b.fast);
        // What changed repaints itself; the panels are not repainted on
        // every tick.
        setShown(slow, b.slowVisible);
        setShown(fast, b.fastVisible);
        // A panel shows when CorrectorsVisible says so, independently of its two values'
        // visibility.
        setShown(correctors, b.CorrectorsVisible());
    }
}
