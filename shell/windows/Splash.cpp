/*
 * A frameless, always-on-top splash window with a picture, centred on the owner's screen (or the
 * primary one) and shown fully transparent. FadeIn raises the opacity by 2 at each of 127 steps,
 * 10 ms apart, and lets paint events run between steps. It then sets full opacity, holds for two
 * seconds and closes the window.
 */
#include "Splash.h"

#include "plat/Colors.h"
#include "plat/PictureButton.h"
#include "plat/Services.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

TFormSplash::TFormSplash(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormSplash"));
    setFixedSize(745, 237);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, plat::FromTColor(plat::kWhite));
    setPalette(pal);
    setAutoFillBackground(true);

    SplashImage = new plat::PictureButton(this);
    SplashImage->setObjectName(QStringLiteral("SplashImage"));
    SplashImage->setPicturePath(QStringLiteral(":/bmp/splash.png"));
    SplashImage->setGeometry(40, 24, 662, 184);
    SplashImage->setVisible(true);

    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect r = rect();
        r.moveCenter(screen->geometry().center());
        move(r.topLeft());
    }
    SetAlphaBlendValue(0);
    show();
}

void TFormSplash::SetAlphaBlendValue(int value)
{
    // Values are kept to 0..255; for example, 300 becomes 255.
    alpha_ = std::clamp(value, 0, 255);
    // Qt keeps the opacity in 1/255 steps and truncates; half a step up
    // lands exactly on the value.
    setWindowOpacity((alpha_ + 0.5) / 255.0);
}

void TFormSplash::letPaint()
{
    // User input, socket notifiers and X11 timers stay queued, so only painting and other events
    // run during the fade.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}

void TFormSplash::FadeIn()
{
    activateWindow();
    setFocus();
    // Starting from 0, 127 steps of 2 reach 254, and the call after the loop brings the opacity to
    // 255.
    for (int i = 0; i < 127; ++i) {
        SetAlphaBlendValue(alpha_ + 2);
        letPaint();
        plat::CurrentClock().sleep(10);
    }
    SetAlphaBlendValue(255);
    letPaint();
    plat::CurrentClock().sleep(2000);
    close();
}
