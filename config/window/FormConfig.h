#pragma once
// TFormConfig: the vehicle configuration window, the paged editor of every
// ECU parameter. Created once at start-up, hidden, and shown modally by the
// main window any number of times. This file holds the frame: the page
// control with a sheet and an owner-drawn tab for each row of its table of
// pages, the bound editors and their commit, the texts, the keyboard and the
// page changes. Each page builds its controls in its own file
// (pages/Page<Name>.cpp); the live bar and its tick are TPanelBarra
// (PanelBarra.h).
//
// Showing the window switches the data module to live polling (poll item 1,
// TimerIO stopped, TimerDati running); closing it switches back (poll item
// 0x14100, TimerIO running).
#include "ConfigMainHooks.h"
#include "config/layout/ConfigWindowRules.h"

#include "plat/Palette.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QLabel;
class QPainter;
class QSpacerItem;
class QTabWidget;
class QTimer;
class TConfigPage;
class TCorrectionGrids;
class TFormModificaMappa;
class TKeyComboBox;
class TNumericEdit;
class TPanelBarra;
class TStreamDati;
namespace plat {
class PictureButton;
} // namespace plat

class TFormConfig : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTimerDatiMs = 20;
    static constexpr std::uint32_t kBackground = plat::kSky;

    // The pages it is made of (FormConfigParts.h): by default the rows of
    // cfgwin::Pages() with their classes (FormConfigPages.cpp).
    struct PageClass;
    struct PageTable;
    static const PageTable& StandardPages();
    explicit TFormConfig(QWidget* owner, const PageTable& pages = StandardPages());
    ~TFormConfig() override;

    void SetMainHooks(TConfigMainHooks hooks);

    // ---- Handlers -----------------------------------------------------------
    void LoadTexts();
    void FormShow();
    void FormClose();
    bool FormCloseQuery();
    void FormDestroy();
    void FormResize();
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers); // true: the key was taken
    void PageControlChanging();
    void PageControlChange();
    void PageControlDrawTab(QPainter& painter, int tabIndex, const QRect& rect, bool active);
    void TabEsciShow();
    // The live tick: the live bar's two halves (TPanelBarra::ShowReadings,
    // ShowOperatingPoint), the probe's defaults of a lambda type committed
    // since the last tick between them.
    void TimerDatiTimer();

    // ---- Editor binding -------------------------------------------------------
    // The bound controls of the pages, one table per page (FormConfigParts.h).
    struct Binding;
    using BindingTable = std::vector<Binding>;
    class Builder;
    // Shows value in edit as the data module holds it (in the editor's units)
    // and remembers the text shown: an editor whose text still is that text
    // commits nothing. A value outside the editor's limits shows as the
    // nearest limit, the editor marked as differing and its tool tip naming
    // the value held (TNumericEdit::ShowHeld): such an editor counts as
    // changed, so that Enter writes what it shows, until a value read back
    // lies inside the limits. A read-only editor shows the value as it is.
    void ShowLoaded(TNumericEdit* edit, double value);
    void ShowLoadedInteger(TNumericEdit* edit, int value);
    // The value last loaded shown again by that rule (after the editor's
    // limits changed); nothing for an editor never loaded.
    void ShowLoadedAgain(TNumericEdit* edit);
    // Whether the editor was loaded and its text changed since, or it shows
    // another value than the one loaded (outside its limits): only then may
    // Enter write it.
    bool Touched(const TNumericEdit* edit) const;
    // The editor's text as it shows is the value the module holds now (a
    // commit that keeps what was typed): it is untouched until typed again.
    void MarkLoaded(TNumericEdit* edit);
    // Whether the editor was loaded (or read back) at all.
    bool Loaded(const TNumericEdit* edit) const;
    // The lists as the pages show them: a list still at the item it was
    // loaded with or committed last (or never shown: no selection) is
    // untouched, and Enter on it writes nothing. Remembered after every page
    // loading and every list commit.
    void RememberLists();
    bool ListTouched(const TKeyComboBox* combo) const;
    // Whether key commits the list: Enter with the list closed, an item
    // selected and the list touched.
    bool ListCommits(const TKeyComboBox* combo, QChar key) const;
    // Loads every row of the page's table marked to load by its code, with
    // LoadingControls set (limits from their items first).
    void LoadByCode(int page);
    // The OnKeyPress handlers of every bound numeric editor and list that
    // commits through its code (kCommit).
    void EditRifLambdaKeyPress(TNumericEdit* edit, QChar key);
    void ComboTipoLambdaKeyPress(TKeyComboBox* combo, QChar key);
    // Enter on a bound editor writes what it shows through its item code,
    // then shows the value held; an editor never loaded writes nothing, an
    // untouched one shows the value held again.
    void CommitNumericEditor(TNumericEdit* edit, QChar key);
    // Enter on a bound list that commits (ListCommits) writes its item
    // through its code; a lambda type that really changed brings the probe's
    // emulation defaults at once and its other defaults on the next tick.
    void CommitListEditor(TKeyComboBox* combo, QChar key);
    // Enter on an editor that commits through a handler of its own: an
    // editor never loaded writes nothing, an untouched one shows held()
    // again, a typed one shows what commit(value) answers.
    void CommitOwnEditor(TNumericEdit* edit, QChar key, bool whole, const std::function<double(double)>& commit,
                         const std::function<double()>& held);
    // The range hint of the focused editor shown where it hides nothing.
    void EditEnter(TNumericEdit* edit);
    void EditExit(TNumericEdit* edit);
    void CheckTpsBlocKeyPress(QCheckBox* check, int key);

    // ---- Visibility -------------------------------------------------------------
    // The pages (each row's rule) and controls the ECU's type and options show.
    void ApplyEcuModelVisibility();
    // The bank rules: the live bar's second probe and bank, the Mappa page's
    // second target and the Sensori page's second-bank correction.
    void ApplyBankVisibility();
    // The Commutazione page's threshold shown again; full: the rules of the
    // switch-over mode on every page too.
    void ApplySwitchPageVisibility(bool full);
    // Shows and hides the named controls of each rule (names the window does
    // not hold are passed over).
    void ApplyControlRules(const std::vector<cfgwin::ControlRule>& rules);

    // ---- Pages ----------------------------------------------------------------
    // A page is named by its row's `page` (cfgwin::Page); its tab's place in
    // the page control is its row's place in the table.
    // Makes page active without running the page-change handlers; showPage
    // runs its OnShow handler as a change of page would.
    void SetActivePage(int page, bool showPage);
    int ActivePage() const;
    // The page's sheet (null for a page not in the table).
    QWidget* Page(int page) const;
    // The page object of that class (its kIndex).
    template <class P>
    P& Page() const
    {
        return static_cast<P&>(*pages_[static_cast<std::size_t>(TabIndex(P::kIndex))]);
    }
    // The place of the page's tab in the page control; -1 for a page not in
    // the table.
    int TabIndex(int page) const;
    // The page of the tab at that place; -1 for none.
    int PageOfTab(int tab) const;
    // The object holding the bound controls of a page's binding table.
    QObject& BindingOwner(int page);
    bool PageTabVisible(int page) const;
    // Whether each tab shows, in the order of the tabs.
    QList<bool> VisibleTabs() const;
    // The live bar onto page.
    void MovePanelBarra(int page);
    // A message string by number (those that LoadTexts loads).
    QString Message(int number) const;
    // The window's control of that name (labels, shapes, pages, ...).
    QWidget* Control(const QString& name) const;

    // The data module the window shows and edits.
    TStreamDati& DataModule() const;
    // Whether an ECU is connected.
    bool Connected() const;
    // The height of the window's screen (768 without one).
    int WindowScreenHeight() const;
    // What the window needs from the main window (the Configurazione page's
    // reset and wait form, the live bar's extra-injection record).
    const TConfigMainHooks& MainHooks() const { return hooks_; }
    // The width a grid in a frame of `page` can take: across the page, or
    // beside the groups of the first column's top two rows, on a page of
    // pageWidth.
    static int FramedGridWidth(QWidget* page, bool besideFirstColumn, int pageWidth);
    // The width of `page` that the window's screen shows.
    int PageRoomWidth(const QWidget* page) const;

    // ---- State ----------------------------------------------------------------
    int PreviousPage = cfgwin::PageConfigurazione;
    std::uint8_t LoadingControls = 0;
    // A lambda type was committed: the probe's defaults come on the next tick.
    bool LambdaRefreshPending = false;
    // The Esci tab's Tag: 0 until its caption has been padded.
    int TabEsciTag = 0;

    // ---- Components -------------------------------------------------------------
    QTabWidget* PageControl = nullptr;
    TPanelBarra* PanelBarra = nullptr; // the live bar, on the active page
    QTimer* TimerDati = nullptr;
    QLabel* LabelLimite = nullptr;

    // Hidden holders of the pictures the tabs draw.
    plat::PictureButton* ImageEsci = nullptr;
    plat::PictureButton* ImageConnected = nullptr;

    // The correction-table grids (owned by CorrectionGrids, parented by their
    // pages); the Filtro grids are still placeholders.
    TCorrectionGrids* CorrectionGrids = nullptr;
    QWidget* DrawGridFiltro = nullptr;
    QWidget* DrawGridSgancio = nullptr;
    // The cell-variation dialog, one for the life of the window.
    TFormModificaMappa* FormModificaMappa = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Builder;

    // Puts a full-screen window that its pages pushed past the screen back
    // on the screen once they fit (after the events in hand).
    void returnToScreen();

    void buildLayout();
    // The room the frames keep between rows for the range hints, sized to
    // the window's text.
    void sizeRowGaps();
    // The widths and heights fixed at the design size, scaled to the screen.
    void scaleFixedSizes(long long num, long long den);
    // The range hint beside, above or below its editor (EditEnter).
    void placeRangeHint(TNumericEdit* edit);
    void buildCorrectionGrids();
    void loadPictures();
    void runPageShow(int page);
    void onCurrentChanged(int index);
    void startLivePolling();
    void applyControlVisibility(const cfgwin::EcuState& state);
    cfgwin::EcuState ecuState() const;

    const PageTable* pageTable_;
    // The sheets and the page objects (the window's children), in the order
    // of the tabs; a page object is null for the pages the window draws
    // itself.
    std::vector<QWidget*> sheets_;
    std::vector<TConfigPage*> pages_;
    std::vector<QCheckBox*> enterChecks_; // Enter clicks them
    std::vector<QSpacerItem*> rowGaps_;   // owned by their layouts
    QPointer<QObject> rangeHintFollower_; // moves the hint with its editor
    // The bound controls made from the binding tables, by control.
    std::map<const QWidget*, const Binding*> bindingOf_;
    // Whether the control is bound with a range hint (kRangeHint).
    bool rangeHinted(const QWidget* control) const;
    // Each editor as it was last loaded or read back: the text it showed and
    // the value held (in its units, whole or not). Whether that value lay
    // outside its limits is the editor's own mark (TNumericEdit::Differing).
    struct LoadedEditor {
        QString text;
        double held = 0;
        bool whole = false;
    };
    void showLoaded(TNumericEdit* edit, double value, bool whole);
    std::map<const TNumericEdit*, LoadedEditor> loaded_;
    std::map<const TKeyComboBox*, int> loadedIndex_;
    std::map<int, QString> messages_;
    TConfigMainHooks hooks_;
    int currentPage_ = cfgwin::PageConfigurazione;
    bool shown_ = false;
    bool inPageChange_ = false;
};

// The one configuration window of the program (none until it is created).
extern TFormConfig* FormConfig;
