// Every page of the configuration window as the screen shows it, for every
// ECU type on which some page shows (PageTypes.h), in Italian and English,
// on the screen this binary runs on (QZ_TEST_SCREEN): what the user needs is
// inside its frame and the window, the range hint of an editor hides
// nothing, check boxes and radio buttons stand apart from their captions and
// look alike, the tab captions are drawn alike, every grid shows all its
// columns and their texts whole, the live bar closes up over a hidden
// reading and the cut-off group's rows stand evenly.
#include "PageRig.h"
#include "PageTypes.h"
#include "complib/language/LanguageLibrary.h"
#include "complib/translator/Translator.h"
#include "config/window/ConfigTabBar.h"
#include "config/window/FormConfigParts.h"
#include "config/window/PageWidgets.h"
#include "config/window/PanelBarra.h"

#include "complib/editors/NumericEdit.h"
#include "config/mapk/DrawGridK.h"
#include "config/tables/CorrectionGrid.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextItem>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <sstream>

namespace {

struct Setting {
    int type;
    int language; // 0 Italian, 1 English
    // What the ECU holds beyond its type's defaults (simulator profile keys),
    // and the word it adds to the test's name.
    const char* profile = "";
    const char* name = "";
};

void PrintTo(const Setting& s, std::ostream* os)
{
    *os << "type " << s.type << (*s.name ? " " : "") << s.name << ", language " << s.language;
}

std::string settingName(const testing::TestParamInfo<Setting>& info)
{
    return "Type" + std::to_string(info.param.type) + info.param.name +
           (info.param.language == 0 ? "Italian" : "English");
}

// Injection type 7 (eight slots in use), every slot with a petrol cylinder
// and a pair of gas injectors ("A+C", "G+H", ...), the advanced sequence on
// (bit 0x20 of the first option word; two banks, as type 31 has).
constexpr const char* kAdvancedSequence = "set=0x34:7;set=0x0d:1,2,3,4,5,6,7,0,5,192,12,3,48,129,10,80;set=0x03:1072,1";

std::string describe(const QRect& r)
{
    std::ostringstream out;
    out << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
    return out.str();
}

std::string nameOf(const QWidget* w)
{
    const QString name = w->objectName();
    return (name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name).toStdString();
}

// Widgets whose children are their own parts, not controls of the page.
bool isComposite(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLabel*>(w);
}

// What a control shows, in the coordinates of `in`: a label its text, any
// other control its whole face.
QRect shownRect(const QWidget* w, const QWidget* in)
{
    QRect face = w->rect();
    if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) {
        const QRect contents = label->contentsRect();
        const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        face = label->fontMetrics().boundingRect(contents, flags, label->text()) & contents;
    }
    return QRect(w->mapTo(in, face.topLeft()), face.size());
}

// The visible controls under root (composites counted whole), in root's
// coordinates.
void collectControls(QWidget* root, QWidget* w, std::vector<std::pair<QWidget*, QRect>>& out)
{
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || !c->isVisible())
            continue;
        const bool container = !isComposite(c) && !c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
        if (container)
            collectControls(root, c, out);
        else
            out.emplace_back(c, shownRect(c, root));
    }
}

class GeometryTest : public pagetest::PageRig, public testing::WithParamInterface<Setting> {
protected:
    GeometryTest()
        : PageRig(rig::Options{.profile = "type=" + std::to_string(GetParam().type) + ";warmup=1;" + GetParam().profile,
                               .languageLibrary = false})
    {}

    void SetUp() override
    {
        // The language library the program loads, with its languages.
        ASSERT_NO_FATAL_FAILURE(pagetest::UseProgramLanguages(r, GetParam().language));
        // Full screen, as the program shows it.
        openAsTheProgram(cfgwin::PageConfigurazione);
        screen = QGuiApplication::primaryScreen()->geometry();
    }

