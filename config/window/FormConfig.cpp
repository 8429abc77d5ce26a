// The configuration window's frame: construction, showing and closing, the
// keyboard and page changes (visibility and sizing in files of their own).
#include "FormConfig.h"
#include "ConfigTabBar.h"
#include "FormConfigParts.h"
#include "PageWidgets.h"
#include "PanelBarra.h"
#include "config/window/pages/ConfigPage.h"
#include "config/window/pages/PageAdatta.h"
#include "config/window/pages/PageConfigurazione.h"
#include "config/window/pages/PageCorrezioni.h"
#include "config/window/pages/PageEmissioni.h"
#include "config/window/pages/PageMappa.h"
#include "config/window/pages/PagePressione.h"
#include "config/window/pages/PageSensori.h"
#include "config/window/pages/PageTemp.h"
#include "windowkit/LivePolling.h"
#include "windowkit/WindowText.h"

#include "complib/editors/KeyComboBox.h"
#include "complib/editors/NumericEdit.h"
#include "complib/translator/Translator.h"
#include "config/mapk/DrawGridK.h"
#include "config/mapk/FormModificaMappa.h"
#include "config/rules/SensorRules.h"
#include "config/rules/SwitchRules.h"
#include "config/tables/CorrectionGrids.h"
#include "datamodule/core/iodata.h"
#include "live/diagnostics/FormDiagnosi.h"
#include "product/constants/BuildConstants.h"

#include "plat/Colors.h"
#include "plat/Controls.h"
#include "plat/KeyChar.h"
#include "plat/PictureButton.h"
#include "plat/Prompts.h"
#include "plat/ScreenCursor.h"
#include "plat/ScreenScale.h"
#include "plat/Services.h"
#include "plat/Shape.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TFormConfig* FormConfig = nullptr;

namespace {

constexpr QSize kDesignSize(1016, 805);
constexpr int kPanelBarraHeight = 48;

// The page control, with the window's own tab bar.
class TConfigPageControl : public QTabWidget {
public:
    TConfigPageControl(QWidget* parent, QTabBar* bar) : QTabWidget(parent) { setTabBar(bar); }
};

void setGridSize(QWidget* grid, int rows, int columns)
{
    if (rows > 0)
        grid->setProperty("RowCount", rows);
    grid->setProperty("ColCount", columns);
}

} // namespace

QObject& TFormConfig::BindingOwner(int page)
{
    const int tab = TabIndex(page);
    if (TConfigPage* p = tab < 0 ? nullptr : pages_[static_cast<std::size_t>(tab)])
        return *p;
    return *this;
}

// ---------------------------------------------------------------------------
// Construction

