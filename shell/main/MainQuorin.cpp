/*
 * Builds the main window: a frameless window that fills the screen, with a fixed 1008 x 780 design
 * area centred on it that holds eight picture buttons, their labels, status pictures and version
 * labels. The visible buttons are numbered into pictures_ and labels_. Hover, arrow keys and
 * Return move a frame over them and run the chosen one's handler, as a click does. Connection
 * messages from the protocol library arrive as window events and switch the labels and actions,
 * while a serial port watcher shows the wireless adapter icon. On the first idle moment the window
 * connects or, offline or with Shift held, loads the type 30 default set.
 */
#include "MainQuorin.h"
#include "windowkit/ControlMaker.h"
#include "windowkit/WindowText.h"

#include "MainRules.h"
#include "complib/connection/VyxConnection.h"
#include "complib/settings/VyxRegistryData.h"
#include "complib/translator/Translator.h"
#include "datamodule/core/ItemCodes.h"
#include "datamodule/core/iodata.h"
#include "live/autocal/FormCalibraTar.h"
#include "live/view/FormVisualizza.h"
#include "product/constants/BuildConstants.h"
#include "shell/windows/Splash.h"

#include "shell/file/FormFile.h"
#include "shell/schemi/Schemi.h"

#include "plat/Colors.h"
#include "plat/Controls.h"
#include "plat/PictureButton.h"
#include "plat/ScreenCursor.h"
#include "plat/ScreenScale.h"
#include "plat/SerialPortWatcher.h"
#include "plat/Services.h"
#include "plat/Shape.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

// Points at the first main window built, and only that window's destructor clears it; a later
// window leaves it alone.
TFormMain* FormMain = nullptr;

namespace {

constexpr std::uint32_t kPaper = plat::kWhite;
constexpr std::uint32_t kInk = plat::kDarkBlue;
constexpr std::uint32_t kFrame = plat::kGreen;

// The layout, in design pixels of the 1008 x 780 client area.
constexpr QSize kDesignSize(1008, 780);
constexpr QSize kButtonSize(150, 120);
// Buttons are 150 wide and placed 240 apart, so neighbouring columns leave 90 design pixels
// between them.
constexpr int kColumns[4] = {69, 309, 549, 789};
constexpr int kRows[2] = {300, 500};
// The frame is 28 design pixels larger than a button each way, so it can surround one.
constexpr QSize kFrameSize(178, 148);
constexpr QRect kLogoRect(24, 24, 260, 64);
constexpr QRect kConnectedRect(344, 24, 64, 64);
constexpr QRect kKoaRect(428, 32, 48, 48);
constexpr QRect kBaseRect(584, 16, 400, 250);
constexpr QRect kEcuTypeRect(584, 268, 400, 26);
constexpr QRect kExitRect(912, 688, 72, 72);
constexpr QRect kVersioneSwRect(24, 680, 700, 24);
constexpr QRect kVersioneFwRect(24, 706, 700, 24);
constexpr QRect kConfigurazioneRect(24, 732, 700, 24);

// Object names of a button's picture and label, and the picture numbers it shows released and
// pressed.
struct ButtonDef {
    const char* image;
    const char* label;
    int released;
    int pressed;
    int textNumber;
};
// In list order: the order is also the pictures' and labels' tags.
constexpr ButtonDef kButtons[8] = {
    {"ImageConfig", "LabelConfig", 10005, 10006, 3},
    {"ImageTara", "LabelTara", 10007, 10008, 4},
    {"ImageVisualizza", "LabelVisualizza", 10009, 10010, 5},
    {"ImageLingua", "LabelLingua", 10011, 10013, 6}, // there is no 10012
    {"ImageCarica", "LabelCarica", 10014, 10015, 7},
    {"ImageSalva", "LabelSalva", 10016, 10017, 8},
    {"ImageProgramma", "LabelProgramma", 10018, 10019, 9},
    {"ImageSchemi", "LabelSchemi", 10020, 10021, 535},
};

constexpr int kExitReleased = 10003;
constexpr int kExitPressed = 10004;
constexpr int kConnectedPicture = 10001;
constexpr int kDisconnectedPicture = 10002;

// The labels and picture buttons, at the rectangles of the layout above.
const wkit::ControlMaker& kit()
{
    // The maker is a function-local static, built on the first call and shared by every control
    // made through it afterwards.
    static const wkit::ControlMaker maker({}, plat::FromTColor(kInk),
                                          {QStringLiteral("AvantGarde Bk BT"), QStringLiteral("URW Gothic"),
                                           QStringLiteral("URW Gothic L"), QStringLiteral("DejaVu Sans")});
    return maker;
}

QString exeVersion()
{
    // The buffer is zero-filled so that the text read back ends at the first zero left after the
    // call.
    char16_t buffer[20] = {};
    qz::GetExeFileVersion(buffer);
    return QString::fromUtf16(buffer);
}

TEcuProtocol* protocol() { return StreamDati->Protocol(); }

} // namespace

