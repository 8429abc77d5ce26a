/*
 * Checks the platform widgets by what they visibly do: layout colour numbers turned into QColor,
 * the pixels a Shape paints, how a PictureButton answers real mouse events and fits and fades its
 * picture, how an AnimationPlayer steps its frames, and the single-level screen cursor. Pixel
 * checks go through renderOf, which paints a widget alone onto a transparent image, so a pixel
 * left at alpha 0 is one the widget did not paint. The button tests share a fixture that shows the
 * button and waits until it is exposed before any event is sent or the screen is grabbed.
 */
#include "plat/AnimationPlayer.h"
#include "plat/Colors.h"
#include "plat/PictureButton.h"
#include "plat/ScreenCursor.h"
#include "plat/Shape.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace plat;

TEST(Colors, LayoutColourNumbersAreBlueGreenRed)
{
    // The low byte is red and the high byte blue: 2498529 is 0x261FE1, so E1 gives red 225, 1F
    // gives green 31 and 26 gives blue 38.
    const std::pair<std::uint32_t, QColor> cases[] = {
        {2498529, QColor(225, 31, 38)},    {9396256, QColor(32, 96, 143)},
        {14671839, QColor(223, 223, 223)}, {14732184, QColor(152, 203, 224)},
        {0x000000FF, QColor(255, 0, 0)},   {0x00FF0000, QColor(0, 0, 255)},
    };
    for (const auto& [number, colour] : cases)
        EXPECT_EQ(FromTColor(number), colour) << number;
    EXPECT_EQ(FromTColor(0xFF00000F), QApplication::palette().color(QPalette::Button)); // button face
    EXPECT_FALSE(FromTColor(0x1FFFFFFF).isValid()); // "no colour"
}

