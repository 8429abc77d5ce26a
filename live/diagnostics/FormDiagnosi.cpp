/*
 * Builds and runs the ECU diagnostics dialog, which has an errors page with two options, an
 * injector test and exclusion grid, a counters page, and an exit tab that closes the window when
 * selected. The constructor creates every control from kPlacements at the 1024 x 768 design, sizes
 * the dialog to the screen and hides the pages a connected ECU cannot read. It then starts the
 * poll timer. The first activation fills in the texts, puts the code column beside the list and
 * hands polling over to the window. The option check boxes write straight into the data module.
 * Key presses from every child pass through one filter that maps function keys and Page Up/Down to
 * pages. TDiagnosiTabBar sizes the tabs and has PageControlDrawTab paint them. FormClose runs
 * once, reached from done() or the destructor.
 */
#include "FormDiagnosi.h"

#include "datamodule/core/ItemCodes.h"
#include "windowkit/ControlMaker.h"
#include "windowkit/LivePolling.h"
#include "windowkit/WindowText.h"

#include "DiagnosiPlacements.h"
#include "complib/translator/Translator.h"
#include "datamodule/core/iodata.h"
#include "product/constants/BuildConstants.h"

#include "plat/Colors.h"
#include "plat/Controls.h"
#include "plat/KeyChar.h"
#include "plat/PictureButton.h"
#include "plat/Placement.h"
#include "plat/Prompts.h"
#include "plat/ScreenScale.h"
#include "plat/Services.h"
#include "plat/Shape.h"
#include "plat/SquareCheckBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

using diagnosi::kInjectorLetters;

// The design size: the page control is laid out at it, and the constructor resizes the dialog to
// it times the screen factor.
constexpr QSize kDesignSize(1024, 768);
constexpr std::uint32_t kActiveTab = plat::kBlue;
constexpr std::uint32_t kInactiveTab = plat::kSky;
constexpr std::uint32_t kInk = plat::kDarkBlue;
constexpr std::uint32_t kRed = plat::kSignalRed;

// Data module flag indexes: flag 11 switches diagnosis, and flag 26 being set keeps the rear check
// box disabled.
constexpr int kOptionDiagnosi = 11;
constexpr int kOptionVariatore = 26;
// The bit of diagnosis word (0, 2) that CheckPosteriore mirrors.
constexpr std::int32_t kRearValveBit = 0x4;

// The window's texts (string numbers).
constexpr int kTextErrorsTab = 509;             // "Messaggi di errore"
constexpr int kTextRearValve = 396;             // "Elettrovalvola posteriore con filo dedicato"
constexpr int kTextClearErrors = 426;           // "AZZERA ERRORI"
constexpr int kTextEnableDiagnosis = 430;       // "Abilita diagnosi"
constexpr int kTextInjectorsTab = 510;          // "Test iniettori"
constexpr int kTextPetrolInjectorSignals = 505; // "Diagnosi segnali iniettori benzina"
constexpr int kTextSignalRead = 507;            // "segnale iniettore letto correttamente"
constexpr int kTextSignalNotRead = 508;         // "segnale iniettore non letto"
constexpr int kTextInjectorMatch = 506;         // "Verifica corrispondenza iniettori gas/benzina"
constexpr int kTextGasInjectorDriven = 526;     // "iniettore gas comandato"
constexpr int kTextGasInjectorExcluded = 527;   // "iniettore gas escluso"
constexpr int kTextCountersTab = 511;           // "Contatori"
constexpr int kTextGasTime = 512;               // "TEMPO FUNZ. GAS"
constexpr int kTextGasAbsolute = 513;           // "ASSOLUTO"
constexpr int kTextGasService = 514;            // "MANUTENZIONE            360 ORE"
constexpr int kTextGasNote = 515;               // "NOTA: il formato di visualizzazione dei contatori è hh:mm"
constexpr int kTextPetrolTime = 516;            // "TEMPO FUNZ. BENZINA"
constexpr int kTextPetrolAbsolute = 517;        // "ASSOLUTO"
constexpr int kTextPetrolNote = 518;            // "NOTA: il formato di visualizzazione dei contatori è hh:mm"
constexpr int kTextGasStarts = 519;             // "PARTENZE A GAS"
constexpr int kTextStartCount = 520;            // "NUMERO AVVIAMENTI"
constexpr int kTextStartsNote = 521;            // "NOTA: raggiunti i 10 avviamenti forzato gas tale funzione è ..."
constexpr int kTextExitTab = 80;                // " ESC "
constexpr int kTextError = 428;                 // "ERRORE"
constexpr int kTextConfirm = 429;               // "Sei sicuro di effettuare l'operazione richiesta?"
constexpr int kTextCode = 550;                  // "Codice"
constexpr int kTextDiagnosis = 431;             // "Diagnosi"
constexpr int kTextState = 432;                 // "Stato"
constexpr int kTextNotes = 433;                 // "Note"
constexpr int kTextActionNone = 435;            // "Nessuna"
constexpr int kTextActionToPetrol = 436;        // "Passaggio benz"
constexpr int kTextActionForcedPetrol = 437;    // "Forzato benz"

