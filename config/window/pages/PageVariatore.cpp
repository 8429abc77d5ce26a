/*
 * Builds the Variatore page from its one-row binding table as a framed correction grid and a
 * framed check box. Each show refreshes the grid's layout, refits the grid and loads the box from
 * data module flag kFlagVariatore while LoadingControls is raised. A click writes the box back to
 * that flag and, when checked, also sets the ignition item. FitVariatoreGrid sizes the grid from
 * the sheet's width and the row count, or from the screen height when the ECU has the map axis.
 */
#include "PageVariatore.h"

#include "config/window/FormConfigParts.h"
#include "datamodule/core/ItemCodes.h"

#include "config/tables/CorrectionGrid.h"
#include "config/tables/CorrectionGrids.h"
#include "config/tables_rules/TablesRules.h"
#include "datamodule/core/iodata.h"

#include "plat/Shape.h"

#include <QCheckBox>
#include <QLabel>

using namespace cfgwin;

namespace {

constexpr int kFlagVariatore = 6;
// The ignition kind that reading the rpm from the variator takes (the
// second entry of the ignition list).
constexpr int kIgnitionVariatore = 1;

} // namespace

const TFormConfig::BindingTable& TPageVariatore::Rows()
{
    using F = TFormConfig;
    using Owner = TPageVariatore;
    // Built on the first call only; the returned reference stays valid for the program's life.
    static const F::BindingTable rows = {
        {QZ_BOUND(CheckVariatore), .caption = 552, .flags = kEnterClicks}, // "Lettura giri da variatore"
    };
    return rows;
}

void TPageVariatore::Build()
{
    TFormConfig::Builder b(&Form(), Sheet(), &Rows(), this);
    {
        auto f = b.FrameAt(0, 0, "ShapeMappaVariatore");
        f.Title("LabelVariatore");
        DrawGridVariatore = b.Table("DrawGridVariatore");
        f.Line(DrawGridVariatore);
    }
    {
        auto f = b.FrameAt(1, 0, "ShapeCheckVariatore");
        ShapeCheckVariatore = static_cast<plat::Shape*>(f.Widget());
        f.Row(&TPageVariatore::CheckVariatore);
    }
    b.RemainingRows();
    b.Finish(2, 1);
    // Qt emits clicked only on user interaction, so the setChecked in TabVariatoreShow does not
    // reach this handler.
    connect(CheckVariatore, &QCheckBox::clicked, this, [this] { CheckVariatoreClick(); });
}

void TPageVariatore::TabVariatoreShow()
{
    // Two rows, or six when the ECU has the variator's MAP axis.
    Form().CorrectionGrids->UpdateVariatorLayout();
    // Fitted after the layout update, because the row count it reads can change there.
    FitVariatoreGrid();
    // The previous LoadingControls value is restored afterwards rather than cleared, so an outer
    // load keeps its state.
    const std::uint8_t wasLoading = LoadingControls;
    LoadingControls = 1;
    // The page shows the option whatever the ECU's model.
    CheckVariatore->show();
    ShapeCheckVariatore->show();
    CheckVariatore->setChecked(dm().GetFlag(kFlagVariatore) != 0);
    LoadingControls = wasLoading;
}

void TPageVariatore::CheckVariatoreClick()
{
    // Returns while controls are being loaded, so the flag is written only outside a load.
    if (LoadingControls)
        return;
    if (!CheckVariatore->isChecked()) {
        dm().SetFlag(kFlagVariatore, false);
        return;
    }
    dm().SetFlag(kFlagVariatore, true);
    // Unchecking clears the flag only and leaves the ignition item as it was.
    dm().SetValueByCode(dm::kIgnitionCode, kIgnitionVariatore);
}

void TPageVariatore::FitVariatoreGrid()
{
    if (!DrawGridVariatore)
        return;
    const int rows = DrawGridVariatore->RowCount();
    const int columns = DrawGridVariatore->ColCount();
    const int width = ScaleWidth(Sheet()->width(), 0.8);
    // Example: a 16-pixel font and two rows give (16 + 9) x 2 = 50.
    int height = (DrawGridVariatore->fontMetrics().height() + 9) * rows;
    if (tables::VariatorHasMapAxis(dm()))
        height = VariatorClientHeight(rows, Form().WindowScreenHeight());
    FitGridWidget(DrawGridVariatore, FitGrid(width, height, rows, columns));
}
