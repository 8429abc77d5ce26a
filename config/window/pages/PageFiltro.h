#pragma once
// The Filtro sheet, never shown: the window's placeholder grids
// (TFormConfig::DrawGridFiltro, DrawGridSgancio), which the live bar tracks.
#include "ConfigPage.h"
#include "config/layout/ConfigWindowRules.h"
#include "config/window/FormConfig.h"

class TPageFiltro : public TConfigPage {
public:
    static constexpr int kIndex = cfgwin::PageFiltroBenzina;
    using TConfigPage::TConfigPage;

    static const TFormConfig::BindingTable& Rows();
    void Build() override;
};