    // The pages the user can open, each made the active one and laid out.
    std::vector<int> pages() const
    {
        std::vector<int> out;
        for (int p = 0; p < cfgwin::kPageCount; ++p)
            if (w->PageTabVisible(p) && p != cfgwin::PageDiagnosi && p != cfgwin::PageEsci && p != cfgwin::PageConnect)
                out.push_back(p);
        return out;
    }
    // The page as the user first sees it: laid out for what its loading
    // showed and hid.
    void show(int page)
    {
        w->SetActivePage(page, true);
        // With the live values the page shows while the engine runs on gas
        // (the simulated engine switches over after its warm-up second).
        for (int i = 0; i < 3; ++i) {
            r.clock.advance(1000);
            w->TimerDatiTimer();
        }
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    QRect screen;
};

// Whatever is outside its parent's rectangle is cut off: every visible
// widget under w lies inside the widget it stands on.
void expectInsideParents(const QWidget* w, const std::string& path)
{
    for (const QObject* o : w->children()) {
        const auto* c = qobject_cast<const QWidget*>(o);
        if (!c || c->isWindow() || !c->isVisible())
            continue;
        const std::string name = path + "/" + nameOf(c);
        EXPECT_TRUE(w->rect().contains(c->geometry()))
            << name << " " << describe(c->geometry()) << " is cut by its parent " << describe(w->rect());
        // Nor squeezed below what it needs to show: a label its whole text,
        // a control its least size.
        if (const auto* label = qobject_cast<const QLabel*>(c); label && !label->text().isEmpty()) {
            const QRect contents = label->contentsRect();
            const QRect text = label->fontMetrics().boundingRect(
                QRect(0, 0, contents.width(), 100000), label->wordWrap() ? Qt::TextWordWrap : 0, label->text());
            EXPECT_TRUE(text.width() <= contents.width() && text.height() <= contents.height() + 1)
                << name << " " << describe(contents) << " cuts its text " << label->text().toStdString() << " "
                << describe(text);
        } else if (isComposite(c)) {
            const QSize least = c->minimumSizeHint();
            EXPECT_TRUE(least.width() <= c->width() && least.height() <= c->height())
                << name << " " << describe(c->geometry()) << " is squeezed below " << least.width() << "x"
                << least.height();
        }
        if (!isComposite(c))
            expectInsideParents(c, name);
    }
}

TEST_P(GeometryTest, EveryControlLiesInsideItsFrameAndEveryFrameInsideTheWindow)
{
    for (const int page : pages()) {
        show(page);
        SCOPED_TRACE(cfgwin::PageName(page));
        // (The offscreen platform keeps the widget's own position stale.)
        EXPECT_EQ(describe(w->windowHandle()->geometry()), describe(screen)) << "the window is not the screen";
        // A window larger than its screen is cut at the screen's edge.
        EXPECT_TRUE(w->width() <= screen.width() && w->height() <= screen.height())
            << "the window " << w->width() << "x" << w->height() << " is larger than the screen " << describe(screen);
        QWidget* sheet = w->Page(page);
        EXPECT_TRUE(w->rect().contains(QRect(sheet->mapTo(w.get(), QPoint(0, 0)), sheet->size())))
            << "the page " << describe(QRect(sheet->mapTo(w.get(), QPoint(0, 0)), sheet->size()))
            << " is cut by the window";
        expectInsideParents(sheet, nameOf(sheet));
    }
}

TEST_P(GeometryTest, TheRangeHintOfEveryEditorCoversNoOtherControl)
{
    for (const int page : pages()) {
        show(page);
        QWidget* sheet = w->Page(page);
        SCOPED_TRACE(cfgwin::PageName(page));
        for (TNumericEdit* e : sheet->findChildren<TNumericEdit*>()) {
            if (!e->isVisible() || !e->isEnabled() || e->isReadOnly())
                continue;
            e->setFocus();
            QCoreApplication::processEvents();

            if (!w->LabelLimite->isVisible())
                continue; // an editor without a hint
            const QRect hint(w->LabelLimite->mapTo(sheet, QPoint(0, 0)), w->LabelLimite->size());
            // The room it keeps clear around itself.
            constexpr int gap = cfgwin::kRangeHintGap;
            const QRect room = hint.adjusted(-gap, -gap, gap, gap);
            std::vector<std::pair<QWidget*, QRect>> controls;
            collectControls(sheet, sheet, controls);
            for (const auto& [c, rect] : controls) {
                if (c == w->LabelLimite || c == e || !rect.intersects(room))
                    continue;
                ADD_FAILURE() << nameOf(e) << "'s hint " << w->LabelLimite->text().toStdString() << " "
                              << describe(hint) << " covers or touches " << nameOf(c) << " " << describe(rect);
            }
            // Whole inside the outline of the group its editor stands in.
            const QWidget* group = cfgwin::GroupOf(e, sheet);
            const QRect inside = cfgwin::InsideOutline(group);
            const QRect groupInside(group->mapTo(sheet, inside.topLeft()), inside.size());
            EXPECT_TRUE(groupInside.contains(room))
                << nameOf(e) << "'s hint " << w->LabelLimite->text().toStdString() << " " << describe(hint)
                << " crosses or touches the outline of " << nameOf(group) << " " << describe(groupInside);
        }
    }
}

// The texts a widget draws, each with the rectangle it takes in the widget:
// a paint device whose engine keeps the texts and draws nothing.
class DrawnTexts : public QPaintDevice {
public:
    struct Text {
        QString text;
        QRectF box;
        // The pictures drawn after it over it (an operating point's dot).
        int coveredBy = 0;
    };

