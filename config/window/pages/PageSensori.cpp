/*
 * Builds and drives the Sensori page. A static binding table gives each control its caption, data
 * code, limits and flags. Build lays those rows out in two columns and connects each control's key
 * or click handler, and TabSensoriShow fills every control from the data module. While the page
 * loads, LoadingControls is held at 1 so that the click handlers it runs itself write nothing. The
 * level thresholds go both ways: showLevels reads them from StreamDati, and the confirm button
 * writes them back through cfgrules.
 */
#include "PageSensori.h"

#include "PageColumns.h"
#include "PageCommutazione.h"
#include "datamodule/core/ItemCodes.h"
#include "windowkit/WindowText.h"

#include "complib/editors/KeyComboBox.h"
#include "complib/editors/NumericEdit.h"
#include "config/rules/ConfigControls.h"
#include "config/rules/SensorRules.h"
#include "datamodule/core/iodata.h"

#include "plat/KeyChar.h"
#include "plat/PictureButton.h"
#include "plat/Shape.h"

#include <QCheckBox>
#include <QLabel>
#include <QPalette>
#include <QStringList>

namespace {

using plat::kEnter;
// Picture numbers for the confirm button's released and pressed states, handed to setPictures in
// LoadPictures.
constexpr int kPictureConferma = 10031;
constexpr int kPictureConfermaDown = 10032;

} // namespace

using namespace cfgwin;

const TFormConfig::BindingTable& TPageSensori::Rows()
{
    using F = TFormConfig;
    using Owner = TPageSensori;
    // Rows tied to a data code: they commit on Enter, show their range, and LoadByCode fills them
    // in TabSensoriShow.
    constexpr unsigned kByCode = kCommit | kRangeHint | kLoadByCode;
    // Built once on the first call and returned by reference, so Build and the form's loaders all
    // read the same table.
    static const F::BindingTable rows = {
        {QZ_BOUND(ComboTipoLambda), .code = dm::kLambdaTypeCode, .captionName = "LabelTipoLambda",
         .flags = kCommit | kLoadByCode},
        {QZ_BOUND(EditRifLambda), .code = dm::kLambdaReferenceCode, .captionName = "LabelRifLambda",
         .unitName = "LabelV10", .limits = kItemLimits, .flags = kByCode},
        {QZ_BOUND(ComboNumeroSonde), .caption = 381, .captionName = "LabelNumeroSonde"}, // "Numero di bancate"
        {QZ_BOUND(EditCorrBancata2), .code = dm::kSecondBankCode, .captionName = "LabelCorrBancata2",
         .limits = {-20, 20, 1}, .flags = kRangeHint},
        // "Sonda lambda 1          (filo BIANCO)"
        {QZ_BOUND(ComboSonda1), .caption = 382, .captionName = "LabelTipoSonda1"},
        // "Sonda lambda 2          (filo BIANCO/NERO)"
        {QZ_BOUND(ComboSonda2), .caption = 383, .captionName = "LabelTipoSonda2"},
        // "Tipo di indicatore di livello GAS"
        {QZ_BOUND(ComboSensore), .caption = 132, .captionName = "LabelSensoreLivello"},
        // The switch's kind has no place among the ECU's settings: kept for
        // its texts, never shown.
        {QZ_BOUND(ComboCommutatore), .flags = kHidden},
        {QZ_BOUND(EditLivello1), .caption = 138, .captionName = "LabelSensore1", .limits = {0, 255, 1}, // "riserva"
         .flags = kRangeHint},
        {QZ_BOUND(EditLivello2), .caption = 139, .captionName = "LabelSensore2", .limits = {0, 255, 1}, // "1/4"
         .flags = kRangeHint},
        {QZ_BOUND(EditLivello3), .caption = 140, .captionName = "LabelSensore3", .limits = {0, 255, 1}, // "2/4"
         .flags = kRangeHint},
        {QZ_BOUND(EditLivello4), .caption = 141, .captionName = "LabelSensore4", .limits = {0, 255, 1}, // "3/4"
         .flags = kRangeHint},
        // "Ritorno automatico a benzina"
        {QZ_BOUND(CheckRitornoBenzina), .caption = 135, .captionName = "LabelCheckRitornoBenzina",
         .flags = kEnterClicks},
        {QZ_BOUND(EditRitornoBenzina), .code = dm::kPetrolReturnTimeCode, .captionName = "LabelRitornoBenzina",
         .unitName = "LabelS12", .limits = {0, 254, 1}, .flags = kCommit | kRangeHint},
        // "Aumento del tempo per il riempimento delle tubazioni del GAS"
        {QZ_BOUND(CheckElettrovalvole), .caption = 363, .captionName = "LabelElettrovalvole", .flags = kEnterClicks},
        // "Alimentazione variatore d'anticipo con filo dedicato elettrovalvola posteriore"
        {QZ_BOUND(CheckAlimentazione), .caption = 496, .captionName = "LabelAlimentazione", .flags = kEnterClicks},
    };
    return rows;
}

