// The configuration window made from its table of pages: every page's tab
// follows its row's rule, and a page planted in the table takes its place
// with nothing else changed.
#include "config/window/FormConfig.h"
#include "config/window/FormConfigParts.h"
#include "config/window/PanelBarra.h"
#include "config/window/pages/ConfigPage.h"
#include "tests/support/rig/DataModuleRig.h"

#include "complib/editors/NumericEdit.h"
#include "datamodule/core/ItemCodes.h"
#include "datamodule/core/iodata.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A page only this test knows: one editor bound by its code.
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

TEST_F(PageTableTest, APlantedPageTakesItsTabBindingsAndPlaceInTheOrder)
{
    TFormConfig::PageTable pages = TFormConfig::StandardPages();
    pages.rows.push_back({TPageProva::kIndex, "TabProva", "Prova", cfgwin::TabGroup::B,
                          [](const cfgwin::EcuState&) { return true; }, false});
    pages.classes.push_back(cfgwin::ClassOf<TPageProva>());
    TFormConfig w(nullptr, pages);
    w.LoadTexts();

    // Its sheet and tab after the others, hidden until the rules show it.
    ASSERT_EQ(w.PageControl->count(), cfgwin::kPageCount + 1);
    for (int p = 0; p < cfgwin::kPageCount; ++p)
        EXPECT_EQ(w.PageControl->widget(p)->objectName(), QString::fromLatin1(cfgwin::PageName(p)));
    EXPECT_EQ(w.Page(TPageProva::kIndex)->objectName(), QStringLiteral("TabProva"));
    EXPECT_EQ(w.PageControl->tabText(TPageProva::kIndex), QStringLiteral("Prova"));
    EXPECT_FALSE(w.PageTabVisible(TPageProva::kIndex));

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

    // Shown by the rules, and reached by the keys like any other tab: the
    // last one, and the one before the first.
    w.show();
    ASSERT_TRUE(w.PageTabVisible(TPageProva::kIndex));
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_PageDown, Qt::ControlModifier));
    EXPECT_EQ(w.ActivePage(), TPageProva::kIndex);
    EXPECT_EQ(w.PanelBarra->parentWidget(), w.Page(TPageProva::kIndex));
    // Shown, it loaded its editor by its code.
    EXPECT_TRUE(w.Loaded(page.EditProva));
    EXPECT_DOUBLE_EQ(page.EditProva->GetAsFloat(), static_cast<double>(r.dm().GetValueByCode(dm::kSafetyTimeCode)));
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_PageDown, {}));
    EXPECT_EQ(w.ActivePage(), cfgwin::PageConfigurazione);
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_PageUp, {}));
    EXPECT_EQ(w.ActivePage(), TPageProva::kIndex);
    w.done(0);
}

} // namespace