// ---------------------------------------------------------------------------
// Construction

TFormMain::TFormMain(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    Q_ASSERT(StreamDati);
    if (!FormMain)
        FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QString::fromUtf8(qz::ProductTitle()));

    // LoadDefaultSet and flag() answer false while these functions are empty. This loader loads
    // the numbered resource into the data module through TransferData, for all groups.
    DefaultSetLoader = [](int resource) {
        return StreamDati->TransferData(TStreamDati::TRANSFER_LOAD, QString(), resource,
                                        TStreamDati::TRANSFER_ALL_GROUPS, 0, 0);
    };
    FlagReader = [](int n) { return StreamDati->GetFlag(n) != 0; };

    // Private state is clear; the layout with its pictures.
    buildLayout();
    // This makes the menus that BuildLanguageMenus and ApplyLanguage fill later.
    buildActions();
    ImageQuorin->setVisible(true);

    // This is the working directory at start, not the program's own folder; the firmware dialog
    // and the file, calibration, live and diagram windows take their paths from it.
    applicationFolder_ = QDir::currentPath();
    plat::SetScreenCursor(plat::ScreenCursor::AppStart);

    splash_ = new TFormSplash(this);
    splash_->repaint();

    mainrules::DeleteLeftoverFiles(QDir::tempPath(), applicationFolder_);

    plat::ApplyScreenScale(this);

    // The picture buttons whose label is visible, in table order.
    const QList<QLabel*> allLabels = {LabelConfig, LabelTara, LabelVisualizza, LabelLingua,
                                      LabelCarica, LabelSalva, LabelProgramma, LabelSchemi};
    const QList<plat::PictureButton*> allPictures = {ImageConfig, ImageTara, ImageVisualizza, ImageLingua,
                                                     ImageCarica, ImageSalva, ImageProgramma, ImageSchemi};
    // Only buttons whose label was not hidden explicitly are numbered; the window is not shown
    // yet, so isHidden reflects only an explicit hide. A button's tag is its place in pictures_,
    // and the click and hover handlers read it when the event comes. For example, with LabelTara
    // hidden, ImageVisualizza gets tag 1.
    for (int i = 0; i < allLabels.size(); ++i) {
        if (allLabels[i]->isHidden())
            continue;
        allPictures[i]->setTag(static_cast<int>(pictures_.size()));
        allLabels[i]->setProperty("Tag", static_cast<int>(labels_.size()));
        labels_.append(allLabels[i]);
        pictures_.append(allPictures[i]);
    }
    // The frame starts on the first visible button.
    selected_ = 0;
    PlaceFrame();

    // Fill the screen, the design area centred on it.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
    centreContent();

    StreamDati->SetMainWindow(this);
    // The protocol reports to this window through notifyTarget_. The firmware procedure points it
    // at its wait panel for the download and back here afterwards.
    notifyTarget_ = std::make_unique<plat::ObjectNotifyTarget>(this);
    protocol()->SetNotifyWindow(notifyTarget_.get());

    // Serial ports coming and going.
    SetPortLister(std::make_unique<plat::QtPortLister>());

    // Texts and labels of the current language until the window is shown.
    ApplyLanguage();
}

// The old watcher is deleted before the lister it was built on is replaced, because the watcher
// holds the lister by reference. The new watcher maps arrivals and removals to WMDeviceChange.
void TFormMain::SetPortLister(std::unique_ptr<plat::PortLister> lister)
{
    delete portWatcher_;
    portLister_ = std::move(lister);
    portWatcher_ = new plat::SerialPortWatcher(*portLister_, 1500, this);
    connect(portWatcher_, &plat::SerialPortWatcher::portArrived, this, [this] { WMDeviceChange(true); });
    connect(portWatcher_, &plat::SerialPortWatcher::portRemoved, this, [this] { WMDeviceChange(false); });
    portWatcher_->start();
}