TFormConfig::TFormConfig(QWidget* owner, const PageTable& pages) : QDialog(owner), pageTable_(&pages)
{
    // Every page is found by its name: a name given twice, or a class whose
    // page has no row, would build a page on another page's sheet or on
    // none, so it stops here in every build.
    for (std::size_t i = 0; i < pages.rows.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (pages.rows[i].page == pages.rows[j].page)
                qFatal("TFormConfig: the page rows %s and %s are both page %d", pages.rows[j].name, pages.rows[i].name,
                       pages.rows[i].page);
    for (const PageClass& c : pages.classes)
        if (std::none_of(pages.rows.begin(), pages.rows.end(), [&c](const auto& row) { return row.page == c.page; }))
            qFatal("TFormConfig: the class of page %d has no row", c.page);
    setObjectName(QStringLiteral("FormConfig"));
    setWindowTitle(QStringLiteral("Configurazione veicolo"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, plat::FromTColor(kBackground));
    setPalette(pal);
    setAutoFillBackground(true);
    resize(kDesignSize);
    // The window's text size at the design size; the screen scaling enlarges it.
    setFont(plat::SansFont(13, false));

    // The layout; no message strings until the texts are loaded.
    buildLayout();
    messages_.clear();

    // The screen scaling.
    const plat::ScaleFactor scale = plat::ApplyScreenScale(this);
    scaleFixedSizes(scale.num, scale.den);
    sizeRowGaps();
    setWindowState(Qt::WindowFullScreen);

    // Pictures and grid sizes.
    loadPictures();
    setGridSize(DrawGridFiltro, 13, 13);
    setGridSize(DrawGridSgancio, 0, 13);

    // The cell-variation dialog, shared by the grids.
    FormModificaMappa = new TFormModificaMappa(this);
    FormModificaMappa->setObjectName(QStringLiteral("FormModificaMappa"));
    Page<TPageMappa>().SetCellDialog(FormModificaMappa);
    Page<TPageMappa>().SetTimerDati(TimerDati);

    // The bound editors took their item codes from the pages' binding
    // tables as the pages were made.

    // The live state starts as its fields are initialised (repaint
    // counter 50, previous status flags -1, variator row -1, return-to-petrol
    // time -1).

    // A list that committed is at its new item: remembered after every
    // handler of its Enter (connected last, so it runs after them).
    for (TKeyComboBox* c : findChildren<TKeyComboBox*>())
        connect(c, &TKeyComboBox::keyPressed, this, [this, c](QChar k) {
            if (k.unicode() == plat::kEnter)
                loadedIndex_[c] = c->currentIndex();
        });

    // The first page with the live bar.
    SetActivePage(cfgwin::PageConfigurazione, false);
    if (!FormConfig)
        FormConfig = this;
}

TFormConfig::~TFormConfig()
{
    // A window freed while shown must not leave the data module without its
    // poll timer.
    if (shown_)
        FormClose();
    FormDestroy();
    // Before the pages go: the grids' owner must not outlive its grids.
    delete CorrectionGrids;
    CorrectionGrids = nullptr;
    if (FormConfig == this)
        FormConfig = nullptr;
}

void TFormConfig::SetMainHooks(TConfigMainHooks hooks) { hooks_ = std::move(hooks); }

TStreamDati& TFormConfig::DataModule() const { return *StreamDati; }

bool TFormConfig::Connected() const { return StreamDati && DataModule().Protocol()->IsConnected(); }

QWidget* TFormConfig::Control(const QString& name) const { return findChild<QWidget*>(name); }

void TFormConfig::buildLayout()
{
    auto* bar = new TConfigTabBar(this);
    PageControl = new TConfigPageControl(this, bar);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);

    // The sheets and their tabs, the pages' tabs hidden until the rules
    // show them.
    for (const cfgwin::PageRow& row : pageTable_->rows) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(row.name));
        // The pages in the window's colour.
        sheet->setAutoFillBackground(true);
        QPalette sheetPalette = sheet->palette();
        sheetPalette.setColor(QPalette::Window, plat::FromTColor(kBackground));
        sheet->setPalette(sheetPalette);
        sheet->installEventFilter(this);
        sheets_.push_back(sheet);
        const int tab = PageControl->addTab(sheet, QString::fromUtf8(row.designCaption));
        PageControl->setTabVisible(tab, row.shownAtStart);
    }
    pages_.assign(sheets_.size(), nullptr);

    buildCorrectionGrids();
    PanelBarra = new TPanelBarra(*this, Page(cfgwin::PageConfigurazione));
    PanelBarra->Build();
    // The pages, each made and built once on its sheet, in the order of
    // the tabs.
    for (std::size_t tab = 0; tab < sheets_.size(); ++tab)
        if (const PageClass* c = pageTable_->ClassOf(pageTable_->rows[tab].page)) {
            TConfigPage* page = c->make(*this, sheets_[tab]);
            pages_[tab] = page;
            page->Build();
        }
    // Hidden holders of the pictures the tabs draw.
    ImageEsci = new plat::PictureButton(Page(cfgwin::PageCommutazione));
    ImageEsci->setObjectName(QStringLiteral("ImageEsci"));
    ImageEsci->setPicturePath(QStringLiteral(":/bmp/esci.png"));
    ImageEsci->hide();
    ImageConnected = new plat::PictureButton(Page(cfgwin::PageCommutazione));
    ImageConnected->setObjectName(QStringLiteral("ImageConnected"));
    ImageConnected->hide();
    for (TConfigPage* page : pages_)
        if (page)
            page->ConnectLater();

    LabelLimite = new QLabel(this);
    LabelLimite->setObjectName(QStringLiteral("LabelLimite"));
    // A small white tag with an outline, legible over a frame's face, its
    // outline or the page.
    LabelLimite->setFrameShape(QFrame::Box);
    LabelLimite->setAutoFillBackground(true);
    QPalette hintPalette = LabelLimite->palette();
    hintPalette.setColor(QPalette::Window, plat::FromTColor(plat::kWhite));
    hintPalette.setColor(QPalette::WindowText, cfgwin::kFrameInk);
    LabelLimite->setPalette(hintPalette);
    LabelLimite->hide();

    TimerDati = new QTimer(this);
    TimerDati->setObjectName(QStringLiteral("TimerDati"));
    TimerDati->setInterval(kTimerDatiMs);
    connect(TimerDati, &QTimer::timeout, this, &TFormConfig::TimerDatiTimer);

    connect(PageControl, &QTabWidget::currentChanged, this, &TFormConfig::onCurrentChanged);
}

