#pragma once
// The part the numeric and the list editor share around their decorations:
// the frame or picture and the unit label (TEditorDecorations) follow the
// editor's moves, resizes, parent and visibility changes and the window's
// rescale, and the editor hands out their settings; the mark of a box that
// cannot show the value the ECU holds (TDifferingMark) is painted over the
// box's own face.
#include "EditorParts.h"

#include <QEvent>

namespace complib {

// Box is the editor's Qt class (QLineEdit, QComboBox).
template <class Box>
class TDecoratedEditor : public Box, public plat::Scalable {
public:
    TDecoratedEditor(QWidget* parent, Qt::Alignment unitLabelAlignment)
        : Box(parent), decorations_(this, unitLabelAlignment), differing_(this)
    {}

    TSkinStyle SkinStyle() const { return decorations_.SkinStyle(); }
    void SetSkinStyle(TSkinStyle style) { decorations_.SetSkinStyle(style); }
    TBackShape* BackShape() const { return decorations_.BackShape(); }
    TBackImage* BackImage() const { return decorations_.BackImage(); }
    bool UseUnitLabel() const { return decorations_.UseUnitLabel(); }
    void SetUseUnitLabel(bool use) { decorations_.SetUseUnitLabel(use); }
    TUnitLabel* UnitLabel() const { return decorations_.UnitLabel(); }

    // Marks the box as showing another value than the ECU holds, hint (its
    // tool tip) naming the value held; an empty hint takes the mark away.
    void SetDifferingHint(const QString& hint) { differing_.Set(hint); }
    bool Differing() const { return differing_.On(); }
    QString DifferingHint() const { return differing_.Hint(); }

    // Also shows or hides the decorations.
    void setVisible(bool visible) override
    {
        Box::setVisible(visible);
        decorations_.BoxVisibilityChanged();
    }

    void changeScale(long long num, long long den) override { decorations_.BoxScaled(num, den); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        Box::paintEvent(e);
        differing_.Paint();
    }

    void moveEvent(QMoveEvent* e) override
    {
        Box::moveEvent(e);
        decorations_.BoxGeometryChanged();
    }

    void resizeEvent(QResizeEvent* e) override
    {
        Box::resizeEvent(e);
        decorations_.BoxGeometryChanged();
    }

    bool event(QEvent* e) override
    {
        const bool result = Box::event(e);
        if (e->type() == QEvent::ParentChange)
            decorations_.BoxParentChanged();
        return result;
    }

private:
    TEditorDecorations decorations_;
    TDifferingMark differing_;
};

} // namespace complib