void TPageSensori::Build()
{
    // The builder reads this page's binding table; each Row below gets a member pointer that picks
    // out one of its rows.
    TFormConfig::Builder b(&Form(), Sheet(), &Rows(), this);
    // The lambda probes and the return to petrol; the level sensor and the
    // options.
    QVBoxLayout* left = PageColumn(b, 0);
    QVBoxLayout* right = PageColumn(b, 1);
    {
        auto f = ColumnGroup(b, left, "ShapeTipoLambda");
        f.Row(&TPageSensori::ComboTipoLambda);
        f.Row(&TPageSensori::EditRifLambda);
        f.Row(&TPageSensori::ComboNumeroSonde);
        auto c = f.InnerFrame("ShapeCorrettore");
        PlainFrame(c);
        c.Row(&TPageSensori::EditCorrBancata2);
    }
    // The probes' captions name their wires ("(filo BIANCO/NERO)"): each on
    // one line.
    for (auto probe : {&TPageSensori::ComboSonda1, &TPageSensori::ComboSonda2}) {
        // Each probe gets its own frame name; the row's caption label is returned so its wrapping
        // can be turned off.
        const auto made =
            ColumnGroup(b, left, probe == &TPageSensori::ComboSonda1 ? "ShapeSonda1" : "ShapeSonda2").Row(probe);
        made.caption->setWordWrap(false);
    }
    {
        auto f = ColumnGroup(b, left, "ShapeRitorno");
        ShapeRitorno = static_cast<plat::Shape*>(f.Widget());
        auto c = f.InnerFrame("ShapeCheckRitorno");
        PlainFrame(c);
        ShapeCheckRitorno = static_cast<plat::Shape*>(c.Widget());
        // The return-to-petrol captions and unit are kept in members so that
        // CheckRitornoBenzinaClick can hide them together with the time editor.
        LabelCheckRitornoBenzina = c.Row(&TPageSensori::CheckRitornoBenzina).caption;
        const auto time = f.Row(&TPageSensori::EditRitornoBenzina);
        LabelRitornoBenzina = time.caption;
        LabelS12 = time.unit;
    }
    {
        auto f = ColumnGroup(b, right);
        f.Row(&TPageSensori::ComboSensore);
        auto p = f.InnerFrame("PanelRifSensore");
        PlainFrame(p);
        PanelRifSensore = static_cast<plat::Shape*>(p.Widget());
        p.Title("LabelRifSensore");
        p.Row(&TPageSensori::EditLivello1);
        p.Row(&TPageSensori::EditLivello2);
        p.Row(&TPageSensori::EditLivello3);
        p.Row(&TPageSensori::EditLivello4);
        // The confirm button sits right-aligned under the four threshold editors inside the
        // thresholds panel; a click runs ImageConfermaClick.
        ImageConferma = b.Picture("ImageConferma", p.Widget());
        p.Line(ImageConferma, Qt::AlignRight);
        // The level the ECU reads now (the live tick fills it).
        LabLivello = b.Label("LabLivello", f.Widget());
        // Shows "-" until ShowLiveLevel supplies the first reading.
        LabLivello->setText(QStringLiteral("-"));
        f.Row(b.Label("LabelLivello", f.Widget()), LabLivello);
    }
    ColumnGroup(b, right).Row(&TPageSensori::CheckElettrovalvole);
    {
        auto f = ColumnGroup(b, right, "ShapeAlimentazione");
        auto c = f.InnerFrame("ShapeCheckAlimentazione");
        PlainFrame(c);
        c.Row(&TPageSensori::CheckAlimentazione);
    }
    // A note in row 1 that spans both columns.
    b.Place(b.Note("LabelNota2"), 1, 0, 1, 2);
    b.RemainingRows();
    b.Finish(2, 2);

    // The items are "1" and "2", so the index plus one is the probe count: TabSensoriShow maps a
    // count of 2 to index 1, and ComboNumeroSondeKeyPress maps index 1 back to 2.
    ComboNumeroSonde->addItems({QStringLiteral("1"), QStringLiteral("2")});
    connect(ComboNumeroSonde, &TKeyComboBox::keyPressed, this, [this](QChar k) { ComboNumeroSondeKeyPress(k); });
    connect(ComboSensore, &TKeyComboBox::keyPressed, this, [this](QChar k) { ComboSensoreKeyPress(k); });
    connect(ImageConferma, &plat::PictureButton::clicked, this, [this] { ImageConfermaClick(); });
    connect(CheckRitornoBenzina, &QCheckBox::clicked, this, [this] { CheckRitornoBenzinaClick(); });
    connect(EditCorrBancata2, &TNumericEdit::keyPressed, this, [this](QChar k) { EditCorrBancata2KeyPress(k); });
    // Each probe list gets its own lambda that captures the combo, so the shared handler knows
    // which probe sent the key.
    for (TKeyComboBox* c : {ComboSonda1, ComboSonda2})
        connect(c, &TKeyComboBox::keyPressed, this, [this, c](QChar k) { ComboSonda1KeyPress(c, k); });
    connect(CheckElettrovalvole, &QCheckBox::clicked, this, [this] { CheckElettrovalvoleClick(); });
    connect(CheckAlimentazione, &QCheckBox::clicked, this, [this] { CheckAlimentazioneClick(); });
}

