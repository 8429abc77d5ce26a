// The frames of the pages' builder: a group of rows "caption | control |
// unit", with room between the rows for the range hints.
#include "FormConfigParts.h"
#include "PageWidgets.h"

#include "plat/Shape.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

QHBoxLayout* cfgwin::ButtonWithCaption(QWidget* button, QLabel* caption)
{
    auto* pair = new QHBoxLayout;
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    pair->setSpacing(button->style()->pixelMetric(
        radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, button));
    pair->addWidget(button, 0, Qt::AlignTop);
    pair->addWidget(caption, 1);
    return pair;
}

TFormConfig::Builder::Frame::Frame(Builder* builder, QWidget* box)
    : builder_(builder), box_(box), grid_(new QGridLayout(box))
{
    // Margins and spacings are in pixels; rows sit kRowSpacing apart, with gap rows from roomAbove
    // added between them.
    grid_->setContentsMargins(10, 8, 10, 8);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(cfgwin::kRowSpacing);
    // The caption column takes any extra width, so controls and units keep their natural size.
    grid_->setColumnStretch(0, 1);
}

TFormConfig::Builder::Made TFormConfig::Builder::Frame::Row(const Binding& binding)
{
    const Made m = builder_->Bound(binding, box_);
    // A check box or radio button carries its caption beside it, so its row spans all three
    // columns instead of using the caption column.
    const bool button = std::holds_alternative<Binding::CheckMember>(binding.member) ||
                        std::holds_alternative<Binding::RadioMember>(binding.member);
    if (!button) {
        Row(m.caption, m.control, m.unit);
        return m;
    }
    // The gap goes in first: on a fresh frame the spacer takes row 0, the button row 1, and next_
    // ends at 2.
    roomAbove(m.control);
    if (m.caption) {
        grid_->addLayout(cfgwin::ButtonWithCaption(m.control, m.caption), next_, 0, 1, 3);
    } else {
        grid_->addWidget(m.control, next_, 0, 1, 3);
    }
    ++next_;
    return m;
}

void TFormConfig::Builder::Frame::Row(QWidget* caption, QWidget* control, QWidget* unit)
{
    // Only widgets not already children of the box are reparented.
    for (QWidget* w : {caption, control, unit})
        if (w && w->parentWidget() != box_)
            w->setParent(box_);
    // Two controls one above the other: room between them for the hint of
    // either.
    if (control)
        roomAbove(control);
    if (caption)
        grid_->addWidget(caption, next_, 0, Qt::AlignVCenter);
    if (control)
        grid_->addWidget(control, next_, 1, Qt::AlignLeft | Qt::AlignVCenter);
    if (unit)
        grid_->addWidget(unit, next_, 2, Qt::AlignLeft | Qt::AlignVCenter);
    ++next_;
}

void TFormConfig::Builder::Frame::roomAbove(const QWidget* control)
{
    // The list is null at first and after Line, so the first row after a line gets a TopGap
    // instead of a RowGap.
    if (!controlsAbove_)
        controlsAbove_ = std::make_shared<std::vector<QPointer<const QWidget>>>();
    // The TopGap holds the shared list itself, so it also sees the controls added after it.
    if (controlsAbove_->empty())
        grid_->addItem(builder_->TopGap(controlsAbove_), next_++, 0, 1, 3);
    else
        grid_->addItem(builder_->RowGap(*controlsAbove_, control), next_++, 0, 1, 3);
    controlsAbove_->push_back(control);
}

int TFormConfig::Builder::Frame::HandRow(std::initializer_list<const QWidget*> controls)
{
    for (const QWidget* c : controls) {
        // Only the first control gets a gap row; the others join the list as if they shared its
        // row, so later gaps weigh all of them.
        if (c == *controls.begin())
            roomAbove(c);
        else
            controlsAbove_->push_back(c);
    }
    // The row is reserved here; the caller places the widgets on it.
    return next_++;
}

void TFormConfig::Builder::Frame::Line(QWidget* w, Qt::Alignment align)
{
    if (w->parentWidget() != box_)
        w->setParent(box_);
    grid_->addWidget(w, next_++, 0, 1, 3, align);
    // Starts a new group: the next row gets its own TopGap, and the old list stays with its gaps.
    controlsAbove_.reset();
}

QLabel* TFormConfig::Builder::Frame::Title(const char* name)
{
    QLabel* l = builder_->Note(name, box_);
    cfgwin::Bold(l);
    Line(l);
    return l;
}

TFormConfig::Builder::Frame TFormConfig::Builder::Frame::InnerFrame(const char* shapeName)
{
    // A null shape name is passed on as an empty name.
    plat::Shape* inner = builder_->Shape(shapeName ? shapeName : "", box_);
    Line(inner);
    return Frame(builder_, inner);
}