const char* const kOkPicture = ":/bmp/injok.png";
const char* const kKoPicture = ":/bmp/injko.png";
const char* const kOnPicture = ":/bmp/injon.png";
const char* const kOffPicture = ":/bmp/injoff.png";
const char* const kEsciPicture = ":/bmp/esci.png";

// Gives w its rectangle in kPlacements, under key.
void place(QWidget* w, const char* key) { plat::Place(w, diagnosi::kPlacements, key); }

// The labels and picture buttons, named and placed by their entries.
const wkit::ControlMaker& kit()
{
    // Built once on first use and shared by every page, with kInk as the text colour.
    static const wkit::ControlMaker maker(diagnosi::kPlacements, plat::FromTColor(kInk));
    return maker;
}

// The page control, with the window's tab bar.
class PageControlWidget : public QTabWidget {
public:
    // The custom bar is installed before any tab is added, so TDiagnosiTabBar sizes and paints
    // every tab.
    PageControlWidget(QWidget* parent, QTabBar* bar) : QTabWidget(parent) { setTabBar(bar); }
};

} // namespace

// ---------------------------------------------------------------------------
// Tab bar

TDiagnosiTabBar::TDiagnosiTabBar(TFormDiagnosi* form, int tabHeight) : QTabBar(form), form_(form), tabHeight_(tabHeight)
{
    // The bar paints only the tab shapes, through the form's PageControlDrawTab, with no base line
    // and no stretching.
    setDrawBase(false);
    setExpanding(false);
    // The tabs always fit: the exit tab takes what the others leave.
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

QSize TDiagnosiTabBar::tabSizeHint(int index) const
{
    // A tab's width is its caption plus 24 pixels, and its height is the fixed tab height,
    // whatever the style proposes.
    QSize s = QTabBar::tabSizeHint(index);
    const int text = fontMetrics().horizontalAdvance(tabText(index));
    s.setWidth(text + 24);
    s.setHeight(tabHeight_);
    if (form_->PageControl && form_->PageControl->widget(index) == form_->TabEsci) {
        // Its caption is padded with blanks to reach 98 % of the page
        // control's width: the tab is as wide as that caption, and never
        // wider than the room left of it, so that its picture shows at its
        // right end.
        int left = 0;
        // Adds up the widths of the visible tabs before this one. They are ordinary tabs, so these
        // calls take the plain path and do not recurse further.
        for (int i = 0; i < index; ++i)
            if (isTabVisible(i))
                left += tabSizeHint(i).width();
        const int room = form_->PageControl->contentsRect().width() - left;
        // The width becomes 0 when the other tabs already fill the page control.
        s.setWidth(std::max(0, std::min(text, room)));
    }
    return s;
}

void TDiagnosiTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Hidden tabs are skipped, and only the current tab is painted as active.
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
            form_->PageControlDrawTab(painter, i, tabRect(i), i == currentIndex());
}

// ---------------------------------------------------------------------------
// Opening

