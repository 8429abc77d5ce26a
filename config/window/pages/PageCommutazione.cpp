/*
 * Builds and runs the Commutazione page. Build lays out two columns from the static binding table
 * Rows: the switch-over settings on the left and the idle and high-rpm petrol strategies on the
 * right. It also gives the radio buttons and element editors a "Tag" and connects their signals.
 * TabCommutazioneShow loads the module into the controls with LoadingControls set, so the radio
 * clicks that checking causes only reload editors and visibility. With LoadingControls clear, the
 * same handlers and the Enter handlers write through cfgrules and then reshow what the module
 * holds.
 */
#include "PageCommutazione.h"

#include "PageColumns.h"
#include "PageEmissioni.h"
#include "PageTaratura.h"
#include "config/window/PageWidgets.h"
#include "datamodule/core/ItemCodes.h"
#include "windowkit/WindowText.h"

#include "complib/editors/KeyComboBox.h"
#include "complib/editors/NumericEdit.h"
#include "config/rules/SequenceRules.h"
#include "config/rules/SwitchRules.h"
#include "datamodule/core/iodata.h"
#include "product/constants/BuildConstants.h"

#include "plat/KeyChar.h"
#include "plat/Shape.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace {

using plat::kEnter;

// Reads the "Tag" property that Build sets. A widget without one gives 0, because an invalid
// QVariant converts to 0.
int tagOf(const QWidget* w) { return w->property("Tag").toInt(); }

// Checks a radio button as the program does: its click runs when the check
// changes; when it was checked already the click is run here.
void checkRadio(QRadioButton* r, const std::function<void(QRadioButton*)>& click)
{
    // setChecked(true) on a button that is already checked emits no toggled signal, so the click
    // would not run. When the button is unchecked, the toggled(true) connection made in Build runs
    // the click instead.
    if (r->isChecked())
        click(r);
    else
        r->setChecked(true);
}

} // namespace

using namespace cfgwin;

