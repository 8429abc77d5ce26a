// The live-data bar, moved onto whichever page is active, and the 20 ms live
// tick: the poll step, the frame's values on the bar, the status pictures and
// lamps, the operating point in the maps and tables of the active page and the
// live OBD values.
#include "PanelBarra.h"
#include "FormConfigParts.h"
#include "PageWidgets.h"
#include "config/window/pages/PageAdatta.h"
#include "config/window/pages/PageCorrezioni.h"
#include "config/window/pages/PageEmissioni.h"
#include "config/window/pages/PageMappa.h"
#include "config/window/pages/PageSensori.h"
#include "config/window/pages/PageTemp.h"
#include "datamodule/core/ItemCodes.h"
#include "windowkit/LivePolling.h"

#include "complib/numbers/NumberText.h"
#include "config/rules/SensorRules.h"
#include "config/rules/SwitchRules.h"
#include "config/tables/CorrectionGrids.h"
#include "datamodule/core/LiveLamps.h"
#include "datamodule/core/iodata.h"
#include "live/diagnostics/FormDiagnosi.h"
#include "product/constants/BuildConstants.h"

#include "plat/Colors.h"
#include "plat/PictureButton.h"
#include "plat/Shape.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

// Fill colours for the readings' boxes: white for a current value and grey for one that is missing
// or not current.
constexpr std::uint32_t kValueFill = plat::kWhite;   // a reading on the bar
constexpr std::uint32_t kNotThereFill = plat::kGrey; // the labels' own grey

// A reading's box: white, outlined, its text bold and centred, wide enough
// for `widest`. Its size is fixed, so that a new text on every tick repaints
// the box and lays nothing out again.
void styleValue(QLabel* l, const QString& widest)
{
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    // The frame is set before the size is computed, because the height includes frameWidth, which
    // depends on the frame shape. For example, "00.00" gets its advance plus 10 pixels of width.
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAutoFillBackground(true);
    const QFontMetrics fm(f);
    l->setFixedSize(fm.horizontalAdvance(widest) + 10, fm.height() + 2 * l->frameWidth() + 2);
}

// The palette is replaced only when the colour really changes, so a tick that brings the same
// colour does not set a new palette.
void setColour(QWidget* w, QPalette::ColorRole role, std::uint32_t colour)
{
    const QColor c = plat::FromTColor(colour);
    if (w->palette().color(role) == c)
        return;
    QPalette pal = w->palette();
    pal.setColor(role, c);
    w->setPalette(pal);
}
void setFill(QWidget* w, std::uint32_t colour) { setColour(w, QPalette::Window, colour); }
void setInk(QWidget* w, std::uint32_t colour) { setColour(w, QPalette::WindowText, colour); }

// As with setColour, the text is set only on a change, and a null label is ignored.
void setText(QLabel* l, const QString& text)
{
    if (l && l->text() != text)
        l->setText(text);
}

// The picture is changed only when its id differs from the one already shown, and a null button is
// ignored.
void setPicture(plat::PictureButton* p, int id)
{
    if (p && p->currentId() != id)
        p->setPicture(id);
}

// The second list's entries are added after the first's, so that a single repaint pass covers
// both.
void append(cfglive::Repaint& to, const cfglive::Repaint& more) { to.insert(to.end(), more.begin(), more.end()); }

} // namespace

// ---------------------------------------------------------------------------
// The bar

