/*
 * Gives the numeric and list editors their keyboard chain walk and the decorations that sit beside
 * the box on its parent widget. FindChainControl follows NextControl or PrevControl links, passing
 * through controls that cannot take the focus only when they are links themselves.
 * TEditorDecorations creates an optional background (a shape or a picture) and a unit label on the
 * box's parent and keeps them under the box in the stacking order. The editor forwards its
 * geometry, rescale, parent and visibility changes to it. BoxGeometryChanged records what each
 * follow-up moved, so that BoxScaled can undo it, and TDifferingMark paints its mark over the box
 * and manages the box's tool tip.
 */
#include "EditorParts.h"

#include "plat/Colors.h"

#include <QPainter>
#include <QPalette>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <set>

namespace complib {

bool CanTakeFocus(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled();
}

QWidget* FindChainControl(const TFocusChainLink* start, bool forward)
{
    // The set holds every control the walk has reached, the start included, so a loop ends with
    // null: start A, next B disabled, B's next A finds A already in the set.
    std::set<const void*> visited;
    if (auto* self = dynamic_cast<const QWidget*>(start))
        visited.insert(self);
    const TFocusChainLink* link = start;
    while (link) {
        QWidget* c = forward ? link->NextControl() : link->PrevControl();
        if (!c || !visited.insert(c).second)
            return nullptr;
        if (CanTakeFocus(c))
            return c;
        link = dynamic_cast<const TFocusChainLink*>(c);
    }
    return nullptr;
}

} // namespace complib

using complib::TEditorDecorations;

TBackShape::TBackShape(QWidget* parent) : plat::Shape(parent)
{
    setObjectName(QStringLiteral("BackShape"));
    setKind(Kind::RoundRect);
    const QColor c = plat::FromTColor(TEditorDecorations::kShapeColor);
    setPen(QPen(c, 1));
    setBrush(c);
}

TBackImage::TBackImage(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("BackImage"));
}

TUnitLabel::TUnitLabel(QWidget* parent, Qt::Alignment alignment) : QLabel(parent)
{
    setObjectName(QStringLiteral("UnitLabel"));
    setAlignment(alignment);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, plat::FromTColor(TEditorDecorations::kLabelColor));
    setPalette(pal);
    adjustSize();
}

void TUnitLabel::setText(const QString& text)
{
    QLabel::setText(text);
    adjustSize();
}