// The table is a function-local static, built on the first call and shared by every later call and
// every page object.
const TFormConfig::BindingTable& TPageCommutazione::Rows()
{
    using F = TFormConfig;
    using Owner = TPageCommutazione;
    // The flag set for the editors tied to a module code. TabCommutazioneShow's LoadByCode(kIndex)
    // call loads these editors.
    constexpr unsigned kByCode = kCommit | kRangeHint | kLoadByCode;
    // Entries without kCommit (the petrol, stabilisation, delay and low-temperature editors) are
    // committed by the page's own KeyPress handlers. EditTempoBenzina0 and EditTempoBenzina2 have
    // no caption because Build shows them under EditTempoBenzina3's caption and unit.
    static const F::BindingTable rows = {
        {QZ_BOUND(ComboCambio), .caption = 112, .captionName = "LabelCambio"}, // "Commutazione"
        {QZ_BOUND(EditGiriCambio), .code = dm::kSwitchRpmCode, .captionName = "LabelGiriCambio",
         .unitName = "LabelRpm1", .limits = kItemLimits, .flags = kByCode},
        {QZ_BOUND(EditTempRiduttore), .code = dm::kSwitchReducerTempCode, .captionName = "LabelTempRiduttore",
         .unitName = "LabelT1", .limits = {-40, 120, 1}, .flags = kByCode},
        // Hidden until a mode commit shows it.
        {QZ_BOUND(EditTempGas), .code = dm::kSwitchGasTempCode, .captionName = "LabelTempGasCambio",
         .unitName = "LabelT2", .limits = kItemLimits, .flags = kByCode | kHidden},
        // "Commutazione a benzina per bassa temperatura gas", "°C"
        {QZ_BOUND(EditTempGasBassa), .caption = 585, .captionName = "LabelTempGasBassa", .unit = 86,
         .unitName = "LabTempGasBassa", .limits = {-20, 15, 1}, .flags = kRangeHint},
        {QZ_BOUND(EditRitMin), .code = dm::kWarmEngineDelayLowCode, .captionName = "LabelRitardoCambio",
         .unitName = "LabelS1", .limits = {0, 1800, 1}, .flags = kRangeHint},
        // "Anticipa la sequenza di iniezione"
        {QZ_BOUND(CheckModificaSequenza2), .caption = 387, .captionName = "LabelModificaSequenza2",
         .flags = kEnterClicks},
        {QZ_BOUND(RadioGas), .caption = 375, .captionName = "LabelGasMinimo"},                // "A GAS"
        {QZ_BOUND(RadioRientro), .caption = 376, .captionName = "LabelRientroBenzinaMinimo"}, // "Rientro a benzina"
        {QZ_BOUND(RadioBenzina), .caption = 377, .captionName = "LabelBenzinaMinimo"},        // "A benzina"
        // "Giri per identificazione del minimo", "rpm"
        {QZ_BOUND(EditGiriMinimoPerBenzina), .caption = 370, .captionName = "LabelGiriMinimoPerBenzina", .unit = 89,
         .unitName = "LabGiriMinimoPerBenzina", .limits = {0, 2000, 1}, .flags = kRangeHint},
        // "Numero iniettate di stabilizzazione"
        {QZ_BOUND(EditIniettate), .caption = 498, .captionName = "LabelIniettate", .limits = {0, 50, 1},
         .flags = kRangeHint},
        // "Uscita da stabilizzazione", "s"
        {QZ_BOUND(EditUscita), .caption = 499, .captionName = "LabelUscita", .unit = 87, .unitName = "LabelS5",
         .limits = {0, 10, 1}, .flags = kRangeHint},
        {QZ_BOUND(RadioGasAltiGiri), .caption = 375, .captionName = "LabelGasAltiGiri"}, // "A GAS"
        // "Contributo benzina"
        {QZ_BOUND(RadioContributoAltiGiri), .caption = 500, .captionName = "LabelContributoAltiGiri"},
        {QZ_BOUND(RadioBenzinaAltiGiri), .caption = 377, .captionName = "LabelBenzinaAltiGiri"}, // "A benzina"
        // "Giri per funzionamento a benzina", "rpm"
        {QZ_BOUND(EditGiriPerBenzina), .caption = 371, .captionName = "LabelGiriPerBenzina", .unit = 89,
         .unitName = "LabGiriPerBenzina", .limits = {500, 9000, 1}, .flags = kRangeHint},
        {QZ_BOUND(EditTempoBenzina0), .limits = {0, 30, 0.01}, .flags = kRangeHint},
        {QZ_BOUND(EditTempoBenzina2), .limits = {0, 30, 0.01}, .flags = kRangeHint},
        // "Tempo di iniezione per funzionamento a benzina", "ms"
        {QZ_BOUND(EditTempoBenzina3), .caption = 372, .captionName = "LabelTempiBenzina", .unit = 90,
         .unitName = "LabTempiBenzina", .limits = {0, 30, 0.01}, .flags = kRangeHint},
        // "Valore di contributo benzina", "ms"
        {QZ_BOUND(EditTempoBenzina1), .caption = 584, .captionName = "LabelTempoBenzina1", .unit = 90,
         .unitName = "LabTempoBenzina1", .limits = {0, 30, 0.01}, .flags = kRangeHint},
        // "Contributo benzina con tempo gas insufficiente"
        {QZ_BOUND(CheckSpruzzata), .caption = 497, .captionName = "LabelSpruzzata", .flags = kEnterClicks},
    };
    return rows;
}