TPanelBarra::TPanelBarra(TFormConfig& form, QWidget* sheet) : QFrame(sheet), form_(form)
{
    setObjectName(QStringLiteral("PanelBarra"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
}

// The grid has row 0 for the captions, row 1 for the first bank's readings and row 2 for the
// second bank's. Column 0 holds the switch picture across all three rows, and the empty column 15
// takes the spare width.
void TPanelBarra::Build()
{
    TFormConfig::Builder b(&form_, this);
    QGridLayout* g = b.Grid();
    g->setContentsMargins(6, 3, 6, 3);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(2);

    // A caption sits in row 0, bottom-aligned so that it rests on its reading.
    const auto caption = [&](const char* name, int col) {
        QLabel* l = b.Label(name, this);
        l->setAlignment(Qt::AlignCenter);
        g->addWidget(l, 0, col, Qt::AlignHCenter | Qt::AlignBottom);
        return l;
    };
    // Each reading gets a fixed-size box that is sized for its widest text and starts white.
    const auto value = [&](const char* name, int row, int col, const QString& widest) {
        QLabel* l = b.Label(name, this);
        styleValue(l, widest);
        setFill(l, kValueFill);
        g->addWidget(l, row, col);
        return l;
    };
    // A picture behind a reading (the same cell), shown and hidden with it.
    const auto behind = [&](const char* name, int row, int col) {
        plat::PictureButton* p = b.Picture(name, this);
        g->addWidget(p, row, col);
        return p;
    };
    // Sample texts, used only to size the boxes.
    const QString time = QStringLiteral("00.00");
    const QString volts = QStringLiteral("0.00");

    // The fuel state: the switch picture, the fuel label and the level lamps.
    ImageCommutatore = b.Picture("ImageCommutatore", this);
    g->addWidget(ImageCommutatore, 0, 0, 3, 1, Qt::AlignCenter);
    connect(ImageCommutatore, &plat::PictureButton::clicked, this, [this] { ImageCommutatoreClick(); });
    LabelBenzina = b.Label("LabelBenzina", this);
    QFont bold = LabelBenzina->font();
    bold.setBold(true);
    LabelBenzina->setFont(bold);
    LabelBenzina->setAlignment(Qt::AlignCenter);
    // The fixed size, which is the bold width of "BENZINA" plus 6, and KeepPlace mean that a new
    // fuel text or hiding the label never moves the lamps or columns beside it.
    LabelBenzina->setFixedSize(QFontMetrics(bold).horizontalAdvance(QStringLiteral("BENZINA")) + 6,
                               QFontMetrics(bold).height());
    cfgwin::KeepPlace(LabelBenzina);
    g->addWidget(LabelBenzina, 0, 1, Qt::AlignCenter);
    auto* lamps = new QHBoxLayout;
    lamps->setSpacing(3);
    // All the bar's sizes derive from this value. With a font height of 16, a lamp is 12 px, the
    // diagnosis lamps are 18, the pictures are 30 and the probe pictures are 36×16.
    const int lamp = QFontMetrics(form_.font()).height() * 3 / 4;
    // StatusLamps asks for each level lamp by name. A reserve lamp is red and the others are
    // green. Every lamp starts hidden but keeps its place in the row.
    StatusLamps.MakeLevelLamps([&](const char* name, bool reserve) {
        plat::Shape* s = b.Shape(name, this);
        s->setKind(plat::Shape::Kind::RoundRect);
        s->setBrush(plat::FromTColor(reserve ? cfglive::kRed : cfglive::kGreen));
        s->setFixedSize(lamp, lamp);
        cfgwin::KeepPlace(s);
        s->hide();
        lamps->addWidget(s);
        return s;
    });
    g->addLayout(lamps, 1, 1, Qt::AlignCenter);

    LabelGiri = caption("LabelGiri", 2);
    LabGiri = value("LabGiri", 1, 2, QStringLiteral("00000"));
    LabelInj = caption("LabelInj", 3);
    LabApMot = value("LabApMot", 1, 3, time);
    ImageApMot2 = behind("ImageApMot2", 2, 3);
    LabApMot2 = value("LabApMot2", 2, 3, time);
    LabelInjBenz = caption("LabelInjBenz", 4);
    LabApMotBenz = value("LabApMotBenz", 1, 4, time);
    ImageApMot2Benz = behind("ImageApMot2Benz", 2, 4);
    LabApMot2Benz = value("LabApMot2Benz", 2, 4, time);
    ImageLambda1 = b.Picture("ImageLambda1", this);
    ImageLambda1->setPicturePath(QStringLiteral(":/bmp/lambda1.png"));
    g->addWidget(ImageLambda1, 0, 5, Qt::AlignHCenter | Qt::AlignBottom);
    ImageLambdaValue = behind("ImageLambdaValue", 1, 5);
    LabLambda = value("LabLambda", 1, 5, volts);
    ImageLambda2 = b.Picture("ImageLambda2", this);
    ImageLambda2->setPicturePath(QStringLiteral(":/bmp/lambda2.png"));
    g->addWidget(ImageLambda2, 0, 6, Qt::AlignHCenter | Qt::AlignBottom);
    ImageLambda2Value = behind("ImageLambda2Value", 1, 6);
    LabLambda2 = value("LabLambda2", 1, 6, volts);
    // When the bar disables a probe reading, its text takes the idle-probe ink rather than the
    // usual disabled grey.
    for (QLabel* l : {LabLambda, LabLambda2}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::Disabled, QPalette::WindowText, plat::FromTColor(cfglive::kProbeIdleInk));
        l->setPalette(pal);
    }
    LabelPress = caption("LabelPress", 7);
    LabPressione = value("LabPressione", 1, 7, volts);
    LabelPressColl = caption("LabelPressColl", 8);
    LabPressioneColl = value("LabPressioneColl", 1, 8, volts);
    // Each temperature under the caption that names it.
    LabelTemp = caption("LabelTemp", 9);
    LabTempMot = value("LabTempMot", 1, 9, QStringLiteral("-000"));
    LabelTempMot = caption("LabelTempMot", 10);
    LabTemp = value("LabTemp", 1, 10, QStringLiteral("-000"));
    LabelAdattaGas = caption("LabelAdattaGas", 11);
    // The picture and the reading share a cell. ShowGasCorrector shows or hides these two together
    // with their caption.
    ImageAdataGas = behind("ImageAdataGas", 1, 11);
    LabAdattaGas = value("LabAdattaGas", 1, 11, QStringLiteral("-000%"));

    LabelLedExtraInj = caption("LabelLedExtraInj", 12);
    ImageExtraInj = b.Picture("ImageExtraInj", this);
    // These pictures span rows 1 and 2, top-aligned under their captions.
    g->addWidget(ImageExtraInj, 1, 12, 2, 1, Qt::AlignHCenter | Qt::AlignTop);
    LabelCutoff = caption("LabelCutoff", 13);
    ImageCutoff = b.Picture("ImageCutoff", this);
    g->addWidget(ImageCutoff, 1, 13, 2, 1, Qt::AlignHCenter | Qt::AlignTop);
    LabelDiagnosi = caption("LabelDiagnosi", 14);
    LabelDiagnosi->setCursor(Qt::PointingHandCursor);
    // The click watch consumes the left button's release, so the label does nothing else with it.
    cfgwin::OnClick(LabelDiagnosi, [this] { LabelDiagnosiClick(); });
    // Both diagnosis lamps stand in the same cell, with the on lamp red and the off lamp grey. The
    // on lamp starts hidden, so the grey one shows first.
    for (plat::Shape** s : {&ImageDiagnosiOn, &ImageDiagnosiOff}) {
        const bool on = s == &ImageDiagnosiOn;
        *s = b.Shape(on ? "ImageDiagnosiOn" : "ImageDiagnosiOff", this);
        (*s)->setKind(plat::Shape::Kind::RoundRect);
        (*s)->setBrush(plat::FromTColor(on ? cfglive::kRed : cfglive::kGrey));
        (*s)->setFixedSize(lamp * 3 / 2, lamp * 3 / 2);
        cfgwin::KeepPlace(*s);
        g->addWidget(*s, 1, 14, 2, 1, Qt::AlignHCenter | Qt::AlignTop);
    }
    ImageDiagnosiOn->hide();
    StatusLamps.SetDiagnosisLamp(ImageDiagnosiOn, ImageDiagnosiOff, dm::DiagnosisLampOn);
    g->setColumnStretch(15, 1);

    // The pictures' own sizes, scaled with the window's text.
    const QSize picture(lamp * 5 / 2, lamp * 5 / 2);
    // 5/2 of a lamp, for example 30×30 px when a lamp is 12.
    for (plat::PictureButton* p : {ImageCommutatore, ImageExtraInj, ImageCutoff})
        p->setFixedSize(picture);
    for (plat::PictureButton* p : {ImageLambda1, ImageLambda2})
        p->setFixedSize(lamp * 3, lamp * 4 / 3);
    // The second probe and the second bank's times show as the bank rules
    // say; the readings after a hidden probe close up to the first one.
    for (QWidget* w : std::initializer_list<QWidget*>{LabApMot2, ImageApMot2, LabApMot2Benz, ImageApMot2Benz})
        w->hide();
    // The bar is placed by hand: when the bank rules show or hide a row of
    // it, it takes its new height on its page.
    new cfgwin::TEventWatch(this, {QEvent::LayoutRequest}, [this] {
        // The bar is moved only when it sits on the active page. The watch does not take the
        // event, so the layout still handles it.
        if (parentWidget() == form_.Page(form_.ActivePage()))
            form_.MovePanelBarra(form_.ActivePage());
    });
}

// The starting pictures are the petrol state with cut-off and extra injection off. The pictures
// registered below are the ones StatusLamps greys while no frame comes, and the Mappa page adds
// its own.
void TPanelBarra::LoadPictures()
{
    ImageExtraInj->setPicture(cfglive::PicExtraInjOff);
    ImageCutoff->setPicture(cfglive::PicCutoffOff);
    ImageCommutatore->setPicture(cfglive::PicPetrol);
    // Greyed while no frame comes: the fuel state, the cut-off and extra
    // injection pictures and the Mappa page's enrichment bar, which shows the
    // status bit 0 of the frame.
    for (plat::PictureButton* p : {ImageCommutatore, ImageCutoff, ImageExtraInj})
        StatusLamps.AddFramePicture(p);
    form_.Page<TPageMappa>().AddFramePictures(StatusLamps);
}

// A reference is returned so that StepBar can write through it. When the main hooks supply a
// record, that record is used and shared; otherwise this bar's own flag is used.
bool& TPanelBarra::extraInjectionSeen()
{
    bool* record = form_.MainHooks().extraInjectionSeen;
    return record ? *record : ownExtraInjectionSeen_;
}

void TPanelBarra::ShowExtraInjectionRecord()
{
    ImageExtraInj->setPicture(extraInjectionSeen() ? cfglive::PicExtraInjSeen : cfglive::PicExtraInjOff);
}

void TPanelBarra::ShowGasCorrector(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{LabelAdattaGas, LabAdattaGas, ImageAdataGas})
        w->setVisible(on);
}

