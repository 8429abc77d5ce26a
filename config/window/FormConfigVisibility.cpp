// The configuration window's visibility: the ECU's state, the rule lists
// applied by name, the bank, switch-over and model rules.
#include "FormConfig.h"
#include "FormConfigParts.h"
#include "PageWidgets.h"
#include "config/window/pages/PageCommutazione.h"
#include "config/window/pages/PageConfigurazione.h"
#include "config/window/pages/PageEmissioni.h"
#include "config/window/pages/PageSensori.h"

#include "config/rules/SensorRules.h"
#include "config/rules/SwitchRules.h"
#include "datamodule/core/iodata.h"

#include <QTabWidget>

// ---------------------------------------------------------------------------
// Visibility

cfgwin::EcuState TFormConfig::ecuState() const
{
    // Each call reads the data module afresh, so a caller that needs the current facts takes a new
    // snapshot rather than keeping an old one. The snapshot is what the visibility rule functions
    // decide from.
    cfgwin::EcuState s;
    s.type = DataModule().EcuInfo.EcuType;
    s.gasOnly = DataModule().GetFlag(0) != 0;
    // The test is strict: a CustomerCode of 0xFFFF gives true and 0x10000 gives false.
    s.hasCustomerCode = DataModule().CustomerCode < 0x10000;
    s.has2332 = DataModule().IniettateGasCutoffPresent != 0;
    s.has8127 = DataModule().VariatorePresent != 0;
    s.hasVariatorMap = DataModule().RifMapVariatorePresent != 0;
    s.tipoCommutazione = DataModule().GetTipoCommutazione();
    s.item15 = DataModule().GetItem15();
    // Taken from the Sensori page's tick box rather than from the data module, so that page must
    // exist before the snapshot is taken.
    s.ritornoChecked = Page<TPageSensori>().ReturnToPetrolTicked();
    return s;
}

// Rules apply in list order, so a name that appears in two rules ends with the later rule's
// visibility. Names that Control does not find are skipped.
void TFormConfig::applyControlVisibility(const cfgwin::EcuState& state)
{
    for (const auto& rule : cfgwin::ControlVisibility(state))
        for (const char* name : rule.names)
            if (QWidget* w = Control(QString::fromLatin1(name)))
                w->setVisible(rule.visible);
}

void TFormConfig::ApplyControlRules(const std::vector<cfgwin::ControlRule>& rules)
{
    for (const auto& rule : rules)
        for (const char* name : rule.names)
            if (QWidget* w = Control(QString::fromLatin1(name)))
                w->setVisible(rule.visible);
}

void TFormConfig::ApplyBankVisibility()
{
    ApplyControlRules(cfgrules::BankVisibility(DataModule().EcuInfo.EcuType, DataModule().HasSecondaSonda(),
                                               DataModule().TipiLambdaPresent != 0, DataModule().GetNumeroSonde()));
    Page<TPageSensori>().ShowSecondBankCorrection();
}

// With full false only the switch threshold is refreshed. With full true a fresh snapshot also
// drives the switch page's rules and the overlap caption.
void TFormConfig::ApplySwitchPageVisibility(bool full)
{
    Page<TPageCommutazione>().ShowSwitchThreshold();
    if (!full)
        return;
    const cfgwin::EcuState state = ecuState();
    ApplyControlRules(cfgrules::SwitchPageVisibility(state));
    Page<TPageEmissioni>().ShowOverlapCaption(state.gasOnly);
}

void TFormConfig::ApplyEcuModelVisibility()
{
    const cfgwin::EcuState state = ecuState();
    // The tab index is the row index, so the table's rows must stand in the tab widget's order.
    for (std::size_t tab = 0; tab < pageTable_->rows.size(); ++tab)
        PageControl->setTabVisible(static_cast<int>(tab), pageTable_->rows[tab].shows(state));
    // The pages' own adjustments come after the general rules, so they have the last word.
    // FormResize comes last so the grids refit to what is now shown.
    applyControlVisibility(state);

    Page<TPageEmissioni>().ShowOverlapCaption(state.gasOnly);
    Page<TPageConfigurazione>().ShowNoteTitle();
    Page<TPageCommutazione>().LimitReducerTemperature();
    FormResize();
}
