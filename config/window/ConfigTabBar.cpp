// The configuration window's tab bar: tabs of the window's height, sized to
// fit the bar whole, drawn by the window.
#include "ConfigTabBar.h"
#include "FormConfig.h"

#include <QPainter>
#include <algorithm>

TConfigTabBar::TConfigTabBar(TFormConfig* form) : QTabBar(form), form_(form)
{
    setObjectName(QStringLiteral("PageControlTabs"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setExpanding(false);
    setDrawBase(false);
    // The tabs are sized to fit the bar whole.
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

void TConfigTabBar::SetTabHeight(int height)
{
    if (height == tabHeight_)
        return;
    tabHeight_ = height;
    updateGeometry();
    update();
}

int TConfigTabBar::VisibleIndex(int index) const
{
    if (!isTabVisible(index))
        return -1;
    int n = 0;
    for (int i = 0; i < index; ++i)
        if (isTabVisible(i))
            ++n;
    return n;
}

QFont TConfigTabBar::SmallerFont(QFont font)
{
    // Two points smaller (a font sized in pixels: by a fifth of its size).
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, font.pixelSize() - font.pixelSize() * 2 / 10));
    else
        font.setPointSizeF(std::max(1.0, font.pointSizeF() - 2));
    return font;
}

int TConfigTabBar::NaturalWidth(int index) const
{
    const QFontMetrics fm(font());
    const int page = form_->PageOfTab(index);
    if (page == cfgwin::PageConnect)
        return tabHeight_;
    const QString caption = tabText(index).trimmed();
    if (page == cfgwin::PageEsci)
        return fm.horizontalAdvance(caption) + tabHeight_ + 8;
    return std::max(fm.horizontalAdvance(caption), fm.horizontalAdvance(QStringLiteral("F12"))) + 14;
}

cfgwin::TabNeeds TConfigTabBar::Needs(int index) const
{
    const int natural = NaturalWidth(index);
    if (const int page = form_->PageOfTab(index); page == cfgwin::PageConnect || page == cfgwin::PageEsci)
        return {natural, natural, natural};
    // The caption and its number, a blank's width clear of either edge.
    const auto least = [this, index](const QFont& font) {
        const QFontMetrics fm(font);
        return std::max(fm.horizontalAdvance(tabText(index).trimmed()), fm.horizontalAdvance(QStringLiteral("F12"))) +
               2 * fm.horizontalAdvance(QLatin1Char(' '));
    };
    return {natural, least(font()), least(SmallerFont(font()))};
}

cfgwin::TabBarLayout TConfigTabBar::Layout(std::vector<int>* tabs) const
{
    std::vector<cfgwin::TabNeeds> needs;
    int exit = -1, connect = -1;
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        if (form_->PageOfTab(i) == cfgwin::PageEsci)
            exit = static_cast<int>(needs.size());
        if (form_->PageOfTab(i) == cfgwin::PageConnect)
            connect = static_cast<int>(needs.size());
        needs.push_back(Needs(i));
        if (tabs)
            tabs->push_back(i);
    }
    const int total = parentWidget() ? parentWidget()->width() : width();
    return cfgwin::LayoutTabBar(needs, exit, connect, total - 4, total);
}

bool TConfigTabBar::CaptionsSmaller() const { return Layout().smaller; }

TConfigTabBar::Caption TConfigTabBar::CaptionOf(int index, const QRect& rect) const
{
    Caption c{font(), false, tabText(index).trimmed()};
    if (const int page = form_->PageOfTab(index); page == cfgwin::PageEsci || page == cfgwin::PageConnect)
        return c;
    // Smaller when the bar does not hold the captions at the window's font
    // (then all of them alike), or when this one reaches its tab's width.
    if (CaptionsSmaller() || QFontMetrics(c.font).horizontalAdvance(c.text) >= rect.width())
        c.font = SmallerFont(c.font);
    // Still too wide: the caption breaks at its blanks onto two lines.
    c.twoLines = QFontMetrics(c.font).horizontalAdvance(c.text) >= rect.width() && c.text.contains(QLatin1Char(' '));
    return c;
}

QSize TConfigTabBar::tabSizeHint(int index) const
{
    std::vector<int> tabs;
    const cfgwin::TabBarLayout layout = Layout(&tabs);
    const auto at = std::find(tabs.begin(), tabs.end(), index);
    if (at == tabs.end())
        return {0, tabHeight_};
    return {std::max(1, layout.widths[static_cast<std::size_t>(at - tabs.begin())]), tabHeight_};
}

QSize TConfigTabBar::minimumTabSizeHint(int index) const { return tabSizeHint(index); }

void TConfigTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
            form_->PageControlDrawTab(painter, VisibleIndex(i), tabRect(i), i == currentIndex());
}
