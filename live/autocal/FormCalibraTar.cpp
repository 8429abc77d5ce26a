/*
 * The auto-calibration window: it lays out its controls on the 1024 x 768 design, scales them to
 * the screen, then shows the ECU's live readings on every tick of TimerBlink, records them when
 * asked, opens the diagnosis window and drives the calibration sequence. The constructor runs
 * buildLayout and then InitForm, which turns live polling on and starts the timer. Each tick reads
 * a turn through liveTick_ into values_, which the display methods, the recorder and the sequence
 * step then share. previousStatus_ lets showIndicators touch only the indicators whose status bits
 * changed. FormClose is the one way out: done, closeEvent and the destructor all call it, and
 * closed_ makes it run once and stops the ticks.
 */
#include "FormCalibraTar.h"

#include "datamodule/core/ItemCodes.h"
#include "windowkit/ControlMaker.h"
#include "windowkit/LivePolling.h"
#include "windowkit/WindowText.h"

#include "CalibraTarPlacements.h"
#include "FormCalibraTarParts.h"
#include "complib/numbers/NumberText.h"
#include "complib/translator/Translator.h"
#include "datamodule/core/LiveLamps.h"
#include "datamodule/core/Scaling.h"
#include "datamodule/core/SensorTables.h"
#include "datamodule/core/iodata.h"
#include "live/acquisition/AcquisitionRecorder.h"
#include "live/diagnostics/FormDiagnosi.h"
#include "product/constants/BuildConstants.h"

#include "plat/AnimationPlayer.h"
#include "plat/Colors.h"
#include "plat/Desktop.h"
#include "plat/KeyChar.h"
#include "plat/PictureButton.h"
#include "plat/Placement.h"
#include "plat/Prompts.h"
#include "plat/ScreenCursor.h"
#include "plat/ScreenScale.h"
#include "plat/Services.h"
#include "plat/Shape.h"

#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>