void TPageCommutazione::Build()
{
    // Every control of Rows is made through this builder, and it is finished at the end of the
    // layout.
    TFormConfig::Builder b(&Form(), Sheet(), &Rows(), this);
    // The switch-over: mode, threshold, temperatures, delay, sequence.
    QVBoxLayout* left = PageColumn(b, 0);
    // Each call puts one framed group at the bottom of the left column and returns its shape,
    // caption and unit as a tuple, so std::tie can store them in the page's fields.
    const auto single = [&](const char* shape, auto member) {
        auto f = ColumnGroup(b, left, shape);
        const auto m = f.Row(member);
        return std::tuple{static_cast<plat::Shape*>(f.Widget()), m.caption, m.unit};
    };
    // Receives the combo's unit slot, for which the page keeps no field.
    QLabel* none = nullptr;
    std::tie(ShapeTipoCommutazione, LabelCambio, none) =
        single("ShapeTipoCommutazione", &TPageCommutazione::ComboCambio);
    std::tie(ShapeSogliaCommutazione, LabelGiriCambio, LabelRpm1) =
        single("ShapeSogliaCommutazione", &TPageCommutazione::EditGiriCambio);
    std::tie(ShapeTempRiduttore, LabelTempRiduttore, LabelT1) =
        single("ShapeTempRiduttore", &TPageCommutazione::EditTempRiduttore);
    {
        // Shown by a mode commit only.
        const auto [shape, caption, unit] = single("ShapeTempGasCambio", &TPageCommutazione::EditTempGas);
        // Hides the group's frame and labels. The editor itself starts hidden through its kHidden
        // flag in Rows.
        for (QWidget* w : {static_cast<QWidget*>(shape), static_cast<QWidget*>(caption), static_cast<QWidget*>(unit)})
            w->hide();
    }
    // The shape field is spelled ShapeTempGasBass while its name string matches, so rules that
    // look it up by name find it.
    std::tie(ShapeTempGasBass, LabelTempGasBassa, LabTempGasBassa) =
        single("ShapeTempGasBass", &TPageCommutazione::EditTempGasBassa);
    std::tie(ShapeRitardoCommutazione, LabelRitardoCambio, LabelS1) =
        single("ShapeRitardoCommutazione", &TPageCommutazione::EditRitMin);
    // This group has no shape name, and neither it nor its row is kept, since only the check box
    // is needed later.
    ColumnGroup(b, left).Row(&TPageCommutazione::CheckModificaSequenza2);
    Q_UNUSED(none);

    // The petrol strategies while on gas: at idle and at high rpm.
    QVBoxLayout* right = PageColumn(b, 1);
    {
        // One bold title over both panels, owned by the right column's widget so that it stacks
        // above them.
        QLabel* title = b.Note("LabelSequenzaBenzina", right->parentWidget());
        Bold(title);
        right->addWidget(title);
    }
    {
        // PanelMinimo holds the three idle radios and their three editors. It later becomes the
        // parent of the idle QButtonGroup.
        auto f = ColumnGroup(b, right, "PanelMinimo");
        PanelMinimo = static_cast<plat::Shape*>(f.Widget());
        f.Title("LabelMinimoBenzina");
        f.Row(&TPageCommutazione::RadioGas);
        f.Row(&TPageCommutazione::RadioRientro);
        f.Row(&TPageCommutazione::RadioBenzina);
        f.Row(&TPageCommutazione::EditGiriMinimoPerBenzina);
        f.Row(&TPageCommutazione::EditIniettate);
        f.Row(&TPageCommutazione::EditUscita);
    }
    {
        auto f = ColumnGroup(b, right, "PanelAltiGiri");
        PanelAltiGiri = static_cast<plat::Shape*>(f.Widget());
        f.Title("LabelAltiGiriBenzina");
        f.Row(&TPageCommutazione::RadioGasAltiGiri);
        {
            // The contribution radio alone sits in a plain inner frame so that it can be hidden
            // with its frame. PlainFrame keeps its row aligned with the panel's other controls.
            auto c = f.InnerFrame("ShapeContributoAlti");
            PlainFrame(c);
            c.Row(&TPageCommutazione::RadioContributoAltiGiri);
        }
        f.Row(&TPageCommutazione::RadioBenzinaAltiGiri);
        // Kept because RadioGasAltiGiriClick retitles this caption to suit the chosen strategy.
        LabelGiriPerBenzina = f.Row(&TPageCommutazione::EditGiriPerBenzina).caption;
        {
            // The petrol times share one caption and unit.
            const auto t0 = b.Bound(&TPageCommutazione::EditTempoBenzina0, f.Widget());
            // Bound makes each editor without giving it a row. The three then go side by side in
            // one layout in column 1 of the next row, and Row adds t3's caption and unit without a
            // control of its own.
            const auto t2 = b.Bound(&TPageCommutazione::EditTempoBenzina2, f.Widget());
            const auto t3 = b.Bound(&TPageCommutazione::EditTempoBenzina3, f.Widget());
            LabelTempiBenzina = t3.caption;
            auto* times = new QHBoxLayout;
            for (QWidget* w : {t0.control, t2.control, t3.control})
                times->addWidget(w);
            f.Grid()->addLayout(times, f.NextRow(), 1, Qt::AlignLeft);
            f.Row(t3.caption, nullptr, t3.unit);
        }
        // EditTempoBenzina1 gets its own row even though its Tag (1) falls between the three times
        // shown together.
        f.Row(&TPageCommutazione::EditTempoBenzina1);
        {
            auto c = f.InnerFrame("ShapeCheckSpruzzata");
            PlainFrame(c);
            c.Row(&TPageCommutazione::CheckSpruzzata);
            c.Line(b.Note("LabelNoteSpruzzata", c.Widget()));
        }
    }
    // Each panel is one choice, whatever frames its buttons stand in.
    for (auto [panel, buttons] : {std::pair{PanelMinimo, std::array{RadioGas, RadioRientro, RadioBenzina}},
                                  std::pair{PanelAltiGiri, std::array{RadioGasAltiGiri, RadioBenzinaAltiGiri,
                                                                      RadioContributoAltiGiri}}}) {
        // One exclusive group per panel, even where a button stands inside an inner frame. Ids and
        // Tags are 0, 1, 2 in array order, so for high rpm Gas is 0, Benzina 1 and Contributo 2,
        // which is not the layout order. TabCommutazioneShow indexes its arrays in the same order.
        auto* group = new QButtonGroup(panel);
        int tag = 0;
        for (QRadioButton* r : buttons) {
            r->setProperty("Tag", tag);
            group->addButton(r, tag++);
        }
    }
    b.RemainingRows();
    b.Finish(1, 2);

    // Each editor's Tag is its element index within its item code: petrol rpm 0 at idle and 1 at
    // high rpm, stabilisation 0 and 1, and petrol times 0..3. The click handlers load the same
    // indices.
    EditGiriMinimoPerBenzina->setProperty("Tag", 0);
    EditGiriPerBenzina->setProperty("Tag", 1);
    EditIniettate->setProperty("Tag", 0);
    EditUscita->setProperty("Tag", 1);
    const std::array times{EditTempoBenzina0, EditTempoBenzina1, EditTempoBenzina2, EditTempoBenzina3};
    for (int i = 0; i < 4; ++i)
        times[static_cast<std::size_t>(i)]->setProperty("Tag", i);

    // clicked is emitted only by the user or click(), not by setChecked, so programmatic checks of
    // these boxes run no handler.
    connect(CheckModificaSequenza2, &QCheckBox::clicked, this, [this] { CheckModificaSequenza2Click(); });
    connect(ComboCambio, &TKeyComboBox::keyPressed, this, [this](QChar k) { ComboCambioKeyPress(k); });
    // A radio button's click runs whenever it becomes checked, by the user
    // or by the program.
    for (QRadioButton* r : {RadioGas, RadioRientro, RadioBenzina})
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            // toggled fires for both the button losing the check and the one gaining it. Only the
            // gaining one runs the click, so one change runs it once.
            if (on)
                RadioGasClick(r);
        });
    for (QRadioButton* r : {RadioGasAltiGiri, RadioBenzinaAltiGiri, RadioContributoAltiGiri})
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            if (on)
                RadioGasAltiGiriClick(r);
        });
    connect(CheckSpruzzata, &QCheckBox::clicked, this, [this] { CheckSpruzzataClick(); });
    // Both petrol-rpm editors share one handler, and their Tag picks the element each one writes.
    for (TNumericEdit* e : {EditGiriMinimoPerBenzina, EditGiriPerBenzina})
        connect(e, &TNumericEdit::keyPressed, this, [this, e](QChar c) { EditGiriPerBenzinaKeyPress(e, c); });
    for (TNumericEdit* e : times)
        connect(e, &TNumericEdit::keyPressed, this, [this, e](QChar c) { EditTempoBenzina0KeyPress(e, c); });
    for (TNumericEdit* e : {EditIniettate, EditUscita})
        connect(e, &TNumericEdit::keyPressed, this, [this, e](QChar c) { EditIniettatePerBenzinaKeyPress(e, c); });
    connect(EditRitMin, &TNumericEdit::keyPressed, this, [this](QChar c) { EditRitMinKeyPress(c); });
    connect(EditTempGasBassa, &TNumericEdit::keyPressed, this, [this](QChar c) { EditTempGasBassaKeyPress(c); });
}