// ---------------------------------------------------------------------------
// Loading and visibility

void TPageSensori::TabSensoriShow()
{
    // The earlier flag is saved and put back at the end, so a call made while already loading does
    // not clear the flag too soon.
    const std::uint8_t wasLoading = LoadingControls;
    LoadingControls = 1;
    const int type = dm().EcuInfo.EcuType;
    // The lambda type and reference by their codes.
    Form().LoadByCode(kIndex);
    ComboNumeroSonde->setCurrentIndex(dm().GetNumeroSonde() - 1);
    ShowSecondBankCorrection();
    Form().ApplyControlRules(cfgrules::ProbeSelectorVisibility());
    // The stored probe type is used as the list index, in the role order that LoadListTexts sets.
    ComboSonda1->setCurrentIndex(dm().GetTipiLambda(1));
    ComboSonda2->setCurrentIndex(dm().GetTipiLambda(2));
    const bool cng = dm().GetFlag(cfgrules::kFuelOption) != 0;
    // The list is rebuilt on each show because its items depend on the fuel option.
    ComboSensore->clear();
    ComboSensore->addItems(cfgrules::LevelSensorItems(cng, [](int n) { return wkit::Text(n); }));
    // Nothing is selected first. If the stored sensor matches no item, the list stays empty and
    // the thresholds panel keeps whatever visibility it had.
    ComboSensore->setCurrentIndex(-1);
    // The item is worked out from the fuel option, the stored sensor type and the stored
    // thresholds.
    const int item = cfgrules::LevelSensorItemOf(cng, dm().GetTipoSensore(), cfgrules::StoredThresholds(dm()));
    if (const auto sensor = cfgrules::LevelSensorOfItem(cng, item)) {
        ComboSensore->setCurrentIndex(item);
        PanelRifSensore->setVisible(sensor->thresholds);
    }
    // The four editors show the thresholds as StreamDati holds them.
    showLevels();
    // The box is loaded and its click run either way (setChecked runs no
    // click here).
    CheckRitornoBenzina->setChecked(cfgrules::ReturnToPetrolOn(dm()));
    CheckRitornoBenzinaClick();
    CheckElettrovalvole->setChecked(dm().GetFlag(cfgrules::kFuelLineFillingOption) != 0);
    // The control rules for the ECU's type decide whether the dedicated-wire option is shown,
    // before its box is set.
    Form().ApplyControlRules(cfgrules::DedicatedWireVisibility(type));
    CheckAlimentazione->setChecked(dm().GetFlag(cfgrules::kDedicatedWireOption) != 0);
    LoadingControls = wasLoading;
}