// The timer is stopped so that no tick polls while the modal diagnosis dialog runs. Live polling
// is switched on again before the timer restarts, so the first tick after the dialog finds it on.
void TPanelBarra::LabelDiagnosiClick()
{
    form_.TimerDati->stop();
    auto* diagnostics = new TFormDiagnosi(&form_);
    diagnostics->exec();
    delete diagnostics;
    wkit::LivePollingOn(form_.DataModule());
    form_.TimerDati->start();
}

void TPanelBarra::ImageCommutatoreClick()
{
    // The switch-over works from the status flags of the last frame read, not from a new read. The
    // picture stays disabled for the length of the call.
    ImageCommutatore->setEnabled(false);
    cfgrules::SwitchFuelFromPc(form_.DataModule(), LiveValues.StatusFlags);
    ImageCommutatore->setEnabled(true);
}

// ---------------------------------------------------------------------------
// The live tick

dm::TReadingsTurn TPanelBarra::ShowReadings()
{
    // The poll step with the timer stopped: the next tick comes 20 ms after
    // this one's read. A new frame's values; the second bank only when it
    // arrived.
    const dm::TReadingsTurn turn = tickRead_.Read(form_.DataModule(), &form_, form_.TimerDati, LiveValues);
    // A new frame and a frame going stale are the only turns that repaint the bar. Any other turn
    // leaves the last texts standing.
    const bool newFrame = dm::BroughtFrame(turn);
    // Without a frame the readings show as missing once, until one comes.
    if (newFrame || turn == dm::TReadingsTurn::WentStale)
        showLiveBar();
    // The Temp page's reading is refreshed on every tick, whatever the turn.
    form_.Page<TPageTemp>().ShowLiveReading();
    // What the status bits change: the fuel state, the cut-off and extra
    // injection pictures, the level lamps and the diagnosis lamp; without a
    // frame the not-current look of them all.
    bool& seen = extraInjectionSeen();
    // This tells StatusLamps whether the registered pictures show as current.
    StatusLamps.ShowCurrent(newFrame);
    if (newFrame) {
        cfglive::LevelInput level;
        level.level = LiveValues.Level;
        level.thresholds = cfgrules::StoredThresholds(form_.DataModule());
        level.descending = form_.DataModule().GetTipoSensoreBit7();
        // The last argument tells StepBar that this frame is the first after a gap.
        showBarChanges(cfglive::StepBar(LiveBarState, LiveValues.StatusFlags, LiveValues.StatusLow, level, seen,
                                        turn == dm::TReadingsTurn::FrameBack));
    } else {
        showBarChanges(cfglive::StepBarWithoutFrame(LiveBarState, seen));
    }
    // The turn is returned so that the caller can hand it to ShowOperatingPoint.
    return turn;
}

