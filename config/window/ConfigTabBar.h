#pragma once
#include "config/layout/ConfigWindowRules.h"

#include <QFont>
#include <QString>
#include <QTabBar>
#include <vector>

class TFormConfig;

// The page control's tab bar: tabs of the window's height, drawn by the
// window, repainted as the mouse moves over them.
class TConfigTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TConfigTabBar(TFormConfig* form);
    void SetTabHeight(int height);
    int TabHeight() const { return tabHeight_; }
    // The index among the visible tabs (-1 for a hidden one).
    int VisibleIndex(int index) const;
    // The width the tab's caption asks for.
    int NaturalWidth(int index) const;
    // What the tab asks for at ease and at the least, at the bar's font and
    // 2 points smaller.
    cfgwin::TabNeeds Needs(int index) const;
    // The widths of the visible tabs (their places among all tabs into
    // `tabs`).
    cfgwin::TabBarLayout Layout(std::vector<int>* tabs = nullptr) const;
    // Whether the captions are drawn 2 points smaller, all alike.
    bool CaptionsSmaller() const;
    static QFont SmallerFont(QFont font);
    // How the tab of a page draws its caption in the tab's rectangle: the
    // font, whether it breaks onto two lines, and the caption without the
    // blanks at its ends.
    struct Caption {
        QFont font;
        bool twoLines = false;
        QString text;
    };
    Caption CaptionOf(int index, const QRect& rect) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    TFormConfig* form_;
    int tabHeight_ = 60;
};