void TPageSensori::ShowSecondBankCorrection()
{
    Form().ShowLoadedInteger(EditCorrBancata2, cfgrules::SecondBankCorrection(dm()));
}

bool TPageSensori::ReturnToPetrolTicked() const { return CheckRitornoBenzina->isChecked(); }

void TPageSensori::LoadListTexts()
{
    FillLambdaTypes();
    // Both probes offer the same three roles in the same order, so a role's index means the same
    // on either list.
    cfgwin::SetList(ComboSonda1, cfgwin::TextList({384, 385, 386})); // "Non connessa", "Anteriore", "Posteriore"
    cfgwin::SetList(ComboSonda2, cfgwin::TextList({384, 385, 386})); // "Non connessa", "Anteriore", "Posteriore"
    // "Commutatore con indicatore", "Solo pulsante commutatore"
    cfgwin::SetList(ComboCommutatore, cfgwin::TextList({361, 362}));
}

void TPageSensori::FillLambdaTypes()
{
    // The texts depend on the ECU type; when withUego is set, "UEGO" is added after the numbered
    // texts, so its index comes last.
    const auto list = cfgwin::LambdaTypeTexts(dm().EcuInfo.EcuType);
    QStringList l;
    for (int n : list.numbers)
        l << wkit::Text(n);
    if (list.withUego)
        l << QStringLiteral("UEGO");
    cfgwin::SetList(ComboTipoLambda, l);
}

void TPageSensori::LoadPictures() { ImageConferma->setPictures(kPictureConferma, kPictureConfermaDown); }

void TPageSensori::MarkLambdaReferencePending() { cfgwin::MarkDefaultPending(EditRifLambda); }

void TPageSensori::ReloadLambdaReference()
{
    // A default palette drops the colours that MarkLambdaReferencePending put on the editor.
    EditRifLambda->setPalette(QPalette());
    // The value is read through the editor's own data code and widened to double for ShowLoaded.
    Form().ShowLoaded(EditRifLambda, static_cast<double>(dm().GetValueByCode(EditRifLambda->DataCode())));
}

void TPageSensori::ShowLiveLevel(const QString& text)
{
    // The label is written only when the text differs, so a tick that brings the same reading
    // leaves it alone.
    if (LabLivello->text() != text)
        LabLivello->setText(text);
}

std::array<TNumericEdit*, 4> TPageSensori::levelEditors() const
{
    // The editors' order matches threshold indices 0 to 3, as used by GetRifSensore(i) and by
    // LevelThresholds.
    return {EditLivello1, EditLivello2, EditLivello3, EditLivello4};
}

void TPageSensori::showLevels()
{
    const auto levels = levelEditors();
    for (int i = 0; i < 4; ++i)
        Form().ShowLoadedInteger(levels[static_cast<std::size_t>(i)], StreamDati->GetRifSensore(i));
}

// ---------------------------------------------------------------------------
// Commits

void TPageSensori::ComboSensoreKeyPress(QChar key)
{
    // Only Enter with the list closed is acted on; Enter while the list is dropped down does
    // nothing here.
    if (key.unicode() != kEnter || ComboSensore->IsDroppedDown())
        return;
    const bool cng = dm().GetFlag(cfgrules::kFuelOption) != 0;
    // An untouched list writes nothing (the sensor's presets would replace
    // thresholds the user set); the editors are shown again either way.
    if (Form().ListTouched(ComboSensore))
        if (const auto sensor = cfgrules::CommitLevelSensor(dm(), cng, ComboSensore->currentIndex()))
            PanelRifSensore->setVisible(sensor->thresholds);
    // The editors are refilled whether or not anything was committed, so they show any presets the
    // new sensor wrote.
    showLevels();
}

