#pragma once
// Small helpers the pages share: watches that run a function when a widget
// receives one of a few events (a label that opens something on a click or a
// double click, a frame that lays its children out again when it, or what it
// is measured against, moves or is resized), and the looks of panels and
// readings.
#include "plat/Colors.h"
#include "plat/Shape.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QObject>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

namespace cfgwin {

class TEventWatch : public QObject {
public:
    // take: the event goes no further (the function handled it).
    TEventWatch(QWidget* watched, std::initializer_list<QEvent::Type> types, std::function<void()> run,
                bool take = false)
        : QObject(watched), types_(types), run_(std::move(run)), take_(take)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        for (QEvent::Type t : types_) {
            if (event->type() != t)
                continue;
            // Clicks count with the left button only.
            if (auto* mouse = dynamic_cast<QMouseEvent*>(event); mouse && mouse->button() != Qt::LeftButton)
                break;
            run_();
            return take_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<QEvent::Type> types_;
    std::function<void()> run_;
    bool take_;
};

// The usual watches.
inline void OnClick(QWidget* w, std::function<void()> run)
{
    new TEventWatch(w, {QEvent::MouseButtonRelease}, std::move(run), true);
}
inline void OnDoubleClick(QWidget* w, std::function<void()> run)
{
    new TEventWatch(w, {QEvent::MouseButtonDblClick}, std::move(run), true);
}
inline void OnGeometry(QWidget* w, std::function<void()> run)
{
    new TEventWatch(w, {QEvent::Resize, QEvent::Move}, std::move(run));
}

// Hidden or shown without moving what stands around it.
inline void KeepPlace(QWidget* w)
{
    QSizePolicy sp = w->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    w->setSizePolicy(sp);
}

// An editor whose value a new choice's defaults are about to replace: on the
// system's 3D-light grey. Whoever greys it gives it its colour back (the
// lambda reference on the next tick); the emulation levels keep the grey.
inline void MarkDefaultPending(QWidget* editor)
{
    if (!editor)
        return;
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Base, plat::FromTColor(plat::kPaleGrey));
    editor->setPalette(pal);
}

// The outline of the pages' groups (and of the range hint).
inline const QColor kFrameInk = plat::FromTColor(plat::kSlate);

// The group a control stands in: the nearest of its containers under `page`
// that draws an outline (`page` when none does).
inline QWidget* GroupOf(QWidget* control, QWidget* page)
{
    for (QWidget* w = control->parentWidget(); w && w != page; w = w->parentWidget()) {
        if (auto* s = qobject_cast<plat::Shape*>(w); s && s->pen().style() != Qt::NoPen && s->pen().width() > 0)
            return w;
        if (auto* f = qobject_cast<QFrame*>(w); f && f->frameShape() != QFrame::NoFrame && f->frameWidth() > 0)
            return w;
    }
    return page;
}
// What lies inside a group's outline, in its own coordinates.
inline QRect InsideOutline(const QWidget* group)
{
    int outline = 0;
    if (const auto* s = qobject_cast<const plat::Shape*>(group); s && s->pen().style() != Qt::NoPen)
        outline = s->pen().width();
    else if (const auto* f = qobject_cast<const QFrame*>(group); f && f->frameShape() != QFrame::NoFrame)
        outline = f->frameWidth();
    return group->rect().adjusted(outline, outline, -outline, -outline);
}

// Paints a widget's face white under what it draws itself. Its palette
// stays as it is, so that the controls on it look as on any other group.
class TWhiteFace : public QObject {
public:
    explicit TWhiteFace(QWidget* watched) : QObject(watched) { watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            QPainter painter(w);
            painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), plat::FromTColor(plat::kWhite));
        }
        return QObject::eventFilter(watched, event);
    }
};

// A framed white panel, as the pages' groups are.
inline void WhitePanel(QFrame* f)
{
    f->setFrameShape(QFrame::Box);
    new TWhiteFace(f);
}

inline void Bold(QLabel* l)
{
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
}

} // namespace cfgwin