// ---------------------------------------------------------------------------
// Loading and visibility

void TPageCommutazione::TabCommutazioneShow()
{
    // The previous value is restored rather than 0, so an enclosing load keeps its flag.
    const std::uint8_t wasLoading = LoadingControls;
    LoadingControls = 1;
    const auto whole = [this](std::int32_t code, int index) {
        return dm::TruncToInt(dm().GetElementByCode(code, index));
    };
    const bool sequence = dm().GetModificaSequenza() != 0;
    // setChecked emits no clicked signal, so the sequence procedure is run explicitly below
    // whether or not the box changed.
    if (CheckModificaSequenza2->isChecked() != sequence)
        CheckModificaSequenza2->setChecked(sequence);
    CheckModificaSequenza2Click();
    const std::array idle{RadioGas, RadioRientro, RadioBenzina};
    const std::array high{RadioGasAltiGiri, RadioBenzinaAltiGiri, RadioContributoAltiGiri};
    // IdleChoiceOf returns an index into idle, the same order as the button ids.
    const int idleChoice = cfgrules::IdleChoiceOf(dm().GetFlag(cfgrules::kPetrolAtIdleOption) != 0,
                                                  whole(cfgrules::kPetrolRpmCode, 0));
    // Each choice's click, run with LoadingControls set, loads the editors of
    // its panel.
    checkRadio(idle[static_cast<std::size_t>(idleChoice)], [this](QRadioButton* r) { RadioGasClick(r); });
    // The choice depends on the contribution flag, petrol rpm element 1 and petrol time element 3.
    const int highChoice = cfgrules::HighRpmChoiceOf(
        dm().GetFlag(cfgrules::kContributionOption) != 0, whole(cfgrules::kPetrolRpmCode, 1),
        static_cast<double>(dm().GetElementByCode(cfgrules::kPetrolTimeCode, 3)));
    checkRadio(high[static_cast<std::size_t>(highChoice)], [this](QRadioButton* r) { RadioGasAltiGiriClick(r); });
    // The high-rpm click showed the spray box as its choice says
    CheckSpruzzata->setChecked(dm().GetFlag(cfgrules::kSprayOption) == 0);
    // The ECU rules below run after the restore, so the radio changes they cause go through the
    // clicks with the load flag as it was before this call.
    LoadingControls = wasLoading;
    // An ECU that cannot run petrol at idle or at high rpm gets the gas
    // choices (their clicks write them). The variant is the connected ECU's:
    // without one the image's choices are kept.
    const int type = dm().EcuInfo.EcuType;
    const std::int32_t item15 = dm().GetItem15();
    if (Form().Connected() && cfgrules::ForcesGasChoices(item15))
        ChooseGas();
    // A VANT ECU may not keep the contribution choice, so it falls back to gas at high rpm.
    if (type == qz::ECU_TYPE_VANT && RadioContributoAltiGiri->isChecked())
        RadioGasAltiGiri->setChecked(true);
    // The sequence box is disabled only for ECU_TYPE_53. Its checked state still drives the
    // radios' enabling below.
    CheckModificaSequenza2->setEnabled(type != qz::ECU_TYPE_53);
    EnableFuelChoices(CheckModificaSequenza2->isChecked());
    Form().ApplyControlRules(cfgrules::ContributionVisibility(type));
    ComboCambio->setCurrentIndex(cfgrules::SwitchModeItem(dm()));
    Form().LoadByCode(kIndex); // the temperatures (and the threshold, again below)
    Form().ShowLoadedInteger(EditRitMin, cfgrules::SplitValue(dm(), cfgrules::kWarmEngineDelay));
    Form().ShowLoadedInteger(EditTempGasBassa, cfgrules::LowGasTemperature(dm()));
    ShowSwitchThreshold();
}

