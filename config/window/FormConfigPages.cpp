// The classes of the configuration window's pages, beside the rows of
// cfgwin::Pages(): the one list of them all, from which the window makes
// every page (others name a page's class only to ask it something).
#include "FormConfig.h"
#include "FormConfigParts.h"
#include "config/window/pages/PageAdatta.h"
#include "config/window/pages/PageCommutazione.h"
#include "config/window/pages/PageConfigurazione.h"
#include "config/window/pages/PageCorrezioni.h"
#include "config/window/pages/PageEmissioni.h"
#include "config/window/pages/PageFiltro.h"
#include "config/window/pages/PageIniezione.h"
#include "config/window/pages/PageMappa.h"
#include "config/window/pages/PagePressione.h"
#include "config/window/pages/PageSensori.h"
#include "config/window/pages/PageSequenza.h"
#include "config/window/pages/PageTaratura.h"
#include "config/window/pages/PageTemp.h"
#include "config/window/pages/PageTest.h"
#include "config/window/pages/PageVariatore.h"

const TFormConfig::PageTable& TFormConfig::StandardPages()
{
    using cfgwin::ClassOf;
    static const PageTable pages{
        cfgwin::Pages(),
        {ClassOf<TPageConfigurazione>(), ClassOf<TPageCommutazione>(), ClassOf<TPageSensori>(), ClassOf<TPageMappa>(),
         ClassOf<TPageCorrezioni>(), ClassOf<TPageAdatta>(), ClassOf<TPageEmissioni>(), ClassOf<TPageVariatore>(),
         ClassOf<TPagePressione>(), ClassOf<TPageTemp>(), ClassOf<TPageFiltro>(), ClassOf<TPageSequenza>(),
         ClassOf<TPageIniezione>(), ClassOf<TPageTaratura>(), ClassOf<TPageTest>()},
    };
    return pages;
}

const TFormConfig::PageClass* TFormConfig::PageTable::ClassOf(int page) const
{
    for (const PageClass& c : classes)
        if (c.page == page)
            return &c;
    return nullptr;
}

const TFormConfig::BindingTable& TFormConfig::PageTable::Bindings(int page) const
{
    static const BindingTable none;
    const PageClass* c = ClassOf(page);
    return c ? c->rows() : none;
}
