// The configuration window made from its table of pages: every page's tab
// follows its row's rule, and a page planted in the middle of the table takes
// its tab, its bindings and its place in the key order with nothing else
// changed.
#include "config/window/ConfigTabBar.h"
#include "config/window/FormConfig.h"
#include "config/window/FormConfigParts.h"
#include "config/window/PanelBarra.h"
#include "config/window/pages/ConfigPage.h"
#include "config/window/pages/PageMappa.h"
#include "tests/support/rig/DataModuleRig.h"

#include "complib/editors/NumericEdit.h"
#include "datamodule/core/ItemCodes.h"
#include "datamodule/core/iodata.h"

#include "plat/Colors.h"

#include <QImage>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A page only this test knows, named by a name no page of the window has: one
// editor bound by its code.
class TPageProva : public TConfigPage {
public:
    static constexpr int kIndex = cfgwin::kPageCount;
    using TConfigPage::TConfigPage;

    static const TFormConfig::BindingTable& Rows()
    {
        using Owner = TPageProva;
        static const TFormConfig::BindingTable rows = {
            {QZ_BOUND(EditProva), .code = dm::kSafetyTimeCode, .captionName = "LabelProva",
             .limits = cfgwin::kItemLimits, .flags = cfgwin::kCommit | cfgwin::kLoadByCode},
        };
        return rows;
    }
    void Build() override
    {
        TFormConfig::Builder b(&Form(), Sheet(), &Rows(), this);
        auto f = b.FrameAt(0, 0);
        f.Row(&TPageProva::EditProva);
        b.Finish(1, 1);
    }
    void Show() override { Form().LoadByCode(kIndex); }

    TNumericEdit* EditProva = nullptr;
};

// The Prova tab's caption: a text of the string tables.
constexpr int kProvaCaption = 373; // "NOTE"

class PageTableTest : public ::testing::Test {
protected:
    void SetUp() override { r.dm().EcuInfo.EcuType = static_cast<std::uint8_t>(r.sim().CurrentProfile().type); }

    rig::DataModuleRig r{{.profile = "type=30"}};
};

TEST_F(PageTableTest, EveryPagesTabFollowsItsRowsRule)
{
    // Every row answers as its own rule does, but the flipped page the other way.
    int flipped = -1;
    TFormConfig::PageTable pages = TFormConfig::StandardPages();
    for (cfgwin::PageRow& row : pages.rows)
        row.shows = [standard = row.shows, page = row.page, &flipped](const cfgwin::EcuState& s) {
            return standard(s) != (page == flipped);
        };
    TFormConfig w(nullptr, pages);
    w.LoadTexts();
    w.ApplyEcuModelVisibility();
    const QList<bool> standard = w.VisibleTabs();
    ASSERT_EQ(standard.size(), cfgwin::kPageCount);
    ASSERT_TRUE(standard[cfgwin::PageSensori]);
    ASSERT_FALSE(standard[cfgwin::PageFiltroBenzina]);
    // Hiding the current tab makes another one current: no page change runs
    // here (the diagnostics tab would open its window).
    const QSignalBlocker noPageChange(w.PageControl);
    for (int p = 0; p < cfgwin::kPageCount; ++p) {
        SCOPED_TRACE(cfgwin::PageName(p));
        flipped = p;
        w.ApplyEcuModelVisibility();
        for (int q = 0; q < cfgwin::kPageCount; ++q)
            EXPECT_EQ(w.PageTabVisible(q), standard[q] != (q == p)) << cfgwin::PageName(q);
    }
    flipped = -1;
    w.ApplyEcuModelVisibility();
    EXPECT_EQ(w.VisibleTabs(), standard);
}

// The Prova page goes in as a real page goes: its row at its place in the
// tab order (where Mappa stood, Mappa and the pages after it one place on)
// and its class beside the others; nothing else names it.
// The place of a page's tab in the standard window.
int standardTab(int page)
{
    const std::vector<cfgwin::PageRow>& rows = TFormConfig::StandardPages().rows;
    return static_cast<int>(
        std::find_if(rows.begin(), rows.end(), [page](const cfgwin::PageRow& row) { return row.page == page; }) -
        rows.begin());
}

TFormConfig::PageTable withProva()
{
    TFormConfig::PageTable pages = TFormConfig::StandardPages();
    pages.rows.insert(pages.rows.begin() + standardTab(cfgwin::PageMappa),
                      {TPageProva::kIndex, "TabProva", "Prova", kProvaCaption, cfgwin::TabGroup::B,
                       [](const cfgwin::EcuState&) { return true; }, false});
    pages.classes.push_back(cfgwin::ClassOf<TPageProva>());
    return pages;
}

