/*
 * Builds the parts of a file-list dialog (bold captions, rounded frames, a two-column list and a
 * hidden find panel with an animation) and fills the list from a row source. While the rows are
 * being listed, the find panel and an hourglass cursor show. Fill returns the rows it received,
 * and stores each row's file name in FileNameRole on column 0 so a later selection can be traced
 * back to its file. RunKey maps Escape and Enter to cancel and confirm. TakeKeyPress passes key
 * presses to a form's key handler and accepts only the ones it claims.
 */
#include "FileListWindow.h"

#include "plat/AnimationPlayer.h"
#include "plat/Colors.h"
#include "plat/KeyChar.h"
#include "plat/ScreenCursor.h"
#include "plat/Shape.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>

namespace filelist {

namespace {

constexpr std::uint32_t kFill = plat::kLightGrey;
constexpr std::uint32_t kInk = plat::kDarkBlue;
const char* const kFindAnimation = ":/anim/find.png";

} // namespace

// The families are tried in order, so the first installed of the four faces is used; the
// sans-serif hint covers a system with none of them.
QFont Font(int pixels, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("AvantGarde Bk BT"), QStringLiteral("URW Gothic"),
                   QStringLiteral("URW Gothic L"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QLabel* MakeCaption(QWidget* parent, const char* name, const QRect& geometry, Qt::Alignment align, int pixels)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setAlignment(align);
    l->setFont(Font(pixels, true));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, plat::FromTColor(kInk));
    l->setPalette(pal);
    return l;
}

plat::Shape* MakeFrame(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* s = new plat::Shape(parent);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(geometry);
    s->setKind(plat::Shape::Kind::RoundRect);
    s->setBrush(plat::FromTColor(kFill));
    s->setPen(QPen(plat::FromTColor(kInk), 2));
    return s;
}

QTreeWidget* MakeList(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(geometry);
    list->setColumnCount(2);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSortingEnabled(false); // the rows arrive sorted
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setIconSize(QSize(50, 55));
    list->setFont(Font(18, false));
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(true);
    QPalette lp = list->palette();
    // Copying the active highlight colours into the inactive group keeps the selected row looking
    // selected when the list loses focus.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        lp.setColor(QPalette::Inactive, role, lp.color(QPalette::Active, role));
    list->setPalette(lp);
    return list;
}

FindPanel MakeFindPanel(QWidget* parent, const QRect& panel, const QRect& animation)
{
    FindPanel find;
    find.panel = new QFrame(parent);
    find.panel->setObjectName(QStringLiteral("PanelFind"));
    find.panel->setGeometry(panel);
    find.panel->setFrameShape(QFrame::Box);
    find.panel->setAutoFillBackground(true);
    find.animation = new plat::AnimationPlayer(find.panel);
    find.animation->setObjectName(QStringLiteral("AnimateFind"));
    find.animation->setGeometry(animation);
    find.animation->open(QLatin1String(kFindAnimation));
    // The panel starts hidden; Fill shows it only while the rows are being listed.
    find.panel->hide();
    return find;
}

std::vector<TPdfRow> Fill(QTreeWidget* list, const FindPanel& find, const QIcon& icon,
                          const std::function<std::vector<TPdfRow>()>& listRows)
{
    QWidget* window = list->window();
    list->clear();
    plat::SetScreenCursor(plat::ScreenCursor::Hourglass);
    find.panel->show();
    find.panel->raise();
    find.animation->play();
    // repaint paints at once rather than queueing a paint, so the panel and the hourglass are on
    // screen before listRows runs.
    window->repaint();

    std::vector<TPdfRow> rows = listRows();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const TPdfRow& row : rows) {
        auto* item = new QTreeWidgetItem({row.Caption, row.Date});
        item->setIcon(0, icon);
        item->setData(0, FileNameRole, row.FileName);
        items.append(item);
    }
    list->addTopLevelItems(items);

    // The first column takes 70% of the viewport, truncated, and the second takes the rest, so the
    // two always add up to the viewport: 900 pixels give 630 and 270.
    const int client = list->viewport()->width();
    const int first = client * 70 / 100;
    list->setColumnWidth(0, first);
    list->setColumnWidth(1, client - first);

    plat::SetScreenCursor(plat::ScreenCursor::Default);
    find.panel->hide();
    find.animation->stop();
    window->repaint();
    return rows;
}

bool RunKey(int key, const std::function<void()>& confirm, const std::function<void()>& cancel)
{
    switch (key) {
    case plat::kEscape:
        cancel();
        return true;
    case plat::kEnter:
        confirm();
        return true;
    default:
        // Any other key is reported as not handled.
        return false;
    }
}

bool TakeKeyPress(QEvent* event, const std::function<bool(int key)>& formKeyPress)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // KeyCharOf turns the Qt key into the platform key code that the form handlers compare
    // against, such as plat::kEscape and plat::kEnter in RunKey. A key the handler refuses is left
    // unaccepted and false is returned.
    if (!formKeyPress(plat::KeyCharOf(static_cast<QKeyEvent*>(event)->key())))
        return false;
    event->accept();
    return true;
}

} // namespace filelist
