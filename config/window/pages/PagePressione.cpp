/*
 * Binds the pressure page's offset and slope edits to the data module's offset/slope slots through
 * their Tag, and keeps the internal/external map flag and the hidden selectors in step with it.
 * Build lays out the two frames from Rows, tags the edits and wires the radio buttons.
 * TabPressioneShow loads every control from the data module, and LoadMapSelector sets the radio
 * while LoadingControls is raised so that loading writes nothing back. An Enter in an edit stores
 * its value if it was touched, then shows what the data module holds, and the show and click paths
 * end in ApplyPressurePageVisibility.
 */
#include "PagePressione.h"

#include "config/window/FormConfigParts.h"

#include "complib/editors/KeyComboBox.h"
#include "complib/editors/NumericEdit.h"
#include "config/rules/SensorRules.h"
#include "datamodule/core/iodata.h"

#include "plat/KeyChar.h"
#include "plat/Shape.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace cfgwin;

namespace {

using plat::kEnter;

} // namespace

const TFormConfig::BindingTable& TPagePressione::Rows()
{
    using F = TFormConfig;
    using Owner = TPagePressione;
    // A function-local static, built on the first call and returned by reference on every later
    // call.
    static const F::BindingTable rows = {
        // "Offset"
        {QZ_BOUND(EditOffsetDiff), .caption = 211, .captionName = "LabelOffsetDiff", .unitName = "LabelMbarOffsetDiff",
         .limits = {-2000, 2000, 1}, .flags = kRangeHint},
        // "Pendenza"
        {QZ_BOUND(EditPendenzaDiff), .caption = 212, .captionName = "LabelPendenzaDiff",
         .unitName = "LabelMbarVPendenzaDiff", .limits = {0, 3000, 1}, .flags = kRangeHint},
        // "Offset"
        {QZ_BOUND(EditOffset), .caption = 211, .captionName = "LabelOffset", .unitName = "LabelMbarOffset",
         .limits = {-2000, 2000, 1}, .flags = kRangeHint},
        // "Pendenza"
        {QZ_BOUND(EditPendenza), .caption = 212, .captionName = "LabelPendenza", .unitName = "LabelMbarVPendenza",
         .limits = {0, 2000, 1}, .flags = kRangeHint},
        // Kept in step with the data module, never shown.
        {QZ_BOUND(RadioMapInterno), .caption = 208, .flags = kHidden}, // "interno"
        {QZ_BOUND(RadioMapEsterno), .caption = 209, .flags = kHidden}, // "esterno"
        // "Misuratore di pressione disponibile"
        {QZ_BOUND(ComboMisuratorePressione), .caption = 252, .captionName = "LabelTipoMisuratorePressione",
         .flags = kHidden},
        // "Lettura della pressione"
        {QZ_BOUND(ComboPressioneMisurata), .caption = 255, .captionName = "LabelTipoPressioneMisurata",
         .flags = kHidden},
        {QZ_BOUND(ComboSensoreMap), .flags = kHidden},
    };
    return rows;
}

void TPagePressione::Build()
{
    TFormConfig::Builder b(&Form(), Sheet(), &Rows(), this);
    // Row 0 is the pressure meter frame with the Diff edits, row 1 the parameters frame; the frame
    // widget is kept so that ApplyPressurePageVisibility can hide PanelParametri.
    for (auto [row, shape, title, offset, slope] :
         {std::tuple{0, "PanelMisuratorePressione", "LabelMisuratorePressione", &TPagePressione::EditOffsetDiff,
                     &TPagePressione::EditPendenzaDiff},
          std::tuple{1, "PanelParametri", "LabelParametri", &TPagePressione::EditOffset,
                     &TPagePressione::EditPendenza}}) {
        auto f = b.FrameAt(row, 0, shape);
        f.Title(title);
        f.Row(offset).unit->setText(QStringLiteral("mbar"));
        f.Row(slope).unit->setText(QStringLiteral("mbar/V"));
        (row == 0 ? PanelMisuratorePressione : PanelParametri) = static_cast<plat::Shape*>(f.Widget());
    }
    // The selectors' captions and the guided search have no place on the
    // page: made for their texts, never shown.
    b.Label("LabelTipoMap")->hide();
    auto* search = new QPushButton(Sheet());
    search->setObjectName(QStringLiteral("ButtonRicercaParametri"));
    search->hide();
    b.RemainingRows();
    b.Finish(2, 1);
    // Each Tag is the data module slot that the edit reads and writes: TabPressioneShow loads by
    // it and EditOffsetKeyPress stores by it.
    const std::pair<TNumericEdit*, int> tags[] = {{EditOffset, 2}, {EditPendenza, 3}, {EditOffsetDiff, 4},
                                                  {EditPendenzaDiff, 5}};
    for (auto [e, tag] : tags) {
        e->setProperty("Tag", tag);
        connect(e, &TNumericEdit::keyPressed, this, [this, e](QChar c) { EditOffsetKeyPress(e, c); });
    }
    ComboSensoreMap->addItems(cfgrules::MapSensorItems());
    // Tag 1 means internal: RadioMapInternoClick turns a nonzero tag into a true
    // kInternalMapOption flag.
    RadioMapInterno->setProperty("Tag", 1);
    RadioMapEsterno->setProperty("Tag", 0);
    // A click runs whenever a button becomes checked, by the user or by the
    // program.
    for (QRadioButton* r : {RadioMapInterno, RadioMapEsterno})
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            // The other button's toggle to off is ignored, so one change of selection runs the
            // click once.
            if (on)
                RadioMapInternoClick(r);
        });
}