namespace {

// Renders only the widget and its children, without its window background, onto an image cleared
// to transparent, so alpha 0 marks pixels the widget left untouched.
QImage renderOf(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(Shape, PenOnTheEdgeBrushInsideCornersOfARoundRectLeftOpen)
{
    const QColor pen(32, 96, 143), fill(223, 223, 223);
    Shape shape;
    shape.resize(80, 40);
    // With a 2-pixel pen the outline covers columns 0 and 1, which is why (1,20) is pen colour and
    // (2,20) is already fill.
    shape.setPen(QPen(pen, 2));
    shape.setBrush(fill);

    QImage r = renderOf(shape);
    EXPECT_EQ(r.pixelColor(0, 0), pen);
    EXPECT_EQ(r.pixelColor(79, 39), pen);
    EXPECT_EQ(r.pixelColor(1, 20), pen);
    EXPECT_EQ(r.pixelColor(2, 20), fill);
    EXPECT_EQ(r.pixelColor(40, 20), fill);

    shape.setBrush(Qt::NoBrush); // a frame
    r = renderOf(shape);
    // Without a brush the inside is not painted, so it keeps the 0 alpha of the cleared image.
    EXPECT_EQ(r.pixelColor(40, 20).alpha(), 0);
    EXPECT_EQ(r.pixelColor(0, 20), pen);

    shape.setKind(Shape::Kind::RoundRect);
    shape.setBrush(fill);
    // The expected radius is 4.75 pixels: the corner pixel (0,0) falls outside the curve and stays
    // transparent, while the middle of the top edge at (40,0) still carries the pen.
    EXPECT_DOUBLE_EQ(shape.cornerRadius(), 38.0 / 8);
    r = renderOf(shape);
    EXPECT_EQ(r.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(r.pixelColor(40, 20), fill);
    EXPECT_EQ(r.pixelColor(40, 0).rgb(), pen.rgb());
}

TEST(Shape, AFrameOverAPictureLetsTheClickThrough)
{
    QWidget window;
    window.resize(300, 200);
    auto* picture = new PictureButton(&window);
    picture->setGeometry(50, 50, 150, 120);
    picture->setPictures(10005, 10006);
    auto* frame = new Shape(&window); // created later: on top
    frame->setGeometry(40, 40, 170, 140);
    frame->setBrush(Qt::NoBrush);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(picture, &PictureButton::clicked);
    // through the window, as the window system delivers it
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(125, 110));
    // The point (125,110) lies inside both the frame (40..209, 40..179) and the picture (50..199,
    // 50..169); one click means the brushless frame stacked on top did not take the press.
    EXPECT_EQ(clicks.count(), 1);
}

class PictureButtonTest : public ::testing::Test {
protected:
    // Sizing to the hint and waiting for exposure let the tests send window-level events and grab
    // the screen; if the wait fails, the test body does not run.
    void SetUp() override
    {
        button.setPictures(10005, 10006);
        button.resize(button.sizeHint());
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    }
    PictureButton button;
    QPoint centre() const { return button.rect().center(); }
};

TEST_F(PictureButtonTest, PressShowsThePressedPictureAndReleaseClicks)
{
    EXPECT_EQ(button.sizeHint(), QSize(150, 120)) << "pictures are drawn at twice their layout size";
    QSignalSpy clicks(&button, &PictureButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton, {}, centre());
    // The pressed picture, the second id given, shows only while the button is held down.
    EXPECT_EQ(button.currentId(), 10006);
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, centre());
    EXPECT_EQ(button.currentId(), 10005);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(PictureButtonTest, NoClickForAReleaseOutsideOrAnotherButton)
{
    QSignalSpy clicks(&button, &PictureButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton, {}, centre());
    // Releasing at (400,400), outside the 150x120 button, restores the normal picture but gives no
    // click.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_EQ(button.currentId(), 10005);

    QTest::mousePress(&button, Qt::RightButton, {}, centre());
    EXPECT_EQ(button.currentId(), 10006) << "any button shows the pressed picture";
    QTest::mouseRelease(&button, Qt::RightButton, {}, centre());
    EXPECT_EQ(button.currentId(), 10005);
    // Neither the release outside nor the press and release of the right button produced a click.
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(PictureButtonTest, DoubleClickIsOneClickAndOneDoubleClick)
{
    QSignalSpy clicks(&button, &PictureButton::clicked);
    QSignalSpy doubles(&button, &PictureButton::doubleClicked);
    // Sent to the window handle, so the double click comes through the window system path; the
    // expectation is one clicked plus one doubleClicked, with the normal picture shown afterwards.
    QTest::mouseDClick(button.windowHandle(), Qt::LeftButton, {}, centre());
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(button.currentId(), 10005);
}

TEST_F(PictureButtonTest, HoverAndTag)
{
    QSignalSpy hovers(&button, &PictureButton::hovered);
    QTest::mouseMove(&button, QPoint(10, 10));
    QTest::mouseMove(&button, QPoint(20, 20));
    // At least one, not exactly two: the test does not fix how many hover signals each move
    // produces.
    EXPECT_GE(hovers.count(), 1);
    button.setTag(7);
    EXPECT_EQ(button.tag(), 7);
}

TEST_F(PictureButtonTest, PictureFitsTheWidgetKeepingItsProportions)
{
    button.resize(300, 120);
    // At 300x120 the height holds the 150x120 picture at scale 1, so it is centred: x = (300 -
    // 150) / 2 = 75.
    EXPECT_EQ(button.pictureRect(), QRect(75, 0, 150, 120));
    button.resize(300, 240); // the screen scaling made it twice as large
    EXPECT_EQ(button.pictureRect(), QRect(0, 0, 300, 240));
    // setPicture replaces only the normal picture; the pressed id stays 10006.
    button.setPicture(10007);
    EXPECT_EQ(button.currentId(), 10007);
    EXPECT_EQ(button.pressedId(), 10006);
}

TEST_F(PictureButtonTest, DisabledLooksFadedToGreyAndEnabledLooksAsItsPicture)
{
    // Counts pixels whose red, green and blue are equal as grey and all others as coloured.
    auto colours = [](const QImage& image) {
        int grey = 0, coloured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) ? grey : coloured) += 1;
            }
        return std::pair{grey, coloured};
    };
    // What the screen holds: a change of state repaints without being asked.
    auto onScreen = [&] {
        // The 20 ms wait lets pending paint events run before the window is grabbed from the
        // screen.
        QTest::qWait(20);
        return button.screen()->grabWindow(button.winId()).toImage();
    };
    // grab() renders the widget afresh, so it shows the current look whether or not the screen has
    // been repainted.
    const QImage enabled = button.grab().toImage();
    ASSERT_GT(colours(enabled).second, 0) << "the test picture has colours";
    const QImage enabledOnScreen = onScreen();
    button.setEnabled(false);
    EXPECT_NE(onScreen(), enabledOnScreen) << "the screen kept the enabled look";
    const QImage disabled = button.grab().toImage();
    // When disabled, every pixel is grey and none is coloured.
    EXPECT_EQ(colours(disabled).second, 0);
    EXPECT_NE(disabled, enabled);
    // Lighter overall: it stands back.
    auto lightness = [](const QImage& image) {
        // The sum of qGray over all pixels; a larger sum means a lighter image.
        long long sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        return sum;
    };
    EXPECT_GT(lightness(disabled), lightness(enabled));
    // Enabled again, it paints its picture exactly as before.
    button.setEnabled(true);
    EXPECT_EQ(onScreen(), enabledOnScreen);
    EXPECT_EQ(button.grab().toImage(), enabled);
}

