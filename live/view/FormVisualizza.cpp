// The live view TFormVisualizza: opening, its texts, the changeover switch,
// the diagnostics window and the graph, keys, mouse and closing; its
// controls in FormVisualizzaLayout.cpp, its tick in FormVisualizzaTick.cpp,
// its needles in FormVisualizzaNeedles.cpp.
#include "VisualizzaParts.h"

#include "datamodule/core/ItemCodes.h"
#include "windowkit/LivePolling.h"
#include "windowkit/WindowText.h"

#include "complib/translator/Translator.h"
#include "datamodule/core/iodata.h"
#include "live/acquisition/AcquisitionRecorder.h"
#include "live/diagnostics/FormDiagnosi.h"
#include "live/graph/FormGraficoDrt.h"

#include "plat/Controls.h"
#include "plat/Desktop.h"
#include "plat/KeyChar.h"
#include "plat/PictureButton.h"
#include "plat/Placement.h"
#include "plat/Prompts.h"
#include "plat/ScreenScale.h"
#include "plat/Services.h"
#include "plat/Shape.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

using visualizza::Kit;
using visualizza::kYellow;

constexpr QSize kDesignSize(1024, 721);

// The window's texts (string numbers).
constexpr int kTextTitle = 5;            // "Visualizza", the main window's button that opens it
constexpr int kTextExit = 410;           // "Esci"
constexpr int kTextReducerTemp = 405;    // "T rid °C"
constexpr int kTextGasTemp = 406;        // "T gas °C"
constexpr int kTextLambda1 = 411;        // "Sonda Lambda 1"
constexpr int kTextLambda2 = 412;        // "Sonda Lambda 2"
constexpr int kTextMapPressure = 413;    // "Pressione MAP [bar]"
constexpr int kTextGasPressure = 414;    // "Pressione gas [bar]"
constexpr int kTextGasTimes = 415;       // "Tempi iniezione gas [ms]"
constexpr int kTextPetrolTimes = 416;    // "Tempi iniezione benzina [ms]"
constexpr int kTextCutoff = 491;         // "CUT-OFF"
constexpr int kTextDiagnosis = 492;      // "Diagnosi"
constexpr int kTextExtraInjection = 493; // "Extra inj."
constexpr int kTextNotAvailable = 91;    // "n.d."
constexpr int kTextGas = 175;            // "GAS"
constexpr int kTextPetrolLamp = 750;     // "BENZ"

// Released and pressed bitmaps of the picture buttons.
constexpr int kExitPictures[] = {10055, 10056};
constexpr int kSwitchPictures[] = {10057, 10058};
constexpr int kRecPictures[] = {10059, 10060};
constexpr int kStopPictures[] = {10061, 10062};
constexpr int kViewPictures[] = {10063, 10064};

// A fuel lamp's caption in the largest font in which it fits its lamp: at
// most a third of the lamp's height, a margin of a twelfth at either side.
void setLampCaption(plat::PictureButton* lamp, const QString& text)
{
    const QRect r = lamp->pictureRect();
    int px = std::max(6, r.height() * 11 / 32);
    while (px > 6 && QFontMetrics(Kit().Font(px, true)).horizontalAdvance(text) > r.width() * 5 / 6)
        --px;
    auto* l = lamp->findChild<QLabel*>(lamp->objectName() + QStringLiteral("Caption"));
    l->setGeometry(r);
    l->setFont(Kit().Font(px, true));
    l->setText(text);
}

QChar decimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

} // namespace

TFormVisualizza::GraphOpener& TFormVisualizza::GraphWindowOpener()
{
    // The real-time graph, modal over the live view, freed when it closes.
    static GraphOpener opener = [](QWidget* owner, QString& fileName) {
        TFormGraficoDrt graph(owner, fileName);
        graph.exec();
    };
    return opener;
}

// ---------------------------------------------------------------------------
// Opening

