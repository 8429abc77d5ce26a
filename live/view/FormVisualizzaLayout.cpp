// TFormVisualizza: its controls, made and placed by the entries of its
// placement table.
#include "VisualizzaParts.h"

#include "VisualizzaPlacements.h"
#include "datamodule/core/LiveLamps.h"

#include "plat/Colors.h"
#include "plat/PictureButton.h"
#include "plat/Shape.h"

#include <QFrame>
#include <QLabel>
#include <initializer_list>

namespace visualizza {

namespace {
// A colour number in the platform's own form; Kit() converts it with FromTColor once, when the
// shared maker is built.
constexpr std::uint32_t kInk = plat::kDarkBlue;
} // namespace

// One maker serves every caller: the function-local static is built on the first call and reused
// after, so each control made in buildLayout takes its place from the same kPlacements table by
// its object name.
const wkit::ControlMaker& Kit()
{
    static const wkit::ControlMaker maker(kPlacements, plat::FromTColor(kInk));
    return maker;
}

} // namespace visualizza

namespace {

using visualizza::Kit;
using visualizza::kRed;
using visualizza::kYellow;

// A round indicator lamp.
plat::Shape* lamp(QWidget* parent, const char* name, const QColor& fill)
{
    auto* s = Kit().Shape(parent, name, fill);
    // The mask is cut from the shape's rect as it stands now, after Kit().Shape placed it, so the
    // lamp is the ellipse inscribed in its placed size.
    s->setMask(QRegion(s->rect(), QRegion::Ellipse));
    return s;
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    // The panel's place comes from the placement table under the same name that becomes its object
    // name.
    f->setGeometry(Kit().PlaceOf(name));
    // A sunken panel frame reserves its border, so contentsRect() is smaller than the geometry;
    // bar() relies on that to keep its fill off the outline.
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return f;
}

// A bar: a shape aligned to the left inside its panel's outline, as wide as
// its reading (none yet); whatever its colour, the outline stays whole.
plat::Shape* bar(QFrame* parent, const char* name)
{
    auto* s = new plat::Shape(parent);
    s->setObjectName(QLatin1String(name));
    // Read at creation, so the parent frame must already have its final geometry; buildLayout
    // calls panel() before bar() for each row.
    const QRect inside = parent->contentsRect();
    s->setGeometry(inside.x(), inside.y(), 0, inside.height());
    s->setBrush(plat::FromTColor(plat::kPureBlue));
    s->setPen(QPen(Qt::NoPen));
    return s;
}

// The caption over a fuel lamp: white on the lit lamp, the lamps' ink on
// the dark one. Its text and size come with the window's texts.
void lampCaption(plat::PictureButton* lamp, bool lit)
{
    auto* l = new QLabel(lamp);
    // The name lamp + "Caption" is how setLampCaption finds this label again with findChild to
    // give it its geometry, font and text.
    l->setObjectName(lamp->objectName() + QStringLiteral("Caption"));
    l->setAlignment(Qt::AlignCenter);
    // Clicks pass through the caption to the picture button below.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette ink = l->palette();
    ink.setColor(QPalette::WindowText, plat::FromTColor(lit ? plat::kWhite : plat::kGraphite));
    l->setPalette(ink);
}
} // namespace

