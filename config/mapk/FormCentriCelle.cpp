/*
 * Builds the emissions cell-centres dialog on the shared TCellCentresDialog with two axes: an rpm
 * axis of kMaxPoints editors bound to the RifGiri values, and a MAP axis of kMapPoints values in
 * bar bound to the RifMapEmissioni values. Both axes read and write through StreamDati.
 */
#include "FormCentriCelle.h"
#include "FormModificaMappa.h"

#include "complib/editors/NumericEdit.h"
#include "datamodule/core/iodata.h"
#include "windowkit/WindowText.h"

#include <QGroupBox>
#include <QPushButton>

namespace {

constexpr int kTextWrongMap = 358; // "Attenzione: i riferimenti MAP non sono corretti!"

TCellCentresDialog::Axis mapAxis()
{
    TCellCentresDialog::Axis a;
    a.used = TFormCentriCelle::kMapPoints;
    a.max = 3.0;
    a.precision = 0.001;
    a.characters = 6;
    a.unit = QStringLiteral("bar");
    a.message = wkit::Text(kTextWrongMap);
    // When there is no StreamDati, each point reads as 0.
    a.read = [](int i) { return StreamDati ? static_cast<double>(StreamDati->GetRifMapEmissioni(i)) : 0.0; };
    a.write = [](int i, double v) { StreamDati->SetRifMapEmissioni(i, v); };
    return a;
}

} // namespace

TFormCentriCelle::TFormCentriCelle(QWidget* owner)
    : TCellCentresDialog(owner, {"FormCentriCelle", "Centri celle per le emissioni", 61, "GroupRifMap", 359},
                         RpmAxis(
                             kMaxPoints, [](int i) { return StreamDati ? StreamDati->GetRifGiri(i) : 0.0; },
                             [](int i, double v) { StreamDati->SetRifGiri(i, static_cast<std::int32_t>(v)); }),
                         mapAxis(), kMapPoints)
{
    // GroupRifMap is set to the base dialog's second group, so the member name refers to the MAP
    // group.
    GroupRifMap = secondGroup();
    steerFocus(ButtonAnnulla, std::nullopt, nullptr, EditRifGiri.front());
}
