// The configuration window's frame against the data module on the simulated
// ECU, with scripted message boxes and virtual time.
#include "config/window/FormConfig.h"
#include "config/mapk/FormModificaMappa.h"
#include "config/tables/CorrectionGrids.h"
#include "config/window/FormConfigParts.h"
#include "config/window/PanelBarra.h"
#include "live/diagnostics/FormDiagnosi.h"
#include "tests/support/rig/DataModuleRig.h"

#include "complib/editors/KeyComboBox.h"
#include "complib/editors/NumericEdit.h"
#include "config/window/pages/PageAdatta.h"
#include "config/window/pages/PageCommutazione.h"
#include "config/window/pages/PageConfigurazione.h"
#include "config/window/pages/PageCorrezioni.h"
#include "config/window/pages/PageEmissioni.h"
#include "config/window/pages/PageIniezione.h"
#include "config/window/pages/PagePressione.h"
#include "config/window/pages/PageSensori.h"
#include "config/window/pages/PageSequenza.h"
#include "config/window/pages/PageTaratura.h"
#include "config/window/pages/PageTemp.h"
#include "config/window/pages/PageTest.h"
#include "config/window/pages/PageVariatore.h"
#include "plat/Colors.h"
#include "plat/PictureButton.h"
#include "plat/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>

namespace {

using protovyx::CallRecord;

// Fixture shared by every case below. Each case gets a fresh DataModuleRig, built from a profile
// string that defaults to "type=30". The fixture also holds the counters and the flag that the
// window's main-window hooks write into.
class FormConfigTest : public ::testing::Test {
protected:
    // The profile reaches the rig unchanged. FormConfigProfiles passes its parameter through here,
    // so one test body runs against several simulated ECU types.
    explicit FormConfigTest(const std::string& profile = "type=30") : r({.profile = profile}) {}

    // Copies the simulator's profile type into the data module's EcuInfo before any window exists.
    // The window's visibility rules then read the same type the simulator answers with. The value
    // is narrowed to one byte.
    void SetUp() override { r.dm().EcuInfo.EcuType = static_cast<std::uint8_t>(r.sim().CurrentProfile().type); }

    // Builds a parentless window, wires its hooks to this fixture and loads its texts before
    // returning. The hooks capture this, so each window is returned as a unique_ptr local to one
    // test and never outlives the fixture.
    std::unique_ptr<TFormConfig> make()
    {
        auto w = std::make_unique<TFormConfig>(nullptr);
        // Each connect or disconnect request from the window only bumps a counter here.
        // extraInjectionSeen points at the fixture's own flag, so the window can set it directly.
        w->SetMainHooks({.connect = [this] { ++connects; }, .disconnect = [this] { ++disconnects; }, .extraInjectionSeen = &extraSeen});
        // Captions and combo items are read straight after make() in several cases, so the texts
        // must be loaded here rather than on show.
        w->LoadTexts();
        return w;
    }

    // Every write the ECU received since the last ClearCalls.
    std::vector<CallRecord> writes()
    {
        // Keeps only the five write operations from the simulator's call log, in the order they
        // arrived; reads and other operations are dropped. An empty result therefore means nothing
        // was written since ClearCalls.
        std::vector<CallRecord> out;
        for (const auto& c : r.sim().Calls())
            if (c.op == protovyx::Op::WriteValue || c.op == protovyx::Op::WriteElement ||
                c.op == protovyx::Op::WriteItem || c.op == protovyx::Op::WriteCell || c.op == protovyx::Op::WriteRow)
                out.push_back(c);
        return out;
    }

    // Puts the text in place without key events, then sends Return. Return is what triggers the
    // commit in the cases below, so a bare setText would leave the ECU untouched.
    static void enter(TNumericEdit* e, const QString& typed)
    {
        e->setText(typed);
        QTest::keyClick(e, Qt::Key_Return);
    }

    // Closes the modal window that opens next.
    static void closeNextModal(QString* seen)
    {
        // A zero-delay single shot runs at the next turn of an event loop, which is the modal
        // window's own loop once it opens. That lets the callback find the modal after the call
        // that opens it. If no modal is active when it fires, seen is left as it was.
        QTimer::singleShot(0, [seen] {
            QWidget* m = QApplication::activeModalWidget();
            if (m) {
                *seen = QString::fromLatin1(m->metaObject()->className());
                // The class name is recorded before closing, so the caller can check which window
                // opened.
                m->close();
            }
        });
    }

    // The rig owns both the data module and the simulated ECU. It is declared first so it is built
    // before the hook counters, which the window uses.
    rig::DataModuleRig r;
    // These counters stay at zero unless the window calls its connect or disconnect hook;
    // ConnectTabConnectsOrDisconnectsAndStays reads them.
    int connects = 0;
    int disconnects = 0;
    bool extraSeen = false;
};

// After construction the tabs match cfgwin's page order, the bar sits on Configurazione, only a
// fixed set of tabs is visible and live polling has not started.
TEST_F(FormConfigTest, ConstructionPagesInOrderWithTheBarOnTheFirst)
{
    auto w = make();
    ASSERT_EQ(w->PageControl->count(), cfgwin::kPageCount);
    for (int p = 0; p < cfgwin::kPageCount; ++p)
        EXPECT_EQ(w->PageControl->widget(p)->objectName(), QString::fromLatin1(cfgwin::PageName(p)));
    // The tab at index PageTemp is the page registered as PageTemp. Before the rules are applied,
    // a page's number and its tab position therefore coincide.
    EXPECT_EQ(w->PageControl->widget(cfgwin::PageTemp), w->Page(cfgwin::PageTemp));
    EXPECT_EQ(w->ActivePage(), cfgwin::PageConfigurazione);
    EXPECT_EQ(w->PageControl->currentIndex(), w->TabIndex(cfgwin::PageConfigurazione));
    EXPECT_EQ(w->PanelBarra->parentWidget(), w->Page(cfgwin::PageConfigurazione));
    // These tabs show at once, the others wait for the rules.
    const std::set<int> shownAtStart{cfgwin::PageConfigurazione, cfgwin::PageCommutazione, cfgwin::PageSensori,
                                     cfgwin::PageMappa,          cfgwin::PageCorrezioni,   cfgwin::PageDiagnosi,
                                     cfgwin::PageEsci,           cfgwin::PageConnect};
    // Every page up to kPageCount is checked, so a new page must either join shownAtStart or start
    // hidden.
    for (int p = 0; p < cfgwin::kPageCount; ++p)
        EXPECT_EQ(w->PageTabVisible(p), shownAtStart.count(p) == 1) << cfgwin::PageName(p);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->FormModificaMappa != nullptr);
    // TimerDati only starts on show; ShowingSwitchesToLivePollingAndClosingBack covers that
    // transition.
    EXPECT_FALSE(w->TimerDati->isActive());
}

