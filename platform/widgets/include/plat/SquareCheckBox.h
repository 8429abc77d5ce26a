#pragma once
// A check box that is the whole square a layout draws for it: its box is
// drawn at the centre, and a click anywhere on the square toggles it, as a
// click on the box itself does.
#include <QCheckBox>

namespace plat {

class SquareCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit SquareCheckBox(QWidget* parent = nullptr);

    // The side of the box drawn at the centre: three fifths of the square's
    // shorter side.
    QRect indicatorRect() const;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace plat