// Three texts looked up by number, followed by a fixed fourth item. CommitSwitchMode and
// SwitchModeItem take an item's position in this list as its index.
void TPageCommutazione::LoadListTexts()
{
    // "in accelerazione", "in decelerazione", "partenza a gas"
    cfgwin::SetList(ComboCambio, cfgwin::TextList({113, 114, 115}) << QStringLiteral("Monofuel"));
}

void TPageCommutazione::ShowSwitchThreshold()
{
    // Uses the editor's own data code and truncates the value to a whole number.
    Form().ShowLoadedInteger(EditGiriCambio, dm::TruncToInt(dm().GetValueByCode(EditGiriCambio->DataCode())));
}

void TPageCommutazione::LimitReducerTemperature()
{
    // Whatever limits were loaded before, the editor's range becomes 20..90 here.
    EditTempRiduttore->SetMinValue(20);
    EditTempRiduttore->SetMaxValue(90);
    // A value loaded within the old limits is judged by the new ones.
    Form().ShowLoadedAgain(EditTempRiduttore);
}

void TPageCommutazione::ChooseGas()
{
    // Each setChecked fires toggled, so the clicks run and, unless loading, write the choice. An
    // already checked button changes nothing.
    RadioGas->setChecked(true);
    RadioGasAltiGiri->setChecked(true);
}

