// TFormVisualizza: the needles of the dials, drawn by a transparent layer
// above every control.
#include "VisualizzaParts.h"

#include "plat/Colors.h"
#include "plat/PictureButton.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

using qz::live::TGaugeDial;

// The needles and the hubs are drawn in the system colour of a window's field, converted on each
// paint.
constexpr std::uint32_t kWindowColour = plat::kSystemWindow;

} // namespace

TFormVisualizza::NeedleOverlay::NeedleOverlay(QWidget* parent) : QWidget(parent)
{
    // The overlay covers the whole form, so clicks must pass through it to the controls beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No background is filled: only what paintEvent draws covers the dial pictures below.
    setAttribute(Qt::WA_NoSystemBackground);
}

void TFormVisualizza::NeedleOverlay::setNeedle(TGaugeDial dial, int value, bool shown,
                                               const qz::live::TGaugeLayout& layout)
{
    // A moved or resized dial picture changes every needle's place, so a new layout repaints the
    // whole overlay.
    if (!(layout_ == layout)) {
        layout_ = layout;
        update();
    }
    Needle& n = needles_[static_cast<std::size_t>(dial)];
    // Every dial but InjectorSize gets a hub drawn while its needle is hidden.
    const bool hub = dial != TGaugeDial::InjectorSize;
    // Nothing is repainted when the visibility, the hub flag and, for a shown needle, the value
    // are unchanged. For a hidden needle the value passed is ignored.
    if (n.Shown == shown && (!shown || n.Value == value) && n.Hub == hub)
        return;
    // The region joins the old needle's area (from the stored value) with the new needle's area,
    // or with the hub's area when hiding. Only these pixels repaint.
    QRegion dirty;
    if (n.Shown)
        dirty += qz::live::GaugeNeedleArea(layout_, dial, n.Value);
    if (shown)
        dirty += qz::live::GaugeNeedleArea(layout_, dial, value);
    else
        dirty += qz::live::GaugeHubArea(layout_, dial);
    n.Shown = shown;
    // Hiding keeps the last value. needleAt does not report it, and it is not used to erase,
    // because Shown is then false.
    n.Value = shown ? value : n.Value;
    n.Hub = hub;
    update(dirty);
}

std::optional<int> TFormVisualizza::NeedleOverlay::needleAt(TGaugeDial dial) const
{
    const Needle& n = needles_[static_cast<std::size_t>(dial)];
    // A hidden needle gives an empty optional.
    return n.Shown ? std::optional<int>(n.Value) : std::nullopt;
}

void TFormVisualizza::NeedleOverlay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Every shown needle is painted in full, but the clip limits the painting to the pixels being
    // refreshed.
    painter.setClipRegion(event->region());
    const QColor window = plat::FromTColor(kWindowColour);
    // The index i is the dial's TGaugeDial value, with the same cast as in setNeedle.
    for (std::size_t i = 0; i < needles_.size(); ++i) {
        const auto dial = static_cast<TGaugeDial>(i);
        const Needle& n = needles_[i];
        if (n.Shown)
            qz::live::DrawGaugeNeedle(painter, layout_, dial, n.Value, window);
        else if (n.Hub)
            qz::live::DrawGaugeHub(painter, layout_, dial, window);
    }
}

// ---------------------------------------------------------------------------
// Needles

qz::live::TGaugeLayout TFormVisualizza::gaugeLayout() const
{
    // setNeedle compares this layout on every call and repaints everything when it differs.
    return {ImageGiri->geometry(), ImageTempRid->geometry(), ImageTempGas->geometry(), ImageIniettori->geometry()};
}

std::optional<int> TFormVisualizza::NeedleAt(TGaugeDial dial) const { return overlay_->needleAt(dial); }

void TFormVisualizza::DrawGaugeNeedle(TGaugeDial dial, int value, bool draw)
{
    // This keeps the overlay covering the whole form after a resize, so it stays above every
    // control.
    if (overlay_->geometry() != rect())
        overlay_->setGeometry(rect());
    // Erasing takes the needle away; the dial is never painted over.
    overlay_->setNeedle(dial, value, draw, gaugeLayout());
}

void TFormVisualizza::redrawNeedle(TGaugeDial dial, int previous, int current)
{
    // The erase clears the area of the overlay's stored value, not of previous. The show that
    // follows then paints the new needle.
    DrawGaugeNeedle(dial, previous, false);
    DrawGaugeNeedle(dial, current, true);
}