// A new frame moves the marks on the active page, and a stale turn clears the marks on every page.
// The OBD values are read on every call, whatever the turn.
void TPanelBarra::ShowOperatingPoint(dm::TReadingsTurn turn)
{
    if (dm::BroughtFrame(turn))
        trackActivePage();
    else if (turn == dm::TReadingsTurn::WentStale)
        dropOperatingPoints();
    showObdBlocks();
}

void TPanelBarra::showLiveBar()
{
    TStreamDati& d = form_.DataModule();
    cfglive::BarInput in;
    in.live = LiveValues;
    in.twoBanks = d.HasSecondaSonda();
    in.probeTypesPresent = d.TipiLambdaPresent != 0;
    // Probe numbers 1 and 2 go into slots 0 and 1.
    for (int p = 1; p <= 2; ++p)
        in.probes[static_cast<std::size_t>(p - 1)] = {d.GetTipiLambdaEnabled(p) != 0, d.GetTipiLambda(p)};
    in.reference = static_cast<double>(d.GetValueByCode(dm::kLambdaReferenceCode));
    in.inverted = d.GetTipoDiLambdaBit0() != 0;
    in.connected = form_.Connected();
    in.separator = complib::DecimalSeparator();
    in.notAvailable = form_.Message(cfglive::kTextNotAvailable);
    in.current = tickRead_.Current();
    const cfglive::BarTexts t = cfglive::PresentBar(in);

    setText(LabGiri, t.giri);
    setText(LabApMot, t.apMot);
    setText(LabApMotBenz, t.apMotBenz);
    // The second bank's texts come only when PresentBar gives them; otherwise their labels keep
    // what they showed.
    if (t.apMot2)
        setText(LabApMot2, *t.apMot2);
    if (t.apMot2Benz)
        setText(LabApMot2Benz, *t.apMot2Benz);
    form_.Page<TPageSensori>().ShowLiveLevel(t.livello);
    QLabel* lambdas[] = {LabLambda, LabLambda2};
    for (std::size_t p = 0; p < 2; ++p) {
        setText(lambdas[p], t.lambda[p].text);
        setFill(lambdas[p], t.lambda[p].colour);
        // Enabled is switched only when it differs, which changes the ink as set up in Build.
        if (lambdas[p]->isEnabled() != t.lambda[p].enabled)
            lambdas[p]->setEnabled(t.lambda[p].enabled);
    }
    setText(LabPressione, t.pressione);
    setText(LabPressioneColl, t.pressioneColl);
    // The manifold pressure and LabTempMot have their own grey flags, so they are left out of the
    // shared fill below.
    setFill(LabPressioneColl, t.pressioneCollGrey ? kNotThereFill : kValueFill);
    setText(LabTemp, t.temp);
    setText(LabTempMot, t.tempMot);
    setFill(LabTempMot, t.tempMotGrey ? kNotThereFill : kValueFill);
    setText(LabAdattaGas, t.adattaGas);
    // The other readings turn grey only while no frame comes.
    const std::uint32_t fill = t.allGrey ? kNotThereFill : kValueFill;
    // All eight labels are filled together, so LabGiri's colour stands for the whole group. When
    // it already matches, the loop is skipped on that tick.
    if (LabGiri->palette().color(QPalette::Window) != plat::FromTColor(fill))
        for (QLabel* l :
             {LabGiri, LabApMot, LabApMotBenz, LabApMot2, LabApMot2Benz, LabPressione, LabTemp, LabAdattaGas})
            setFill(l, fill);
}