void TFormVisualizza::buildLayout()
{
    // The window's default font, which children take unless Kit() gives them their own.
    setFont(Kit().Font(14, true));
    ImageLogo = Kit().Picture(this, "ImageLogo", ":/bmp/logo.png");
    ImageExit = Kit().Picture(this, "ImageExit");
    LabelExit = Kit().Label(this, "LabelExit", 18, true, Qt::AlignCenter);
    // The label sits over the exit picture; a translucent background lets the picture show
    // through, and eventFilter swaps that picture on press and release.
    LabelExit->setAttribute(Qt::WA_TranslucentBackground);
    // White on the red button, as the other buttons draw their signs.
    QPalette exitInk = LabelExit->palette();
    exitInk.setColor(QPalette::WindowText, plat::FromTColor(plat::kWhite));
    LabelExit->setPalette(exitInk);

    // Dials.
    ImageGiri = Kit().Picture(this, "ImageGiri", ":/bmp/dialgiri.png");
    LabelGiri = Kit().Label(this, "LabelGiri", 26, true, Qt::AlignCenter);
    ImageTempRid = Kit().Picture(this, "ImageTempRid", ":/bmp/dialtemp.png");
    // A temperature dial's scale climbs from the top centre to the right, so
    // its caption stands in the top right corner, clear of the marks.
    LabelTempRid = Kit().Label(this, "LabelTempRid", 14, true, Qt::AlignRight | Qt::AlignTop);
    LabTempRid = Kit().Label(this, "LabTempRid", 18, true, Qt::AlignRight | Qt::AlignVCenter);
    ImageRidGray = Kit().Picture(this, "ImageRidGray", ":/bmp/nosignal.png");
    ImageTempGas = Kit().Picture(this, "ImageTempGas", ":/bmp/dialtemp.png");
    LabelTempGas = Kit().Label(this, "LabelTempGas", 14, true, Qt::AlignRight | Qt::AlignTop);
    LabTempGas = Kit().Label(this, "LabTempGas", 18, true, Qt::AlignRight | Qt::AlignVCenter);
    ImageIniettori = Kit().Picture(this, "ImageIniettori", ":/bmp/dialiniettori.png");
    PanelIniettori = Kit().Label(this, "PanelIniettori", 16, true, Qt::AlignCenter);

    // Indicators.
    ImageGasOn = Kit().Picture(this, "ImageGasOn", ":/bmp/gason.png");
    ImageGasOff = Kit().Picture(this, "ImageGasOff", ":/bmp/gasoff.png");
    ImageBenzinaOn = Kit().Picture(this, "ImageBenzinaOn", ":/bmp/benzinaon.png");
    ImageBenzinaOff = Kit().Picture(this, "ImageBenzinaOff", ":/bmp/benzinaoff.png");
    for (plat::PictureButton* lamp : {ImageGasOn, ImageGasOff, ImageBenzinaOn, ImageBenzinaOff})
        lampCaption(lamp, lamp == ImageGasOn || lamp == ImageBenzinaOn);
    // Until a frame comes, the dark gas lamp and the lit petrol lamp show; showFuel swaps them
    // later.
    ImageGasOn->hide();
    ImageBenzinaOff->hide();
    ImageKeyOn = Kit().Picture(this, "ImageKeyOn", ":/bmp/keyon.png");
    ImageKeyOff = Kit().Picture(this, "ImageKeyOff", ":/bmp/keyoff.png");
    // The key starts shown as off.
    ImageKeyOn->hide();
    ImageCommutatore = Kit().Picture(this, "ImageCommutatore");
    ShapeCutoff = lamp(this, "ShapeCutoff", kRed);
    ShapeCutoff->hide();
    LabelCutoff = Kit().Label(this, "LabelCutoff", 14, true, Qt::AlignLeft | Qt::AlignVCenter);
    ShapeDiagnosi = lamp(this, "ShapeDiagnosi", kRed);
    ShapeDiagnosi->hide();
    // From here StatusLamps drives the hidden lamp; finishTick keeps its rhythm on each tick.
    StatusLamps.SetDiagnosisLamp(ShapeDiagnosi, nullptr, dm::DiagnosisLampOn);
    LabelDiagnosi = Kit().Label(this, "LabelDiagnosi", 14, true, Qt::AlignLeft | Qt::AlignVCenter);
    LabelDiagnosi->setCursor(Qt::PointingHandCursor);
    ShapeExtraInj = lamp(this, "ShapeExtraInj", kYellow);
    LabelExtraInj = Kit().Label(this, "LabelExtraInj", 14, true, Qt::AlignLeft | Qt::AlignVCenter);

    // Gas level: the reserve lamp at the bottom, four quarters above it.
    StatusLamps.MakeLevelLamps([this](const char* name, bool reserve) {
        return Kit().Shape(this, name, reserve ? kRed : plat::FromTColor(plat::kMidGreen));
    });

    // Recording.
    LabelAcquisizioni = Kit().Label(this, "LabelAcquisizioni", 14, true, Qt::AlignLeft | Qt::AlignVCenter);
    LabelAcquisizioni->setCursor(Qt::PointingHandCursor);
    ShapeAcquisisciOn = lamp(this, "ShapeAcquisisciOn", kRed);
    ShapeAcquisisciOn->hide();
    ShapeAcquisizioni = Kit().Shape(this, "ShapeAcquisizioni", plat::FromTColor(plat::kSystemButtonFace));
    ShapeAcquisizioni->setKind(plat::Shape::Kind::RoundRect);
    ImageRec = Kit().Picture(this, "ImageRec");
    LabelRec = Kit().Label(this, "LabelRec", 12, true, Qt::AlignCenter);
    ImageStop = Kit().Picture(this, "ImageStop");
    LabelStop = Kit().Label(this, "LabelStop", 12, true, Qt::AlignCenter);
    ImageView = Kit().Picture(this, "ImageView");
    LabelView = Kit().Label(this, "LabelView", 12, true, Qt::AlignCenter);
    LabelRec->setText(QStringLiteral("REC"));
    LabelStop->setText(QStringLiteral("STOP"));
    LabelView->setText(QStringLiteral("SCOPE"));
    // The whole recording group starts hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{ShapeAcquisizioni, LabelRec, ImageRec, LabelStop, ImageStop,
                                                      LabelView, ImageView})
        w->hide();
    // STOP starts disabled, as showNotRecording leaves it while nothing is recording.
    ImageStop->setEnabled(false);

    // Bars: two columns of three.
    struct BarRow {
        // Pointers to members let one loop fill the six rows; a row's value and valueName are null
        // where no number is shown.
        QLabel* TFormVisualizza::*caption;
        const char* captionName;
        QFrame* TFormVisualizza::*frame;
        const char* panelName;
        plat::Shape* TFormVisualizza::*bar;
        const char* barName;
        QLabel* TFormVisualizza::*value;
        const char* valueName;
    };
    // Both lambda rows show only a bar, with no value label.
    const BarRow rows[] = {
        {&TFormVisualizza::LabelLambda, "LabelLambda", &TFormVisualizza::PanelLambda, "PanelLambda",
         &TFormVisualizza::ShapeLambda, "ShapeLambda", nullptr, nullptr},
        {&TFormVisualizza::LabelLambda2, "LabelLambda2", &TFormVisualizza::PanelLambda2, "PanelLambda2",
         &TFormVisualizza::ShapeLambda2, "ShapeLambda2", nullptr, nullptr},
        {&TFormVisualizza::LabelPressione, "LabelPressione", &TFormVisualizza::PanelPressione, "PanelPressione",
         &TFormVisualizza::ShapePressione, "ShapePressione", &TFormVisualizza::LabPressione, "LabPressione"},
        {&TFormVisualizza::LabelMap, "LabelMap", &TFormVisualizza::PanelMap, "PanelMap", &TFormVisualizza::ShapeMap,
         "ShapeMap", &TFormVisualizza::LabMap, "LabMap"},
        {&TFormVisualizza::LabelTIniez, "LabelTIniez", &TFormVisualizza::PanelInjGas, "PanelInjGas",
         &TFormVisualizza::ShapeInjGas, "ShapeInjGas", &TFormVisualizza::LabTIniez, "LabTIniez"},
        {&TFormVisualizza::LabelTIniezBenz, "LabelTIniezBenz", &TFormVisualizza::PanelInjBenzina, "PanelInjBenzina",
         &TFormVisualizza::ShapeInjBenzina, "ShapeInjBenzina", &TFormVisualizza::LabTIniezBenz, "LabTIniezBenz"},
    };
    for (const BarRow& row : rows) {
        this->*row.caption = Kit().Label(this, row.captionName, 14, true, Qt::AlignLeft | Qt::AlignVCenter);
        // The frame is stored before bar() reads it back, because the bar is made as a child of
        // that frame.
        this->*row.frame = panel(this, row.panelName);
        this->*row.bar = bar(this->*row.frame, row.barName);
        if (row.value)
            this->*row.value = Kit().Label(this, row.valueName, 18, true, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Made after the bars, so as a later sibling it paints above them where the two overlap.
    ImageMapGray = Kit().Picture(this, "ImageMapGray", ":/bmp/nosignal.png");
    ImageRidGray->hide();
    ImageMapGray->hide();

    // The picture buttons report their own clicks; the three labels below go through eventFilter
    // instead.
    connect(ImageCommutatore, &plat::PictureButton::clicked, this, &TFormVisualizza::ImageCommutatoreClick);
    connect(ImageRec, &plat::PictureButton::clicked, this, &TFormVisualizza::ImageRecClick);
    connect(ImageStop, &plat::PictureButton::clicked, this, &TFormVisualizza::ImageStopClick);
    connect(ImageView, &plat::PictureButton::clicked, this, &TFormVisualizza::ImageViewClick);
    for (QLabel* l : {LabelExit, LabelDiagnosi, LabelAcquisizioni})
        l->installEventFilter(this);

    // Made last and raised, so the needles paint above every control; it takes the window's rect
    // as it is now, the design size set before buildLayout runs.
    overlay_ = new NeedleOverlay(this);
    overlay_->setGeometry(rect());
    overlay_->raise();
}