void TFormConfig::scaleFixedSizes(long long num, long long den)
{
    if (num == den || num <= 0 || den <= 0)
        return;
    // The screen scaling moves and sizes the window's widgets and scales its
    // fonts; the widths and heights the pages fixed from the design fonts
    // (editors, readings, lamps, grooves) go with them, or the layouts would
    // hold them at their design size and cut what they show.
    const auto scaled = [num, den](int v) { return static_cast<int>(plat::MulDivRound(v, num, den)); };
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->window() != this)
            continue;
        const QSize least = w->minimumSize();
        const QSize most = w->maximumSize();
        if (least.width() == most.width() && most.width() < QWIDGETSIZE_MAX)
            w->setFixedWidth(scaled(least.width()));
        if (least.height() == most.height() && most.height() < QWIDGETSIZE_MAX)
            w->setFixedHeight(scaled(least.height()));
    }
}

void TFormConfig::buildCorrectionGrids()
{
    // The hooks look their targets up when they run: the dialog and the
    // timer are made after the pages.
    TablesHost host;
    host.EditInteger = [this](int* value, int* mode) {
        if (!FormModificaMappa)
            return 2;
        FormModificaMappa->GroupModalita->setEnabled(true);
        FormModificaMappa->EditInteger(value, mode);
        return FormModificaMappa->ModalResult();
    };
    host.EditReal = [this](double* value, int* mode) {
        if (!FormModificaMappa)
            return 2;
        FormModificaMappa->GroupModalita->setEnabled(true);
        FormModificaMappa->EditReal(value, mode);
        return FormModificaMappa->ModalResult();
    };
    host.StopTimerDati = [this] {
        if (TimerDati)
            TimerDati->stop();
    };
    host.StartTimerDati = [this] {
        if (TimerDati)
            TimerDati->start();
    };
    host.RepaintWindow = [this] { repaint(); };
    host.BuildPressDiffCellBounds = [this] { PanelBarra->BuildPressDiffCellBounds(); };
    host.BuildEmissionCellBounds = [this] { PanelBarra->BuildEmissionCellBounds(); };
    host.ShowCentriCelle = [this] { Page<TPageEmissioni>().ShowCentriCelle(); };
    host.DrawGridKKeyDown = [](TCorrectionGrid* grid, int key, Qt::KeyboardModifiers modifiers) {
        return GridKeyDownLeaves(grid, key, modifiers, grid->Row(), grid->FixedRows(), grid->RowCount());
    };
    host.Text = [](int number) { return wkit::Text(number); };
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    host.ScreenHeight = s ? s->size().height() : 0;

    const auto pageOf = [this](tables::Page page) -> QWidget* {
        switch (page) {
        case tables::Page::Correzioni: return Page(cfgwin::PageCorrezioni);
        case tables::Page::Emissioni: return Page(cfgwin::PageEmissioni);
        case tables::Page::Variatore: return Page(cfgwin::PageVariatore);
        }
        return nullptr;
    };
    CorrectionGrids = new TCorrectionGrids(DataModule(), std::move(host), pageOf, this);
    CorrectionGrids->setObjectName(QStringLiteral("CorrectionGrids"));
}

void TFormConfig::loadPictures()
{
    PanelBarra->LoadPictures();
    Page<TPageEmissioni>().LoadPictures();
    Page<TPageSensori>().LoadPictures();
    Page<TPageConfigurazione>().LoadPictures();
    Page<TPageMappa>().LoadPictures();
    Page<TPageCorrezioni>().LoadPictures();
    Page<TPageAdatta>().LoadPictures();
}

// ---------------------------------------------------------------------------
// Pages

int TFormConfig::ActivePage() const { return currentPage_; }

int TFormConfig::TabIndex(int page) const
{
    for (std::size_t tab = 0; tab < pageTable_->rows.size(); ++tab)
        if (pageTable_->rows[tab].page == page)
            return static_cast<int>(tab);
    return -1;
}

int TFormConfig::PageOfTab(int tab) const
{
    return tab >= 0 && tab < static_cast<int>(pageTable_->rows.size())
               ? pageTable_->rows[static_cast<std::size_t>(tab)].page
               : -1;
}