    explicit DrawnTexts(QWidget* w) : size_(w->size()), dpiX_(w->logicalDpiX()), dpiY_(w->logicalDpiY())
    {
        // The widget alone: a control over it (the sequence grid's list) is
        // checked as a control of its own.
        w->render(this, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    }
    const std::vector<Text>& Texts() const { return engine_.texts; }

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / (10 * dpiX_);
        case PdmHeightMM: return size_.height() * 254 / (10 * dpiY_);
        case PdmDpiX:
        case PdmPhysicalDpiX: return dpiX_;
        case PdmDpiY:
        case PdmPhysicalDpiY: return dpiY_;
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform_ = state.transform();
        }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            texts.push_back({item.text(), transform_.mapRect(box), 0});
        }
        void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override
        {
            const QRectF picture = transform_.mapRect(r);
            for (Text& t : texts)
                if (t.box.intersects(picture))
                    ++t.coveredBy;
        }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        Type type() const override { return QPaintEngine::User; }

        std::vector<Text> texts;

    private:
        QTransform transform_;
    };

    QSize size_;
    int dpiX_;
    int dpiY_;
    mutable Engine engine_;
};

// A grid as the checks see it: the widget it draws its cells on, the cells'
// rectangles there, and the controls placed over its cells.
struct GridCells {
    QWidget* surface = nullptr;
    int rows = 0;
    int columns = 0;
    std::function<QRect(int column, int row)> cell;
};

std::optional<GridCells> gridCellsOf(QWidget* w)
{
    if (auto* t = qobject_cast<QTableWidget*>(w))
        return GridCells{t->viewport(), t->rowCount(), t->columnCount(),
                         [t](int c, int r) { return t->visualRect(t->model()->index(r, c)); }};
    if (auto* g = qobject_cast<TCorrectionGrid*>(w))
        return GridCells{g, g->RowCount(), g->ColCount(), [g](int c, int r) { return g->CellRect(c, r); }};
    if (auto* g = qobject_cast<DrawGridK*>(w))
        return GridCells{g, g->RowCount(), g->ColCount(), [g](int c, int r) { return g->CellRect(c, r); }};
    return std::nullopt;
}