TFormVisualizza::TFormVisualizza(QWidget* owner, bool* extraInjectionSeen, const QString& applicationFolder)
    : QDialog(owner), extraInjectionSeen_(extraInjectionSeen ? extraInjectionSeen : &ownExtraInjectionSeen_),
      recorder_(std::make_unique<qz::live::TAcquisitionRecorder>())
{
    setObjectName(QStringLiteral("FormVisualizza"));
    setWindowTitle(QStringLiteral("Visualizza"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(kDesignSize);
    buildLayout();

    // Scaling and the released pictures.
    plat::ApplyScreenScale(this);
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const plat::ScaleFactor f = screen ? plat::ScreenScaleFactor(screen->size()) : plat::ScaleFactor{};
    resize(static_cast<int>(plat::MulDivRound(kDesignSize.width(), f.num, f.den)),
           static_cast<int>(plat::MulDivRound(kDesignSize.height(), f.num, f.den)));
    setWindowState(Qt::WindowFullScreen);
    ImageExit->setPictures(kExitPictures[0], kExitPictures[1]);
    ImageCommutatore->setPictures(kSwitchPictures[0], kSwitchPictures[1]);
    ImageRec->setPictures(kRecPictures[0], kRecPictures[1]);
    ImageStop->setPictures(kStopPictures[0], kStopPictures[1]);
    ImageView->setPictures(kViewPictures[0], kViewPictures[1]);
    ImageLogo->show();

    // Dialogs and texts.
    const QString folder = applicationFolder.isEmpty() ? QDir::currentPath() : applicationFolder;
    const QString acquisitions = QDir(folder).filePath(QStringLiteral("Acquisition"));
    SaveDialogDrt.InitialDir = acquisitions;
    OpenDialogDrt.InitialDir = acquisitions;
    SaveDialogDrt.Title = wkit::Text(qz::live::kAcqStringSaveTitle);
    OpenDialogDrt.Title = wkit::Text(qz::live::kAcqStringOpenTitle);
    SaveDialogDrt.Filter = wkit::Text(qz::live::kAcqStringFilter) + QStringLiteral("|*.") + SaveDialogDrt.DefaultExt;
    OpenDialogDrt.Filter = SaveDialogDrt.Filter;
    // The title of its boxes, in the language shown.
    setWindowTitle(wkit::Text(kTextTitle));
    LabelExit->setText(wkit::Text(kTextExit));
    for (plat::PictureButton* lamp : {ImageGasOn, ImageGasOff})
        setLampCaption(lamp, wkit::Text(kTextGas));
    for (plat::PictureButton* lamp : {ImageBenzinaOn, ImageBenzinaOff})
        setLampCaption(lamp, wkit::Text(kTextPetrolLamp));
    LabelTempRid->setText(wkit::Text(kTextReducerTemp));
    LabelTempGas->setText(wkit::Text(kTextGasTemp));
    LabelLambda->setText(wkit::Text(kTextLambda1));
    LabelLambda2->setText(wkit::Text(kTextLambda2));
    LabelMap->setText(wkit::Text(kTextMapPressure));
    LabelPressione->setText(wkit::Text(kTextGasPressure));
    LabelTIniez->setText(wkit::Text(kTextGasTimes));
    LabelTIniezBenz->setText(wkit::Text(kTextPetrolTimes));
    LabelCutoff->setText(wkit::Text(kTextCutoff));
    LabelDiagnosi->setText(wkit::Text(kTextDiagnosis));
    LabelExtraInj->setText(wkit::Text(kTextExtraInjection));
    LabelAcquisizioni->setText(wkit::Text(qz::live::kAcqStringRecordings));
    for (int i = 0; i < 3; ++i)
        injectorTexts_[i] = wkit::Text(visualizza::kTextInjectorsTooBig + i);
    notAvailable_ = wkit::Text(kTextNotAvailable);
    separator_ = decimalSeparator();

    // The lambda settings.
    invertedLambda_ = dm().GetTipoDiLambdaBit0() != 0;
    rifLambda_ = static_cast<float>(dm().GetValueByCode(dm::kLambdaReferenceCode));
    lambdaRange_ = visualizza::LambdaRangeFor(static_cast<int>(dm().GetValueByCode(dm::kLambdaTypeCode)));

    if (*extraInjectionSeen_) {
        ShapeExtraInj->setBrush(kYellow);
        ShapeExtraInj->show();
    } else {
        ShapeExtraInj->hide();
    }

    // The live frame, polled by this window alone.
    wkit::LivePollingOn(dm());

    Timer = new QTimer(this);
    Timer->setInterval(kTickMs);
    connect(Timer, &QTimer::timeout, this, &TFormVisualizza::TimerTimer);
    TimerRedraw = new QTimer(this);
    TimerRedraw->setInterval(kRedrawMs);
    connect(TimerRedraw, &QTimer::timeout, this, &TFormVisualizza::TimerRedrawTimer);
    Timer->start();
    TimerRedraw->start();
}

TFormVisualizza::~TFormVisualizza()
{
    // A window freed without closing must not leave the data module without
    // its poll timer.
    if (!closed_ && StreamDati)
        wkit::LivePollingOff(dm());
}

TStreamDati& TFormVisualizza::dm() const { return *StreamDati; }
// ---------------------------------------------------------------------------
// Showing: the injector size rating

void TFormVisualizza::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormVisualizza::FormShow()
{
    TStreamDati& d = dm();
    injectorPercent_ = visualizza::InjectorSizePercent(d.GetNumeroRighe(), d.GetNumeroColonne(),
                                                       [&d](int r, int c) { return d.GetMappaK(r, c); });
    const int string = visualizza::InjectorRatingString(injectorPercent_);
    PanelIniettori->setText(string == 0 ? QString() : injectorTexts_[string - visualizza::kTextInjectorsTooBig]);
}
// ---------------------------------------------------------------------------
// The changeover switch

void TFormVisualizza::ImageCommutatoreClick()
{
    TStreamDati& d = dm();
    ImageCommutatore->setEnabled(false);
    d.SetFlag(kFlagSwitchState, (values_.StatusFlags & (dm::LIVE_ON_GAS | dm::LIVE_CHANGEOVER_PENDING)) != 0);
    d.SetFlag(kFlagSwitchPress, true);
    plat::CurrentClock().sleep(kSwitchStepMs);
    d.SetFlag(kFlagSwitchState, d.GetFlag(kFlagSwitchState) == 0);
    plat::CurrentClock().sleep(kSwitchStepMs);
    d.SetFlag(kFlagSwitchPress, false);
    plat::CurrentClock().sleep(kSwitchStepMs);
    ImageCommutatore->setEnabled(true);
}

// ---------------------------------------------------------------------------
// Diagnostics and the graph

void TFormVisualizza::LabelDiagnosiClick()
{
    Timer->stop();
    {
        auto* window = new TFormDiagnosi(this);
        window->exec();
        delete window;
    }
    // The diagnostics window leaves the data module polling on its own.
    wkit::LivePollingOn(dm());
    Timer->start();
}

void TFormVisualizza::ImageViewClick()
{
    Timer->stop();
    repaint();
    // The saved recording's name is handed on only while the open dialog has
    // none; after that the graph keeps the file it was given (or loaded).
    if (QFileInfo::exists(SaveDialogDrt.FileName) && OpenDialogDrt.FileName.isEmpty())
        OpenDialogDrt.FileName = SaveDialogDrt.FileName;
    if (const GraphOpener& open = GraphWindowOpener())
        open(this, OpenDialogDrt.FileName);
    Timer->start();
}

// ---------------------------------------------------------------------------
// Keys, mouse and closing

void TFormVisualizza::LabelExitClick() { done(mrCancel); }

bool TFormVisualizza::FormKeyPress(int character)
{
    if (character != plat::kEscape)
        return false;
    done(mrCancel);
    return true;
}

void TFormVisualizza::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && FormKeyPress(plat::kEscape))
        return;
    QDialog::keyPressEvent(event);
}

bool TFormVisualizza::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if ((press || release) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* l = static_cast<QWidget*>(watched);
        const bool inside = l->rect().contains(mouse->position().toPoint());
        if (watched == LabelExit) {
            // The label presses the exit picture below it.
            ImageExit->setPictures(press ? kExitPictures[1] : kExitPictures[0], kExitPictures[1]);
            if (release && inside)
                LabelExitClick();
            return true;
        }
        if (release && inside && watched == LabelDiagnosi) {
            LabelDiagnosiClick();
            return true;
        }
        if (release && inside && watched == LabelAcquisizioni) {
            LabelAcquisizioniClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormVisualizza::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    Timer->stop();
    TimerRedraw->stop();
    if (recording_)
        ImageStopClick();
    wkit::LivePollingOff(dm());
}

void TFormVisualizza::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFormVisualizza::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}
