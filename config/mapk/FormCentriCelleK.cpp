/*
 * Builds the map-K cell-centres dialog, with rpm points for the columns and injection-time points
 * for the rows. Each count comes from the ECU's column and row numbers, clamped to 0..12, and is
 * 12 when there is no StreamDati. The constructor hides the rpm editors from the seventh on when
 * the map is narrow, and chains focus between the two groups. Showing the dialog puts the focus on
 * the first rpm editor.
 */
#include "FormCentriCelleK.h"
#include "FormModificaMappa.h"

#include "complib/editors/NumericEdit.h"
#include "datamodule/core/iodata.h"
#include "windowkit/WindowText.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr int kTextWrongTimes = 67; // "Attenzione: i riferimenti tempi iniezione non sono corretti!"
constexpr int kTextMs = 90;         // "ms"

// Example: a column count of 15 gives 12, and -1 gives 0.
int columns() { return StreamDati ? std::clamp(StreamDati->GetNumeroColonne(), 0, 12) : 12; }
int rows() { return StreamDati ? std::clamp(StreamDati->GetNumeroRighe(), 0, 12) : 12; }

TCellCentresDialog::Axis timeAxis()
{
    TCellCentresDialog::Axis a;
    // The time axis uses only as many points as the map has rows, although the dialog is built
    // with room for kMaxPoints.
    a.used = rows();
    a.max = 30;
    a.precision = 0.01;
    a.characters = 5;
    a.unit = wkit::Text(kTextMs);
    a.message = wkit::Text(kTextWrongTimes);
    a.read = [](int i) { return StreamDati ? static_cast<double>(StreamDati->GetRifTempiK(i)) : 0.0; };
    a.write = [](int i, double v) { StreamDati->SetRifTempiK(i, v); };
    return a;
}

} // namespace

TFormCentriCelleK::TFormCentriCelleK(QWidget* owner)
    : TCellCentresDialog(owner, {"FormCentriCelleK", "Centri celle mappa dei coefficienti k", 66, "GroupRifTempi", 68},
                         RpmAxis(
                             columns(), [](int i) { return StreamDati ? StreamDati->GetRifGiriK(i) : 0.0; },
                             [](int i, double v) { StreamDati->SetRifGiriK(i, static_cast<std::int32_t>(v)); }),
                         timeAxis(), kMaxPoints)
{
    GroupRifTempi = secondGroup();
    // A map of fewer than twelve columns keeps the first six rpm editors.
    if (columns() < kMaxPoints)
        for (std::size_t i = 6; i < kMaxPoints; ++i) {
            LabelGiri[i]->hide();
            EditRifGiri[i]->hide();
        }
    // Backward focus from the first time editor goes to the sixth rpm editor, which stays visible
    // in every case.
    NumEditRifMap.front()->SetPrevControl(EditRifGiri[5]);
    steerFocus(ButtonOk, Qt::BacktabFocusReason, GroupRifTempi, NumEditRifMap.back());
    steerFocus(ButtonAnnulla, Qt::TabFocusReason, GroupRifGiri, EditRifGiri.front());
}

void TFormCentriCelleK::showEvent(QShowEvent* event)
{
    TCellCentresDialog::showEvent(event);
    FormShow();
}

void TFormCentriCelleK::FormShow() { EditRifGiri[0]->setFocus(); }