QWidget* TFormConfig::Page(int page) const
{
    const int tab = TabIndex(page);
    return tab < 0 ? nullptr : sheets_[static_cast<std::size_t>(tab)];
}

bool TFormConfig::PageTabVisible(int page) const
{
    const int tab = TabIndex(page);
    return tab >= 0 && PageControl->isTabVisible(tab);
}

QList<bool> TFormConfig::VisibleTabs() const
{
    QList<bool> v;
    for (int tab = 0; tab < PageControl->count(); ++tab)
        v.append(PageControl->isTabVisible(tab));
    return v;
}

void TFormConfig::SetActivePage(int page, bool showPage)
{
    const int tab = TabIndex(page);
    if (tab < 0)
        return;
    inPageChange_ = true;
    PageControl->setCurrentIndex(tab);
    inPageChange_ = false;
    currentPage_ = page;
    MovePanelBarra(page);
    if (showPage)
        runPageShow(page);
}

void TFormConfig::MovePanelBarra(int page)
{
    QWidget* sheet = Page(page);
    if (PanelBarra->parentWidget() != sheet)
        PanelBarra->setParent(sheet);
    // The page keeps the bar's height free below its groups.
    const int height = std::max(kPanelBarraHeight, PanelBarra->sizeHint().height());
    if (QLayout* l = sheet->layout()) {
        QMargins m = l->contentsMargins();
        if (m.bottom() != height + 8) {
            m.setBottom(height + 8);
            l->setContentsMargins(m);
        }
    }
    PanelBarra->setGeometry(0, sheet->height() - height, sheet->width(), height);
    PanelBarra->show();
    PanelBarra->raise();
}

void TFormConfig::runPageShow(int page)
{
    const int tab = TabIndex(page);
    if (TConfigPage* p = tab < 0 ? nullptr : pages_[static_cast<std::size_t>(tab)])
        p->Show();
    else if (page == cfgwin::PageEsci)
        TabEsciShow();
    RememberLists();
}

void TFormConfig::onCurrentChanged(int index)
{
    const int page = PageOfTab(index);
    if (inPageChange_ || page < 0)
        return;
    PageControlChanging();
    currentPage_ = page;
    runPageShow(page);
    if (currentPage_ == page)
        PageControlChange();
}

void TFormConfig::PageControlChanging()
{
    if (currentPage_ == cfgwin::PageTemp)
        Page<TPageTemp>().EndSensorEditing();
    PreviousPage = currentPage_;
}

void TFormConfig::PageControlChange()
{
    const int page = ActivePage();
    if (page == cfgwin::PageConnect) {
        SetActivePage(PreviousPage, false);
        repaint();
        if (Connected()) {
            if (hooks_.disconnect)
                hooks_.disconnect();
        } else if (hooks_.connect) {
            hooks_.connect();
        }
        // The connect read another image: the trackers follow its breakpoints.
        PanelBarra->BuildAllCellBounds();
        PageControl->update();
        raise();
        runPageShow(ActivePage());
    } else if (page == cfgwin::PageDiagnosi) {
        SetActivePage(PreviousPage, false);
        repaint();
        TimerDati->stop();
        auto* diagnostics = new TFormDiagnosi(this);
        diagnostics->exec();
        delete diagnostics;
        startLivePolling();
        PageControl->update();
        runPageShow(ActivePage());
    } else {
        MovePanelBarra(page);
    }
}

void TFormConfig::TabEsciShow()
{
    SetActivePage(cfgwin::PageConfigurazione, false);
    close();
}

// ---------------------------------------------------------------------------
// Showing and closing

void TFormConfig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        qApp->installEventFilter(this);
        FormShow();
    }
}

void TFormConfig::startLivePolling()
{
    wkit::LivePollingOn(DataModule());
    TimerDati->start();
}

void TFormConfig::FormShow()
{
    // The lists that hang on the ECU type.
    Page<TPageConfigurazione>().FillCylinders();
    Page<TPageSensori>().FillLambdaTypes();
    // The bank rules.
    ApplyBankVisibility();
    runPageShow(ActivePage());
    Page<TPagePressione>().LoadMapSelector();
    // The Temperatura page's boxes and gas sensor, whichever page shows.
    Page<TPageTemp>().ShowSensorChoices();
    LoadingControls = 1;
    // The adaptivity box, and what it shows and hides (its click writes
    // nothing while loading).
    Page<TPageAdatta>().ShowAdaptationBox();
    LoadingControls = 0;
    PanelBarra->BuildAllCellBounds();
    ApplyEcuModelVisibility();
    PanelBarra->ShowExtraInjectionRecord();
    startLivePolling();
    plat::SetScreenCursor(plat::ScreenCursor::Default);
    RememberLists();
}