void TPageCommutazione::EnableFuelChoices(bool sequenceOn)
{
    const std::int32_t item15 = dm().GetItem15();
    // All five radios follow one rule. The contribution radio also depends on the ECU type.
    for (QRadioButton* r : {RadioGas, RadioRientro, RadioBenzina, RadioGasAltiGiri, RadioBenzinaAltiGiri})
        r->setEnabled(cfgrules::FuelBehaviourRadiosEnabled(sequenceOn, item15));
    RadioContributoAltiGiri->setEnabled(cfgrules::ContributionRadioEnabled(sequenceOn, item15, dm().EcuInfo.EcuType));
}

void TPageCommutazione::DropModifiedSequence()
{
    // click() emits clicked, so the shared sequence procedure runs; setChecked would only change
    // the tick.
    if (CheckModificaSequenza2->isChecked())
        CheckModificaSequenza2->click();
}

// ---------------------------------------------------------------------------
// Commits

void TPageCommutazione::ComboCambioKeyPress(QChar key)
{
    // Ignores other keys, Enter while the list is open, and lists the user has not touched.
    if (key.unicode() != kEnter || ComboCambio->IsDroppedDown() || !Form().ListTouched(ComboCambio))
        return;
    cfgrules::CommitSwitchMode(dm(), ComboCambio->currentIndex());
    // What the module holds after the writes.
    if (ComboCambio->currentIndex() >= 0)
        ComboCambio->setCurrentIndex(cfgrules::SwitchModeItem(dm()));
    Form().ApplySwitchPageVisibility(true);
}

void TPageCommutazione::RadioGasClick(QRadioButton* button)
{
    // While loading, the choice only reloads editors and visibility, without writing to the
    // module.
    if (!LoadingControls)
        cfgrules::ApplyIdleChoice(dm(), tagOf(button));
    Form().ShowLoadedInteger(EditGiriMinimoPerBenzina,
                             dm::TruncToInt(dm().GetElementByCode(cfgrules::kPetrolRpmCode, 0)));
    Form().ShowLoadedInteger(EditIniettate, dm::TruncToInt(dm().GetElementByCode(cfgrules::kStabilisationCode, 0)));
    Form().ShowLoadedInteger(EditUscita, dm::TruncToInt(dm().GetElementByCode(cfgrules::kStabilisationCode, 1)));
    // Visibility follows whichever radio is checked, not the button passed in. Gas is the fallback
    // when neither of the other two is checked.
    const int shown = RadioRientro->isChecked()   ? cfgrules::IdleReturn
                      : RadioBenzina->isChecked() ? cfgrules::IdlePetrol
                                                  : cfgrules::IdleGas;
    Form().ApplyControlRules(cfgrules::IdleControlVisibility(cfgrules::IdleVisibility(shown)));
}