// Every column of every grid the page shows lies inside the part of the grid
// that the user sees, and every text a cell shows stands whole in its cell,
// a pixel clear of its sides (a text cut, shortened with an ellipsis or
// running into the next cell fails) and under no picture (the operating
// point goes under the value it stands on); a list over a cell shows its
// items whole.
TEST_P(GeometryTest, EveryGridShowsAllItsColumnsAndTheirTextsWhole)
{
    for (const int page : pages()) {
        show(page);
        SCOPED_TRACE(cfgwin::PageName(page));
        for (QWidget* widget : w->Page(page)->findChildren<QWidget*>()) {
            const auto grid = widget->isVisible() ? gridCellsOf(widget) : std::nullopt;
            if (!grid)
                continue;
            const std::string name = nameOf(widget);
            const QRect seen = grid->surface->rect();
            for (int c = 0; c < grid->columns; ++c) {
                const QRect first = grid->cell(c, 0);
                const QRect last = grid->cell(c, grid->rows - 1);
                const QRect column(first.topLeft(), last.bottomRight());
                EXPECT_TRUE(seen.contains(column)) << name << "'s column " << c << " " << describe(column)
                                                   << " lies outside what it shows " << describe(seen);
            }
            const DrawnTexts drawn(grid->surface);
            for (const auto& [text, box, coveredBy] : drawn.Texts()) {
                if (text.trimmed().isEmpty())
                    continue;
                EXPECT_FALSE(text.contains(QChar(0x2026))) << name << " shortens a text to " << text.toStdString();
                EXPECT_EQ(coveredBy, 0) << name << " draws a picture over its text " << text.toStdString();
                const QPointF centre = box.center();
                QRect cell;
                for (int r = 0; r < grid->rows && cell.isNull(); ++r)
                    for (int c = 0; c < grid->columns && cell.isNull(); ++c)
                        if (grid->cell(c, r).contains(centre.toPoint()))
                            cell = grid->cell(c, r);
                if (cell.isNull()) {
                    ADD_FAILURE() << name << " draws " << text.toStdString() << " outside its cells";
                    continue;
                }
                const QRectF room = QRectF(cell).adjusted(1, 0, -1, 0);
                EXPECT_TRUE(box.left() >= room.left() && box.right() <= room.right() && box.top() >= room.top() - 0.5 &&
                            box.bottom() <= room.bottom() + 0.5)
                    << name << "'s text " << text.toStdString() << " (" << box.left() << "," << box.top() << " "
                    << box.width() << "x" << box.height() << ") is not whole in its cell " << describe(cell);
            }
            // (A list's size hint is what shows its longest item whole.)
            for (QWidget* over : grid->surface->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!over->isVisible())
                    continue;
                const QSize needs = over->sizeHint();
                EXPECT_TRUE(needs.width() <= over->width() && needs.height() <= over->height())
                    << name << "'s " << nameOf(over) << " " << describe(over->geometry()) << " is squeezed below "
                    << needs.width() << "x" << needs.height();
            }
        }
    }
}

// The editors and lists of a group's rows start at one left edge, those of
// a frame inside the group (rows that show and hide together) included.
void collectColumnControls(const QGridLayout* grid, std::vector<QWidget*>& out)
{
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QWidget* w = grid->itemAt(i)->widget();
        if (!w || !w->isVisible())
            continue;
        if (column == 1 && columnSpan == 1 && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
            out.push_back(w);
        // A frame across the group without an outline of its own; a line of
        // its own (a box layout) puts its editors in the group's column too.
        else if (column == 0 && columnSpan == 3 && w->layout() && w->layout()->contentsMargins().isNull()) {
            if (const auto* inner = qobject_cast<QGridLayout*>(w->layout()))
                collectColumnControls(inner, out);
            else
                for (int j = 0; j < w->layout()->count(); ++j)
                    if (QWidget* c = w->layout()->itemAt(j)->widget();
                        c && c->isVisible() && (qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c)))
                        out.push_back(c);
        }
    }
}

TEST_P(GeometryTest, TheControlsOfAGroupStandInOneColumn)
{
    for (const int page : pages()) {
        show(page);
        SCOPED_TRACE(cfgwin::PageName(page));
        QWidget* sheet = w->Page(page);
        for (QWidget* frame : sheet->findChildren<QWidget*>()) {
            const auto* grid = qobject_cast<const QGridLayout*>(frame->layout());
            if (!grid || !frame->isVisible() || grid->contentsMargins().isNull())
                continue;
            std::vector<QWidget*> controls;
            collectColumnControls(grid, controls);
            for (QWidget* c : controls)
                EXPECT_EQ(c->mapTo(sheet, QPoint()).x(), controls.front()->mapTo(sheet, QPoint()).x())
                    << nameOf(c) << " does not start where " << nameOf(controls.front()) << " does in "
                    << nameOf(frame);
        }
    }
}