TEST_F(FormConfigTest, TheStepButtonsAndTheMapsDotHaveTheirPictures)
{
    auto w = make();
    // Returns the button's released and pressed picture ids as a pair. A control that is not a
    // PictureButton yields {0, 0}, so the comparison fails instead of dereferencing null after the
    // EXPECT_NE.
    const auto picture = [&w](const char* name) {
        auto* p = qobject_cast<plat::PictureButton*>(w->Control(QString::fromLatin1(name)));
        EXPECT_NE(p, nullptr) << name;
        return p ? std::pair{p->releasedId(), p->pressedId()} : std::pair{0, 0};
    };
    // Released and pressed: the plus buttons, the minus buttons.
    for (const char* plus : {"ImagePlus", "ImagePlusExtraInj", "ImagePlusRid", "ImagePlusGas", "ImagePlusAdatta"})
        EXPECT_EQ(picture(plus), (std::pair{10035, 10036})) << plus;
    // All five step groups share one pair of minus pictures, just as they share one pair of plus
    // pictures.
    for (const char* minus : {"ImageMinus", "ImageMinusExtraInj", "ImageMinusRid", "ImageMinusGas", "ImageMinusAdatta"})
        EXPECT_EQ(picture(minus), (std::pair{10037, 10038})) << minus;
    EXPECT_EQ(picture("ImageTarget"), (std::pair{10033, 10034}));
    // The map's dot starts with the petrol picture, which the map draws.
    auto* dot = qobject_cast<plat::PictureButton*>(w->Control(QStringLiteral("ImagePallino")));
    ASSERT_NE(dot, nullptr);
    // cfglive::PicDotPetrol is the dot's starting picture; the map may change it later.
    EXPECT_EQ(dot->currentId(), cfglive::PicDotPetrol);
}

TEST_F(FormConfigTest, BoundEditorsCarryTheirItemCodes)
{
    auto w = make();
    // A code of -1 marks an editor with no item binding. An index of -1 means the item's plain
    // value; an index of 0 or more selects an element of the item. Codes 170, 0x24A and 151 are
    // each shared by editors that differ only in index.
    struct Case {
        TNumericEdit* edit;
        int code, index;
    } cases[] = {{w->Page<TPageSensori>().EditRifLambda, 5, -1},
                 {w->Page<TPageSensori>().EditCorrBancata2, 0x49E, -1},
                 {w->Page<TPageCommutazione>().EditGiriCambio, 0x210, -1},
                 {w->Page<TPageEmissioni>().EditLivEmulStabilizzato, 170, 1},
                 {w->Page<TPageEmissioni>().EditLivEmulCutoff, 170, 0},
                 {w->Page<TPageIniezione>().EditTempoMassimaCorrente, 0x24A, 0},
                 {w->Page<TPageIniezione>().EditTempoInterSpegnimento, 0x24A, 1},
                 {w->Page<TPageSequenza>().EditDeltaK, 151, 0},
                 {w->Page<TPageSequenza>().EditNumControlliOk, 151, 2},
                 {w->Page<TPageSequenza>().EditAperturaExtra, 0x29B, 2},
                 {w->Page<TPageIniezione>().EditTMaxExtraInjBenz, 0x29C, -1},
                 {w->Page<TPageTest>().EditTestTempo, 0x218, -1},
                 {w->Page<TPageConfigurazione>().EditCodeIniettore, 148, 1},
                 // Unbound.
                 {w->Page<TPageSensori>().EditLivello1, -1, -1},
                 {w->Page<TPageTaratura>().EditTInjDefault, -1, -1},
                 {w->Page<TPagePressione>().EditOffset, -1, -1}};
    // The object name in each message tells which row of the table failed.
    for (const auto& c : cases) {
        EXPECT_EQ(c.edit->DataCode(), c.code) << c.edit->objectName().toStdString();
        EXPECT_EQ(c.edit->DataIndex(), c.index) << c.edit->objectName().toStdString();
    }
    // The lambda type combo is bound to code 4. LambdaTypeCommitGreysTheReferenceUntilTheNextTick
    // expects its commit to write that code.
    EXPECT_EQ(w->Page<TPageSensori>().ComboTipoLambda->DataCode(), 4);
}

// One ECU type with what the window should show for it. variator is written into the module's
// VariatorePresent before the window is built; the other flags are expected visibilities.
struct Profile {
    const char* profile;
    bool variator;
    bool emissioni, variatore;
    bool tempRiduttore, pressDiff, pressPassaggio;
};

// "type=55 with a variator, shows Emissioni, Variatore, ..."
void PrintTo(const Profile& p, std::ostream* os)
{
    *os << p.profile << (p.variator ? " with a variator" : "") << ", shows";
    // Lists the optional parts in printing order. Only those flagged true are written, joined by
    // commas.
    const std::pair<bool, const char*> parts[] = {{p.emissioni, "Emissioni"},
                                                  {p.variatore, "Variatore"},
                                                  {p.tempRiduttore, "the reducer temperature"},
                                                  {p.pressDiff, "the pressure-difference grid"},
                                                  {p.pressPassaggio, "the switch-back pressures"}};
    // sep starts as a single space and becomes ", " after the first part printed. For example,
    // type=79 prints "type=79, shows the switch-back pressures".
    const char* sep = " ";
    for (const auto& [shown, part] : parts)
        if (shown) {
            *os << sep << part;
            sep = ", ";
        }
    // The first character is still a space only when no part was printed, which selects the "none"
    // wording.
    if (*sep == ' ')
        *os << " none of its optional parts";
}