TFormDiagnosi::TFormDiagnosi(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDiagnosi"));
    setWindowTitle(QStringLiteral("Diagnosi centralina"));
    buildLayout();
    plat::ApplyScreenScale(this);
    // Falls back to the primary screen when the dialog has no screen yet; with no screen at all,
    // the default ScaleFactor is used.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const plat::ScaleFactor f = screen ? plat::ScreenScaleFactor(screen->size()) : plat::ScaleFactor{};
    // Example: a factor of 5/4 gives a 1280 x 960 dialog.
    resize(static_cast<int>(plat::MulDivRound(kDesignSize.width(), f.num, f.den)),
           static_cast<int>(plat::MulDivRound(kDesignSize.height(), f.num, f.den)));

    // The five reset buttons share the reset pictures; ImageReset is the errors page's button, and
    // the others belong to the counters.
    for (auto* p : {ImageReset, ImageResetParzialeGas, ImageResetPartenzeGas, ImageResetAssolutoGas,
                    ImageResetAssolutoBenzina})
        p->setPictures(kResetPicture, kResetPicturePressed);
    previous_.fill(255);
    current_.fill(0);
    descriptions_.clear();

    TEcuProtocol* ecu = dm().Protocol();
    // Pages are probed only when the ECU is connected. A failed read of the exclusion item hides
    // the injectors page, and a failed read of the partial gas time hides the counters page. When
    // not connected, every page stays.
    if (ecu->IsConnected()) {
        std::int32_t v = 0;
        if (!ecu->ReadItem(kExclusionCode, &v))
            PageControl->setTabVisible(PageControl->indexOf(TabIniettori), false);
        v = 0;
        if (!ecu->ReadItem(kPartialGasTimeCode, &v))
            PageControl->setTabVisible(PageControl->indexOf(TabContatori), false);
    }

    // The poll timer runs from construction until FormClose stops it.
    Timer = new QTimer(this);
    Timer->setInterval(kTimerMs);
    connect(Timer, &QTimer::timeout, this, &TFormDiagnosi::TimerTimer);
    Timer->start();

    // The form previews keys.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TFormDiagnosi::~TFormDiagnosi()
{
    // A window freed without closing must not leave the poll timer stopped.
    if (activated_.Done() && !closed_ && StreamDati)
        FormClose();
}

TStreamDati& TFormDiagnosi::dm() const { return *StreamDati; }

// The cylinder count from the data module, cut to int, decides which injector letters are shown.
int TFormDiagnosi::cylinders() const { return static_cast<int>(dm().GetValueByCode(dm::kCylindersCode)); }

const TFormDiagnosi::LetterControls& TFormDiagnosi::Letter(char control) const
{
    // Looks the entry up by control letter; a letter that is not present falls back to the first
    // entry.
    for (const auto& l : Letters)
        if (l.letter.control == control)
            return l;
    return Letters[0];
}

void TFormDiagnosi::buildLayout()
{
    // The tab height is 60 pixels per 768 of screen height, so a 1080-high screen gives 84. It is
    // read from the screen directly, and a missing screen counts as 768.
    const int tabHeight = [this] {
        QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        return (s ? s->size().height() : 768) * 60 / 768;
    }();
    auto* bar = new TDiagnosiTabBar(this, tabHeight);
    PageControl = new PageControlWidget(this, bar);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(0, 0, kDesignSize.width(), kDesignSize.height());
    PageControl->setFont(kit().Font(16, true));

    TabErrori = new QWidget;
    TabErrori->setObjectName(QStringLiteral("TabErrori"));
    TabIniettori = new QWidget;
    TabIniettori->setObjectName(QStringLiteral("TabIniettori"));
    TabContatori = new QWidget;
    TabContatori->setObjectName(QStringLiteral("TabContatori"));
    TabEsci = new QWidget;
    TabEsci->setObjectName(QStringLiteral("TabEsci"));
    // This order fixes page indexes 0-3, which FormKeyDown and the F-key labels count on. The exit
    // tab is last.
    for (QWidget* page : {TabErrori, TabIniettori, TabContatori, TabEsci})
        PageControl->addTab(page, QString());
    // ImageEsci stays hidden as a widget: it only holds the picture that PageControlDrawTab paints
    // at the exit tab's right end.
    ImageEsci = kit().Picture(this, "ImageEsci");
    ImageEsci->setPicturePath(QLatin1String(kEsciPicture));
    ImageEsci->hide();
    // Selecting the exit tab, by mouse or by key, closes the dialog.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl->widget(index) == TabEsci)
            TabEsciShow();
    });

    // Errors.
    ListDiagnosi = new QTreeWidget(TabErrori);
    ListDiagnosi->setObjectName(QStringLiteral("ListDiagnosi"));
    place(ListDiagnosi, "ListDiagnosi");
    ListDiagnosi->setColumnCount(3);
    ListDiagnosi->setRootIsDecorated(false);
    ListCode = new QTreeWidget(TabErrori);
    ListCode->setObjectName(QStringLiteral("ListCode"));
    place(ListCode, "ListCode");
    ListCode->setColumnCount(1);
    ListCode->setRootIsDecorated(false);
    // Hidden until the first activation moves it in beside ListDiagnosi.
    ListCode->hide();
    for (QTreeWidget* l : {ListCode, ListDiagnosi})
        l->setFont(kit().Font(16, false));
    ImageReset = kit().Picture(TabErrori, "ImageReset");
    LabelAzzeraErrori = kit().Label(TabErrori, "LabelAzzeraErrori", 16, true, Qt::AlignCenter);
    ShapeAbilita = new plat::Shape(TabErrori);
    place(ShapeAbilita, "ShapeAbilita");
    ShapeCheckAbilita = new plat::Shape(TabErrori);
    place(ShapeCheckAbilita, "ShapeCheckAbilita");
    CheckDiagnosi = new plat::SquareCheckBox(TabErrori);
    CheckDiagnosi->setObjectName(QStringLiteral("CheckDiagnosi"));
    place(CheckDiagnosi, "CheckDiagnosi");
    LabelDiagnosi = kit().Label(TabErrori, "LabelDiagnosi", 14, true, Qt::AlignLeft | Qt::AlignVCenter);
    LabelDiagnosi->setWordWrap(true);
    ShapePosteriore = new plat::Shape(TabErrori);
    place(ShapePosteriore, "ShapePosteriore");
    ShapeCheckPosteriore = new plat::Shape(TabErrori);
    place(ShapeCheckPosteriore, "ShapeCheckPosteriore");
    CheckPosteriore = new plat::SquareCheckBox(TabErrori);
    CheckPosteriore->setObjectName(QStringLiteral("CheckPosteriore"));
    place(CheckPosteriore, "CheckPosteriore");
    LabelPosteriore = kit().Label(TabErrori, "LabelPosteriore", 14, true, Qt::AlignLeft | Qt::AlignVCenter);
    LabelPosteriore->setWordWrap(true);
    // The option controls start hidden. FormActivate shows the diagnosis group, and
    // updateOptionGroups decides whether the rear group is shown.
    for (QWidget* w : std::initializer_list<QWidget*>{ShapeAbilita, ShapeCheckAbilita, CheckDiagnosi, LabelDiagnosi,
                                                      ShapePosteriore, ShapeCheckPosteriore, CheckPosteriore,
                                                      LabelPosteriore})
        w->hide();
    ComboAzione = new QComboBox(TabErrori);
    ComboAzione->setObjectName(QStringLiteral("ComboAzione"));
    place(ComboAzione, "ComboAzione");
    ComboAzione->hide();

    connect(ImageReset, &plat::PictureButton::clicked, this, &TFormDiagnosi::ImageResetClick);
    connect(CheckDiagnosi, &QCheckBox::clicked, this, &TFormDiagnosi::CheckDiagnosiClick);
    connect(CheckPosteriore, &QCheckBox::clicked, this, &TFormDiagnosi::CheckPosterioreClick);

    // Injectors: the test on top, the exclusion panel below; bank 1 on the
    // first row of each, bank 2 on the second.
    LabelIniettori = kit().Label(TabIniettori, "LabelIniettori", 18, true, Qt::AlignLeft | Qt::AlignVCenter);
    PanelEsclusione = new QFrame(TabIniettori);
    PanelEsclusione->setObjectName(QStringLiteral("PanelEsclusione"));
    place(PanelEsclusione, "PanelEsclusione");
    LabelEsclusione = kit().Label(PanelEsclusione, "LabelEsclusione", 18, true, Qt::AlignLeft | Qt::AlignVCenter);
    // kInjectorLetters and Letters are walked with the same index, so Letters must have at least
    // as many entries.
    for (std::size_t i = 0; i < kInjectorLetters.size(); ++i) {
        const auto& def = kInjectorLetters[i];
        auto& c = Letters[i];
        c.letter = def;
        const QString x(QLatin1Char(def.control));
        // Each injector's controls are injector A's, renamed and moved to
        // its column and bank.
        const QPoint step(static_cast<int>(i % 5) * diagnosi::kInjectorStepX,
                          def.bank == 1 ? 0 : diagnosi::kInjectorStepY);
        const auto cell = [&x, step](QWidget* w, const char* prefix) {
            // Renames the copy to the prefix plus the control letter, so no two injectors share a
            // name.
            w->setObjectName(QLatin1String(prefix) + x);
            w->move(w->pos() + step);
        };
        const QString caption(QLatin1Char(def.caption));
        c.LabelInj = kit().Label(TabIniettori, "LabelInjA", 20, true, Qt::AlignCenter);
        cell(c.LabelInj, "LabelInj");
        c.LabelInj->setText(caption);
        c.ImageOk = kit().Picture(TabIniettori, "ImageOkA");
        cell(c.ImageOk, "ImageOk");
        c.ImageOk->setPicturePath(QLatin1String(kOkPicture));
        c.ImageKo = kit().Picture(TabIniettori, "ImageKoA");
        cell(c.ImageKo, "ImageKo");
        c.ImageKo->setPicturePath(QLatin1String(kKoPicture));
        c.ImageKo->hide();
        c.Label = kit().Label(PanelEsclusione, "LabelA", 20, true, Qt::AlignCenter);
        cell(c.Label, "Label");
        c.Label->setText(caption);
        // Bank 2 captions in the exclusion panel are drawn in red.
        if (def.bank == 2) {
            QPalette pal = c.Label->palette();
            pal.setColor(QPalette::WindowText, plat::FromTColor(kRed));
            c.Label->setPalette(pal);
        }
        c.ImageOn = kit().Picture(PanelEsclusione, "ImageOnA");
        cell(c.ImageOn, "ImageOn");
        c.ImageOn->setPicturePath(QLatin1String(kOnPicture));
        // The tag carries the injector's exclusion bit for the click handlers.
        c.ImageOn->setTag(static_cast<int>(def.bit));
        c.ImageOff = kit().Picture(PanelEsclusione, "ImageOffA");
        cell(c.ImageOff, "ImageOff");
        c.ImageOff->setPicturePath(QLatin1String(kOffPicture));
        c.ImageOff->setTag(static_cast<int>(def.bit));
        c.ImageOff->hide();
        // The handlers are crossed: clicking ImageOn runs ImageOffClick, and clicking ImageOff
        // runs ImageOnClick.
        connect(c.ImageOn, &plat::PictureButton::clicked, this, [this, p = c.ImageOn] { ImageOffClick(p); });
        connect(c.ImageOff, &plat::PictureButton::clicked, this, [this, p = c.ImageOff] { ImageOnClick(p); });
    }
    // A legend: its text, and left of it the picture (without a name) under
    // the key "Image" + the text's name.
    auto legend = [](QWidget* parent, const char* name, const char* pictureKey, const char* path) {
        auto* p = new plat::PictureButton(parent);
        place(p, pictureKey);
        p->setPicturePath(QLatin1String(path));
        return kit().Label(parent, name, 14, false, Qt::AlignLeft | Qt::AlignVCenter);
    };
    LabelOk = legend(TabIniettori, "LabelOk", "ImageLabelOk", kOkPicture);
    LabelErrore = legend(TabIniettori, "LabelErrore", "ImageLabelErrore", kKoPicture);
    LabelEsclusioneOk = legend(PanelEsclusione, "LabelEsclusioneOk", "ImageLabelEsclusioneOk", kOnPicture);
    LabelEsclusioneErrore =
        legend(PanelEsclusione, "LabelEsclusioneErrore", "ImageLabelEsclusioneErrore", kOffPicture);

    // Counters.
    LabelContatoriGas = kit().Label(TabContatori, "LabelContatoriGas", 20, true, Qt::AlignLeft | Qt::AlignVCenter);
    LabelAssolutoGas = kit().Label(TabContatori, "LabelAssolutoGas", 16, true, Qt::AlignLeft | Qt::AlignVCenter);
    LabAssolutoGas = kit().Label(TabContatori, "LabAssolutoGas", 20, true, Qt::AlignRight | Qt::AlignVCenter);
    ImageResetAssolutoGas = kit().Picture(TabContatori, "ImageResetAssolutoGas");
    LabelParzialeGas = kit().Label(TabContatori, "LabelParzialeGas", 16, true, Qt::AlignLeft | Qt::AlignVCenter);
    LabParzialeGas = kit().Label(TabContatori, "LabParzialeGas", 20, true, Qt::AlignRight | Qt::AlignVCenter);
    ImageResetParzialeGas = kit().Picture(TabContatori, "ImageResetParzialeGas");
    LabelNotaGas = kit().Label(TabContatori, "LabelNotaGas", 14, false, Qt::AlignLeft | Qt::AlignVCenter);
    LabelContatoriBenzina =
        kit().Label(TabContatori, "LabelContatoriBenzina", 20, true, Qt::AlignLeft | Qt::AlignVCenter);
    LabelAssolutoBenzina =
        kit().Label(TabContatori, "LabelAssolutoBenzina", 16, true, Qt::AlignLeft | Qt::AlignVCenter);
    LabAssolutoBenzina = kit().Label(TabContatori, "LabAssolutoBenzina", 20, true, Qt::AlignRight | Qt::AlignVCenter);
    ImageResetAssolutoBenzina = kit().Picture(TabContatori, "ImageResetAssolutoBenzina");
    LabelNotaBenzina = kit().Label(TabContatori, "LabelNotaBenzina", 14, false, Qt::AlignLeft | Qt::AlignVCenter);
    LabelPartenzeGas = kit().Label(TabContatori, "LabelPartenzeGas", 20, true, Qt::AlignLeft | Qt::AlignVCenter);
    LabelAvviamenti = kit().Label(TabContatori, "LabelAvviamenti", 16, true, Qt::AlignLeft | Qt::AlignVCenter);
    LabAvviamenti = kit().Label(TabContatori, "LabAvviamenti", 20, true, Qt::AlignRight | Qt::AlignVCenter);
    ImageResetPartenzeGas = kit().Picture(TabContatori, "ImageResetPartenzeGas");
    LabelNotaPartenze = kit().Label(TabContatori, "LabelNotaPartenze", 14, false, Qt::AlignLeft | Qt::AlignVCenter);
    // Tags 0-3 tell ResetTempiClick which counter the pressed button resets.
    ImageResetParzialeGas->setTag(0);
    ImageResetPartenzeGas->setTag(1);
    ImageResetAssolutoGas->setTag(2);
    ImageResetAssolutoBenzina->setTag(3);
    // The resets of the absolute counters stay hidden until the first activation.
    ImageResetAssolutoGas->hide();
    ImageResetAssolutoBenzina->hide();
    for (auto* p : {ImageResetParzialeGas, ImageResetPartenzeGas, ImageResetAssolutoGas, ImageResetAssolutoBenzina})
        connect(p, &plat::PictureButton::clicked, this, [this, p] { ResetTempiClick(p); });
}