// The live bar's readings stand at its grid's spacing from one another: a
// reading the bank rules hide leaves no hole (the second probe of one bank).
TEST_P(GeometryTest, TheLiveBarLeavesNoHoleWhereAReadingIsHidden)
{
    show(cfgwin::PageConfigurazione);
    const auto* grid = qobject_cast<const QGridLayout*>(w->PanelBarra->layout());
    ASSERT_NE(grid, nullptr);
    std::set<int> shown;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        const QWidget* item = grid->itemAt(i)->widget();
        if (item && item->isVisible())
            shown.insert(column);
    }
    ASSERT_GT(shown.size(), 10u);
    for (auto it = std::next(shown.begin()); it != shown.end(); ++it) {
        const QRect left = grid->cellRect(0, *std::prev(it));
        const QRect right = grid->cellRect(0, *it);
        EXPECT_EQ(right.left() - left.right() - 1, grid->horizontalSpacing())
            << "between the bar's columns " << *std::prev(it) << " " << describe(left) << " and " << *it << " "
            << describe(right);
    }
}

// The rows of the cut-off group stand evenly: the rows of its second part
// keep the room the first part's rows keep between them for their hints.
TEST_P(GeometryTest, TheCutoffGroupsRowsStandEvenly)
{
    show(cfgwin::PageCorrezioni);
    const auto rectOf = [this](const QWidget* c) { return QRect(c->mapTo(w.get(), QPoint()), c->size()); };
    // Each row shown: its caption and its editor.
    std::vector<QRect> rows;
    for (const auto& [caption, editor] :
         {std::pair{"LabelInettateBenzina", "EditIniettateBenzina"},
          std::pair{"LabelSmagrRientroCutoff", "EditSmagrRientroCutoff"},
          std::pair{"LabelNumeroIniettateSmagr", "EditNumeroIniettateSmagr"},
          std::pair{"LabelGiriCutoff", "EditGiriCutoff"}, std::pair{"LabelTempoCutoff", "EditTempoCutoff"}}) {
        const QWidget* c = w->Control(QString::fromLatin1(caption));
        const QWidget* e = w->Control(QString::fromLatin1(editor));
        ASSERT_TRUE(c && e) << editor;
        if (e->isVisible())
            rows.push_back(rectOf(c).united(rectOf(e)));
    }
    ASSERT_GE(rows.size(), 2u);
    // The room between two rows, where no title stands between them.
    const QWidget* title = w->Control(QStringLiteral("LabelGiriTempoCutoff"));
    std::set<int> gaps;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const int top = rows[i - 1].bottom() + 1;
        const int bottom = rows[i].top();
        if (title && title->isVisible() && rectOf(title).top() >= top && rectOf(title).bottom() < bottom)
            continue;
        gaps.insert(bottom - top);
    }
    EXPECT_EQ(gaps.size(), 1u) << "the group's rows stand " << testing::PrintToString(gaps) << " apart";
}

// A check box or radio button with a caption of its own stands as far from
// it as the style keeps a button's text, and every button looks as the
// others do, on a white panel as on a frame.
TEST_P(GeometryTest, ButtonsStandApartFromTheirCaptionsAndLookAlike)
{
    const QAbstractButton* reference = nullptr;
    for (const int page : pages()) {
        show(page);
        SCOPED_TRACE(cfgwin::PageName(page));
        for (const auto& row : TFormConfig::StandardPages().Bindings(page)) {
            const bool check = std::holds_alternative<TFormConfig::Binding::CheckMember>(row.member);
            const bool radio = std::holds_alternative<TFormConfig::Binding::RadioMember>(row.member);
            if ((!check && !radio) || !row.captionName)
                continue;
            auto* button = w->Control(QString::fromLatin1(row.name));
            auto* caption = w->Control(QString::fromLatin1(row.captionName));
            ASSERT_TRUE(button && caption) << row.name;
            if (!button->isVisible())
                continue;
            const int spacing = button->style()->pixelMetric(
                check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
            const QRect b(button->mapTo(w.get(), QPoint(0, 0)), button->size());
            const QRect c(caption->mapTo(w.get(), QPoint(0, 0)), caption->size());
            EXPECT_GE(c.left() - b.right() - 1, spacing)
                << row.name << " " << describe(b) << " touches " << row.captionName << " " << describe(c);
        }
        for (auto* button : w->Page(page)->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || (!qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button)))
                continue;
            if (!reference)
                reference = button;
            for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::WindowText})
                EXPECT_EQ(button->palette().color(QPalette::Active, role).name().toStdString(),
                          reference->palette().color(QPalette::Active, role).name().toStdString())
                    << nameOf(button) << " is drawn unlike " << nameOf(reference) << " (colour role " << role << ")";
        }
    }
}