// Passes the parameter's profile to the base constructor, so the rig already simulates that ECU
// type when the fixture's SetUp runs.
class FormConfigProfiles : public FormConfigTest, public ::testing::WithParamInterface<Profile> {
protected:
    FormConfigProfiles() : FormConfigTest(GetParam().profile) {}
};

TEST_P(FormConfigProfiles, ShowingAppliesTheEcuRules)
{
    const Profile& p = GetParam();
    // VariatorePresent must be set before make(), because the rules read it when the window is
    // shown.
    r.dm().VariatorePresent = p.variator ? 1 : 0;
    auto w = make();
    w->show();
    EXPECT_EQ(w->PageTabVisible(cfgwin::PageEmissioni), p.emissioni);
    EXPECT_EQ(w->PageTabVisible(cfgwin::PageVariatore), p.variatore);
    for (int page :
         {cfgwin::PageAdatta, cfgwin::PagePressione, cfgwin::PageTemp, cfgwin::PageIniezione, cfgwin::PageTaratura})
        EXPECT_TRUE(w->PageTabVisible(page)) << page;
    for (int page : {cfgwin::PageFiltroBenzina, cfgwin::PageSequenza, cfgwin::PageTest})
        EXPECT_FALSE(w->PageTabVisible(page)) << page;
    EXPECT_EQ(!w->Page<TPageCommutazione>().EditTempRiduttore->isHidden(), p.tempRiduttore);
    EXPECT_EQ(!w->Page<TPageCorrezioni>().DrawGridPressDiff->isHidden(), p.pressDiff);
    EXPECT_EQ(!w->Page<TPageCorrezioni>().DrawPressPassaggio->isHidden(), p.pressPassaggio);
    EXPECT_FALSE(w->Page<TPageEmissioni>().EditSovrapposizione->isHidden());
    EXPECT_TRUE(w->Page<TPageEmissioni>().EditCicchetto->isHidden());
    EXPECT_EQ(w->Page<TPageEmissioni>().LabelSovrapposizione->text(), rig::text(118));
    // The lambda type combo gains a fifth entry exactly when Emissioni is shown: 5 for type=30, 4
    // for type=50.
    EXPECT_EQ(w->Page<TPageSensori>().ComboTipoLambda->count(), p.emissioni ? 5 : 4); // "UEGO" with Emissioni
    // Whatever the layout said, the reducer threshold takes 20 to 90.
    EXPECT_EQ(w->Page<TPageCommutazione>().EditTempRiduttore->MinValue(), 20);
    EXPECT_EQ(w->Page<TPageCommutazione>().EditTempRiduttore->MaxValue(), 90);
    // done(0) closes the window, which also restores the module's idle polling before the fixture
    // is torn down.
    w->done(0);
}

INSTANTIATE_TEST_SUITE_P(Types, FormConfigProfiles,
                         ::testing::Values(Profile{"type=30", false, true, false, true, true, false},
                                           Profile{"type=50", false, false, false, true, true, false},
                                           Profile{"type=79", false, false, false, false, false, true},
                                           Profile{"type=55", true, true, true, true, true, false},
                                           Profile{"type=53", false, true, false, true, true, false}),
                         [](const ::testing::TestParamInfo<Profile>& info) {
                             // Turns "type=30" into "type30", because a gtest parameter name may
                             // only hold letters, digits and underscores. Each profile here
                             // contains '='; erase at npos would throw std::out_of_range.
                             std::string name = info.param.profile;
                             name.erase(name.find('='), 1);
                             return name;
                         });