void TFormMain::WMDeviceChange(bool arrival)
{
    // An arrival shows the icon only when a port carries the wireless adapter's name. A removal
    // sets the icon from what the protocol reports, so only removals can hide it.
    if (arrival) {
        // Only ever shows the icon.
        if (plat::AnyPortNamed(portLister_->ports(), QLatin1String(kWirelessPortText)))
            ImageKoa->setVisible(true);
    } else {
        ImageKoa->setVisible(protocol()->IsWirelessAdapterPresent());
    }
}

TFormSplash* TFormMain::Splash() const { return splash_.data(); }

TFormMain::~TFormMain()
{
    delete portWatcher_; // before the lister it reads
    portWatcher_ = nullptr;
    // The notify target is cleared only while the data module still exists.
    if (StreamDati) {
        if (StreamDati->MainWindow() == this)
            StreamDati->SetMainWindow(nullptr);
        protocol()->SetNotifyWindow(nullptr);
    }
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::buildLayout()
{
    resize(kDesignSize);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, plat::FromTColor(kPaper));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(kit().Font(14, false));

    // Every control is a child of Content, which keeps the design size and is centred in the
    // full-screen window by centreContent.
    Content = new QWidget(this);
    Content->setObjectName(QStringLiteral("Content"));
    Content->setGeometry(QRect(QPoint(0, 0), kDesignSize));

    // Under the pictures, so that it never takes their mouse.
    ShapeSelected = new plat::Shape(Content);
    ShapeSelected->setObjectName(QStringLiteral("ShapeSelected"));
    ShapeSelected->resize(kFrameSize);
    ShapeSelected->setKind(plat::Shape::Kind::RoundRect);
    ShapeSelected->setBrush(Qt::NoBrush);
    ShapeSelected->setPen(QPen(plat::FromTColor(kFrame), 4));

    plat::PictureButton** images[8] = {&ImageConfig, &ImageTara, &ImageVisualizza, &ImageLingua,
                                       &ImageCarica, &ImageSalva, &ImageProgramma, &ImageSchemi};
    QLabel** labels[8] = {&LabelConfig, &LabelTara, &LabelVisualizza, &LabelLingua,
                          &LabelCarica, &LabelSalva, &LabelProgramma, &LabelSchemi};
    for (int i = 0; i < 8; ++i) {
        // The buttons fill a 4 by 2 grid: i % 4 picks the column and i / 4 the row. For example, i
        // = 5 (ImageSalva) sits at 309, 500.
        const QPoint at(kColumns[i % 4], kRows[i / 4]);
        auto* p = kit().Picture(Content, kButtons[i].image, QRect(at, kButtonSize));
        p->setPictures(kButtons[i].released, kButtons[i].pressed);
        *images[i] = p;
        *labels[i] = kit().Label(Content, kButtons[i].label, QRect(at.x() - 25, at.y() + 128, 200, 30), 20, true,
                                 Qt::AlignCenter);
        // The tag is read when the signal fires, so the numbering the constructor sets later takes
        // effect.
        connect(p, &plat::PictureButton::clicked, this, [this, p] { RunPicture(p->tag()); });
        connect(p, &plat::PictureButton::hovered, this, [this, p] { ImageMouseMove(p->tag()); });
    }

    ImageExit = kit().Picture(Content, "ImageExit", kExitRect);
    ImageExit->setPictures(kExitReleased, kExitPressed);
    connect(ImageExit, &plat::PictureButton::clicked, this, [this] { ActionEsciExecute(); });

    ImageConnected = kit().Picture(Content, "ImageConnected", kConnectedRect);
    // The button starts on the disconnected picture, and SetStatusLabels switches it.
    ImageConnected->setPictures(kDisconnectedPicture);
    connect(ImageConnected, &plat::PictureButton::clicked, this, [this] { ImageConnectedClick(); });
    connect(ImageConnected, &plat::PictureButton::doubleClicked, this, [this] { ImageConnectedClick(); });

    ImageKoa = kit().Picture(Content, "ImageKoa", kKoaRect);
    ImageKoa->setPicturePath(QStringLiteral(":/bmp/koa.png"));
    // WMDeviceChange or FormShow shows it when the wireless adapter is present.
    ImageKoa->setVisible(false);
    connect(ImageKoa, &plat::PictureButton::clicked, this, [this] { ImageKoaClick(); });

    ImageBase = kit().Picture(Content, "ImageBase", kBaseRect);
    ImageBase->setPictures(10077);

    ImageQuorin = kit().Picture(Content, "ImageQuorin", kLogoRect);
    ImageQuorin->setPicturePath(QStringLiteral(":/bmp/logo.png"));
    ImageQuorin->setVisible(false);

    LabelEcuType = kit().Label(Content, "LabelEcuType", kEcuTypeRect, 18, true, Qt::AlignCenter);
    // It is shown only while ActionAzzeraIdExecute loads the next offline type.
    LabelEcuType->setVisible(false);
    LabelVersioneSw =
        kit().Label(Content, "LabelVersioneSw", kVersioneSwRect, 16, false, Qt::AlignLeft | Qt::AlignVCenter);
    LabelVersioneFw =
        kit().Label(Content, "LabelVersioneFw", kVersioneFwRect, 16, false, Qt::AlignLeft | Qt::AlignVCenter);
    LabelConfigurazione =
        kit().Label(Content, "LabelConfigurazione", kConfigurazioneRect, 16, false, Qt::AlignLeft | Qt::AlignVCenter);
}