// ---------------------------------------------------------------------------
// Activation and the options

void TFormDiagnosi::showEvent(QShowEvent* event)
{
    // Every show rereads the options; FormActivate does its work only on the first show.
    QDialog::showEvent(event);
    FormShow();
    FormActivate();
}

void TFormDiagnosi::FormActivate()
{
    // activated_ keeps the one-time setup from running again when the dialog is shown once more.
    if (!activated_.First())
        return;

    // The two lists side by side.
    ListCode->show();
    // ListDiagnosi moves right and narrows by the code column's width, so the two lists share its
    // rectangle: the code column takes 24..144 and the list takes 144..784.
    ListDiagnosi->move(ListDiagnosi->x() + ListCode->width(), ListDiagnosi->y());
    ListDiagnosi->resize(ListDiagnosi->width() - ListCode->width(), ListDiagnosi->height());
    const int client = ListDiagnosi->viewport()->width();
    // Columns 0 and 1 split the viewport 60/40, so 636 pixels give 381 and 255. Column 2 gets
    // width 0, so its header below stays empty.
    const int first = static_cast<int>(0.6 * client);
    ListDiagnosi->setColumnWidth(0, first);
    ListDiagnosi->setColumnWidth(1, client - first);
    ListDiagnosi->setColumnWidth(2, 0);

    ImageResetAssolutoGas->show();
    ImageResetAssolutoBenzina->show();
    for (QWidget* w : std::initializer_list<QWidget*>{CheckDiagnosi, LabelDiagnosi, ShapeAbilita, ShapeCheckAbilita})
        w->show();

    // Texts.
    PageControl->setTabText(PageControl->indexOf(TabErrori), wkit::Text(kTextErrorsTab));
    LabelPosteriore->setText(wkit::Text(kTextRearValve));
    LabelAzzeraErrori->setText(wkit::Text(kTextClearErrors));
    LabelDiagnosi->setText(wkit::Text(kTextEnableDiagnosis));
    PageControl->setTabText(PageControl->indexOf(TabIniettori), wkit::Text(kTextInjectorsTab));
    LabelIniettori->setText(wkit::Text(kTextPetrolInjectorSignals));
    LabelOk->setText(wkit::Text(kTextSignalRead));
    LabelErrore->setText(wkit::Text(kTextSignalNotRead));
    LabelEsclusione->setText(wkit::Text(kTextInjectorMatch));
    LabelEsclusioneOk->setText(wkit::Text(kTextGasInjectorDriven));
    LabelEsclusioneErrore->setText(wkit::Text(kTextGasInjectorExcluded));
    PageControl->setTabText(PageControl->indexOf(TabContatori), wkit::Text(kTextCountersTab));
    LabelContatoriGas->setText(wkit::Text(kTextGasTime));
    LabelAssolutoGas->setText(wkit::Text(kTextGasAbsolute));
    LabelParzialeGas->setText(wkit::Text(kTextGasService));
    LabelNotaGas->setText(wkit::Text(kTextGasNote));
    LabelContatoriBenzina->setText(wkit::Text(kTextPetrolTime));
    LabelAssolutoBenzina->setText(wkit::Text(kTextPetrolAbsolute));
    LabelNotaBenzina->setText(wkit::Text(kTextPetrolNote));
    LabelPartenzeGas->setText(wkit::Text(kTextGasStarts));
    LabelAvviamenti->setText(wkit::Text(kTextStartCount));
    LabelNotaPartenze->setText(wkit::Text(kTextStartsNote));
    PageControl->setTabText(PageControl->indexOf(TabEsci), wkit::Text(kTextExitTab));
    // Setting 0 makes the next paint pad the exit tab's new caption again.
    TabEsciTag = 0;
    statusText_ = wkit::Text(kTextError);
    confirmText_ = wkit::Text(kTextConfirm);
    ListCode->setHeaderLabels({wkit::Text(kTextCode)});
    ListDiagnosi->setHeaderLabels({wkit::Text(kTextDiagnosis), wkit::Text(kTextState),
                                   ListDiagnosi->columnWidth(2) != 0 ? wkit::Text(kTextNotes) : QString()});
    ComboAzione->clear();
    ComboAzione->addItems(
        {wkit::Text(kTextActionNone), wkit::Text(kTextActionToPetrol), wkit::Text(kTextActionForcedPetrol)});
    descriptions_.clear();
    for (int n : diagnosi::kDescriptionStrings)
        descriptions_.push_back(n < 0 ? QString() : wkit::Text(n));

    // The letters that exist.
    const int n = cylinders();
    for (auto& c : Letters) {
        // Letters beyond the cylinder count are hidden in both the test and the exclusion grid.
        const bool on = diagnosi::LetterVisible(c.letter.control, n);
        c.Label->setVisible(on);
        c.ImageOn->setVisible(on);
        c.LabelInj->setVisible(on);
        c.ImageOk->setVisible(on);
    }

    // The exclusion panel needs item 15 to be at least 2 and the sequence unmodified. The unsigned
    // cast also hides it for negative values.
    if (static_cast<std::uint32_t>(dm().GetItem15()) < 2u || dm().GetModificaSequenza())
        PanelEsclusione->hide();

    update();
    PageControl->update();
    refreshAll_ = true;
    RefreshDiagnostics();
    for (QTreeWidget* l : {ListCode, ListDiagnosi})
        if (l->topLevelItemCount() > 0)
            l->setCurrentItem(l->topLevelItem(0));
    listChangeAttached_ = true;

    // The window polls by itself from now on.
    wkit::IdlePollingByWindow(dm());
}