TEST_F(FormConfigTest, ShowingSwitchesToLivePollingAndClosingBack)
{
    auto w = make();
    // TimerIO is started first, so the show below is seen to stop a running timer rather than one
    // that was already idle.
    r.dm().TimerIO->start();
    w->show();
    // Showing moves the module to PollItem 1, stops TimerIO and runs the window's own TimerDati
    // every 20 ms. done(0) reverses all three steps and sets PollItem to 0x14100.
    EXPECT_EQ(r.dm().PollItem, 1);
    EXPECT_FALSE(r.dm().TimerIO->isActive());
    EXPECT_TRUE(w->TimerDati->isActive());
    EXPECT_EQ(w->TimerDati->interval(), 20);
    w->done(0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(r.dm().PollItem, 0x14100);
    EXPECT_TRUE(r.dm().TimerIO->isActive());
    EXPECT_FALSE(w->TimerDati->isActive());
}

TEST_F(FormConfigTest, ShowingWritesNothingToTheEcu)
{
    r.connectEcu();
    // Flags 8, 9, 10 and 25 set: the check boxes load checked.
    r.dm().WriteThrough = 0;
    for (int flag : {8, 9, 10, 25})
        r.dm().SetFlag(flag, true);
    r.dm().WriteThrough = 1;
    auto w = make();
    std::vector<int> clicks;
    // Each toggle records LoadingControls as it is at that moment. The expected {1, 1} proves both
    // boxes changed while loading was flagged, and the check above proves the flag drops back to
    // 0.
    for (QCheckBox* c : {w->Page<TPageTemp>().CheckTempRiduttore, w->Page<TPageAdatta>().CheckAdattativita})
        QObject::connect(c, &QCheckBox::toggled, w.get(), [&clicks, &w] { clicks.push_back(w->LoadingControls); });
    r.sim().ClearCalls();
    w->show();
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(w->LoadingControls, 0);
    // The check boxes changed while LoadingControls was set.
    EXPECT_EQ(clicks, (std::vector<int>{1, 1}));
    w->done(0);
}

TEST_F(FormConfigTest, EnterCommitsOnceAndShowsWhatTheModuleHolds)
{
    r.connectEcu();
    auto w = make();
    // Only a loaded editor commits.
    w->Page<TPageSensori>().TabSensoriShow();
    w->Page<TPageEmissioni>().TabEmissioniShow();
    w->Page<TPageSequenza>().TabSequenzaShow();
    struct Case {
        TNumericEdit* edit;
        double min, max;
        QString typed;
        protovyx::Op op;
        int code, element;
        // shown is the text expected in the editor after the commit. An empty shown skips that
        // check, as the two element rows do.
        QString shown;
    } cases[] = {
        {w->Page<TPageSensori>().EditRifLambda, 0, 5, QStringLiteral("1"), protovyx::Op::WriteValue, 5, -1,
         QStringLiteral("1")},
        // Above the limit: the limit is committed.
        {w->Page<TPageSensori>().EditRifLambda, 0, 2, QStringLiteral("4"), protovyx::Op::WriteValue, 5, -1,
         QStringLiteral("2")},
        {w->Page<TPageEmissioni>().EditLivEmulStabilizzato,
         0,
         5,
         QStringLiteral("1"),
         protovyx::Op::WriteElement,
         170,
         1,
         {}},
        {w->Page<TPageEmissioni>().EditLivEmulCutoff,
         0,
         5,
         QStringLiteral("1"),
         protovyx::Op::WriteElement,
         170,
         0,
         {}},
        {w->Page<TPageSequenza>().EditNumControlli, 0, 100, QStringLiteral("7"), protovyx::Op::WriteElement, 151, 1,
         QStringLiteral("7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        c.edit->SetMinValue(c.min);
        c.edit->SetMaxValue(c.max);
        r.sim().ClearCalls();
        enter(c.edit, c.typed);
        // The first change of the image also clears the official-set marker;
        // only the item's own writes count here.
        std::vector<CallRecord> w2;
        for (const auto& x : writes())
            if (x.code == c.code)
                w2.push_back(x);
        ASSERT_EQ(w2.size(), 1u);
        EXPECT_EQ(w2[0].op, c.op);
        EXPECT_EQ(w2[0].code, c.code);
        if (c.element >= 0) {
            // For element writes, the simulator's row field carries the element index.
            EXPECT_EQ(w2[0].row, c.element);
        }
        // The value is read back from the data module, plain or by element, and must equal what
        // the editor reports as its last committed value.
        const double held = c.element < 0
                                ? static_cast<double>(r.dm().GetValueByCode(c.code))
                                : static_cast<double>(r.dm().GetElementByCode(c.code, c.element));
        EXPECT_DOUBLE_EQ(c.edit->LastValue(), held);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(c.edit->text(), c.shown);
        }
    }
}

TEST_F(FormConfigTest, RefusedWriteShowsTheOldValueAndUnboundWritesNothing)
{
    r.connectEcu();
    auto w = make();
    w->Page<TPageSensori>().TabSensoriShow();
    w->Page<TPageTaratura>().TabTaraturaShow();
    w->Page<TPageSensori>().EditRifLambda->SetMaxValue(5);
    enter(w->Page<TPageSensori>().EditRifLambda, QStringLiteral("1"));
    // The fault is added only after the first commit, so 1 is stored and the next write of code 5
    // is refused. The editor then falls back to 1 and the module keeps 1.
    r.sim().AddFault({.op = protovyx::Op::WriteValue, .code = 5});
    enter(w->Page<TPageSensori>().EditRifLambda, QStringLiteral("3"));
    EXPECT_EQ(w->Page<TPageSensori>().EditRifLambda->text(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(static_cast<double>(r.dm().GetValueByCode(5)), 1.0);

    r.sim().ClearCalls();
    // The thresholds commit through their confirm button only.
    w->Page<TPageSensori>().EditLivello1->SetMaxValue(5);
    // EditLivello1 has code -1, so Enter alone produces no write; the existing note above names
    // its confirm button.
    enter(w->Page<TPageSensori>().EditLivello1, QStringLiteral("2"));
    EXPECT_TRUE(writes().empty());
}

TEST_F(FormConfigTest, LambdaTypeCommitGreysTheReferenceUntilTheNextTick)
{
    r.connectEcu();
    auto w = make();
    w->show();
    // The reference editor's base colour is captured before the commit so it can be compared both
    // while greyed and after the restore.
    const QColor window = w->Page<TPageSensori>().EditRifLambda->palette().color(QPalette::Base);
    w->Page<TPageSensori>().ComboTipoLambda->setCurrentIndex(1);
    r.sim().ClearCalls();
    // QChar(13) is a carriage return, which the handler treats as the commit key. It writes code 4
    // first and raises LambdaRefreshPending.
    w->ComboTipoLambdaKeyPress(w->Page<TPageSensori>().ComboTipoLambda, QChar(13));
    const auto wr = writes();
    ASSERT_FALSE(wr.empty());
    EXPECT_EQ(wr[0].code, 4);
    EXPECT_TRUE(w->LambdaRefreshPending);
    EXPECT_NE(w->Page<TPageSensori>().EditRifLambda->palette().color(QPalette::Base), window);
    // One data tick clears the pending flag, restores the colour and reloads the reference editor
    // from code 5 in the module.
    w->TimerDatiTimer();
    EXPECT_FALSE(w->LambdaRefreshPending);
    EXPECT_EQ(w->Page<TPageSensori>().EditRifLambda->palette().color(QPalette::Base), window);
    EXPECT_DOUBLE_EQ(w->Page<TPageSensori>().EditRifLambda->LastValue(), static_cast<double>(r.dm().GetValueByCode(5)));
    w->done(0);
}

TEST_F(FormConfigTest, RangeHintBesideTheFocusedEditor)
{
    auto w = make();
    w->show();
    // EditEnter shows LabelLimite with the editor's range as "[min;max]". This editor's range is
    // 20 to 90 after show, which gives "[20;90]". EditExit hides the label again.
    w->EditEnter(w->Page<TPageCommutazione>().EditTempRiduttore);
    EXPECT_TRUE(w->LabelLimite->isVisibleTo(w->Page(cfgwin::PageCommutazione)));
    // On the editor's page, so that it may stand beyond the editor's frame.
    EXPECT_EQ(w->LabelLimite->parentWidget(), w->Page(cfgwin::PageCommutazione));
    EXPECT_TRUE(w->LabelLimite->text() == QStringLiteral("[20;90]"));
    w->EditExit(w->Page<TPageCommutazione>().EditTempRiduttore);
    EXPECT_TRUE(w->LabelLimite->isHidden());
    w->done(0);
}

TEST_F(FormConfigTest, EnterOnACheckBoxClicksIt)
{
    auto w = make();
    int clicked = 0;
    QObject::connect(w->Page<TPageSensori>().CheckRitornoBenzina, &QCheckBox::clicked, w.get(),
                     [&clicked] { ++clicked; });
    // setChecked does not emit clicked, so the single click counted comes only from the key
    // handler.
    w->Page<TPageSensori>().CheckRitornoBenzina->setChecked(true);
    // The handler acts on the box passed to it, here CheckRitornoBenzina, not on CheckTpsBloc.
    // Return toggles that box from checked to unchecked.
    w->CheckTpsBlocKeyPress(w->Page<TPageSensori>().CheckRitornoBenzina, Qt::Key_Return);
    EXPECT_FALSE(w->Page<TPageSensori>().CheckRitornoBenzina->isChecked());
    EXPECT_EQ(clicked, 1);
}

TEST_F(FormConfigTest, DiagnosticsTabOpensTheWindowAndReturnsToThePage)
{
    auto w = make();
    w->show();
    w->PageControl->setCurrentIndex(w->TabIndex(cfgwin::PageMappa));
    ASSERT_EQ(w->ActivePage(), cfgwin::PageMappa);
    QString seen;
    bool pageUnder = false;
    // This shot is queued before closeNextModal's, so it runs first inside the diagnostics
    // window's loop. At that point the page must still read Mappa and TimerDati must be stopped.
    QTimer::singleShot(0, [&] { pageUnder = w->ActivePage() == cfgwin::PageMappa && !w->TimerDati->isActive(); });
    closeNextModal(&seen);
    // Selecting the Diagnosi tab opens TFormDiagnosi modally and does not return until the queued
    // shot closes it. The window then returns to Mappa, moves the bar there and restarts live
    // polling.
    w->PageControl->setCurrentIndex(w->TabIndex(cfgwin::PageDiagnosi));
    EXPECT_EQ(seen, QStringLiteral("TFormDiagnosi"));
    EXPECT_TRUE(pageUnder);
    EXPECT_EQ(w->ActivePage(), cfgwin::PageMappa);
    EXPECT_EQ(w->PageControl->currentIndex(), w->TabIndex(cfgwin::PageMappa));
    EXPECT_EQ(w->PanelBarra->parentWidget(), w->Page(cfgwin::PageMappa));
    // Live polling again after the diagnostics window's idle poll.
    EXPECT_EQ(r.dm().PollItem, 1);
    EXPECT_FALSE(r.dm().TimerIO->isActive());
    EXPECT_TRUE(w->TimerDati->isActive());
    w->done(0);
}

TEST_F(FormConfigTest, ExitTabClosesOnTheFirstPage)
{
    auto w = make();
    w->show();
    w->PageControl->setCurrentIndex(w->TabIndex(cfgwin::PageSensori));
    // The Esci tab closes the window and resets it to Configurazione with the bar on that page.
    // Idle polling comes back as it does on done(0).
    w->PageControl->setCurrentIndex(w->TabIndex(cfgwin::PageEsci));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->ActivePage(), cfgwin::PageConfigurazione);
    EXPECT_EQ(w->PanelBarra->parentWidget(), w->Page(cfgwin::PageConfigurazione));
    EXPECT_EQ(r.dm().PollItem, 0x14100);
}

TEST_F(FormConfigTest, ConnectTabConnectsOrDisconnectsAndStays)
{
    auto w = make();
    w->show();
    w->PageControl->setCurrentIndex(w->TabIndex(cfgwin::PageSensori));
    // While disconnected, the Connect tab calls the connect hook once and stays on Sensori. After
    // connectEcu, reaching the same tab calls the disconnect hook instead.
    w->PageControl->setCurrentIndex(w->TabIndex(cfgwin::PageConnect));
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(w->ActivePage(), cfgwin::PageSensori);
    r.connectEcu();
    // Ctrl+Page Down lands on the connect tab: it disconnects at once and
    // returns to the page it came from.
    w->FormKeyDown(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(w->ActivePage(), cfgwin::PageSensori);
    w->done(0);
}

TEST_F(FormConfigTest, KeysStepOverVisibleTabs)
{
    auto w = make();
    w->show(); // type 30: Adattività and Emissioni show, Variatore not
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int from, to;
    } cases[] = {
        {Qt::Key_F3, {}, cfgwin::PageMappa, cfgwin::PageSensori},
        {Qt::Key_F8, {}, cfgwin::PageConfigurazione, cfgwin::PagePressione},
        {Qt::Key_F10, {}, cfgwin::PageConfigurazione, cfgwin::PageIniezione},
        {Qt::Key_PageDown, {}, cfgwin::PageEmissioni, cfgwin::PagePressione},
        {Qt::Key_PageDown, {}, cfgwin::PageTemp, cfgwin::PageIniezione},
        {Qt::Key_PageUp, {}, cfgwin::PageIniezione, cfgwin::PageTemp},
        {Qt::Key_PageUp, Qt::ControlModifier, cfgwin::PageTaratura, cfgwin::PageConfigurazione},
    };
    // SetActivePage puts the window on the start page. FormKeyDown must report the key as handled,
    // land on the expected page and move the bar onto it.
    for (const auto& c : cases) {
        w->SetActivePage(c.from, false);
        EXPECT_TRUE(w->FormKeyDown(c.key, c.mods));
        EXPECT_EQ(w->ActivePage(), c.to) << c.key;
        EXPECT_EQ(w->PanelBarra->parentWidget(), w->Page(c.to));
    }
    // Through the window's key preview as well.
    w->SetActivePage(cfgwin::PageConfigurazione, false);
    // A key sent to the window itself reaches the same handler through its key preview.
    QTest::keyClick(w.get(), Qt::Key_F2);
    EXPECT_EQ(w->ActivePage(), cfgwin::PageCommutazione);
    // An unhandled key such as A returns false, and Escape closes the window.
    EXPECT_FALSE(w->FormKeyDown(Qt::Key_A, {}));
    w->FormKeyDown(Qt::Key_Escape, {});
    EXPECT_FALSE(w->isVisible());
}

TEST_F(FormConfigTest, LeavingTemperaturaWhileEditingAsksFirst)
{
    auto w = make();
    w->show();
    w->SetActivePage(cfgwin::PageTemp, false);
    // SensorEditing marks an open sensor edit on the Temperatura page, which makes leaving it by
    // key, or closing the window, ask message 193 first.
    w->Page<TPageTemp>().SensorEditing = true;
    // IDNO keeps the page and the edit open and leaves the window visible; one prompt is recorded
    // each time.
    r.prompts.script(plat::IDNO);
    EXPECT_TRUE(w->FormKeyDown(Qt::Key_F1, {}));
    EXPECT_EQ(w->ActivePage(), cfgwin::PageTemp);
    EXPECT_TRUE(w->Page<TPageTemp>().SensorEditing);
    ASSERT_EQ(r.prompts.shown().size(), 1u);
    EXPECT_EQ(r.prompts.shown()[0].text, rig::text(193));
    // Closing asks the same.
    r.prompts.script(plat::IDNO);
    w->done(0);
    EXPECT_TRUE(w->isVisible());
    // IDYES lets F1 leave to Configurazione and clears the edit.
    r.prompts.script(plat::IDYES);
    w->FormKeyDown(Qt::Key_F1, {});
    EXPECT_EQ(w->ActivePage(), cfgwin::PageConfigurazione);
    EXPECT_FALSE(w->Page<TPageTemp>().SensorEditing);
    // A click on another tab applies the parameters without asking.
    w->SetActivePage(cfgwin::PageTemp, false);
    w->Page<TPageTemp>().SensorEditing = true;
    // A tab click clears the edit with no prompt. The count stays at 3: the key's No, the close's
    // No and the Yes.
    w->PageControl->setCurrentIndex(w->TabIndex(cfgwin::PageMappa));
    EXPECT_FALSE(w->Page<TPageTemp>().SensorEditing);
    EXPECT_EQ(r.prompts.shown().size(), 3u);
    w->done(0);
}

TEST_F(FormConfigTest, TextsFollowTheLanguage)
{
    auto w = make();
    for (const cfgwin::PageRow& row : cfgwin::Pages()) {
        // Pages with no caption number keep their tab text and are skipped.
        if (!row.caption)
            continue;
        EXPECT_EQ(w->PageControl->tabText(w->TabIndex(row.page)), rig::text(row.caption)) << row.name;
    }
    // Captions() pairs an object name with a text number. Each named object must exist, and its
    // "text" property must equal that language text.
    for (const auto& c : cfgwin::Captions()) {
        const QString name = QString::fromLatin1(c.name);
        QObject* o = w->findChild<QObject*>(name);
        ASSERT_TRUE(o) << c.name;
        const QVariant t = o->property("text");
        EXPECT_EQ(t.toString(), rig::text(c.number)) << c.name;
    }
    // Sequenza's tab adds a "+" to its text, and Diagnosi's is padded with a space on each side.
    EXPECT_EQ(w->PageControl->tabText(w->TabIndex(cfgwin::PageSequenza)), rig::text(77) + QStringLiteral("+"));
    EXPECT_EQ(w->PageControl->tabText(w->TabIndex(cfgwin::PageDiagnosi)),
              QStringLiteral(" ") + rig::text(492) + QStringLiteral(" "));
    EXPECT_EQ(w->Message(193), rig::text(193));
    EXPECT_EQ(w->Message(31), rig::text(31));
    EXPECT_EQ(w->Page<TPageCommutazione>().ComboCambio->itemText(3), QStringLiteral("Monofuel"));
    EXPECT_EQ(w->Page<TPageConfigurazione>().ComboAccensione->itemText(3), rig::text(111) + QStringLiteral(" 2"));
    EXPECT_EQ(w->Page<TPageConfigurazione>().ComboCilindri->count(), 2);
    EXPECT_EQ(w->Page<TPageConfigurazione>().ComboTipoIniettore->count(), 4);
    EXPECT_EQ(w->FormModificaMappa->windowTitle(), rig::text(183));

    // Another language: the Esci tab is padded again at its next drawing.
    w->TabEsciTag = 1;
    // Changing EcuType before LoadTexts also rebuilds the cylinder combo: 2 entries under the
    // default type=30, 6 under type 53.
    r.dm().EcuInfo.EcuType = 53;
    w->LoadTexts();
    // LoadTexts clears TabEsciTag. Grabbing the tab bar forces a paint, which sets the tag to 1
    // and pads the Esci caption with ten spaces.
    EXPECT_EQ(w->TabEsciTag, 0);
    EXPECT_EQ(w->Page<TPageConfigurazione>().ComboCilindri->count(), 6);
    w->show();
    (void)w->PageControl->tabBar()->grab();
    EXPECT_EQ(w->TabEsciTag, 1);
    EXPECT_TRUE(w->PageControl->tabText(w->TabIndex(cfgwin::PageEsci))
                    .startsWith(rig::text(80) + QStringLiteral("          ")));
    w->done(0);
}

TEST_F(FormConfigTest, TabsAreFilledWithTheirGroupColours)
{
    auto w = make();
    w->show();
    w->SetActivePage(cfgwin::PagePressione, false);
    auto* bar = w->PageControl->tabBar();
    // Renders the tab bar once and samples each tab 3 pixels inside its bottom-left corner. The
    // comments below give the group letter and whether the tab is active.
    const QImage image = bar->grab().toImage();
    auto colourAt = [&](int page) {
        const QRect r = bar->tabRect(w->TabIndex(page));
        return image.pixelColor(r.left() + 3, r.bottom() - 3);
    };
    EXPECT_EQ(colourAt(cfgwin::PagePressione), plat::FromTColor(848376));        // C, active
    EXPECT_EQ(colourAt(cfgwin::PageConfigurazione), plat::FromTColor(14732184)); // A, inactive
    EXPECT_EQ(colourAt(cfgwin::PageEmissioni), plat::FromTColor(8314043));       // B, inactive
    w->done(0);
}

} // namespace

// Each named grid must be found under its page, be the page member of that name, be the only
// widget of that name in the window, and sit in its parent's layout.
TEST_F(FormConfigTest, CorrectionGridsSitOnTheirPagesAndFitOnResize)
{
    auto w = make();
    struct Case {
        const char* name;
        QWidget* page;
        TCorrectionGrid* member;
    };
    for (const Case& c :
         {Case{"DrawGridPressDiff", w->Page(cfgwin::PageCorrezioni), w->Page<TPageCorrezioni>().DrawGridPressDiff},
          {"DrawGridTempGas", w->Page(cfgwin::PageCorrezioni), w->Page<TPageCorrezioni>().DrawGridTempGas},
          {"DrawGridTempRid", w->Page(cfgwin::PageCorrezioni), w->Page<TPageCorrezioni>().DrawGridTempRid},
          {"DrawPressPassaggio", w->Page(cfgwin::PageCorrezioni), w->Page<TPageCorrezioni>().DrawPressPassaggio},
          {"DrawDelayGasTemp", w->Page(cfgwin::PageCorrezioni), w->Page<TPageCorrezioni>().DrawDelayGasTemp},
          {"DrawGridEmissioni", w->Page(cfgwin::PageEmissioni), w->Page<TPageEmissioni>().DrawGridEmissioni},
          {"DrawGridAnticipo", w->Page(cfgwin::PageEmissioni), w->Page<TPageEmissioni>().DrawGridAnticipo},
          {"DrawGridVariatore", w->Page(cfgwin::PageVariatore), w->Page<TPageVariatore>().DrawGridVariatore}}) {
        auto* g = c.page->findChild<TCorrectionGrid*>(QString::fromLatin1(c.name));
        ASSERT_NE(g, nullptr) << c.name;
        EXPECT_EQ(g, c.member) << c.name;
        EXPECT_TRUE(c.page->isAncestorOf(g)) << c.name;
        // One grid of that name in the whole window: no placeholder left behind.
        EXPECT_EQ(w->findChildren<QWidget*>(QString::fromLatin1(c.name)).size(), 1) << c.name;
        // Laid out in its frame.
        EXPECT_GE(g->parentWidget()->layout()->indexOf(g), 0) << c.name;
    }
    // The Emissioni grids span 0.96 of their page and fit their cells.
    w->resize(1200, 900);
    w->Page(cfgwin::PageEmissioni)->resize(1000, 700);
    w->FormResize();
    // Integer arithmetic on a 1000 pixel page: 1000 * 96 / 100 = 960, 960 / 13 = 73, minus 1 gives
    // 72. Each grid is then (72 + 1) * 13 = 949 pixels wide.
    const int colWidth = 1000 * 96 / 100 / 13 - 1;
    for (TCorrectionGrid* g :
         {w->Page<TPageEmissioni>().DrawGridEmissioni, w->Page<TPageEmissioni>().DrawGridAnticipo}) {
        EXPECT_EQ(g->DefaultColWidth, colWidth);
        EXPECT_EQ(g->width(), (colWidth + 1) * 13);
        EXPECT_EQ(g->height(), (g->DefaultRowHeight + 1) * g->RowCount());
    }
    w->Page(cfgwin::PageCorrezioni)->resize(1000, 700);
    w->FormResize();
    // On Correzioni the grid takes 97 percent over 15 columns: 970 / 15 = 64, so the width is 64 *
    // 15 = 960.
    EXPECT_EQ(w->Page<TPageCorrezioni>().DrawGridPressDiff->width(), (1000 * 97 / 100 / 15) * 15);
    // The variator page follows the ECU's MAP axis when it loads.
    r.dm().RifMapVariatorePresent = 1;
    // With RifMapVariatorePresent set, loading the variator page gives its grid 6 rows.
    w->Page<TPageVariatore>().TabVariatoreShow();
    EXPECT_EQ(w->Page<TPageVariatore>().DrawGridVariatore->RowCount(), 6);
}

TEST_F(FormConfigTest, CorrectionGridEditGoesThroughTheWindowsDialogToTheEcu)
{
    r.connectEcu();
    for (int item : {0x2d, 0x2e, 0x2f, 0x27, 0x26, 0x2c})
        r.sim().SetItemPresent(item, true);
    // The stored values are set before the window is built, so the dialog prefill can be compared
    // with what the module holds.
    ASSERT_TRUE(r.dm().SetAnticipo(2, 7));
    ASSERT_TRUE(r.dm().SetPressPassaggio(4, 1.5));
    auto w = make();
    struct Case {
        TCorrectionGrid* grid;
        int col, row;
        QString prefill, typed;
        std::function<double()> stored;
        double expected;
    };
    for (const Case& c : {Case{w->Page<TPageEmissioni>().DrawGridAnticipo, 3, 0, "7", "9",
                               [&] { return double(r.dm().GetAnticipo(2)); }, 9},
                          Case{w->Page<TPageCorrezioni>().DrawPressPassaggio, 5, 1, "", "2",
                               [&] { return double(r.dm().GetPressPassaggio(4)); }, 2}}) {
        QString prefill;
        int opened = 0;
        // The runner stands in for the dialog's modal run. It records the prefilled text, types
        // the new value, selects item 0, clicks OK and returns the dialog's result.
        w->FormModificaMappa->SetModalRunner([&](TFormModificaMappa& d) {
            ++opened;
            prefill = d.EditData->text();
            d.EditData->setText(c.typed);
            d.SetItemIndex(0);
            d.ButtonOK->click();
            return d.result();
        });
        r.sim().ClearCalls();
        // Cell (3, 0) of the Anticipo grid is read back through anticipo index 2, and cell (5, 1)
        // of the switch-back grid through pressure index 4.
        c.grid->SetCurrent(c.col, c.row);
        QTest::keyClick(c.grid, Qt::Key_Return);
        EXPECT_EQ(opened, 1) << c.grid->objectName().toStdString();
        // The switch-back case gives no prefill, so its prefilled text goes unchecked.
        if (!c.prefill.isEmpty()) {
            EXPECT_EQ(prefill, c.prefill);
        }
        // Exactly one write reaches the ECU per confirmed edit, and the module then holds the
        // typed value within 1e-6.
        EXPECT_EQ(writes().size(), 1u) << c.grid->objectName().toStdString();
        EXPECT_NEAR(c.stored(), c.expected, 1e-6) << c.grid->objectName().toStdString();
    }
    // Annulla writes nothing.
    w->FormModificaMappa->SetModalRunner([](TFormModificaMappa& d) {
        d.EditData->setText(QStringLiteral("3"));
        d.ButtonAnnulla->click();
        return d.result();
    });
    r.sim().ClearCalls();
    w->Page<TPageEmissioni>().DrawGridAnticipo->SetCurrent(3, 0);
    QTest::keyClick(w->Page<TPageEmissioni>().DrawGridAnticipo, Qt::Key_Return);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(r.dm().GetAnticipo(2), 9);
}

TEST_F(FormConfigTest, ShowingLoadsTheTemperaturaBoxesAndGasSensorOnAnyPage)
{
    r.connectEcu();
    r.dm().WriteThrough = 0;
    // Flags 8, 9 and 10 drive the reducer, gas and engine temperature boxes: set, cleared and set.
    r.dm().SetFlag(8, true);
    r.dm().SetFlag(9, false);
    r.dm().SetFlag(10, true);
    r.dm().WriteThrough = 1;
    auto w = make();
    TPageTemp& temp = w->Page<TPageTemp>();
    // The gas sensor combo has no selection before show, so the index checked after show comes
    // from loading.
    ASSERT_EQ(temp.ComboTempRiduttore->currentIndex(), -1);
    // Showing loads the Temperatura boxes and the gas sensor combo even though Configurazione is
    // the active page.
    w->show();
    ASSERT_EQ(w->ActivePage(), cfgwin::PageConfigurazione);
    EXPECT_TRUE(temp.CheckTempRiduttore->isChecked());
    EXPECT_FALSE(temp.CheckTempGas->isChecked());
    EXPECT_TRUE(temp.CheckTempMotore->isChecked());
    // The engine sensor's block follows its box.
    EXPECT_TRUE(temp.DrawGridTemp->isVisibleTo(w->Page(cfgwin::PageTemp)));
    EXPECT_TRUE(temp.EditRPullUp->isVisibleTo(w->Page(cfgwin::PageTemp)));
    // The selection is the combo item that cfgwin::GasSensorComboItem maps the module's gas sensor
    // type to.
    EXPECT_EQ(temp.ComboTempRiduttore->currentIndex(),
              cfgwin::GasSensorComboItem(r.dm().GetTipoSensoreTemperaturaGas()));
    EXPECT_NE(temp.ComboTempRiduttore->currentIndex(), -1);
    w->done(0);
}

// Every caption of the window comes from the language (the test's library
// gives "T" and the number): a text written into a page stays in one
// language. Only units, symbols, the values' placeholders and the captions
// that every language writes alike are the window's own.
TEST_F(FormConfigTest, EveryCaptionFollowsTheLanguage)
{
    // Object names allowed to keep a caption of their own. Every other button or label must show a
    // numbered language text.
    const std::set<QString> own = {QStringLiteral("LabelRPullUp"),
                                   QStringLiteral("LabRPullUp"),
                                   QStringLiteral("LabelDeltaT"),
                                   QStringLiteral("LabelTMin"),
                                   QStringLiteral("LabelTMax"),
                                   QStringLiteral("LabelMbarOffsetDiff"),
                                   QStringLiteral("LabelMbarVPendenzaDiff"),
                                   QStringLiteral("LabelMbarOffset"),
                                   QStringLiteral("LabelMbarVPendenza"),
                                   QStringLiteral("LabCorrMinimo"),
                                   QStringLiteral("LabCorrFuoriMinimo"),
                                   QStringLiteral("LabCorrPressAbs"),
                                   QStringLiteral("RadioMapAdatta"),
                                   QStringLiteral("LabelKMappaNeutro"),
                                   QStringLiteral("LabAutotaratura"),
                                   QStringLiteral("LabLivello"),
                                   QStringLiteral("LabelLimite")};
    // Matches "T" and digits with optional spaces around them, so padded captions such as the
    // Diagnosi tab's also pass.
    const QRegularExpression numbered(QStringLiteral("^\\s*T\\d+\\s*$"));
    auto w = make();
    // Only buttons and labels are checked; other widgets and empty texts are skipped.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(c))
            text = l->text();
        if (!text.isEmpty() && !own.count(c->objectName())) {
            EXPECT_TRUE(numbered.match(text).hasMatch())
                << c->objectName().toStdString() << " shows " << text.toStdString() << " in every language";
        }
    }
    w->done(0);
}