namespace {

using namespace taratura;
using namespace calibratar;

// Picture numbers for the picture buttons' setPictures, given either alone or as a pair with the
// Down number second.
constexpr int kPicExtraOff = 10022, kPicExtraOn = 10023, kPicExtraSeen = 10024;
constexpr int kPicCutoffOff = 10025, kPicCutoffOn = 10026;
constexpr int kPicPetrol = 10027, kPicGas = 10028;
constexpr int kPicExit = 10047, kPicExitDown = 10048;
constexpr int kPicRec = 10059, kPicRecDown = 10060;
constexpr int kPicStop = 10061, kPicStopDown = 10062;
constexpr int kPicInitStart = 10071, kPicInitStartDown = 10072;
// The design size of kPlacements. The window is first sized to it, and after scaling it is resized
// to its scaled size.
constexpr QSize kDesignSize(1024, 768);
// kInk is the text colour handed to the control maker for every label it builds.
constexpr std::uint32_t kInk = plat::kDarkBlue;
constexpr std::uint32_t kGreen = plat::kGreen;
constexpr std::uint32_t kRed = plat::kRed;

// The readouts' units.
const QString kUnitRpm = QStringLiteral("rpm");
// The degree sign followed by C.
const QString kUnitDegrees = QStringLiteral("\u00b0C");
const QString kUnitMs = QStringLiteral("ms");
const QString kUnitBar = QStringLiteral("bar");

// The controls below are named and placed by their entry in kPlacements.
void place(QWidget* w, const char* name) { plat::Place(w, taratura::kPlacements, name); }

// The labels, picture buttons and shapes, named and placed by their entries.
const wkit::ControlMaker& kit()
{
    // A function-local static: it is built once, on the first call, and shared by every window
    // after that.
    static const wkit::ControlMaker maker(taratura::kPlacements, plat::FromTColor(kInk));
    return maker;
}

// The tick sets the colours every time: only a change touches the palette.
void setTextColour(QLabel* l, std::uint32_t colour)
{
    const QColor c = plat::FromTColor(colour);
    if (l->palette().color(QPalette::WindowText) == c)
        return;
    // The label's palette is copied so that its other roles stay as they are; only WindowText
    // changes.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}

} // namespace

// ---------------------------------------------------------------------------
// Opening

TFormCalibraTar::TFormCalibraTar(QWidget* owner, bool* extraInjectionSeen, const QString& applicationFolder)
    : QDialog(owner), extraInjectionSeen_(extraInjectionSeen ? extraInjectionSeen : &ownExtraInjectionSeen_),
      acquisitionFolder_(
          QDir(applicationFolder.isEmpty() ? QDir::currentPath() : applicationFolder).filePath(QStringLiteral("Acquisition"))),
      recorder_(std::make_unique<qz::live::TAcquisitionRecorder>())
{
    // extraInjectionSeen_ points at the caller's flag, or at the window's own flag when none is
    // given, so the "seen" picture lasts across openings only when the caller keeps the flag. The
    // recordings' folder is "Acquisition" under applicationFolder, or under the current directory
    // when that is empty.
    setObjectName(QStringLiteral("FormCalibraTar"));
    // The title of its boxes, in the language shown.
    setWindowTitle(wkit::Text(kTextTitle));
    setWindowFlag(Qt::FramelessWindowHint);
    // The controls are placed in design coordinates here and scaled only after all of them exist.
    buildLayout();
    // The window grows with its controls, so that it holds them all also
    // where the screen does not take it full screen.
    const plat::ScaleFactor f = plat::ApplyScreenScale(this);
    // The window size uses the same factor as the controls: at 5/4, 1024 x 768 becomes 1280 x 960.
    resize(static_cast<int>(plat::MulDivRound(kDesignSize.width(), f.num, f.den)),
           static_cast<int>(plat::MulDivRound(kDesignSize.height(), f.num, f.den)));
    // Borderless over the whole screen.
    setWindowState(Qt::WindowFullScreen);
    // Runs after the layout because it sets pictures and texts on the controls built there, then
    // starts polling and the timer.
    InitForm();
}

// FormClose reaches the data module through dm(), so it is skipped when StreamDati is not set.
TFormCalibraTar::~TFormCalibraTar()
{
    // A window freed without closing must not leave the poll timer stopped.
    if (!closed_ && StreamDati)
        FormClose();
}

// Dereferences StreamDati without a check, so every caller needs it to be set.
TStreamDati& TFormCalibraTar::dm() const { return *StreamDati; }

// The first character of the system locale's decimal point (',' in an Italian locale), or '.' when
// the locale gives none.
QChar TFormCalibraTar::systemSeparator()
{
    const QString s = QLocale::system().decimalPoint();
    return s.isEmpty() ? QLatin1Char('.') : s.front();
}

void TFormCalibraTar::buildLayout()
{
    // The design size must hold before place() runs, since the entries are in design pixels.
    resize(kDesignSize);
    PanelBarra = new QFrame(this);
    PanelBarra->setObjectName(QStringLiteral("PanelBarra"));
    place(PanelBarra, "PanelBarra");
    // Readouts built on b take positions relative to the bar panel, as their entries expect.
    QWidget* b = PanelBarra;
    // Each readout: its caption above, its value under the caption's first
    // letter with its unit after it (none after a value not available).
    kit().PlainLabel(b, "LabelGiri", wkit::Text(kTextRpm));
    LabGiri = kit().PlainLabel(b, "LabGiri");
    kit().PlainLabel(b, "LabelTempMot", wkit::Text(kTextGasTemp));
    LabTemp = kit().PlainLabel(b, "LabTemp");
    kit().PlainLabel(b, "LabelTemp", wkit::Text(kTextReducerTemp));
    LabTempMot = kit().PlainLabel(b, "LabTempMot");
    // showLiveValues turns this background on while the reducer's raw reading is 0 and the ECU is
    // connected.
    LabTempMot->setAutoFillBackground(false);
    kit().PlainLabel(b, "LabelInj", wkit::Text(kTextGasTime));
    LabApMot = kit().PlainLabel(b, "LabApMot");
    // ImageApMot2 and LabApMot2 share one rectangle: the label lies over the picture.
    ImageApMot2 = kit().Picture(b, "ImageApMot2");
    LabApMot2 = kit().PlainLabel(b, "LabApMot2");
    kit().PlainLabel(b, "LabelInjBenz", wkit::Text(kTextPetrolTime));
    LabApMotBenz = kit().PlainLabel(b, "LabApMotBenz");
    ImageApMot2Benz = kit().Picture(b, "ImageApMot2Benz");
    LabApMot2Benz = kit().PlainLabel(b, "LabApMot2Benz");
    ImageLambda1 = kit().Picture(b, "ImageLambda1");
    ImageLambda1->setPicturePath(QStringLiteral(":/bmp/lambda1.png"));
    ImageLambdaValue = kit().Picture(b, "ImageLambdaValue");
    ImageLambdaValue->setPicturePath(QStringLiteral(":/bmp/lambdavalue.png"));
    LabLambda = kit().PlainLabel(b, "LabLambda");
    ImageLambda2 = kit().Picture(b, "ImageLambda2");
    ImageLambda2->setPicturePath(QStringLiteral(":/bmp/lambda2.png"));
    ImageLambda2Value = kit().Picture(b, "ImageLambda2Value");
    ImageLambda2Value->setPicturePath(QStringLiteral(":/bmp/lambdavalue.png"));
    LabLambda2 = kit().PlainLabel(b, "LabLambda2");
    for (QLabel* l : {LabLambda, LabLambda2})
        l->setAlignment(Qt::AlignCenter);
    kit().PlainLabel(b, "LabelPress", wkit::Text(kTextGasPressure));
    LabPressione = kit().PlainLabel(b, "LabPressione");
    kit().PlainLabel(b, "LabelPressColl", wkit::Text(kTextMap));
    LabPressioneColl = kit().PlainLabel(b, "LabPressioneColl");
    for (QLabel* l : {LabGiri, LabTemp, LabTempMot, LabApMot, LabApMot2, LabApMotBenz, LabApMot2Benz, LabPressione,
                      LabPressioneColl})
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    kit().PlainLabel(b, "LabelLedExtraInj", wkit::Text(kTextExtraInjections));
    ImageExtraInj = kit().Picture(b, "ImageExtraInj");
    kit().PlainLabel(b, "LabelCutoff", wkit::Text(kTextCutoff));
    ImageCutoff = kit().Picture(b, "ImageCutoff");
    // Wide enough for the longest of its texts ("DIAGNOSTICS").
    LabelDiagnosi = kit().PlainLabel(b, "LabelDiagnosi", wkit::Text(kTextDiagnosis));
    // The filter makes the caption clickable: eventFilter turns a mouse release on it into
    // LabelDiagnosiClick.
    LabelDiagnosi->installEventFilter(this);
    // Two shapes on the same spot: the red one starts hidden, and StatusLamps switches between the
    // two.
    ImageDiagnosiOn = kit().Shape(b, "ImageDiagnosiOn", plat::FromTColor(kRed));
    ImageDiagnosiOff = kit().Shape(b, "ImageDiagnosiOff", plat::FromTColor(plat::kGrey));
    ImageDiagnosiOn->hide();
    ImageCommutatore = kit().Picture(b, "ImageCommutatore");
    LabelBenzina = kit().PlainLabel(b, "LabelBenzina");
    // The callback is called once for each level lamp name: the reserve lamp is red, the others
    // green, all as rounded rectangles.
    StatusLamps.MakeLevelLamps([&b](const char* name, bool reserve) {
        plat::Shape* s = kit().Shape(b, name, plat::FromTColor(reserve ? kRed : kGreen));
        s->setKind(plat::Shape::Kind::RoundRect);
        return s;
    });
    // The lamp of the five error states the ECU reports: no petrol-injector
    // faults here.
    StatusLamps.SetDiagnosisLamp(ImageDiagnosiOn, ImageDiagnosiOff, [](TStreamDati& data) {
        for (int i = 0; i < 5; ++i)
            if (data.GetDiagnosi(i, 1) != 0)
                return true;
        return false;
    });
    for (plat::PictureButton* p : {ImageCommutatore, ImageCutoff, ImageExtraInj})
        StatusLamps.AddFramePicture(p);

    ShapeOperazione = kit().Shape(this, "ShapeOperazione", plat::FromTColor(plat::kWhite));
    LabelOperazione = kit().PlainLabel(this, "LabelOperazione");
    LabelOperazione->setWordWrap(true);
    ImageInit = kit().Picture(this, "ImageInit");
    LabelEnd = kit().PlainLabel(this, "LabelEnd", wkit::Text(kTextNowOnPetrol));
    LabelEnd->hide();
    PanelGiri = new QFrame(this);
    PanelGiri->setObjectName(QStringLiteral("PanelGiri"));
    place(PanelGiri, "PanelGiri");
    kit().PlainLabel(PanelGiri, "LabelGiriTara", wkit::Text(kTextRpm));
    LabGiriTara = kit().PlainLabel(PanelGiri, "LabGiriTara");
    kit().PlainLabel(PanelGiri, "LabelRpmTara", wkit::Text(kTextRpmUnit));
    for (int i = 0; i < taratura::kScaleMarks; ++i) {
        // Seven marks, 500 to 3500 in steps of 500; mark i moves i * 110 right of the first, so
        // 2000 (i = 3) stands 330 to its right.
        QLabel* mark = kit().PlainLabel(PanelGiri, "LabelScala", QString::number(500 + i * 500));
        mark->move(mark->pos() + QPoint(i * taratura::kScaleStep, 0));
    }
    ProgressBarGiri = new QProgressBar(PanelGiri);
    ProgressBarGiri->setObjectName(QStringLiteral("ProgressBarGiri"));
    place(ProgressBarGiri, "ProgressBarGiri");
    // Matches the marks; showLiveValues clamps the speed into this range.
    ProgressBarGiri->setRange(500, 3500);
    ProgressBarGiri->setTextVisible(false);
    PanelGiri->hide();
    ShapeProgressBar = kit().Shape(this, "ShapeProgressBar", plat::FromTColor(plat::kSky));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    place(ProgressBar, "ProgressBar");
    ProgressBar->setRange(0, 100);
    ShapeProgressBar->hide();
    ProgressBar->hide();
    PanelAttention = new QFrame(this);
    PanelAttention->setObjectName(QStringLiteral("PanelAttention"));
    place(PanelAttention, "PanelAttention");
    LabelAttention = kit().PlainLabel(PanelAttention, "LabelAttention", wkit::Text(kTextDisconnectLoads));
    LabelAttention->setWordWrap(true);
    JvGIFAnimator = new plat::AnimationPlayer(PanelAttention);
    JvGIFAnimator->setObjectName(QStringLiteral("JvGIFAnimator"));
    place(JvGIFAnimator, "JvGIFAnimator");
    // The animation plays only when open succeeds; otherwise the panel shows without it.
    if (JvGIFAnimator->open(10000))
        JvGIFAnimator->play();
    PanelAttention->hide();

    ShapeAcquisizioni = kit().Shape(this, "ShapeAcquisizioni", plat::FromTColor(plat::kSky));
    LabelAcquisizioni = kit().PlainLabel(this, "LabelAcquisizioni", wkit::Text(qz::live::kAcqStringRecordings));
    ImageRec = kit().Picture(this, "ImageRec");
    LabelRec = kit().PlainLabel(this, "LabelRec", QStringLiteral("REC"));
    ImageStop = kit().Picture(this, "ImageStop");
    LabelStop = kit().PlainLabel(this, "LabelStop", QStringLiteral("STOP"));
    ShapeAcquisisciOn = kit().Shape(this, "ShapeAcquisisciOn", plat::FromTColor(kGreen));
    // Lit only while a recording runs (ImageRecClick, showNotRecording).
    ShapeAcquisisciOn->hide();
    ImageExit = kit().Picture(this, "ImageExit");

    connect(ImageInit, &plat::PictureButton::clicked, this, &TFormCalibraTar::ImageInitClick);
    connect(ImageRec, &plat::PictureButton::clicked, this, &TFormCalibraTar::ImageRecClick);
    connect(ImageStop, &plat::PictureButton::clicked, this, &TFormCalibraTar::ImageStopClick);
    connect(ImageExit, &plat::PictureButton::clicked, this, &TFormCalibraTar::ImageExitClick);
}

void TFormCalibraTar::InitForm()
{
    ImageExtraInj->setPictures(kPicExtraOff);
    ImageCutoff->setPictures(kPicCutoffOff);
    ImageCommutatore->setPictures(kPicPetrol);
    ImageExit->setPictures(kPicExit, kPicExitDown);
    LabelOperazione->setText(wkit::Text(kTextPressEnter));
    LabelBenzina->setText(wkit::Text(kTextPetrol));
    setTextColour(LabelBenzina, kRed);
    setInitPictures();
    ProgressBarGiri->setMinimum(500);

    // The target speed is read from the ECU once, at opening. speedRangeText_ keeps the prompt
    // built from it for later use.
    calibrationSpeed_ = static_cast<std::int32_t>(dm().GetValueByCode(dm::kCalibrationRpmCode));
    speedRangeText_ = SpeedRangeText(calibrationSpeed_, wkit::Text(kTextBringEngineTo), wkit::Text(kTextRpmAtIdle));

    // The warning panel is shown only when the data module's flag 1 is set; it starts hidden.
    if (dm().GetFlag(1))
        PanelAttention->show();
    // The second probe's readout shows for a second probe or when probe types are present; the
    // second bank's times show only for a second probe.
    const bool second = dm().HasSecondaSonda();
    const bool probeTypes = dm().TipiLambdaPresent != 0;
    for (QWidget* w : {static_cast<QWidget*>(ImageLambda2), static_cast<QWidget*>(ImageLambda2Value),
                       static_cast<QWidget*>(LabLambda2)})
        w->setVisible(second || probeTypes);
    // The second bank's times.
    for (QWidget* w : {static_cast<QWidget*>(LabApMot2), static_cast<QWidget*>(ImageApMot2),
                       static_cast<QWidget*>(LabApMot2Benz), static_cast<QWidget*>(ImageApMot2Benz)})
        w->setVisible(second);
    // A flag set on an earlier opening shows the "seen" picture at once.
    ImageExtraInj->setPictures(*extraInjectionSeen_ ? kPicExtraSeen : kPicExtraOff);

    ImageRec->setPictures(kPicRec, kPicRecDown);
    ImageStop->setPictures(kPicStop, kPicStopDown);
    // STOP stays disabled until a recording starts.
    ImageStop->setEnabled(false);

    // Polling goes on before the first tick; FormClose turns it off again.
    wkit::LivePollingOn(dm());

    // Parented to the window, so it is freed with it; it fires every kTickMs.
    TimerBlink = new QTimer(this);
    TimerBlink->setInterval(kTickMs);
    connect(TimerBlink, &QTimer::timeout, this, &TFormCalibraTar::TimerBlinkTimer);
    TimerBlink->start();
}

void TFormCalibraTar::setInitPictures()
{
    // Idle shows the start pictures; every other state shows the stop pictures.
    if (AutoCalibrationState == Idle)
        ImageInit->setPictures(kPicInitStart, kPicInitStartDown);
    else
        ImageInit->setPictures(kPicInitStop, kPicInitStopDown);
}

// ---------------------------------------------------------------------------
// The tick

void TFormCalibraTar::TimerBlinkTimer()
{
    // A message box or a transfer question inside a tick runs the message
    // loop: the ticks that arrive there are dropped, so the sequence never
    // runs inside itself (a second final read inside the first).
    if (inHandler_ || closed_)
        return;
    // Set before any step that can open a box, so that a tick arriving inside it returns at once.
    inHandler_ = true;
    // Default-constructed, so it stays Ok unless an Append ran and failed.
    qz::live::TAcqResult written;
    const dm::TReadingsTurn turn = liveTick_.Read(dm(), this, TimerBlink, values_);
    if (dm::BroughtFrame(turn)) {
        // Everything the not-current look changed shows this frame again.
        if (turn == dm::TReadingsTurn::FrameBack)
            previousStatus_ = ~values_.StatusFlags;
        StatusLamps.ShowCurrent(true);
        showLiveValues();
        showIndicators();
        // A recording holds the frames that came, each stamped with its time.
        if (recording_)
            written = recorder_->Append(SampleOf(values_));
    } else if (turn == dm::TReadingsTurn::WentStale) {
        showNotCurrent();
    }
    checkDiagnostics();
    // The measuring step judges and measures on this tick's frame (speed,
    // status, temperature, and the petrol time when the ECU answers none):
    // a tick without a frame leaves it waiting for the next one. The ECU's
    // own calibration is polled by command and goes on.
    if (AutoCalibrationState == Running || (AutoCalibrationState == Measuring && dm::BroughtFrame(turn)))
        sequenceStep();
    // Cleared before the interruption is handled, so ticks arriving while its boxes are open run
    // normally; by then showNotRecording has set recording_ to false, so they append nothing.
    inHandler_ = false;
    // A write that failed ends the recording once the tick is over: the
    // readings and the calibration go on while the box and the save dialog
    // are up.
    if (!written.Ok())
        recordingInterrupted(written);
}

void TFormCalibraTar::showLiveValues()
{
    // separator_ and notAvailable_ are fields read here once per frame.
    const QChar sep = separator_;
    const QString& na = notAvailable_;
    LabGiri->setText(WithUnit(QString::number(values_.Rpm), kUnitRpm, na));
    LabGiriTara->setText(QString::number(values_.Rpm));
    // Out-of-range speeds pin to the ends: 4000 rpm shows 3500, 0 shows 500.
    ProgressBarGiri->setValue(std::clamp(static_cast<int>(values_.Rpm), ProgressBarGiri->minimum(), ProgressBarGiri->maximum()));
    LabApMot->setText(WithUnit(TimeText(values_.GasTime1, sep), kUnitMs, na));
    LabApMotBenz->setText(WithUnit(TimeText(values_.PetrolTime1, sep), kUnitMs, na));
    // Without a second probe these labels stay hidden and are not updated.
    if (dm().HasSecondaSonda()) {
        LabApMot2->setText(WithUnit(TimeText(values_.GasTime2, sep), kUnitMs, na));
        LabApMot2Benz->setText(WithUnit(TimeText(values_.PetrolTime2, sep), kUnitMs, na));
    }
    const bool types = dm().TipiLambdaPresent != 0;
    auto lambdaText = [&](int probe, double volts) {
        // With probe types present, a disabled probe reads as not available instead of its
        // voltage.
        return types && !dm().GetTipiLambdaEnabled(probe) ? na : complib::FormatFixed(volts, 3, 1, sep);
    };
    LabLambda->setText(lambdaText(1, values_.Lambda1));
    LabLambda2->setText(lambdaText(2, values_.Lambda2));
    const bool connected = dm().Protocol()->IsConnected();
    LabPressione->setText(WithUnit(PressureText(values_.GasPressure, sep, na), kUnitBar, na));
    LabPressioneColl->setText(WithUnit(PressureText(values_.MapPressure, sep, na), kUnitBar, na));
    // The MAP label's own background marks a zero reading while the ECU is connected.
    LabPressioneColl->setAutoFillBackground(values_.MapPressure == 0 && connected);
    LabTemp->setText(WithUnit(TemperatureText(values_.GasTempRaw, values_.GasTemp, na), kUnitDegrees, na));
    LabTempMot->setText(WithUnit(TemperatureText(values_.ReducerTempRaw, values_.ReducerTemp, na), kUnitDegrees, na));
    LabTempMot->setAutoFillBackground(values_.ReducerTempRaw == 0 && connected);

    const double reference = static_cast<double>(dm().GetValueByCode(dm::kLambdaReferenceCode));
    const bool inverted = dm().GetTipoDiLambdaBit0() != 0;
    // Builds one probe's inputs for LambdaLook. Without probe types, the probe counts as enabled
    // and its type as 0.
    auto look = [&](int probe, double volts, int bit) {
        ProbeInput in;
        in.TypesPresent = types;
        in.TypeEnabled = !types || dm().GetTipiLambdaEnabled(probe);
        in.Type = types ? dm().GetTipiLambda(probe) : 0;
        in.SignalBit = (values_.StatusFlags & bit) != 0;
        in.Volts = volts;
        in.Reference = reference;
        in.Inverted = inverted;
        return LambdaLook(in);
    };
    // Status bit 0x20 is probe 1's signal bit and 0x40 probe 2's.
    for (auto [l, lk] : {std::pair{LabLambda, look(1, values_.Lambda1, 0x20)},
                         std::pair{LabLambda2, look(2, values_.Lambda2, 0x40)}}) {
        setTextColour(l, lk.Colour);
        l->setEnabled(lk.Enabled);
    }
}

void TFormCalibraTar::showNotCurrent()
{
    // Every readout as a missing one: "n.d.", the MAP and reducer readouts
    // on their own colour, the probes grey; nothing lit from the last frame.
    for (QLabel* l : {LabGiri, LabGiriTara, LabApMot, LabApMotBenz, LabApMot2, LabApMot2Benz, LabLambda, LabLambda2,
                      LabPressione, LabPressioneColl, LabTemp, LabTempMot})
        l->setText(notAvailable_);
    // The speed bar drops to its minimum, 500.
    ProgressBarGiri->setValue(ProgressBarGiri->minimum());
    LabPressioneColl->setAutoFillBackground(true);
    LabTempMot->setAutoFillBackground(true);
    for (QLabel* l : {LabLambda, LabLambda2}) {
        setTextColour(l, kDisabledProbe);
        l->setEnabled(true);
    }
    // Hidden here; the next frame's showIndicators shows it again, or toggles it while bit 0x08 is
    // set.
    LabelBenzina->hide();
    ImageCutoff->setPictures(kPicCutoffOff);
    ImageExtraInj->setPictures(*extraInjectionSeen_ ? kPicExtraSeen : kPicExtraOff);
    // The fuel picture greyed, the lamps dark (the diagnosis lamp included).
    StatusLamps.ShowCurrent(false);
}

void TFormCalibraTar::showIndicators()
{
    const std::int32_t status = values_.StatusFlags;
    // Bits that differ from the last frame; only these redraw their pictures.
    const std::int32_t changed = status ^ previousStatus_;
    if (changed & 0x18) {
        // Either bit means gas: 0x10 or 0x08 shows gas, while 0x00 shows petrol with string 174 in
        // red.
        const bool gas = status & 0x18;
        ImageCommutatore->setPictures(gas ? kPicGas : kPicPetrol);
        LabelBenzina->setText(wkit::Text(gas ? 175 : 174));
        setTextColour(LabelBenzina, gas ? kGreen : kRed);
    }
    // While bit 0x08 is set, the label flips visibility on each frame and so blinks; otherwise it
    // stays shown.
    LabelBenzina->setVisible((status & 0x08) ? !LabelBenzina->isVisible() : true);
    LabelBenzina->repaint();
    if (changed & 0x04)
        ImageCutoff->setPictures((status & 0x04) ? kPicCutoffOn : kPicCutoffOff);
    if (changed & 0x01) {
        // Turning on sets the shared "seen" flag; turning off then shows the "seen" picture rather
        // than the off one.
        if (status & 0x01) {
            ImageExtraInj->setPictures(kPicExtraOn);
            *extraInjectionSeen_ = true;
        } else {
            ImageExtraInj->setPictures(*extraInjectionSeen_ ? kPicExtraSeen : kPicExtraOff);
        }
    }
    StatusLamps.ShowLevel(dm(), status, static_cast<std::int32_t>(values_.Level));
    // Stored after the comparison, so the next frame compares against this one.
    previousStatus_ = status;
}

void TFormCalibraTar::checkDiagnostics()
{
    ++tickCounter_;
    // The diagnosis lamp is checked only on every 20th tick, whether or not a frame came.
    if (tickCounter_ % 20 != 0)
        return;
    // When ShowDiagnosis reports true, the window repaints, and it calls diagnosticStop only while
    // the ECU is connected.
    if (StatusLamps.ShowDiagnosis(dm())) {
        repaint();
        if (dm().Protocol()->IsConnected())
            diagnosticStop();
    }
}

// ---------------------------------------------------------------------------
// Recording, diagnostics, keys, closing

void TFormCalibraTar::ImageRecClick()
{
    // A recording that cannot start says why and leaves the window as it
    // was, not recording.
    if (!qz::live::RunAcquisitionStart(*recorder_, dm().HasSecondaSonda() ? 2 : 1, windowTitle(), wkit::Text))
        return;
    // The buttons swap and recording_ turns on only after a start that succeeded, so no Append
    // runs before then.
    ImageStop->setEnabled(true);
    ImageRec->setEnabled(false);
    ShapeAcquisisciOn->show();
    recording_ = true;
}

void TFormCalibraTar::ImageStopClick()
{
    // Stop's result is not checked here; RunAcquisitionSave in saveRecording reports a recording
    // that lost data.
    recorder_->Stop();
    showNotRecording();
    saveRecording();
}

void TFormCalibraTar::showNotRecording()
{
    ImageStop->setEnabled(false);
    ImageRec->setEnabled(true);
    ShapeAcquisisciOn->hide();
    repaint();
    recording_ = false;
}

void TFormCalibraTar::saveRecording()
{
    // Without a temporary file there is nothing to save.
    if (!recorder_->HasUnsaved())
        return;
    // The save dialog opens in the window's Acquisition folder, with the recording filter and
    // default extension.
    plat::FileDialogRequest request;
    request.title = wkit::Text(qz::live::kAcqStringSaveTitle);
    request.initialDir = acquisitionFolder_;
    // The filter's text and its pattern are joined by "|".
    request.filter =
        wkit::Text(qz::live::kAcqStringFilter) + QStringLiteral("|") + QLatin1String(qz::live::kAcqFilterPattern);
    request.defaultExt = QLatin1String(qz::live::kAcqDefaultExtension);
    const auto outcome = qz::live::RunAcquisitionSave(
        *recorder_, [&] { return plat::Desktop().fileDialogs->getSaveFileName(request); },
        [&](const qz::live::TAcqResult& failed) {
            plat::CurrentPrompts().ask(
                {windowTitle(), qz::live::AcquisitionSaveErrorText(failed, wkit::Text), plat::PromptIcon::Error});
        });
    // A cancelled save deletes the temporary file; Saved and Failed leave the recorder as the save
    // procedure left it.
    if (outcome == qz::live::TAcqSaveOutcome::Cancelled)
        recorder_->Discard();
}

void TFormCalibraTar::recordingInterrupted(const qz::live::TAcqResult& failed)
{
    // The window shows itself not recording before the box, so ticks during the box do not append.
    showNotRecording();
    qz::live::RunAcquisitionInterrupted(*recorder_, failed, windowTitle(), wkit::Text);
    saveRecording();
}

void TFormCalibraTar::LabelDiagnosiClick()
{
    // The timer is stopped while the modal diagnosis window runs, so no tick reads alongside it.
    TimerBlink->stop();
    {
        // The inner scope destroys the diagnosis window before polling is turned on again.
        TFormDiagnosi diagnosi(this);
        diagnosi.exec();
    }
    // Polling is turned back on whatever the diagnosis window left it as, and then ticks resume.
    wkit::LivePollingOn(dm());
    TimerBlink->start();
}

bool TFormCalibraTar::FormKeyPress(int character)
{
    if (character == plat::kEnter) {
        // While measuring, Enter applies the petrol-time correction; in any other state it acts as
        // the start button.
        if (AutoCalibrationState == Measuring)
            ApplyPetrolTimeCorrection();
        else
            ImageInitClick();
        return true;
    }
    if (character == plat::kEscape) {
        ImageExitClick();
        return true;
    }
    return false;
}

// Goes through done, so FormClose runs before the dialog ends.
void TFormCalibraTar::ImageExitClick() { done(mrCancel); }

void TFormCalibraTar::FormClose()
{
    if (closed_)
        return;
    // Set first: a second call returns at once, and every later tick returns early.
    closed_ = true;
    if (TimerBlink)
        TimerBlink->stop();
    // A running recording is stopped and offered for saving, its dialog included, while the window
    // closes.
    if (recording_)
        ImageStopClick();
    // A running calibration is aborted first; the state is then checked again, and a sequence
    // still measuring or running goes back to idle.
    if (AutoCalibrationState == Running)
        abortCalibration();
    if (AutoCalibrationState == Measuring || AutoCalibrationState == Running) {
        backToIdle();
        PanelGiri->hide();
    }
    // Polling goes off last, after the recording and the sequence have ended.
    wkit::LivePollingOff(dm());
}

void TFormCalibraTar::done(int result)
{
    // FormClose runs before QDialog::done, so the timer and the polling are stopped before the
    // dialog ends.
    FormClose();
    QDialog::done(result);
}

void TFormCalibraTar::keyPressEvent(QKeyEvent* event)
{
    // Both the main Return key and the keypad Enter key count as Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        FormKeyPress(plat::kEnter);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(plat::kEscape);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormCalibraTar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LabelDiagnosi && event->type() == QEvent::MouseButtonRelease) {
        LabelDiagnosiClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormCalibraTar::closeEvent(QCloseEvent* event)
{
    // A close from the window system ends the window the same way as done.
    FormClose();
    QDialog::closeEvent(event);
}