void TPagePressione::ApplyPressurePageVisibility()
{
    // The parameters frame depends on both the internal-map and the differential flags, so it is
    // recomputed wherever either may have changed.
    PanelParametri->setVisible(cfgrules::ExternalMapPairVisible(dm().GetFlag(cfgrules::kInternalMapOption) != 0,
                                                                dm().GetFlag(cfgrules::kDifferentialOption) != 0));
}

void TPagePressione::LoadListTexts()
{
    cfgwin::SetList(ComboMisuratorePressione, cfgwin::TextList({253, 254})); // "assoluto", "differenziale"
    cfgwin::SetList(ComboPressioneMisurata, cfgwin::TextList({256, 257}));   // "assoluta", "differenziale"
}

void TPagePressione::LoadMapSelector()
{
    const std::uint8_t wasLoading = LoadingControls;
    // Raised so that the click this triggers only refreshes visibility and does not write the flag
    // back; the earlier value is restored afterwards, so a load already in progress stays marked.
    LoadingControls = 1;
    QRadioButton* r = dm().GetFlag(cfgrules::kInternalMapOption) ? RadioMapInterno : RadioMapEsterno;
    // setChecked on a button that is already checked emits no toggled, so the click is called
    // directly to still refresh the page.
    if (r->isChecked())
        RadioMapInternoClick(r);
    else
        r->setChecked(true);
    LoadingControls = wasLoading;
}

void TPagePressione::TabPressioneShow()
{
    const bool meter = dm().GetFlag(cfgrules::kPressureMeterOption) != 0;
    ComboMisuratorePressione->setCurrentIndex(cfgrules::PressureMeterItem(meter));
    ComboPressioneMisurata->setCurrentIndex(
        cfgrules::PressureReadingItem(meter, dm().GetFlag(cfgrules::kDifferentialOption) != 0));
    LoadMapSelector();
    // Slots 4 and 5, the pair shown in the Diff edits, pick the map sensor item.
    ComboSensoreMap->setCurrentIndex(cfgrules::MapSensorItem(dm().GetOffsetPendenza(4), dm().GetOffsetPendenza(5)));
    for (TNumericEdit* e : {EditOffset, EditPendenza, EditOffsetDiff, EditPendenzaDiff})
        Form().ShowLoadedInteger(e, dm().GetOffsetPendenza(e->property("Tag").toInt()));
    ApplyPressurePageVisibility();
}

void TPagePressione::RadioMapInternoClick(QRadioButton* button)
{
    // The flag is written only for a real change of selection, never while controls are being
    // loaded.
    if (!LoadingControls)
        dm().SetFlag(cfgrules::kInternalMapOption, button->property("Tag").toInt() != 0);
    ApplyPressurePageVisibility();
}

void TPagePressione::EditOffsetKeyPress(TNumericEdit* edit, QChar key)
{
    // Only Enter commits; other keys leave the data module untouched.
    if (key.unicode() != kEnter)
        return;
    const int tag = edit->property("Tag").toInt();
    // An edit that was not touched is not written; either way it then shows the value the data
    // module holds, so a value it did not keep is replaced by the stored one.
    if (Form().Touched(edit))
        dm().SetOffsetPendenza(tag, edit->GetAsInteger());
    Form().ShowLoadedInteger(edit, dm().GetOffsetPendenza(tag));
}
