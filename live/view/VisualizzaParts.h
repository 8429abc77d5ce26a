#pragma once
// What the files of the live view share: the maker of its controls, its
// colours and the layer that draws the needles over the dials.
#include "FormVisualizza.h"
#include "windowkit/ControlMaker.h"

#include "plat/Colors.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

namespace visualizza {

inline const QColor kGreen = plat::FromTColor(plat::kLime);
inline const QColor kRed = plat::FromTColor(plat::kRed);
inline const QColor kYellow = plat::FromTColor(plat::kYellow);

// The labels, picture buttons and shapes, named and placed by their entries.
const wkit::ControlMaker& Kit();

} // namespace visualizza

// The needles are lines over the dial pictures: a transparent layer above
// every control draws them. A needle that moves repaints its old and its new
// place only, and the dial picture beneath shows through where it was.
class TFormVisualizza::NeedleOverlay : public QWidget {
public:
    explicit NeedleOverlay(QWidget* parent);

    // The dial's needle at value (shown) or none; a circular dial keeps its
    // hub from its first needle on.
    void setNeedle(qz::live::TGaugeDial dial, int value, bool shown, const qz::live::TGaugeLayout& layout);
    std::optional<int> needleAt(qz::live::TGaugeDial dial) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Needle {
        bool Shown = false;
        bool Hub = false;
        int Value = 0;
    };
    std::array<Needle, 4> needles_{};
    qz::live::TGaugeLayout layout_;
};