void TFormMain::buildActions()
{
    auto make = [this](QAction*& a, const char* name, const QKeySequence& key = {}) {
        a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        // The menus are never shown: the window carries the shortcuts.
        addAction(a);
        MainActionList.append(a);
        return a;
    };
    make(ActionConnetti, "ActionConnetti", QKeySequence(Qt::CTRL | Qt::Key_C));
    // It starts disabled, and OnConnectionEvent keeps it the opposite of ActionConnetti.
    make(ActionDisconnetti, "ActionDisconnetti", QKeySequence(Qt::CTRL | Qt::Key_D))->setEnabled(false);
    make(ActionAzzeraId, "ActionAzzeraId", QKeySequence(Qt::CTRL | Qt::Key_A));
    make(ActionResetDaPc, "ActionResetDaPc");
    make(ActionResetCentralina, "ActionResetCentralina");
    ActionResetCentralina->setEnabled(false);
    ActionResetCentralina->setVisible(false);
    make(ActionConf, "ActionConf");
    make(ActionTara, "ActionTara");
    make(ActionVisualizza, "ActionVisualizza");
    make(ActionLingua, "ActionLingua");
    make(ActionApriConf, "ActionApriConf");
    make(ActionSalvaConf, "ActionSalvaConf");
    // This action is hidden and has no shortcut, yet ImageProgramma still reaches the same handler
    // through RunPicture.
    make(ActionProgramma, "ActionProgramma")->setVisible(false);
    make(ActionEsci, "ActionEsci");
    for (auto [a, name] : {std::pair{&ActionApri, "ActionApri"}, {&ActionSalva, "ActionSalva"},
                           {&ActionBloccoNote, "ActionBloccoNote"},
                           {&ActionProgrammaCliente, "ActionProgrammaCliente"}, {&ActionInternet, "ActionInternet"}}) {
        make(*a, name)->setVisible(false); // their handlers do nothing
    }

    connect(ActionConnetti, &QAction::triggered, this, [this] { ActionConnettiExecute(); });
    connect(ActionDisconnetti, &QAction::triggered, this, [this] { ActionDisconnettiExecute(); });
    connect(ActionAzzeraId, &QAction::triggered, this, [this] { ActionAzzeraIdExecute(); });
    connect(ActionResetDaPc, &QAction::triggered, this, [this] { ActionResetDaPcExecute(); });
    connect(ActionConf, &QAction::triggered, this, [this] { ActionConfExecute(); });
    connect(ActionTara, &QAction::triggered, this, [this] { ActionTaraExecute(); });
    connect(ActionVisualizza, &QAction::triggered, this, [this] { ActionVisualizzaExecute(); });
    connect(ActionLingua, &QAction::triggered, this, [this] { ActionLinguaExecute(); });
    connect(ActionApriConf, &QAction::triggered, this, [this] { ActionApriConfExecute(); });
    connect(ActionSalvaConf, &QAction::triggered, this, [this] { ActionSalvaConfExecute(); });
    connect(ActionProgramma, &QAction::triggered, this, [this] { ActionProgrammaExecute(); });
    connect(ActionEsci, &QAction::triggered, this, [this] { ActionEsciExecute(); });

    // The hidden main menu.
    MenuFile = new QMenu(this);
    MenuFile->setObjectName(QStringLiteral("MenuFile"));
    MenuFile->addActions({ActionApriConf, ActionSalvaConf, ActionApri, ActionSalva, ActionBloccoNote, ActionEsci});
    MenuCpu = new QMenu(this);
    MenuCpu->setObjectName(QStringLiteral("MenuCpu"));
    // The connect and disconnect items are the actions themselves, so they
    // follow the actions' enablement.
    MenuCpu->addActions({ActionConnetti, ActionDisconnetti, ActionAzzeraId, ActionResetDaPc, ActionResetCentralina,
                         ActionProgramma, ActionProgrammaCliente});
    MenuConfig = new QMenu(this);
    MenuConfig->setObjectName(QStringLiteral("MenuConfig"));
    MenuConfig->addActions({ActionConf, ActionTara, ActionVisualizza, ActionInternet});
    // The language submenu starts empty and untitled; BuildLanguageMenus fills it on the first
    // show.
    MenuSelLingua = MenuConfig->addMenu(QString());
    MenuSelLingua->setObjectName(QStringLiteral("MenuSelLingua"));
    FormPopupMenu = new QMenu(this);
    FormPopupMenu->setObjectName(QStringLiteral("FormPopupMenu"));

    PopupSchemi = new QMenu(this);
    PopupSchemi->setObjectName(QStringLiteral("PopupSchemi"));
    // Each diagram entry's data is the number MenuSchemiClick passes to the diagram window: 0
    // electrical CNG, 1 electrical LPG, 2 pneumatic CNG, 3 pneumatic LPG.
    auto item = [this](QAction*& a, const char* name, int tag) {
        a = PopupSchemi->addAction(QString());
        a->setObjectName(QLatin1String(name));
        a->setData(tag);
    };
    item(MenuElectricalCNG, "MenuElectricalCNG", 0);
    item(MenuElectricalLPG, "MenuElectricalLPG", 1);
    PopupSchemi->addSeparator();
    item(MenuPneumaticCNG, "MenuPneumaticCNG", 2);
    item(MenuPneumaticLGP, "MenuPneumaticLGP", 3);
    connect(PopupSchemi, &QMenu::triggered, this, [this](QAction* a) { MenuSchemiClick(a); });
}