void TFormConfig::TimerDatiTimer()
{
    const dm::TReadingsTurn turn = PanelBarra->ShowReadings();
    // A lambda type committed since the last tick: the probe's defaults.
    if (LambdaRefreshPending) {
        DataModule().ApplyTipoDiLambdaDefaults();
        Page<TPageSensori>().ReloadLambdaReference();
        LambdaRefreshPending = false;
    }
    PanelBarra->ShowOperatingPoint(turn);
}

bool TFormConfig::FormCloseQuery() { return Page<TPageTemp>().AskLeaveTemperatura(); }

void TFormConfig::FormClose()
{
    if (!shown_)
        return;
    shown_ = false;
    qApp->removeEventFilter(this);
    TimerDati->stop();
    if (StreamDati) {
        wkit::LivePollingOff(DataModule());
    }
}

void TFormConfig::done(int result)
{
    if (!FormCloseQuery())
        return;
    FormClose();
    QDialog::done(result);
}

void TFormConfig::FormDestroy()
{
    if (const int tab = TabIndex(cfgwin::PageMappa); tab >= 0 && pages_[static_cast<std::size_t>(tab)])
        Page<TPageMappa>().SetCellDialog(nullptr);
    delete FormModificaMappa;
    FormModificaMappa = nullptr;
}

// ---------------------------------------------------------------------------
// Keyboard

bool TFormConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Every key of the window comes here first, once: at the widget that
        // has the focus, or at the window itself when none has.
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        const bool first = w && w->window() == this && (focus && focus->window() == this ? w == focus : w == this);
        if (first) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (FormKeyDown(key->key(), key->modifiers()))
                return true;

            auto* check = qobject_cast<QCheckBox*>(w);
            if (check && std::find(enterChecks_.begin(), enterChecks_.end(), check) != enterChecks_.end() &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                CheckTpsBlocKeyPress(check, key->key());
                return true;
            }
        }
    } else if (event->type() == QEvent::Resize && PanelBarra && watched == PanelBarra->parentWidget()) {
        MovePanelBarra(ActivePage());
    }
    // A page takes its size when it becomes the current one: the grids of
    // a page that fits with its sheet follow.
    if (event->type() == QEvent::Resize) {
        const auto sheet = std::find(sheets_.begin(), sheets_.end(), watched);
        TConfigPage* page =
            sheet == sheets_.end() ? nullptr : pages_[static_cast<std::size_t>(sheet - sheets_.begin())];
        if (page && page->FitsWithSheet()) {
            page->Fit();
            returnToScreen();
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormConfig::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const QList<bool> shown = VisibleTabs();
    const std::span<const bool> visible(shown.constData(), static_cast<std::size_t>(shown.size()));
    // The keys count and step over the visible tabs, in their order.
    const int active = TabIndex(ActivePage());
    int tab = -1;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12 && !(modifiers & Qt::AltModifier)) {
        if (!Page<TPageTemp>().AskLeaveTemperatura())
            return true;
        tab = cfgwin::FunctionKeyPage(visible, key - Qt::Key_F1 + 1);
    } else if (key == Qt::Key_PageDown) {
        if (!Page<TPageTemp>().AskLeaveTemperatura())
            return true;
        tab = (modifiers & Qt::ControlModifier) ? cfgwin::LastVisiblePage(visible)
                                                : cfgwin::StepVisiblePage(visible, active, true);
    } else if (key == Qt::Key_PageUp) {
        if (!Page<TPageTemp>().AskLeaveTemperatura())
            return true;
        tab = (modifiers & Qt::ControlModifier) ? cfgwin::FirstVisiblePage(visible)
                                                : cfgwin::StepVisiblePage(visible, active, false);
    } else if (key == Qt::Key_Escape) {
        close();
        return true;
    } else {
        return false;
    }
    const int target = PageOfTab(tab);
    if (target < 0)
        return true;
    // A page chosen from the keyboard is a page change like a click: the
    // page left is remembered, so that the connect and diagnostics tabs
    // return to it.
    PageControlChanging();
    SetActivePage(target, true);
    if (ActivePage() == target)
        PageControlChange();
    return true;
}