void TFormDiagnosi::updateOptionGroups()
{
    // The rear group is shown only with diagnosis on, and is editable only when flag 26 is also 0.
    const bool diagnosiOn = dm().GetFlag(kOptionDiagnosi) != 0;
    CheckPosteriore->setEnabled(diagnosiOn && dm().GetFlag(kOptionVariatore) == 0);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelPosteriore, CheckPosteriore, ShapePosteriore, ShapeCheckPosteriore})
        w->setVisible(diagnosiOn);
}

void TFormDiagnosi::FormShow()
{
    // Setting the states programmatically sends no clicked().
    CheckDiagnosi->setChecked(dm().GetFlag(kOptionDiagnosi) != 0);
    // The rear box mirrors the rear bit of diagnosis word (0, 2).
    CheckPosteriore->setChecked((dm().GetDiagnosi(0, 2) & kRearValveBit) != 0);
    updateOptionGroups();
}

void TFormDiagnosi::CheckDiagnosiClick()
{
    const bool on = CheckDiagnosi->isChecked();
    dm().SetFlag(kOptionDiagnosi, on);
    // Turning diagnosis on writes 0xF9 and 9 into the first two words and 0 into the rest; turning
    // it off clears all five. Either way every 3 x 3 action is cleared, and turning it on then
    // sets action (0, 0) to 255.
    const std::int32_t enables[5] = {0xF9, 9, 0, 0, 0};
    for (int w = 0; w < 5; ++w)
        dm().SetDiagnosi(w, 2, on ? enables[w] : 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            dm().SetAzione(r, c, 0);
    if (on)
        dm().SetAzione(0, 0, 255);
    else
        CheckPosteriore->setChecked(false);
    updateOptionGroups();
}

void TFormDiagnosi::CheckPosterioreClick()
{
    // With diagnosis off the box reverts to unchecked and nothing is written.
    if (!dm().GetFlag(kOptionDiagnosi)) {
        CheckPosteriore->setChecked(false);
        return;
    }
    const std::int32_t word = dm().GetDiagnosi(0, 2);
    // Only the rear bit changes; the word's other bits are kept.
    dm().SetDiagnosi(0, 2, CheckPosteriore->isChecked() ? (word | kRearValveBit) : (word & ~kRearValveBit));
}

// ---------------------------------------------------------------------------
// Keys, tabs, closing

bool TFormDiagnosi::pageTabVisible(int page) const { return PageControl->isTabVisible(page); }

void TFormDiagnosi::setCurrentPage(int page)
{
    // A negative page from PageForKey means no move.
    if (page >= 0)
        PageControl->setCurrentIndex(page);
}

bool TFormDiagnosi::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    bool visible[4];
    // At most four pages are considered, matching the four tabs built.
    const int count = std::min(PageControl->count(), 4);
    for (int i = 0; i < count; ++i)
        visible[i] = pageTabVisible(i);
    const int current = PageControl->currentIndex();
    using diagnosi::PageKey;
    // F1..F12 without Alt choose a page by number, so F2 passes 2. Alt with a function key is left
    // to the default handling.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12 && !(modifiers & Qt::AltModifier)) {
        setCurrentPage(diagnosi::PageForKey(visible, count, current, PageKey::Function, key - Qt::Key_F1 + 1));
        return true;
    }
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    // Ctrl+Page Down goes to the last page and Page Down to the next. Page Up likewise goes to the
    // first or the previous page.
    if (key == Qt::Key_PageDown) {
        setCurrentPage(diagnosi::PageForKey(visible, count, current, ctrl ? PageKey::Last : PageKey::Next));
        return true;
    }
    if (key == Qt::Key_PageUp) {
        setCurrentPage(diagnosi::PageForKey(visible, count, current, ctrl ? PageKey::First : PageKey::Previous));
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Escape cancels through done(), so FormClose runs before the dialog ends.
        done(mrCancel);
        return true;
    }
    return false;
}