// The position is clamped at 0, so on a window smaller than the design area Content stays at the
// top left and is cut at the right and bottom. On a 1920 x 1080 window it moves to 456, 150.
void TFormMain::centreContent()
{
    const QSize c = Content->size();
    Content->move(std::max(0, (width() - c.width()) / 2), std::max(0, (height() - c.height()) / 2));
}

void TFormMain::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The check covers a resize event that arrives before buildLayout has made Content.
    if (Content)
        centreContent();
}

bool TFormMain::flag(int n) const { return FlagReader ? FlagReader(n) : false; }

void TFormMain::errorBox(const QString& message) const
{
    plat::CurrentPrompts().ask(
        {QString::fromUtf8(qz::ProductTitle()), message, plat::PromptIcon::Error, plat::PromptButtons::Ok, 0});
}

// ---------------------------------------------------------------------------
// Texts and labels

void TFormMain::SetLabelConfigurazione()
{
    // The configuration name is read as Latin-1, and flag 1 picks the CNG text over the LPG one.
    const QString name = QString::fromLatin1(StreamDati->GetNomeConfigurazione());
    LabelConfigurazione->setText(
        mainrules::ConfigurationLabel(configurationText_, name, flag(1) ? cngText_ : lpgText_));
}

void TFormMain::SetStatusLabels(bool connected, const QString& firmwareSeparator)
{
    // The software version is rebuilt from the executable's version on every call. The firmware
    // label uses the ECU info and customer code the data module holds, together with the connected
    // state passed in.
    versionText_ = mainrules::VersionText(exeVersion());
    LabelVersioneSw->setText(softwareVersionText_ + QLatin1Char(' ') + versionText_);
    const TEcuInfo& info = StreamDati->EcuInfo;
    LabelVersioneFw->setText(mainrules::FirmwareLabel(firmwareVersionText_, connected, firmwareSeparator,
                                                      info.FirmwareMajor, info.FirmwareMinor, info.EcuType,
                                                      StreamDati->CustomerCode));
    SetLabelConfigurazione();
    ImageConnected->setPicture(connected ? kConnectedPicture : kDisconnectedPicture);
}