void TPageCommutazione::RadioGasAltiGiriClick(QRadioButton* button)
{
    const int tag = tagOf(button);
    if (!LoadingControls) {
        // The spray box's state goes into the write, and some choices then tick the box as well.
        cfgrules::ApplyHighRpmChoice(dm(), tag, CheckSpruzzata->isChecked());
        if (cfgrules::ChoiceTicksSpray(tag))
            CheckSpruzzata->setChecked(true);
    }
    Form().ShowLoadedInteger(EditGiriPerBenzina, dm::TruncToInt(dm().GetElementByCode(cfgrules::kPetrolRpmCode, 1)));
    const std::array times{EditTempoBenzina0, EditTempoBenzina1, EditTempoBenzina2, EditTempoBenzina3};
    // The four times are fractional (0.01 steps), so they use ShowLoaded rather than
    // ShowLoadedInteger.
    for (int i = 0; i < 4; ++i)
        Form().ShowLoaded(times[static_cast<std::size_t>(i)],
                          static_cast<double>(dm().GetElementByCode(cfgrules::kPetrolTimeCode, i)));
    const int shown = RadioGasAltiGiri->isChecked()          ? cfgrules::HighRpmGas
                      : RadioContributoAltiGiri->isChecked() ? cfgrules::HighRpmContribution
                                                             : cfgrules::HighRpmPetrol;
    // The view also carries the caption ids used to retitle the rpm and time labels.
    const auto view = cfgrules::HighRpmVisibility(shown, dm().EcuInfo.EcuType);
    Form().ApplyControlRules(cfgrules::HighRpmControlVisibility(view));
    LabelGiriPerBenzina->setText(wkit::Text(view.rpmCaption));
    LabelTempiBenzina->setText(wkit::Text(view.timeCaption));
}

void TPageCommutazione::CheckSpruzzataClick()
{
    // The stored flag is the inverse of the tick, which matches how TabCommutazioneShow loads it.
    if (!LoadingControls)
        dm().SetFlag(cfgrules::kSprayOption, !CheckSpruzzata->isChecked());
}

namespace {

// An element editor of the behaviour items: element Tag of its item code.
void commitBehaviourEditor(TFormConfig& form, TNumericEdit* edit, QChar key, std::int32_t code, bool whole)
{
    // Works on the StreamDati object rather than the page's dm(), and captures it by reference.
    TStreamDati& d = *StreamDati;
    const int tag = tagOf(edit);
    // The first callback writes the entered value as element Tag of the code, and the second reads
    // that element back to show what the module holds.
    form.CommitOwnEditor(
        edit, key, whole,
        [&d, code, tag, whole](double v) { return cfgrules::CommitBehaviourElement(d, code, tag, v, whole); },
        [&d, code, tag] { return static_cast<double>(d.GetElementByCode(code, tag)); });
}

} // namespace

void TPageCommutazione::EditGiriPerBenzinaKeyPress(TNumericEdit* edit, QChar key)
{
    // Rpm elements are committed as whole numbers.
    commitBehaviourEditor(Form(), edit, key, cfgrules::kPetrolRpmCode, true);
}

void TPageCommutazione::EditTempoBenzina0KeyPress(TNumericEdit* edit, QChar key)
{
    // Petrol times are committed as fractional values.
    commitBehaviourEditor(Form(), edit, key, cfgrules::kPetrolTimeCode, false);
}

void TPageCommutazione::EditIniettatePerBenzinaKeyPress(TNumericEdit* edit, QChar key)
{
    // Both stabilisation elements are whole numbers.
    commitBehaviourEditor(Form(), edit, key, cfgrules::kStabilisationCode, true);
}

void TPageCommutazione::EditRitMinKeyPress(QChar key)
{
    // The delay is a split value, so the entry is truncated to int before the write and read back
    // through SplitValue.
    Form().CommitOwnEditor(
        EditRitMin, key, true,
        [this](double v) { return cfgrules::CommitSplitValue(dm(), cfgrules::kWarmEngineDelay, static_cast<int>(v)); },
        [this] { return cfgrules::SplitValue(dm(), cfgrules::kWarmEngineDelay); });
}

void TPageCommutazione::EditTempGasBassaKeyPress(QChar key)
{
    // Written and read back through the low gas temperature rules.
    Form().CommitOwnEditor(
        EditTempGasBassa, key, true, [this](double v) { return cfgrules::CommitLowGasTemperature(dm(), v); },
        [this] { return cfgrules::LowGasTemperature(dm()); });
}

// Passes false where the Altri parametri page passes its own box to the same procedure.
void TPageCommutazione::CheckModificaSequenza2Click()
{
    // The sequence's procedure is shared with the Altri parametri page's box.
    Form().Page<TPageTaratura>().SequenceBoxClicked(CheckModificaSequenza2, false);
}