// The captions of the lambda probes name their wires on one line.
TEST_P(GeometryTest, TheProbeCaptionsStayOnOneLine)
{
    show(cfgwin::PageSensori);
    for (const char* name : {"LabelTipoSonda1", "LabelTipoSonda2"}) {
        auto* label = qobject_cast<QLabel*>(w->Control(QString::fromLatin1(name)));
        ASSERT_NE(label, nullptr) << name;
        ASSERT_TRUE(label->isVisible()) << name;
        const QFontMetrics fm = label->fontMetrics();
        const QRect text = fm.boundingRect(QRect(0, 0, label->contentsRect().width(), 1000),
                                           label->wordWrap() ? Qt::TextWordWrap : 0, label->text());
        EXPECT_LT(text.height(), 2 * fm.lineSpacing()) << name << " breaks: " << label->text().toStdString();
        EXPECT_LE(text.width(), label->contentsRect().width()) << name << " is cut";
    }
}

// The tab bar fits the window, and every page tab draws its caption in the
// same font as the others, on one line, clear of the tab's edges.
TEST_P(GeometryTest, EveryTabCaptionIsDrawnAlikeOnOneLineClearOfItsEdges)
{
    QTabBar* bar = w->PageControl->tabBar();
    std::set<std::string> fonts;
    for (int page = 0; page < bar->count(); ++page) {
        if (!bar->isTabVisible(page))
            continue;
        const QRect rect = bar->tabRect(page);
        const std::string tab = cfgwin::PageName(w->PageOfTab(page));
        EXPECT_LE(bar->mapTo(w.get(), rect.bottomRight()).x(), w->width() - 1) << tab << " lies past the window";
        if (w->PageOfTab(page) == cfgwin::PageEsci || w->PageOfTab(page) == cfgwin::PageConnect)
            continue;
        const TConfigTabBar::Caption caption = static_cast<TConfigTabBar*>(bar)->CaptionOf(page, rect);
        const QFontMetrics fm(caption.font);
        fonts.insert(caption.font.toString().toStdString());
        EXPECT_FALSE(caption.twoLines) << tab << ": " << caption.text.toStdString() << " breaks";
        // A blank's width clear of either edge.
        EXPECT_GE(rect.width() - fm.horizontalAdvance(caption.text), 2 * fm.horizontalAdvance(QLatin1Char(' ')))
            << tab << ": " << caption.text.toStdString() << " touches its edges, " << rect.width() << " wide";
    }
    EXPECT_EQ(fonts.size(), 1u) << "the captions are drawn in " << fonts.size() << " fonts";
}

// Every ECU type on which a page the user can open shows, in both languages;
// then a one-plug ECU with two banks and the advanced sequence on eight slots.
std::vector<Setting> settings()
{
    std::vector<Setting> out;
    for (int type :
         pagetest::TypesShowingPages([](int page) { return TFormConfig::StandardPages().ClassOf(page) != nullptr; }))
        for (int language : {0, 1})
            out.push_back({type, language});
    for (int language : {0, 1})
        out.push_back({79, language, "banks=2", "TwoBanks"});
    for (int language : {0, 1})
        out.push_back({31, language, kAdvancedSequence, "AdvancedSequence"});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Types, GeometryTest, testing::ValuesIn(settings()), settingName);

} // namespace