TEST_F(PageTableTest, APlantedPageTakesItsTabBindingsAndPlaceInTheOrder)
{
    const TFormConfig::PageTable pages = withProva();
    TFormConfig w(nullptr, pages);
    w.LoadTexts();

    // Its sheet and tab where Mappa stood, hidden until the rules show it,
    // its caption its string; every other page on its own sheet, built by
    // its own class, in its order.
    const int prova = standardTab(cfgwin::PageMappa);
    ASSERT_EQ(w.PageControl->count(), cfgwin::kPageCount + 1);
    EXPECT_EQ(w.TabIndex(TPageProva::kIndex), prova);
    EXPECT_EQ(w.PageOfTab(prova), TPageProva::kIndex);
    EXPECT_EQ(w.Page(TPageProva::kIndex), w.PageControl->widget(prova));
    EXPECT_EQ(w.Page(TPageProva::kIndex)->objectName(), QStringLiteral("TabProva"));
    EXPECT_EQ(w.PageControl->tabText(prova), rig::text(kProvaCaption));
    EXPECT_FALSE(w.PageTabVisible(TPageProva::kIndex));
    for (int p = 0; p < cfgwin::kPageCount; ++p) {
        SCOPED_TRACE(cfgwin::PageName(p));
        const int tab = w.TabIndex(p);
        EXPECT_EQ(tab, standardTab(p) < prova ? standardTab(p) : standardTab(p) + 1);
        EXPECT_EQ(w.PageControl->widget(tab)->objectName(), QString::fromLatin1(cfgwin::PageName(p)));
        if (pages.ClassOf(p)) {
            auto* page = dynamic_cast<TConfigPage*>(&w.BindingOwner(p));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->Sheet(), w.Page(p));
        }
    }
    EXPECT_EQ(w.Page<TPageMappa>().Sheet()->objectName(), QStringLiteral("TabMappa"));

    // Its control, made from its binding row: on its sheet, with the item
    // code and the caption of its parameter.
    TPageProva& page = w.Page<TPageProva>();
    ASSERT_NE(page.EditProva, nullptr);
    EXPECT_EQ(w.Control(QStringLiteral("EditProva")), page.EditProva);
    EXPECT_TRUE(w.Page(TPageProva::kIndex)->isAncestorOf(page.EditProva));
    EXPECT_EQ(page.EditProva->DataCode(), dm::kSafetyTimeCode);
    const dm::Parameter* parameter = dm::FindParameter(dm::kSafetyTimeCode, -1);
    ASSERT_NE(parameter, nullptr);
    auto* caption = qobject_cast<QLabel*>(w.Control(QStringLiteral("LabelProva")));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), rig::text(parameter->caption));

    // Shown by the rules, drawn in its group's colour, the exit and connect
    // tabs still the ones drawn as such.
    w.show();
    ASSERT_TRUE(w.PageTabVisible(TPageProva::kIndex));
    QTabBar* bar = w.PageControl->tabBar();
    const QImage image = bar->grab().toImage();
    const auto colourAt = [&](int tab) {
        const QRect rect = bar->tabRect(tab);
        return image.pixelColor(rect.left() + 3, rect.bottom() - 3);
    };
    EXPECT_EQ(colourAt(prova), plat::FromTColor(cfgwin::GroupColour(cfgwin::TabGroup::B, false)));
    EXPECT_EQ(colourAt(w.TabIndex(cfgwin::PageMappa)),
              plat::FromTColor(cfgwin::GroupColour(cfgwin::TabGroup::A, false)));
    EXPECT_TRUE(
        w.PageControl->tabText(w.TabIndex(cfgwin::PageEsci)).startsWith(rig::text(80) + QStringLiteral("    ")));
    EXPECT_EQ(bar->tabRect(w.TabIndex(cfgwin::PageConnect)).width(), static_cast<TConfigTabBar*>(bar)->TabHeight());
    const int exitWidth = bar->tabRect(w.TabIndex(cfgwin::PageEsci)).width();
    for (int tab = 0; tab < bar->count(); ++tab) {
        if (!bar->isTabVisible(tab) || w.PageOfTab(tab) == cfgwin::PageEsci)
            continue;
        EXPECT_LT(bar->tabRect(tab).width(), exitWidth) << "tab " << tab << " as wide as the exit tab";
    }

    // Reached by the keys in its place: after the tab before it, before
    // Mappa, by the function key of its place among the visible tabs.
    const QList<bool> visible = w.VisibleTabs();
    const int before =
        w.PageOfTab(cfgwin::StepVisiblePage(std::span<const bool>(visible.constData(), visible.size()), prova, false));
    const auto key = static_cast<int>(Qt::Key_F1 + std::count(visible.begin(), visible.begin() + prova, true));
    w.SetActivePage(before, false);
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_PageDown, {}));
    EXPECT_EQ(w.ActivePage(), TPageProva::kIndex);
    EXPECT_EQ(w.PageControl->currentIndex(), prova);
    EXPECT_EQ(w.PanelBarra->parentWidget(), w.Page(TPageProva::kIndex));
    // Shown, it loaded its editor by its code.
    EXPECT_TRUE(w.Loaded(page.EditProva));
    EXPECT_DOUBLE_EQ(page.EditProva->GetAsFloat(), static_cast<double>(r.dm().GetValueByCode(dm::kSafetyTimeCode)));
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_PageDown, {}));
    EXPECT_EQ(w.ActivePage(), cfgwin::PageMappa);
    EXPECT_EQ(w.PanelBarra->parentWidget(), w.Page(cfgwin::PageMappa));
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_PageUp, {}));
    EXPECT_EQ(w.ActivePage(), TPageProva::kIndex);
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_F1, {}));
    EXPECT_EQ(w.ActivePage(), cfgwin::PageConfigurazione);
    EXPECT_TRUE(w.FormKeyDown(key, {}));
    EXPECT_EQ(w.ActivePage(), TPageProva::kIndex);
    // A click on the tab after it shows Mappa.
    w.PageControl->setCurrentIndex(prova + 1);
    EXPECT_EQ(w.ActivePage(), cfgwin::PageMappa);
    w.done(0);
}

} // namespace