bool TFormDiagnosi::ListDiagnosiKeyPress(int character)
{
    // Only Escape is handled; any other character is left to the list.
    if (character != plat::kEscape)
        return false;
    done(mrCancel);
    return true;
}

bool TFormDiagnosi::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Every child's key press meets the page keys first, so function keys and Escape work
        // whichever control has the focus.
        if (FormKeyDown(k->key(), k->modifiers()))
            return true;
        // Enter on an option check box is a click.
        if ((watched == CheckDiagnosi || watched == CheckPosteriore)
            && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            static_cast<QCheckBox*>(watched)->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormDiagnosi::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event->key(), event->modifiers()))
        return;
    QDialog::keyPressEvent(event);
}

void TFormDiagnosi::TabEsciShow()
{
    // Switches back to the errors page first, so the exit page is not current if the dialog is
    // shown again.
    PageControl->setCurrentWidget(TabErrori);
    done(mrCancel);
}

void TFormDiagnosi::PageControlDrawTab(QPainter& painter, int tabIndex, const QRect& rect, bool active)
{
    QTabBar* bar = PageControl->tabBar();
    QWidget* sheet = PageControl->widget(tabIndex);
    painter.save();
    painter.setPen(plat::FromTColor(plat::kBlack));
    painter.setBrush(plat::FromTColor(active ? kActiveTab : kInactiveTab));
    // The tab's frame starts 2 pixels below the top of its rectangle.
    painter.drawRect(QRect(QPoint(rect.left(), rect.top() + 2), rect.bottomRight()));
    const QFontMetrics fm(painter.font());
    if (sheet == TabEsci) {
        // The caption is padded once per text: ten blanks first, then one at a time until it
        // reaches 98 % of the page width, with at most 1000 more. setTabText then makes the bar
        // recompute the exit tab's width through tabSizeHint.
        if (TabEsciTag == 0) {
            // Pad the caption so that the exit tab reaches the right edge.
            QString caption = bar->tabText(tabIndex) + QString(10, QLatin1Char(' '));
            const int target = PageControl->contentsRect().width() * 98 / 100;
            for (int guard = 0; guard < 1000 && rect.left() + fm.horizontalAdvance(caption) < target; ++guard)
                caption += QLatin1Char(' ');
            TabEsciTag = 1;
            bar->setTabText(tabIndex, caption);
        }
        const QString caption = bar->tabText(tabIndex);
        // The caption sits a sixth of the spare height down. The picture is centred vertically, 2
        // pixels in from the right edge.
        const int y = rect.top() + (rect.height() - fm.height()) / 6;
        painter.drawText(QRect(rect.left(), y, rect.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop, caption);
        const QPixmap& pic = ImageEsci->currentPicture();
        const QSize size = pic.isNull() ? QSize() : pic.deviceIndependentSize().toSize();
        if (!pic.isNull())
            painter.drawPixmap(QRect(QPoint(rect.right() - size.width() - 2, rect.top() + (rect.height() - size.height()) / 2), size), pic);
    } else {
        int shown = 0;
        // The F-key number counts only visible tabs before this one, so with the injectors page
        // hidden the counters tab shows F2.
        for (int i = 0; i < tabIndex; ++i)
            if (bar->isTabVisible(i))
                ++shown;
        // The name sits low and the F-key label high, at 5/6 and 1/6 of the spare height.
        const int gap = rect.height() - fm.height();
        painter.drawText(QRect(rect.left(), rect.top() + gap * 5 / 6, rect.width(), fm.height()),
                         Qt::AlignHCenter | Qt::AlignTop, bar->tabText(tabIndex));
        painter.drawText(QRect(rect.left(), rect.top() + gap / 6, rect.width(), fm.height()),
                         Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("F%1").arg(shown + 1));
    }
    painter.restore();
}

void TFormDiagnosi::done(int result)
{
    // FormClose runs before QDialog::done, so the timer and polling stop before the dialog hides.
    FormClose();
    QDialog::done(result);
}

void TFormDiagnosi::FormClose()
{
    // closed_ makes a second call do nothing, since done() and the destructor may both reach here.
    if (closed_)
        return;
    closed_ = true;
    Timer->stop();
    // When exclusion is allowed, a nonzero exclusion item is written back to 0 on closing. A
    // failed read leaves it untouched.
    if (exclusionAllowed()) {
        std::int32_t e = 0;
        if (dm().Protocol()->ReadItem(kExclusionCode, &e) && e != 0)
            dm().Protocol()->WriteValue(kExclusionCode, 0);
    }
    descriptions_.clear();
    listChangeAttached_ = false;
    // Live polling is switched off last, after the lists' state is cleared.
    wkit::LivePollingOff(dm());
}