// Greyed (what it shows is not current) it looks as while disabled, yet it
// still clicks.
TEST_F(PictureButtonTest, GreyedLooksAsDisabledAndStillClicks)
{
    const QImage enabled = button.grab().toImage();
    button.setEnabled(false);
    const QImage disabled = button.grab().toImage();
    button.setEnabled(true);
    button.setGreyed(true);
    // Greyed paints exactly the image taken while disabled, so the two states share one look.
    EXPECT_EQ(button.grab().toImage(), disabled);
    QSignalSpy clicks(&button, &PictureButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, centre());
    // Unlike disabled, greyed still turns a press and release into clicked.
    EXPECT_EQ(clicks.count(), 1);
    button.setGreyed(false);
    EXPECT_EQ(button.grab().toImage(), enabled);
}

TEST(Pictures, MissingPictureIsNullAndDrawsNothing)
{
    // Id 10012 has no picture, so LoadPicture gives a null image, and a button given it has a zero
    // size hint and a null picture rectangle.
    EXPECT_TRUE(LoadPicture(10012).isNull());
    PictureButton b;
    b.setPictures(10012, 0);
    EXPECT_EQ(b.sizeHint(), QSize(0, 0));
    EXPECT_TRUE(b.pictureRect().isNull());
}

TEST(AnimationPlayer, PlaysFramesUpToTheLastFrameInALoop)
{
    AnimationPlayer player;
    // An id without an animation fails to open, and play() with nothing open does not start
    // playing.
    EXPECT_FALSE(player.open(12345));
    player.play();
    EXPECT_FALSE(player.isPlaying());

    // Set before open and kept: frames run from 0 to 6 and then wrap to 0.
    player.setLastFrame(6);
    ASSERT_TRUE(player.open(10000));
    EXPECT_EQ(player.frameCount(), 7);
    EXPECT_EQ(player.lastFrame(), 6);
    EXPECT_EQ(player.sizeHint(), QSize(130, 100));
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i) {
        seen.push_back(player.frame());
        player.advance();
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 0}));

    // Lowering the last frame keeps the current one: after the eight advances above it stands at
    // 1, then goes to 2 and wraps to 0.
    player.setLastFrame(2);
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        seen.push_back(player.frame());
        player.advance();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // 40 is beyond the seven-frame strip, so the last frame becomes 6, the strip's last index.
    player.setLastFrame(40);
    EXPECT_EQ(player.lastFrame(), 6) << "clipped to the strip";
}

TEST(AnimationPlayer, TheTimerMovesItWhileEventsAreProcessed)
{
    AnimationPlayer player;
    ASSERT_TRUE(player.open(10000));
    // A 1 ms interval lets the first step arrive well within the 2-second wait, which processes
    // events while it polls.
    player.setInterval(1);
    player.play();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.frame() > 0; }, 2000));
    player.stop();
    const int stoppedAt = player.frame();
    EXPECT_GT(stoppedAt, 0);
    // After stop() the timer no longer advances the frame, so 20 ms of processed events leave it
    // unchanged.
    QTest::qWait(20);
    EXPECT_EQ(player.frame(), stoppedAt) << "stopped on the frame on show";
}

TEST(ScreenCursor, OneLevelNotAStack)
{
    // Setting the same cursor twice does not stack overrides: one Default below removes the
    // override entirely.
    SetScreenCursor(ScreenCursor::Hourglass);
    SetScreenCursor(ScreenCursor::Hourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetScreenCursor(ScreenCursor::AppStart);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_EQ(CurrentScreenCursor(), ScreenCursor::AppStart);
    SetScreenCursor(ScreenCursor::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Default with no override set leaves none.
    SetScreenCursor(ScreenCursor::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        // The scoped cursor shows the hourglass while it exists and leaves no override once the
        // block ends.
        ScopedScreenCursor busy;
        EXPECT_EQ(CurrentScreenCursor(), ScreenCursor::Hourglass);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