// ---------------------------------------------------------------------------
// Showing and the first idle moment

void TFormMain::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (shown_.First())
        FormShow();
}

void TFormMain::FormShow()
{
    // The language stored in the settings, the first one when out of range.
    BuildLanguageMenus();
    // This needs the menus just built, because it triggers the stored language's entry.
    ClickStoredLanguage();

    setWindowTitle(QString::fromUtf8(qz::ProductTitle()));
    repaint();

    if (splash_) {
        splash_->FadeIn();
        // The splash is deleted once FadeIn returns, after the language has been applied to the
        // window.
        delete splash_.data();
    }
    plat::SetScreenCursor(plat::ScreenCursor::Default);

    // The first idle moment: once the events of the show have been handled.
    QTimer::singleShot(0, this, [this] { OnFirstIdle(); });

    ImageKoa->setVisible(protocol()->IsWirelessAdapterPresent());
}

void TFormMain::OnFirstIdle()
{
    repaint();
    // Qt cannot tell the left Shift from the right one: either counts.
    const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    // On an offline start or with Shift held, the link is closed, the type 30 default set is
    // loaded and polling starts without any connection attempt.
    if (OfflineStart || shift) {
        protocol()->Disconnect();
        LoadType30DefaultSet();
        StreamDati->TimerIO->start();
    } else {
        ActionConnettiExecute();
    }
    mainrules::ReportFirstConnect(protocol()->IsConnected(), StreamDati->EcuInfo.EcuType);
    // Whichever path ran, a link that is not open ends in the not-connected box.
    if (!protocol()->IsConnected())
        errorBox(noConnectionText_);
    // Code 2 reaches OnConnectionEvent as a configuration change, which refreshes the
    // configuration label.
    plat::SendWindowMessage(this, plat::WM_CONNECTIONEVENT, 0, 2);
    repaint();
}

// ---------------------------------------------------------------------------
// Default sets

bool TFormMain::LoadDefaultSet(std::uint8_t type, bool cng, bool option, std::uint8_t injector)
{
    // The resource number comes from the type, fuel, option and injector together with the build's
    // customer id. With no loader set, the call answers false.
    const int resource = qz::DefaultConfigResourceId(type, cng, option, injector,
                                                     static_cast<std::uint8_t>(qz::CustomerId()));
    return DefaultSetLoader ? DefaultSetLoader(resource) : false;
}

bool TFormMain::LoadType30DefaultSet()
{
    // The ECU type is set to 30 first, then the LPG set with no option and the customer's injector
    // code is loaded.
    StreamDati->SetEcuType(30);
    return LoadDefaultSet(30, false, false, static_cast<std::uint8_t>(qz::CustomerInjectorCode(0)));
}

// ---------------------------------------------------------------------------
// Selection

void TFormMain::PlaceFrame()
{
    // Nothing happens while pictures_ is empty, as after closeEvent, or while the selection is out
    // of range.
    if (selected_ < 0 || selected_ >= pictures_.size())
        return;
    ShapeSelected->move(mainrules::FramePosition(pictures_[selected_]->geometry(), ShapeSelected->size()));
}

void TFormMain::ImageMouseMove(int index)
{
    if (index != selected_ && index >= 0 && index < pictures_.size()) {
        selected_ = index;
        PlaceFrame();
    }
}