void TPageSensori::ImageConfermaClick()
{
    // The thresholds are confirmed as the page shows them: never before the
    // page loaded them.
    const auto levels = levelEditors();
    // The array starts at zero, but it is either filled for all four thresholds or abandoned by
    // the return below.
    cfgrules::LevelThresholds l{};
    for (int i = 0; i < 4; ++i) {
        TNumericEdit* e = levels[static_cast<std::size_t>(i)];
        // If any editor has not been loaded, nothing is written at all.
        if (!Form().Loaded(e))
            return;
        l[static_cast<std::size_t>(i)] = e->GetAsInteger();
    }
    // The editors are refreshed only when the confirm call reports success.
    if (cfgrules::ConfirmLevelThresholds(dm(), l))
        showLevels();
}

void TPageSensori::CheckRitornoBenzinaClick()
{
    const bool on = CheckRitornoBenzina->isChecked();
    // The time row shows only if the box is ticked and also visible within the sheet: a box hidden
    // by the control rules hides the time even when ticked.
    const bool shown = on && CheckRitornoBenzina->isVisibleTo(Sheet());
    for (QWidget* w : {static_cast<QWidget*>(LabelRitornoBenzina), static_cast<QWidget*>(EditRitornoBenzina),
                       static_cast<QWidget*>(LabelS12)})
        w->setVisible(shown);
    // Given the tick, whether the page is loading, and the remembered time (-1 until one is
    // remembered). When a time comes back, the editor shows it as loaded.
    if (const auto time = cfgrules::ApplyReturnToPetrol(dm(), on, LoadingControls != 0, RememberedRitornoBenzina))
        Form().ShowLoadedInteger(EditRitornoBenzina, *time);
}

void TPageSensori::EditCorrBancata2KeyPress(QChar key)
{
    // The commit lambda cuts the edited value down to an integer; the second lambda supplies the
    // stored correction to show again.
    Form().CommitOwnEditor(
        EditCorrBancata2, key, true,
        [this](double v) { return cfgrules::CommitSecondBankCorrection(dm(), static_cast<int>(v)); },
        [this] { return cfgrules::SecondBankCorrection(dm()); });
}

void TPageSensori::ComboSonda1KeyPress(TKeyComboBox* combo, QChar key)
{
    // A null combo, any key other than Enter, or an untouched list writes nothing.
    if (!combo || key.unicode() != kEnter || !Form().ListTouched(combo))
        return;
    // Any combo other than ComboSonda1 counts as probe 2.
    const int probe = combo == ComboSonda1 ? 1 : 2;
    // The list takes the index CommitProbeRole returns, so it shows the role that was actually
    // stored.
    combo->setCurrentIndex(cfgrules::CommitProbeRole(dm(), probe, combo->currentIndex()));
    Form().ApplyBankVisibility();
}

void TPageSensori::ComboNumeroSondeKeyPress(QChar key)
{
    // ListCommits decides whether this key commits the list; if not, nothing changes.
    if (!Form().ListCommits(ComboNumeroSonde, key))
        return;
    // Index 0 stores 1 probe and index 1 stores 2, and the bank rows' visibility follows.
    dm().SetNumeroSonde(ComboNumeroSonde->currentIndex() + 1);
    Form().ApplyBankVisibility();
    // Another probe count: the standard injection sequence again.
    Form().Page<TPageCommutazione>().DropModifiedSequence();
}

void TPageSensori::CheckElettrovalvoleClick()
{
    // A tick set while loading writes nothing; only a user's click reaches the module.
    if (!LoadingControls)
        cfgrules::ApplyFuelLineFilling(dm(), CheckElettrovalvole->isChecked());
}

void TPageSensori::CheckAlimentazioneClick()
{
    if (!LoadingControls)
        cfgrules::ApplyDedicatedWire(dm(), CheckAlimentazione->isChecked());
}
