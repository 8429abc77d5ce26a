/*
 * Loads resource pictures at their stored scale and implements a clickable picture widget. Picture
 * changes go through showPicture, which reloads only when needed. Painting asks shownPicture for a
 * copy fitted to pictureRect and faded to grey when disabled or greyed; that copy is cached until
 * the picture, the pixel size or the grey state changes. The mouse handlers track which buttons
 * are down, so the pressed picture shows while a button is held and clicked fires only for a plain
 * left click released inside.
 */
#include "plat/PictureButton.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace plat {

QString PictureResource(int id)
{
    return QStringLiteral(":/bmp/%1.png").arg(id);
}

QPixmap LoadPicture(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        return {};
    bool ok = false;
    // A missing, unparsable or below-1 ratio leaves the image at ratio 1. With "2", a 64×64 image
    // counts as 32×32 for the layouts.
    const double ratio = image.text(QStringLiteral("dpr")).toDouble(&ok);
    if (ok && ratio >= 1)
        image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(image);
}

PictureButton::PictureButton(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void PictureButton::setPictures(int releasedId, int pressedId)
{
    releasedId_ = releasedId;
    pressedId_ = pressedId;
    // A change made while the button is held shows the new pressed picture at once.
    showPicture(down_ && pressedId_ ? pressedId_ : releasedId_);
}

void PictureButton::setPicturePath(const QString& path)
{
    releasedId_ = pressedId_ = currentId_ = 0;
    current_ = LoadPicture(path);
    updateGeometry();
    update();
}

void PictureButton::showPicture(int id)
{
    // A null current picture is always reloaded, so a missing resource is tried again.
    if (id == currentId_ && !current_.isNull())
        return;
    currentId_ = id;
    current_ = id ? LoadPicture(id) : QPixmap();
    updateGeometry();
    update();
}

QSize PictureButton::sizeHint() const
{
    if (current_.isNull())
        return {0, 0};
    return current_.deviceIndependentSize().toSize();
}

QRect PictureButton::pictureRect() const
{
    if (current_.isNull())
        return {};
    // The proportions are kept: a 32×32 picture in a 100×50 widget becomes 50×50, centred.
    const QSize fitted = current_.deviceIndependentSize().toSize().scaled(size(), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), fitted);
    r.moveCenter(rect().center());
    return r;
}

namespace {

// A disabled picture: grey, and faded halfway into what lies behind it.
QImage fadedToGrey(const QImage& picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const int grey = qGray(c);
            // Lifts the grey a third of the way to white and keeps 45% of the alpha: opaque black
            // becomes grey 85 at alpha 114.
            const int light = grey + (255 - grey) / 3;
            line[x] = qRgba(light, light, light, qAlpha(c) * 45 / 100);
        }
    }
    return image;
}

} // namespace

QPixmap PictureButton::shownPicture() const
{
    if (current_.isNull())
        return {};
    const QRect target = pictureRect();
    const qreal dpr = devicePixelRatioF();
    // Scaled to device pixels: 50×50 at ratio 1.5 gives 75×75, then tagged with the ratio so it is
    // drawn at 50×50.
    const QSize pixels = (QSizeF(target.size()) * dpr).toSize();
    const bool disabled = !isEnabled() || greyed_;
    if (fitted_.isNull() || fittedKey_ != current_.cacheKey() || fittedSize_ != pixels || fittedDisabled_ != disabled) {
        QImage image = current_.toImage().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (disabled)
            image = fadedToGrey(image);
        fitted_ = QPixmap::fromImage(image);
        fitted_.setDevicePixelRatio(dpr);
        fittedKey_ = current_.cacheKey();
        fittedSize_ = pixels;
        fittedDisabled_ = disabled;
    }
    return fitted_;
}

void PictureButton::setGreyed(bool greyed)
{
    if (greyed_ == greyed)
        return;
    greyed_ = greyed;
    update();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    if (current_.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(pictureRect().topLeft(), shownPicture());
}

void PictureButton::mousePressEvent(QMouseEvent* e)
{
    down_ = true;
    if (e->button() == Qt::LeftButton) {
        leftDown_ = true;
        afterDoubleClick_ = false;
    }
    if (pressedId_)
        showPicture(pressedId_);
    emit pressed(e->button());
}

void PictureButton::mouseReleaseEvent(QMouseEvent* e)
{
    // Stays down while another button is still held, which keeps the pressed picture on show.
    down_ = e->buttons() != Qt::NoButton;
    if (!down_)
        showPicture(releasedId_);
    // A click needs the left press to have started on this widget, that press not to be the second
    // one of a double click, and the release to land inside the widget.
    const bool click = e->button() == Qt::LeftButton && leftDown_ && !afterDoubleClick_ &&
                       rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
        leftDown_ = false;
        afterDoubleClick_ = false;
    }
    emit released(e->button());
    if (click)
        emit clicked();
}

void PictureButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click: the pressed picture again, and the
    // release that follows is not another click.
    down_ = true;
    if (pressedId_)
        showPicture(pressedId_);
    if (e->button() == Qt::LeftButton) {
        leftDown_ = true;
        afterDoubleClick_ = true;
        emit doubleClicked();
    }
}

void PictureButton::mouseMoveEvent(QMouseEvent*)
{
    // Mouse tracking is turned on in the constructor, so this fires even with no button held.
    emit hovered();
}

} // namespace plat