void TFormMain::RunPicture(int index)
{
    if (index < 0 || index >= pictures_.size())
        return;
    // Buttons are compared by pointer, not by index, because indices count only visible buttons
    // and shift when one is hidden.
    plat::PictureButton* p = pictures_[index];
    if (p == ImageConfig) ActionConfExecute();
    else if (p == ImageTara) ActionTaraExecute();
    else if (p == ImageVisualizza) ActionVisualizzaExecute();
    else if (p == ImageLingua) ActionLinguaExecute();
    else if (p == ImageCarica) ActionApriConfExecute();
    else if (p == ImageSalva) ActionSalvaConfExecute();
    else if (p == ImageProgramma) ActionProgrammaExecute();
    else if (p == ImageSchemi) ImageSchemiClick();
}

void TFormMain::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        ActionEsciExecute();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunPicture(selected_);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // The new index comes from mainrules, given the current index and the number of visible
        // buttons.
        selected_ = mainrules::SelectionAfterKey(selected_, static_cast<int>(pictures_.size()), e->key());
        PlaceFrame();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// ---------------------------------------------------------------------------
// Handlers

void TFormMain::ActionConfExecute()
{
    // The configuration window comes with its own change.
    if (auto* dialog = qobject_cast<QDialog*>(ConfigWindow.data()))
        dialog->exec();
}