// Each optional change is applied only when StepBar produced it. The level lamps are set on every
// call.
void TPanelBarra::showBarChanges(const cfglive::BarChanges& c)
{
    if (c.fuel) {
        setPicture(ImageCommutatore, c.fuel->commutatore);
        form_.Page<TPageMappa>().ShowFuelDot(c.fuel->pallino);
        form_.Page<TPageEmissioni>().ShowFuelDot(c.fuel->emissioni);
        setText(LabelBenzina, form_.Message(c.fuel->text));
        setInk(LabelBenzina, c.fuel->colour);
    }
    if (c.bar2)
        form_.Page<TPageMappa>().ShowEnrichmentBar(*c.bar2);
    // isHidden() equals the wanted visibility exactly when the two differ. For example, hidden
    // (true) while visible is wanted (true) means the label must be shown. repaint paints it at
    // once rather than waiting for the queued update.
    if (LabelBenzina->isHidden() == c.benzinaVisible) {
        LabelBenzina->setVisible(c.benzinaVisible);
        if (c.benzinaVisible)
            LabelBenzina->repaint();
    }
    if (c.cutoff)
        setPicture(ImageCutoff, *c.cutoff);
    if (c.extraInjection)
        setPicture(ImageExtraInj, *c.extraInjection);
    StatusLamps.ShowLevelLamps(c.levelLamps);
    // The diagnosis lamp is read from the data module only on the ticks that StepBar marks as due.
    if (c.lampDue)
        StatusLamps.ShowDiagnosis(form_.DataModule());
}

