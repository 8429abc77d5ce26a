// The configuration window's sizing and tabs: the window kept on its screen,
// the room its pages' grids take and the drawing of its tabs.
#include "ConfigTabBar.h"
#include "FormConfig.h"
#include "FormConfigParts.h"
#include "PageWidgets.h"

#include "plat/Colors.h"
#include "plat/Controls.h"
#include "plat/PictureButton.h"
#include "plat/ScreenScale.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr int kPictureConnected = 10043;
constexpr int kPictureDisconnected = 10044;

} // namespace

// ---------------------------------------------------------------------------
// Sizing and tabs

bool TFormConfig::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The window's layout has just taken its pages' least sizes.
    if (event->type() == QEvent::LayoutRequest)
        returnToScreen();
    return handled;
}

void TFormConfig::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TFormConfig::FormResize()
{
    if (!PageControl)
        return;
    const int screenHeight = WindowScreenHeight();
    static_cast<TConfigTabBar*>(PageControl->tabBar())->SetTabHeight(cfgwin::TabHeight(screenHeight));
    Page(ActivePage())->update();

    // Every page fits its grids (also when its sheet changes size, for a page
    // that fits with its sheet: eventFilter).
    for (TConfigPage* page : pages_)
        if (page)
            page->Fit();
    returnToScreen();
}

void TFormConfig::returnToScreen()
{
    // A page whose least size grew for a moment (a caption or a live value
    // wider than before its grids were refitted) pushes the window past its
    // screen, and the push takes the window out of full screen; once the
    // grids fit again, the window is full screen again.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s || !isVisible() || width() <= s->size().width())
        return;
    QTimer::singleShot(0, this, [this] {
        QScreen* now = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!now || width() <= now->size().width() || minimumSizeHint().width() > now->size().width())
            return;
        resize(now->size().width(), height());
        setWindowState(windowState() | Qt::WindowFullScreen);
    });
}

// ---------------------------------------------------------------------------
// Shared by the grid fitting of the Correzioni, Temperatura and Variatore
// pages.

int TFormConfig::FramedGridWidth(QWidget* page, bool besideFirstColumn, int pageWidth)
{
    auto* grid = static_cast<QGridLayout*>(page->layout());
    const QMargins margins = grid->contentsMargins();
    // A frame's margins and outline around its grid.
    constexpr int kFrame = 2 * 10 + 2;
    int width = pageWidth - margins.left() - margins.right() - kFrame;
    if (besideFirstColumn) {
        // The groups of the first column's top two rows (not those that
        // reach across the page).
        int left = 0;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            if (column == 0 && columnSpan == 1 && row <= 1)
                left = std::max(left, grid->itemAt(i)->sizeHint().width());
        }
        width -= left + grid->horizontalSpacing();
    }
    return width;
}

int TFormConfig::PageRoomWidth(const QWidget* page) const
{
    // A window on the screen wider than the screen is cut at its edge: its
    // pages have only what the screen shows of them.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const int beyond = s && isVisible() ? width() - s->size().width() : 0;
    return page->width() - std::max(0, beyond);
}

int TFormConfig::WindowScreenHeight() const
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->size().height() : 768;
}

void TFormConfig::PageControlDrawTab(QPainter& painter, int tabIndex, const QRect& rect, bool active)
{
    // tabIndex counts the visible tabs; tab is the tab's place among all.
    auto* bar = static_cast<TConfigTabBar*>(PageControl->tabBar());
    int tab = -1;
    for (int t = 0; t < PageControl->count(); ++t)
        if (bar->VisibleIndex(t) == tabIndex)
            tab = t;
    if (tab < 0)
        return;
    const int page = PageOfTab(tab);
    painter.save();
    painter.setPen(plat::FromTColor(plat::kBlack));
    const cfgwin::TabGroup group = pageTable_->rows[static_cast<std::size_t>(tab)].group;
    if (group != cfgwin::TabGroup::None)
        painter.setBrush(plat::FromTColor(cfgwin::GroupColour(group, active)));
    painter.drawRect(QRect(QPoint(rect.left(), rect.top() + 2), rect.bottomRight()));

    QString caption = PageControl->tabText(tab);
    const TConfigTabBar::Caption drawn = bar->CaptionOf(tab, rect);
    painter.setFont(drawn.font);
    const bool twoLines = drawn.twoLines;
    const QFontMetrics fm(painter.font());
    const int textHeight = fm.height();
    if (page == cfgwin::PageEsci) {
        if (TabEsciTag == 0) {
            const std::u16string padded = cfgwin::PadExitCaption(
                caption.toStdU16String(), rect.left(), PageControl->width(),
                [&fm](const std::u16string& s) { return fm.horizontalAdvance(QString::fromStdU16String(s)); });
            caption = QString::fromStdU16String(padded);
            TabEsciTag = 1;
            PageControl->setTabText(tab, caption);
        }
        // The caption (its padding only widens the tab) centred left of the
        // picture, which stands at the right edge.
        int pictureWidth = 0;
        if (ImageEsci) {
            const QPixmap& pic = ImageEsci->currentPicture();
            const QSize size = pic.deviceIndependentSize().toSize();
            pictureWidth = size.width() + 4;
            painter.drawPixmap(rect.right() - size.width() - 2, rect.top() + (rect.height() - size.height()) / 2, pic);
        }
        const int y = rect.top() + (rect.height() - textHeight) / 6;
        painter.drawText(QRect(rect.left(), y, std::max(0, rect.width() - pictureWidth), textHeight), Qt::AlignHCenter,
                         caption.trimmed());
    } else if (page == cfgwin::PageConnect) {
        ImageConnected->setPicture(Connected() ? kPictureConnected : kPictureDisconnected);
        const QPixmap& pic = ImageConnected->currentPicture();
        const QSize size = pic.deviceIndependentSize().toSize();
        painter.drawPixmap(rect.left() + (rect.width() - size.width()) / 2,
                           rect.top() + (rect.height() - size.height()) / 2, pic);
    } else if (twoLines) {
        const int fy = rect.top() + 2;
        painter.drawText(QRect(rect.left(), fy, rect.width(), textHeight), Qt::AlignHCenter,
                         QStringLiteral("F%1").arg(tabIndex + 1));
        const QString trimmed = drawn.text;
        // The last blank up to the middle, else the first after it.
        int split = trimmed.lastIndexOf(QLatin1Char(' '), trimmed.size() / 2 + 1);
        if (split <= 0)
            split = trimmed.indexOf(QLatin1Char(' '));
        const QRect lines(rect.left(), fy + textHeight, rect.width(), rect.bottom() - fy - textHeight);
        painter.drawText(lines, Qt::AlignHCenter | Qt::AlignVCenter,
                         trimmed.left(split) + QLatin1Char('\n') + trimmed.mid(split + 1));
    } else {
        // Centred without the blanks the texts carry at their ends.
        const int y = rect.top() + (rect.height() - textHeight) * 5 / 6;
        painter.drawText(QRect(rect.left(), y, rect.width(), textHeight), Qt::AlignHCenter, drawn.text);
        const int fy = rect.top() + (rect.height() - textHeight) / 6;
        painter.drawText(QRect(rect.left(), fy, rect.width(), textHeight), Qt::AlignHCenter,
                         QStringLiteral("F%1").arg(tabIndex + 1));
    }
    painter.restore();
}