void TFormMain::ActionTaraExecute()
{
    // Both windows run modal and are destroyed on return; they share the ExtraInjectionSeen flag
    // by address.
    TFormCalibraTar calibration(this, &ExtraInjectionSeen, applicationFolder_);
    calibration.exec();
}
void TFormMain::ActionVisualizzaExecute()
{
    TFormVisualizza live(this, &ExtraInjectionSeen, applicationFolder_);
    live.exec();
}
void TFormMain::ActionApriConfExecute()
{
    // Modal over the window, deleted when it closes.
    bool anyFile = false; // read by the dialog's constructor only
    auto* dialog = new TFormFile(this, &anyFile, TFormFile::ModeOpen, applicationFolder_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // "Save first?" answered Yes saves for real; the dialog is a child of
    // this window, the guard only keeps a late call harmless.
    dialog->SaveChanges = [main = QPointer<TFormMain>(this)] { return main && main->SaveChangesToFile(); };
    // Unlike the exec() calls above, open() returns at once, and the dialog frees itself when it
    // closes.
    dialog->open();
}
void TFormMain::ActionSalvaConfExecute()
{
    // Save mode takes no flag pointer.
    auto* dialog = new TFormFile(this, nullptr, TFormFile::ModeSave, applicationFolder_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TFormMain::popUpAt(QMenu* menu, plat::PictureButton* picture)
{
    // The picture's centre in its parent's coordinates is mapped to the screen, and the menu opens
    // there.
    const QPoint centre(picture->x() + picture->width() / 2, picture->y() + picture->height() / 2);
    menu->popup(picture->parentWidget()->mapToGlobal(centre));
}

void TFormMain::ImageSchemiClick() { popUpAt(PopupSchemi, ImageSchemi); }

void TFormMain::MenuSchemiClick(QAction* item)
{
    if (!item)
        return;
    TFormSchemi schemi(this, item->data().toInt(), applicationFolder_, StreamDati->Translator);
    schemi.exec();
}

void TFormMain::ActionEsciExecute() { close(); }

void TFormMain::ImageConnectedClick()
{
    if (protocol()->IsConnected())
        ActionDisconnettiExecute();
    else
        ActionConnettiExecute();
}

void TFormMain::ImageKoaClick() { protocol()->ShowWirelessAdapterDialog(); }

void TFormMain::ActionResetDaPcExecute()
{
    const QString title = QString::fromUtf8(qz::ProductTitle());
    // Any answer but Yes leaves everything unchanged.
    if (plat::CurrentPrompts().ask(
            {title, resetQuestionText_, plat::PromptIcon::Question, plat::PromptButtons::YesNo, 0}) != plat::IDYES)
        return;

    TEcuProtocol* p = protocol();
    if (p->IsConnected()) {
        std::int32_t v = 0;
        // A link failure leaves v unknown: writing it back with bit 0 set
        // would overwrite the item's other bits.
        const bool read = p->ReadItem(dm::kResetFlagsCode, &v);
        // Only a status with bits other than ECU_STATUS_NO_ITEM counts as a link failure. A
        // missing item leaves v at 0, so bit 0 alone is written.
        const bool linkFailed = !read && (p->GetLastStatus() & ~ECU_STATUS_NO_ITEM) != 0;
        if (!linkFailed && protocol()->WriteValue(dm::kResetFlagsCode, v | 1)) {
            // After the write, the link is dropped and opened again, with resetInProgress_ set for
            // the whole cycle and Modified cleared before it.
            resetInProgress_ = true;
            StreamDati->Modified = 0;
            ActionDisconnettiExecute();
            QCoreApplication::processEvents();
            ActionConnettiExecute();
            resetInProgress_ = false;
        } else {
            // This is reached on a link failure or a write that did not succeed.
            errorBox(resetFailedText_ + QLatin1Char('\n') + checkLinkText_);
        }
        return;
    }

    repaint();
    plat::SetScreenCursor(plat::ScreenCursor::Hourglass);
    // Offline, the reset reloads the type 30 default set with the current fuel (flag 1) and option
    // (flag 16).
    StreamDati->SetEcuType(30);
    LoadDefaultSet(30, flag(1), flag(16), static_cast<std::uint8_t>(qz::CustomerInjectorCode(0)));
    SetLabelConfigurazione();
    plat::SetScreenCursor(plat::ScreenCursor::Default);
}

void TFormMain::ActionAzzeraIdExecute()
{
    // This runs only offline; polling is stopped for the change and restarted at the end.
    if (protocol()->IsConnected())
        return;
    StreamDati->TimerIO->stop();
    const int type = StreamDati->EcuInfo.EcuType;
    // mainrules picks the next offline type; when it returns the same type, the label text is left
    // as it was.
    const int next = mainrules::NextOfflineEcuType(type);
    if (next != type) {
        StreamDati->EcuInfo.EcuType = static_cast<std::uint8_t>(next);
        LabelEcuType->setText(QString::fromLatin1(qz::OfflineEcuTypeName(next)));
    }
    LabelEcuType->setVisible(true);
    repaint();
    LoadDefaultSet(StreamDati->EcuInfo.EcuType, false, false, static_cast<std::uint8_t>(qz::CustomerInjectorCode(0)));
    SetLabelConfigurazione();
    LabelEcuType->setVisible(false);
    StreamDati->TimerIO->start();
}

// ---------------------------------------------------------------------------
// Messages and closing

bool TFormMain::event(QEvent* e)
{
    if (plat::MessageEvent::isMessage(e, plat::WM_CONNECTIONEVENT)) {
        OnConnectionEvent(*static_cast<plat::MessageEvent*>(e));
        return true;
    }
    return QWidget::event(e);
}

void TFormMain::OnConnectionEvent(const plat::MessageEvent& message)
{
    // lParam carries the event code. Codes 0 and 1 switch the status labels and the connect,
    // disconnect and reset actions, 2 and 6 refresh the configuration label, and 3 reconnects
    // after pending events have been handled.
    switch (message.lParam()) {
    case 0: // disconnected
        SetStatusLabels(false, QStringLiteral(": "));
        ActionConnetti->setEnabled(true);
        ActionDisconnetti->setEnabled(false);
        ActionResetCentralina->setEnabled(false);
        break;
    case 1: // connected
        SetStatusLabels(true, QStringLiteral(": "));
        ActionConnetti->setEnabled(false);
        ActionDisconnetti->setEnabled(true);
        ActionResetCentralina->setEnabled(true);
        break;
    case 2: // configuration changed
    case 6: // fuel changed
        SetLabelConfigurazione();
        break;
    case 3: // reconnect
        QCoreApplication::processEvents();
        ActionConnettiExecute();
        break;
    case 4:
        ActionSalva->trigger();
        break;
    default: // 7 poll tick, 9 diagnostic errors, any other: nothing
        break;
    }
    // Every code, handled or not, schedules a repaint.
    update();
}

void TFormMain::closeEvent(QCloseEvent* e)
{
    // Cancel in the save question keeps the window open and the link as it is.
    if (AskSaveChanges() == plat::IDCANCEL) {
        e->ignore();
        return;
    }
    // The protocol stops reporting to this window before the disconnect below.
    protocol()->SetNotifyWindow(nullptr);
    if (protocol()->IsConnected())
        ActionDisconnettiExecute();
    // Emptying the lists makes PlaceFrame, RunPicture and ImageMouseMove do nothing from here on.
    labels_.clear();
    pictures_.clear();
    e->accept();
}