// ---------------------------------------------------------------------------
// The operating point

QWidget* TPanelBarra::trackedGrid(cfglive::Grid grid) const
{
    // This maps each tracked grid to the widget that repaints. The Filtro and Sgancio grids belong
    // to the form, and the others come from the correction grids. A null result means there is
    // nothing to repaint here.
    const TCorrectionGrids* grids = form_.CorrectionGrids;
    using G = cfglive::Grid;
    switch (grid) {
    case G::MapK: return nullptr; // the Mappa page repaints its own map
    case G::PressPassaggio: return grids->DrawPressPassaggio;
    case G::Emissioni: return grids->DrawGridEmissioni;
    case G::Anticipo: return grids->DrawGridAnticipo;
    case G::Filtro: return form_.DrawGridFiltro;
    case G::Sgancio: return form_.DrawGridSgancio;
    case G::TempGas: return grids->DrawGridTempGas;
    case G::TempRid: return grids->DrawGridTempRid;
    case G::PressDiff: return grids->DrawGridPressDiff;
    case G::PressColl: return nullptr; // the Dati di test sheet shows no pressure grid
    case G::Variatore: return grids->DrawGridVariatore;
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

// Map-K marks go to the Mappa page. Any other mark repaints its area, or for a cell the cell's
// rectangle when the widget is a TCorrectionGrid and the whole widget otherwise.
void TPanelBarra::repaintDirty(const cfglive::Repaint& dirty)
{
    for (const cfglive::Dirty& d : dirty) {
        if (d.grid == cfglive::Grid::MapK) {
            form_.Page<TPageMappa>().RepaintOperatingPoint(d);
            continue;
        }
        QWidget* w = trackedGrid(d.grid);
        if (!w)
            continue;
        if (!d.IsCell())
            w->update(d.area);
        else if (auto* g = qobject_cast<TCorrectionGrid*>(w))
            w->update(g->CellRect(d.col, d.row));
        else
            w->update();
    }
}

void TPanelBarra::trackActivePage()
{
    using namespace cfglive;
    // Only the active page's grids are tracked, and all their dirty areas are gathered for one
    // repaint at the end.
    const int page = form_.ActivePage();
    TStreamDati& d = form_.DataModule();
    Repaint dirty;
    const auto add = [&dirty](const Repaint& r) { append(dirty, r); };
    const Breakpoint rpmK = [&d](int i) { return static_cast<double>(d.GetRifGiriK(i)); };
    tables::TrackedCells& tracked = form_.CorrectionGrids->Tracked;

    // The map row is tracked on the Correzioni page as well as on the Mappa page, and it is stored
    // in the shared tracked cells either way.
    if (page == cfgwin::PageMappa || page == cfgwin::PageCorrezioni) {
        add(form_.Page<TPageMappa>().TrackOperatingPoint(MapKTracking, LiveValues));
        tracked.MapKRow = MapKTracking.row;
    }
    if (page == cfgwin::PageFiltroBenzina) {
        // The filter's columns are copied from the map-K columns on every tick, so that bounds
        // rebuilt for the map reach the filter too.
        FilterTracking.columnBounds = MapKTracking.columnBounds;
        // The grid is taken as 13 by 13 cells, with one pixel less than a cell passed on. For
        // example, a 260×130 grid gives 20×10 cells and passes 19×9.
        const QSize cell = form_.DrawGridFiltro->size() / 13;
        add(TrackFilterPoint(FilterTracking, LiveValues.Rpm, LiveValues.MapPressure,
                             {cell.width() - 1, cell.height() - 1}, rpmK,
                             [&d](int i) { return static_cast<double>(d.GetRifFiltro(i)); }));
    }
    if (page == cfgwin::PageCorrezioni) {
        add(TrackTempGasColumn(
            TempGasTracking, LiveValues.GasTempRaw,
            [&d](std::int32_t raw) { return static_cast<double>(d.TemperaturaGasFromRaw(raw)); },
            [&d](int i) { return static_cast<double>(d.GetRifMot(i)); }));
        add(TrackTempRidColumn(
            TempRidTracking, LiveValues.ReducerTempRaw,
            [&d](std::int32_t raw) { return static_cast<double>(d.TempMotoreFromRaw(raw)); },
            [&d](int i) { return static_cast<double>(d.GetRifTemperatura(i)); }));
        add(TrackPressDiffColumn(PressDiffTracking, LiveValues.GasPressure));
        tracked.TempGasColumn = TempGasTracking.column;
        tracked.TempRidColumn = TempRidTracking.column;
        tracked.PressDiffColumn = PressDiffTracking.column;
        // Only a monoplug ECU shows the absolute pressure correction. It is computed from the
        // on-gas bit, pressure reference 10 and the gas pressure.
        if (d.EcuInfo.EcuType == qz::ECU_TYPE_MONOPLUG)
            form_.Page<TPageCorrezioni>().ShowPressureCorrection(AbsolutePressureCorrection(
                (LiveValues.StatusFlags & dm::LIVE_ON_GAS) != 0, static_cast<double>(d.GetRifPressDiff(10)),
                LiveValues.GasPressure, complib::DecimalSeparator(), form_.Message(kTextNotAvailable)));
    }
    if (page == cfgwin::PageVariatore) {
        add(TrackVariatorPoint(
            VariatorTracking, LiveValues.Rpm, LiveValues.MapPressure, d.RifMapVariatorePresent != 0,
            [&d](int i) { return static_cast<double>(d.GetRifGiriVariatore(i)); },
            [&d](int i) { return static_cast<double>(d.GetRifMapVariatore(i)); }));
        tracked.VariatorColumn = VariatorTracking.column;
        tracked.VariatorRow = VariatorTracking.row;
    }
    if (page == cfgwin::PageTest)
        add(TrackPressCollColumn(PressCollTracking, LiveValues.MapPressure));
    if (page == cfgwin::PageEmissioni) {
        add(form_.Page<TPageEmissioni>().TrackOperatingPoint(EmissionTracking, LiveValues.Rpm, LiveValues.MapPressure));
        // The dot's coordinates are stored in the shared tracked cells.
        tracked.OperatingPointX = EmissionTracking.dot.x();
        tracked.OperatingPointY = EmissionTracking.dot.y();
    }
    repaintDirty(dirty);
}

// Every tracker is cleared, not only the active page's, and the shared tracked cells go back to
// their default.
void TPanelBarra::dropOperatingPoints()
{
    // On every page, so that a page shown during the gap shows no mark either.
    using namespace cfglive;
    Repaint dirty = form_.Page<TPageMappa>().DropOperatingPoint(MapKTracking);
    const auto add = [&dirty](const Repaint& r) { append(dirty, r); };
    add(form_.Page<TPageEmissioni>().DropOperatingPoint(EmissionTracking));
    add(DropTempGasColumn(TempGasTracking));
    add(DropTempRidColumn(TempRidTracking));
    add(DropPressDiffColumn(PressDiffTracking));
    add(DropPressCollColumn(PressCollTracking));
    add(DropVariatorPoint(VariatorTracking));
    // The grids mark nothing, as before the first frame.
    form_.CorrectionGrids->Tracked = tables::TrackedCells{};
    // A monoplug ECU shows the not-available text in place of the correction.
    if (form_.DataModule().EcuInfo.EcuType == qz::ECU_TYPE_MONOPLUG)
        form_.Page<TPageCorrezioni>().ShowPressureCorrection(form_.Message(kTextNotAvailable));
    repaintDirty(dirty);
}

// ---------------------------------------------------------------------------
// The live OBD values

void TPanelBarra::showObdBlocks()
{
    // The block is read from the protocol only on the three pages that show OBD values, once on
    // each call.
    const int page = form_.ActivePage();
    if (page != cfgwin::PageMappa && page != cfgwin::PageEmissioni && page != cfgwin::PageAdatta)
        return;
    const auto block =
        cfglive::ReadWholeBlock<cfglive::kObdBlockSize>(*form_.DataModule().Protocol(), cfglive::kObdBlock);
    ObdBlock = block.bytes;
    // The received count is stored, but the decoder is given the whole array.
    ObdBlockLength = block.received;
    const cfglive::ObdView v = cfglive::DecodeObdBlock(ObdBlock, complib::DecimalSeparator());
    // The correctors on the Mappa page; the rear probes' oxygen on the
    // Emissioni page.
    form_.Page<TPageMappa>().ShowCorrectors(v);
    // There are two banks, with slot 0 for bank 1 and slot 1 for bank 2.
    for (int i = 0; i < 2; ++i) {
        const cfglive::ObdBank& b = v.banks[static_cast<std::size_t>(i)];
        form_.Page<TPageEmissioni>().ShowOxygen(i, b.oxygen, b.oxygenVisible);
    }
    if (page != cfgwin::PageAdatta)
        return;
    // The idle block is read only for the Adatta page, after the main block.
    const auto idle =
        cfglive::ReadWholeBlock<cfglive::kObdIdleBlockSize>(*form_.DataModule().Protocol(), cfglive::kObdIdleBlock);
    form_.Page<TPageAdatta>().ShowIdleCorrectors(cfglive::DecodeObdIdleBlock(idle.bytes));
}

// ---------------------------------------------------------------------------
// The cell bounds

void TPanelBarra::BuildMapKCellBounds()
{
    // The columns follow the map's RPM references and the rows its time references. The last
    // argument is 2.5 here and 0.5 for the emission and filter rows.
    TStreamDati& d = form_.DataModule();
    MapKTracking.columnBounds =
        cfglive::RpmCellBounds(d.GetNumeroColonne(), [&d](int i) { return static_cast<double>(d.GetRifGiriK(i)); });
    MapKTracking.rowBounds = cfglive::RealCellBounds(
        d.GetNumeroRighe(), [&d](int i) { return static_cast<double>(d.GetRifTempiK(i)); }, 2.5);
}

void TPanelBarra::BuildEmissionCellBounds()
{
    TStreamDati& d = form_.DataModule();
    // This uses fixed counts: 12 RPM columns and 4 rows.
    EmissionTracking.columnBounds =
        cfglive::RpmCellBounds(12, [&d](int i) { return static_cast<double>(d.GetRifGiri(i)); });
    EmissionTracking.rowBounds = cfglive::RealCellBounds(
        4, [&d](int i) { return static_cast<double>(d.GetRifMapEmissioni(i)); }, 0.5);
}

void TPanelBarra::BuildFilterCellBounds()
{
    TStreamDati& d = form_.DataModule();
    // The filter's columns are a copy of the map-K columns, so BuildMapKCellBounds must run first.
    FilterTracking.columnBounds = MapKTracking.columnBounds;
    FilterTracking.rowBounds = cfglive::RealCellBounds(
        12, [&d](int i) { return static_cast<double>(d.GetRifFiltro(i)); }, 0.5);
}

void TPanelBarra::BuildPressDiffCellBounds()
{
    TStreamDati& d = form_.DataModule();
    // This gives boundaries between neighbouring values of the 15 differential-pressure
    // references.
    PressDiffTracking.bounds =
        cfglive::Midpoints(15, [&d](int i) { return static_cast<double>(d.GetRifPressDiff(i)); });
}

void TPanelBarra::BuildPressCollCellBounds()
{
    TStreamDati& d = form_.DataModule();
    PressCollTracking.bounds =
        cfglive::Midpoints(15, [&d](int i) { return static_cast<double>(d.GetRifPressColl(i)); });
}

void TPanelBarra::BuildAllCellBounds()
{
    // The order matters, because the filter copies the map-K columns built here.
    BuildMapKCellBounds();
    BuildEmissionCellBounds();
    BuildFilterCellBounds();
    BuildPressDiffCellBounds();
    BuildPressCollCellBounds();
}