namespace complib {

TEditorDecorations::TEditorDecorations(QWidget* box, Qt::Alignment unitLabelAlignment)
    : box_(box), labelAlignment_(unitLabelAlignment)
{
}

TEditorDecorations::~TEditorDecorations()
{
    // QPointer::data is null once the widget has been destroyed elsewhere, for instance with its
    // parent, and deleting null does nothing.
    delete shape_.data();
    delete image_.data();
    delete label_.data();
}

QWidget* TEditorDecorations::background() const
{
    if (shape_)
        return shape_;
    return image_;
}

void TEditorDecorations::destroyBackground()
{
    delete shape_.data();
    delete image_.data();
}

void TEditorDecorations::SetSkinStyle(TSkinStyle style)
{
    style_ = style;
    destroyBackground();
    if (style == asNone)
        return;
    // While no background exists this call only moves the label and records settled_, so
    // placeBackground below sizes the new background from scratch.
    BoxGeometryChanged(); // bring the unit label up to date first
    QWidget* w = nullptr;
    if (style == asShape)
        w = shape_ = new TBackShape(box_->parentWidget());
    else
        w = image_ = new TBackImage(box_->parentWidget());
    placeBackground();
    restack();
    // A child created on a parent that is already shown stays hidden until shown, so the new
    // widget is given the box's visibility here.
    mirrorVisibility(w);
    w->update();
}

void TEditorDecorations::SetUseUnitLabel(bool use)
{
    useLabel_ = use;
    delete label_.data();
    if (!use)
        return;
    BoxGeometryChanged(); // bring the frame up to date first
    label_ = new TUnitLabel(box_->parentWidget(), labelAlignment_);
    placeLabel();
    restack();
    mirrorVisibility(label_);
}

void TEditorDecorations::placeBackground()
{
    QWidget* bg = background();
    if (!bg)
        return;
    const QRect b = box_->geometry();
    // With a label the frame spans the box, the 10-pixel gap, the label and a margin: box 80 wide,
    // label 30 gives 80 + 30 + 24 = 134; without a label 80 + 4 = 84, a 2-pixel border each side.
    const int width = label_ ? b.width() + label_->width() + 24 : b.width() + 4;
    bg->setGeometry(b.x() - 2, b.y() - 2, width, b.height() + 4);
    settled_ = b;
}

void TEditorDecorations::placeLabel()
{
    if (!label_)
        return;
    const QRect b = box_->geometry();
    // The label starts 10 pixels right of the box, centred vertically: box at y 100, height 24,
    // label height 16 gives y 104.
    label_->move(b.x() + b.width() + 10, b.y() + (b.height() - label_->height()) / 2);
    settled_ = b;
}

void TEditorDecorations::centreLabel()
{
    if (!label_)
        return;
    const QRect b = box_->geometry();
    label_->move(label_->x(), b.y() + (b.height() - label_->height()) / 2);
}

void TEditorDecorations::BoxGeometryChanged()
{
    const QRect b = box_->geometry();
    // An unchanged geometry leaves last_ untouched, so a repeated notification does not wipe the
    // record BoxScaled may need.
    if (b == settled_)
        return;
    FollowUp f;
    f.valid = true;
    f.boxBefore = settled_;
    f.boxAfter = b;
    if (QWidget* bg = background()) {
        f.backgroundBefore = bg->geometry();
        // The background keeps its width beyond the box (the label area) and changes by the box's
        // width change: background 134, box from 80 to 100 gives 154.
        bg->setGeometry(b.x() - 2, b.y() - 2, bg->width() + b.width() - settled_.width(),
                        b.height() + 4);
        f.backgroundAfter = bg->geometry();
    }
    if (label_) {
        f.labelBefore = label_->pos();
        label_->move(b.x() + b.width() + 10, b.y() + (b.height() - label_->height()) / 2);
        f.labelAfter = label_->pos();
    }
    last_ = f;
    settled_ = b;
}

namespace {

// after is before scaled by num / den, give or take the rounding.
bool looksScaled(const QRect& before, const QRect& after, long long num, long long den)
{
    const double k = static_cast<double>(num) / static_cast<double>(den);
    // A scaled coordinate may be off by up to 1.5 pixels from rounding: x 10 scaled by 3/2 accepts
    // 14, 15 or 16.
    auto near = [k](int b, int a) { return std::fabs(a - b * k) <= 1.5; };
    return near(before.x(), after.x()) && near(before.y(), after.y()) &&
           near(before.width(), after.width()) && near(before.height(), after.height());
}

} // namespace

void TEditorDecorations::BoxScaled(long long num, long long den)
{
    const QRect b = box_->geometry();
    // The rescale reaches the decorations before the box; when the box's
    // move then ran its follow-up, that moved the already scaled decorations
    // a second time.
    if (last_.valid && num != den && last_.boxAfter == b && looksScaled(last_.boxBefore, b, num, den)) {
        QWidget* bg = background();
        // Each decoration is put back only while it still sits where the follow-up left it; one
        // moved again since keeps its place.
        if (bg && bg->geometry() == last_.backgroundAfter)
            bg->setGeometry(last_.backgroundBefore);
        if (label_ && label_->pos() == last_.labelAfter)
            label_->move(last_.labelBefore);
    }
    // The record is spent either way, so no follow-up is undone twice.
    last_ = FollowUp();
    if (QWidget* bg = background())
        bg->resize(bg->width(), b.height() + 4);
    centreLabel();
    settled_ = b;
}

void TEditorDecorations::BoxParentChanged()
{
    QWidget* parent = box_->parentWidget();
    for (QWidget* w : {static_cast<QWidget*>(shape_.data()), static_cast<QWidget*>(image_.data()),
                       static_cast<QWidget*>(label_.data())}) {
        if (!w)
            continue;
        // setParent hides the widget, so mirrorVisibility must run after it to show it again
        // beside a shown box.
        w->setParent(parent);
        mirrorVisibility(w);
    }
    restack();
}

void TEditorDecorations::BoxVisibilityChanged()
{
    for (QWidget* w : {static_cast<QWidget*>(shape_.data()), static_cast<QWidget*>(image_.data()),
                       static_cast<QWidget*>(label_.data())})
        if (w)
            mirrorVisibility(w);
}

void TEditorDecorations::mirrorVisibility(QWidget* w) const
{
    // A decoration without a parent would become a window of its own.
    if (!w->parentWidget() || !box_->testAttribute(Qt::WA_WState_ExplicitShowHide))
        return;
    // isHidden reflects the box's own show or hide, not its ancestors', so the decorations follow
    // the box even while its page is hidden.
    w->setVisible(!box_->isHidden());
}

void TEditorDecorations::restack()
{
    if (!box_->parentWidget())
        return;
    if (QWidget* bg = background())
        bg->stackUnder(box_);
    if (label_)
        label_->stackUnder(box_);
}

void TDifferingMark::Set(const QString& hint)
{
    if (hint == hint_)
        return;
    // The tool tip is the mark's while it shows its hint; one the box got
    // from elsewhere meanwhile is left alone.
    if (!hint.isEmpty() || box_->toolTip() == hint_)
        box_->setToolTip(hint);
    hint_ = hint;
    box_->update();
}

void TDifferingMark::Paint() const
{
    if (!On())
        return;
    QPainter p(box_);
    const QColor c = plat::FromTColor(kColor);
    QColor tint = c;
    tint.setAlpha(70);
    const QRect r = box_->rect();
    p.fillRect(r, tint);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const int w = kFrameWidth;
    // The sides are filled bands of kFrameWidth inside the box: for r 0,0 100x24 and width 2 the
    // bottom band covers y 22 and 23, as bottom() is height - 1.
    for (const QRect& side :
         {QRect(r.left(), r.top(), r.width(), w), QRect(r.left(), r.bottom() - w + 1, r.width(), w),
          QRect(r.left(), r.top(), w, r.height()), QRect(r.right() - w + 1, r.top(), w, r.height())})
        p.drawRect(side);
    // A corner flag, seen also where the frame is small on the screen.
    const int flag = std::max(6, r.height() / 2);
    const QPoint corner = r.topRight();
    p.drawPolygon(QPolygon({corner, corner - QPoint(flag, 0), corner + QPoint(0, flag)}));
    // The focus stays seen: a line of the focus colour inside the frame.
    if (box_->hasFocus()) {
        p.setPen(QPen(box_->palette().color(QPalette::Highlight), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(w, w, -w - 1, -w - 1));
    }
}

} // namespace complib
