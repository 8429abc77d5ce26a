// The graph's printout: the window's chart with a recording loaded, printed
// through STAMPA into a PDF, and the texts the page holds read back with
// pdftotext (poppler-utils): every axis label, axis title and legend title
// whole, inside the print margins, as tall as their fonts' point sizes and
// clear of each other; the page drawn with pdftoppm: the legend's frame whole,
// its four edges alike, and the curves broken where the recording is.
#include "live/graph/GraficoPrint.h"
#include "live/graph/FormGraficoDrt.h"
#include "tests/support/rig/DataModuleRig.h"

#include "complib/numbers/NumberText.h"
#include "live/acquisition/AcquisitionFormat.h"
#include "plat/ProgramFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A text of the page: words on one baseline with no more than a blank
// between them. Boxes in points from the paper's top left.
struct PdfText {
    QString text;
    QRectF box;
};

struct PdfPage {
    QSizeF size;
    std::vector<PdfText> texts;
};

// The first page's words as pdftotext -bbox gives them, joined into texts.
std::optional<PdfPage> readPdfTexts(const QString& pdf, std::string& error)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                             QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    if (!tool.waitForStarted(10000)) {
        error = "pdftotext cannot be started (Debian package poppler-utils, see tools/install-deps.sh)";
        return std::nullopt;
    }
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        error = "pdftotext failed: " + tool.readAllStandardError().toStdString();
        return std::nullopt;
    }
    PdfPage page;
    std::vector<PdfText> words;
    QXmlStreamReader xml(tool.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        auto at = [&a](const char* name) { return a.value(QLatin1String(name)).toDouble(); };
        if (xml.name() == QLatin1String("page")) {
            page.size = QSizeF(at("width"), at("height"));
        } else if (xml.name() == QLatin1String("word")) {
            const QRectF box(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
            words.push_back({xml.readElementText(), box});
        }
    }
    if (xml.hasError()) {
        error = "pdftotext's output does not read: " + xml.errorString().toStdString();
        return std::nullopt;
    }
    std::sort(words.begin(), words.end(), [](const PdfText& l, const PdfText& r) {
        return l.box.bottom() != r.box.bottom() ? l.box.bottom() < r.box.bottom() : l.box.left() < r.box.left();
    });
    for (const PdfText& w : words) {
        PdfText* last = page.texts.empty() ? nullptr : &page.texts.back();
        if (last && std::abs(last->box.bottom() - w.box.bottom()) < 0.5 &&
            w.box.left() - last->box.right() < 0.6 * w.box.height() && w.box.left() >= last->box.right() - 0.5) {
            last->text += QLatin1Char(' ') + w.text;
            last->box = last->box.united(w.box);
        } else {
            page.texts.push_back(w);
        }
    }
    return page;
}

// The first page drawn by pdftoppm (poppler-utils) at dpi dots to the inch;
// only the dots of crop when it is given.
QImage renderPdf(const QString& pdf, int dpi, std::string& error, const QRect& crop = {})
{
    const QString base = pdf + QStringLiteral(".page");
    QStringList arguments{QStringLiteral("-png"), QStringLiteral("-r"),         QString::number(dpi),
                          QStringLiteral("-f"),   QStringLiteral("1"),          QStringLiteral("-l"),
                          QStringLiteral("1"),    QStringLiteral("-singlefile")};
    if (!crop.isEmpty())
        arguments << QStringLiteral("-x") << QString::number(crop.x()) << QStringLiteral("-y")
                  << QString::number(crop.y()) << QStringLiteral("-W") << QString::number(crop.width())
                  << QStringLiteral("-H") << QString::number(crop.height());
    arguments << pdf << base;
    QProcess tool;
    tool.start(QStringLiteral("pdftoppm"), arguments);
    if (!tool.waitForStarted(10000) || !tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        error = "pdftoppm failed (Debian package poppler-utils): " + tool.readAllStandardError().toStdString();
        return {};
    }
    QImage page(base + QStringLiteral(".png"));
    if (page.isNull())
        error = "pdftoppm wrote no page";
    return page.convertToFormat(QImage::Format_RGB32);
}

// Where the plot lies on the page, in points, from its labels: the time
// labels' middles give the time axis' scale, the value labels' the value
// axis'.
QRectF plotOnPage(const std::vector<std::pair<double, QRectF>>& times,
                  const std::vector<std::pair<double, QRectF>>& values, grafico::AxisRange time,
                  grafico::AxisRange value)
{
    const auto& [t0, first] = times.front();
    const auto& [t1, last] = times.back();
    const double perSecond = (last.center().x() - first.center().x()) / (t1 - t0);
    const auto [low, high] = std::minmax_element(values.begin(), values.end(),
                                                 [](const auto& l, const auto& r) { return l.first < r.first; });
    const double perUnit = (low->second.center().y() - high->second.center().y()) / (high->first - low->first);
    return QRectF(QPointF(first.center().x() + (time.Min - t0) * perSecond,
                          high->second.center().y() - (value.Max - high->first) * perUnit),
                  QPointF(first.center().x() + (time.Max - t0) * perSecond,
                          low->second.center().y() + (low->first - value.Min) * perUnit));
}

// The frame drawn around the legend's titles on the page (dots of page,
// k dots a point): its four edges found from the titles outward, each a
// whole line of dark dots. Empty when an edge is missing or broken.
QRect legendFrame(const QImage& page, const QRectF& titles, double k, std::string& why)
{
    const auto dark = [&page](int x, int y) { return page.rect().contains(x, y) && qGray(page.pixel(x, y)) < 170; };
    // The first dark dot from (x, y) on in steps of (dx, dy); -1: none.
    const auto scan = [&](int x, int y, int dx, int dy) {
        for (; page.rect().contains(x, y); x += dx, y += dy)
            if (dark(x, y))
                return dx != 0 ? x : y;
        return -1;
    };
    const int cx = static_cast<int>(titles.center().x() * k);
    const int bottom = scan(cx, static_cast<int>(titles.bottom() * k) + 1, 0, 1);
    const int top = scan(cx, static_cast<int>(titles.top() * k) - 1, 0, -1);
    const int right = scan(static_cast<int>(titles.right() * k) + 1, static_cast<int>(titles.center().y() * k), 1, 0);
    const int left = top < 0 ? -1 : scan(cx, top + 3, -1, 0);
    if (bottom < 0 || top < 0 || right < 0 || left < 0) {
        why = "an edge of the legend's frame is missing";
        return {};
    }
    // Each edge whole: a dark dot on it, or one dot beside it, all along.
    const auto whole = [&](int x0, int y0, int x1, int y1) {
        int missing = 0;
        for (int x = x0, y = y0; x <= x1 && y <= y1; x += (x1 > x0), y += (y1 > y0)) {
            bool on = false;
            for (int d = -1; d <= 1 && !on; ++d)
                on = x1 > x0 ? dark(x, y + d) : dark(x + d, y);
            missing += on ? 0 : 1;
        }
        return missing == 0;
    };
    if (!whole(left, top, right, top) || !whole(left, bottom, right, bottom) || !whole(left, top, left, bottom) ||
        !whole(right, top, right, bottom)) {
        why = "an edge of the legend's frame is broken";
        return {};
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// How many dots across each edge of a frame is (left, top, right, bottom),
// the fewest and the most at seven places along its middle: counted from the
// first dark dot met coming in from `outside` dots out of the frame's edge
// (frame: around the edges' inner sides, give or take a few dots).
struct EdgeWidth {
    int least = 0;
    int most = 0;
};
std::array<EdgeWidth, 4> frameEdgeWidths(const QImage& page, const QRect& frame, int outside)
{
    const auto dark = [&page](int x, int y) { return page.rect().contains(x, y) && qGray(page.pixel(x, y)) < 128; };
    const auto across = [&](int x, int y, int dx, int dy) {
        for (int i = 0; i < 2 * outside && !dark(x, y); ++i, x += dx, y += dy) {
        }
        int n = 0;
        for (; dark(x, y); x += dx, y += dy)
            ++n;
        return n;
    };
    std::array<EdgeWidth, 4> widths;
    for (std::size_t edge = 0; edge < widths.size(); ++edge) {
        for (int i = 2; i <= 8; ++i) {
            const int y = frame.top() + frame.height() * i / 10;
            const int x = frame.left() + frame.width() * i / 10;
            const int n = edge == 0   ? across(frame.left() - outside, y, 1, 0)
                          : edge == 1 ? across(x, frame.top() - outside, 0, 1)
                          : edge == 2 ? across(frame.right() + outside, y, -1, 0)
                                      : across(x, frame.bottom() + outside, 0, -1);
            EdgeWidth& w = widths[edge];
            w.least = i == 2 ? n : std::min(w.least, n);
            w.most = i == 2 ? n : std::max(w.most, n);
        }
    }
    return widths;
}

// The printer behind the window's STAMPA: one copy, into a PDF.
class PdfChartPrinter final : public grafico::ChartPrinter {
public:
    explicit PdfChartPrinter(QPrinter& printer) : printer_(printer) {}
    int ChooseCopies(QWidget*) override { return 1; }
    void PrintOnce(QCustomPlot* chart) override { grafico::PrintChart(printer_, *chart); }

private:
    QPrinter& printer_;
};

class GraficoPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        plat::SetProgramFolder(folder.path());
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Acquisition")));
        r.dm().EcuInfo.EcuType = 30;
        r.dm().SetPollItem(1);
        if (r.dm().TimerIO)
            r.dm().TimerIO->stop();
        r.connectEcu();
    }

    void TearDown() override { plat::SetProgramFolder(QString()); }

    // A one-bank recording of 30 s, a line every 100 ms, every curve moving;
    // with a hole, no lines after 10 s until 20 s.
    QString writeRecording(bool hole = false) const
    {
        const QString name = folder.path() + (hole ? QStringLiteral("/hole.txt") : QStringLiteral("/run.txt"));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        QByteArray text = qz::live::AcquisitionHeader(1, "stamp");
        for (int i = 0; i <= 300; ++i) {
            if (hole && i > 100 && i < 200)
                continue;
            const double wave = std::sin(i * 0.1);
            qz::live::TAcquisitionSample s;
            s.Rpm = 2500 + static_cast<int>(1500 * wave);
            s.Lambda1Volts = 0.45 + 0.4 * wave;
            s.GasMs1 = 6 + 2 * wave;
            s.PetrolMs1 = 5 + 2 * wave;
            s.GasPressureHundredths = 110 + static_cast<int>(20 * wave);
            s.MapPressureHundredths = 50 + static_cast<int>(30 * wave);
            s.ReducerTempC = 60 + i / 30;
            s.GasTempC = 30 + i / 60;
            text += qz::live::AcquisitionDataLine(static_cast<std::uint32_t>(100 * i), s, 1);
        }
        f.write(text);
        return name;
    }

    QTemporaryDir folder;
    rig::DataModuleRig r{{.profile = "type=30", .languageLibrary = false}};
};

// The fonts the chart draws its texts in: its axes', its legend's and its
// legend entries', each with its selected one; one line, to compare.
std::string chartFonts(const QCustomPlot& chart)
{
    QList<QFont> fonts;
    for (const QCPAxisRect* rect : chart.axisRects())
        for (const QCPAxis* axis : rect->axes())
            fonts << axis->tickLabelFont() << axis->selectedTickLabelFont() << axis->labelFont()
                  << axis->selectedLabelFont();
    fonts << chart.legend->font() << chart.legend->selectedFont();
    for (int i = 0; i < chart.legend->itemCount(); ++i)
        fonts << chart.legend->item(i)->font() << chart.legend->item(i)->selectedFont();
    QStringList text;
    for (const QFont& f : fonts)
        text << f.toString();
    return text.join(QStringLiteral(" | ")).toStdString();
}

// The time labels read as the chart writes them ("000.0").
std::optional<double> timeLabel(const QString& text)
{
    QString plain = text;
    plain.remove(complib::ThousandSeparator()).replace(complib::DecimalSeparator(), QLatin1Char('.'));
    bool ok = false;
    const double t = plain.toDouble(&ok);
    if (!ok || complib::FormatGroupedFixed(t, 3, 1, complib::DecimalSeparator(), complib::ThousandSeparator()) != text)
        return std::nullopt;
    return t;
}

TEST_F(GraficoPrintTest, PrintedChartHoldsEveryTextWholeInsideTheMarginsAtItsPointSize)
{
    struct Case {
        const char* name;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        int dpi; // 0: the printer's high resolution
        bool legend;
        bool axisTitles;
    };
    const Case cases[] = {
        {"A4 portrait, high resolution", QPageSize::A4, QPageLayout::Portrait, 0, true, false},
        // The window shows no axis titles; a chart that has them prints them too.
        {"A4 portrait, axis titles", QPageSize::A4, QPageLayout::Portrait, 0, true, true},
        {"A4 landscape, high resolution", QPageSize::A4, QPageLayout::Landscape, 0, true, false},
        {"Letter landscape, 300 dpi, no legend", QPageSize::Letter, QPageLayout::Landscape, 300, false, false},
    };
    const QString recording = writeRecording();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = std::make_unique<TFormGraficoDrt>(nullptr, recording);
        w->resize(1024, 708);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        if (!c.legend)
            w->CheckLegend->click();
        const QString valueTitle = QStringLiteral("Valori");
        if (c.axisTitles) {
            w->BottomAxis->setLabel(w->TimeAxisTitle);
            w->LeftAxis->setLabel(valueTitle);
        }
        w->Redraw();
        w->ChartDrt->replot(QCustomPlot::rpImmediateRefresh);
        ASSERT_GT(w->Series[0]->data()->size(), 100);
        const QImage screenBefore = w->ChartDrt->grab().toImage();
        const int onScreenTicks = static_cast<int>(w->BottomAxis->tickVector().size());
        const std::string fontsBefore = chartFonts(*w->ChartDrt);

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = folder.path() + QStringLiteral("/chart.pdf");
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(c.paper));
        printer.setPageOrientation(c.orientation);
        if (c.dpi != 0)
            printer.setResolution(c.dpi);
        PdfChartPrinter pdfPrinter(printer);
        {
            grafico::ScopedChartPrinter scoped(pdfPrinter);
            w->ImagePrintClick();
        }

        // The screen shows the chart as before.
        EXPECT_EQ(w->ChartDrt->grab().toImage(), screenBefore);
        EXPECT_EQ(w->BottomAxis->tickVector().size(), onScreenTicks);
        EXPECT_EQ(chartFonts(*w->ChartDrt), fontsBefore);

        std::string error;
        const std::optional<PdfPage> page = readPdfTexts(pdf, error);
        ASSERT_TRUE(page) << error;
        const QRectF paper = printer.paperRect(QPrinter::Point);
        ASSERT_NEAR(page->size.width(), paper.width(), 1);
        ASSERT_NEAR(page->size.height(), paper.height(), 1);
        const QRectF printable = printer.pageRect(QPrinter::Point);
        const QMarginsF m = grafico::kPrintMarginsPercent;
        const QRectF inside(printable.left() + printable.width() * m.left() / 100,
                            printable.top() + printable.height() * m.top() / 100,
                            printable.width() * (100 - m.left() - m.right()) / 100,
                            printable.height() * (100 - m.top() - m.bottom()) / 100);

        // Which texts the page holds: the value axis' labels as the screen
        // shows them, the time labels, the legend's titles, the axis titles.
        QStringList valueLabels;
        std::map<QString, double> valueOf;
        const QVector<double> valueTicks = w->LeftAxis->tickVector();
        for (int i = 0; i < valueTicks.size(); ++i)
            if (w->LeftAxis->range().contains(valueTicks[i])) {
                valueLabels << w->LeftAxis->tickVectorLabels()[i];
                valueOf[valueLabels.back()] = valueTicks[i];
            }
        ASSERT_GE(valueLabels.size(), 3);
        QStringList legendTitles;
        if (c.legend)
            for (const QCPGraph* g : w->Series)
                legendTitles << g->name();
        std::vector<const PdfText*> values, times, titles, axisTitles;
        const PdfText* upright = nullptr; // the value axis' title reads upwards
        for (const PdfText& t : page->texts) {
            if (valueLabels.contains(t.text))
                values.push_back(&t);
            else if (timeLabel(t.text))
                times.push_back(&t);
            else if (legendTitles.contains(t.text))
                titles.push_back(&t);
            else if (c.axisTitles && (t.text == w->TimeAxisTitle || t.text == valueTitle))
                axisTitles.push_back(&t);
            else
                ADD_FAILURE() << "a text cut or not the chart's: \"" << t.text.toStdString() << '"';
            if (t.text == valueTitle)
                upright = &t;
        }
        EXPECT_EQ(values.size(), static_cast<std::size_t>(valueLabels.size()));
        EXPECT_EQ(titles.size(), static_cast<std::size_t>(legendTitles.size()));
        EXPECT_EQ(axisTitles.size(), c.axisTitles ? 2u : 0u);

        // The time labels step evenly over the whole time axis, at least
        // the chart's 80 pixels apart on the page's plot.
        ASSERT_GE(times.size(), 3u);
        std::sort(times.begin(), times.end(),
                  [](const PdfText* l, const PdfText* r) { return l->box.left() < r->box.left(); });
        const double step = *timeLabel(times[1]->text) - *timeLabel(times[0]->text);
        const double apart = times[1]->box.center().x() - times[0]->box.center().x();
        const double chartPoint = 72.0 / w->ChartDrt->logicalDpiX();
        EXPECT_GE(apart, grafico::kTimeLabelSpacing * chartPoint - 0.5);
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_NEAR(*timeLabel(times[i]->text) - *timeLabel(times[i - 1]->text), step, 1e-9);
            EXPECT_NEAR(times[i]->box.center().x() - times[i - 1]->box.center().x(), apart, 0.5);
        }
        EXPECT_LE(*timeLabel(times.front()->text), w->TimeAxis().Min + step);
        EXPECT_GE(*timeLabel(times.back()->text), w->TimeAxis().Max - step);

        // The chart fills the page inside the margins.
        const auto byTop = [](const PdfText* l, const PdfText* r) { return l->box.top() < r->box.top(); };
        const auto [highest, lowest] = std::minmax_element(values.begin(), values.end(), byTop);
        EXPECT_GT((*lowest)->box.center().y() - (*highest)->box.center().y(), inside.height() * 0.7);
        EXPECT_GT(times.back()->box.center().x() - times.front()->box.center().x(),
                  inside.width() * (c.legend ? 0.45 : 0.75));

        // The page's plot takes nearly half the printable area at least, and
        // its time axis carries five numbers at least.
        EXPECT_GE(times.size(), static_cast<std::size_t>(grafico::kPrintedTimeLabels));
        std::vector<std::pair<double, QRectF>> timeAt, valueAt;
        for (const PdfText* t : times)
            timeAt.emplace_back(*timeLabel(t->text), t->box);
        for (const PdfText* v : values)
            valueAt.emplace_back(valueOf.at(v->text), v->box);
        const QRectF plot = plotOnPage(timeAt, valueAt, w->TimeAxis(), w->ValueAxis());
        EXPECT_GE(plot.width() * plot.height(), 0.45 * printable.width() * printable.height())
            << "plot " << plot.width() << " x " << plot.height() << " pt";
        EXPECT_TRUE(inside.adjusted(-1, -1, 1, 1).contains(plot));

        // The legend's frame whole around its titles, inside the chart and
        // ending above the plot's bottom.
        if (c.legend) {
            const QImage drawn = renderPdf(pdf, 144, error);
            ASSERT_FALSE(drawn.isNull()) << error;
            const double k = drawn.width() / page->size.width();
            QRectF titlesBox;
            for (const PdfText* t : titles)
                titlesBox = titlesBox.united(t->box);
            const QRect frame = legendFrame(drawn, titlesBox, k, error);
            ASSERT_FALSE(frame.isEmpty()) << error;
            const QRectF framePoints(frame.left() / k, frame.top() / k, frame.width() / k, frame.height() / k);
            EXPECT_TRUE(framePoints.contains(titlesBox));
            EXPECT_TRUE(inside.adjusted(-1, -1, 1, 1).contains(framePoints));
            EXPECT_LE(framePoints.bottom(), plot.bottom() + 1);

            // Its four edges alike: as many dots across each, at 600 dots
            // to the inch (a dot apart at most, where an edge falls between
            // dots), none cut by the chart's edge.
            constexpr int kFineDpi = 600;
            const double fine = kFineDpi / 72.0;
            const QRect around = QRectF(framePoints.topLeft() * fine, framePoints.size() * fine)
                                     .toAlignedRect()
                                     .adjusted(-kFineDpi / 10, -kFineDpi / 10, kFineDpi / 10, kFineDpi / 10);
            const QImage edges = renderPdf(pdf, kFineDpi, error, around);
            ASSERT_FALSE(edges.isNull()) << error;
            const QRect frameThere =
                QRectF(framePoints.topLeft() * fine, framePoints.size() * fine).toRect().translated(-around.topLeft());
            const std::array<EdgeWidth, 4> widths = frameEdgeWidths(edges, frameThere, kFineDpi / 24);
            const char* const edgeNames[] = {"left", "top", "right", "bottom"};
            int least = widths[0].least, most = widths[0].most;
            std::string across;
            for (std::size_t e = 0; e < widths.size(); ++e) {
                least = std::min(least, widths[e].least);
                most = std::max(most, widths[e].most);
                across += std::string(e ? ", " : "") + edgeNames[e] + " " + std::to_string(widths[e].least) + ".." +
                          std::to_string(widths[e].most);
            }
            EXPECT_GE(least, 2) << "dots across the edges: " << across;
            EXPECT_LE(most - least, 1) << "dots across the edges: " << across;
        }

        // Every text inside the margins, as tall as its font says on paper
        // (the box runs from the font's ascent to its descent), and clear of
        // every other (their middles, where the glyphs stand: a label may
        // sit just under another's baseline).
        const double points = w->LeftAxis->tickLabelFont().pointSizeF();
        ASSERT_GT(points, 0);
        for (const PdfText& t : page->texts) {
            EXPECT_TRUE(inside.contains(t.box)) << t.text.toStdString();
            const double tall = &t == upright ? t.box.width() : t.box.height();
            EXPECT_GT(tall, points * 0.9) << t.text.toStdString();
            EXPECT_LT(tall, points * 1.5) << t.text.toStdString();
        }
        for (std::size_t i = 0; i < page->texts.size(); ++i)
            for (std::size_t k = i + 1; k < page->texts.size(); ++k) {
                const PdfText& a = page->texts[i];
                const PdfText& b = page->texts[k];
                const QRectF coreA = a.box.adjusted(0, a.box.height() * 0.2, 0, -a.box.height() * 0.2);
                const QRectF coreB = b.box.adjusted(0, b.box.height() * 0.2, 0, -b.box.height() * 0.2);
                EXPECT_FALSE(coreA.intersects(coreB)) << a.text.toStdString() << " / " << b.text.toStdString();
            }
    }
}

// A recording with a hole prints its curves broken there, as the screen
// shows them: the page's plot holds no curve's colour across the hole, and
// the same plot without the hole holds them there.
TEST_F(GraficoPrintTest, PrintedCurvesBreakAtTheRecordingsGap)
{
    for (const bool hole : {true, false}) {
        SCOPED_TRACE(hole ? "a hole from 10 s to 20 s" : "no hole");
        auto w = std::make_unique<TFormGraficoDrt>(nullptr, writeRecording(hole));
        w->resize(1024, 708);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->Redraw();

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = folder.path() + QStringLiteral("/hole.pdf");
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        PdfChartPrinter pdfPrinter(printer);
        {
            grafico::ScopedChartPrinter scoped(pdfPrinter);
            w->ImagePrintClick();
        }
        std::string error;
        const std::optional<PdfPage> page = readPdfTexts(pdf, error);
        ASSERT_TRUE(page) << error;
        const QImage drawn = renderPdf(pdf, 100, error);
        ASSERT_FALSE(drawn.isNull()) << error;
        const double k = drawn.width() / page->size.width();

        // The time labels give the time axis' scale on the page.
        std::vector<std::pair<double, double>> times; // seconds, middle in points
        double plotTop = page->size.height(), plotBottom = 0;
        for (const PdfText& t : page->texts)
            if (const auto at = timeLabel(t.text)) {
                times.emplace_back(*at, t.box.center().x());
                plotBottom = std::max(plotBottom, t.box.top());
            } else if (t.box.right() < page->size.width() / 4) { // the value labels
                plotTop = std::min(plotTop, t.box.center().y());
            }
        ASSERT_GE(times.size(), 2u);
        std::sort(times.begin(), times.end());
        const double perSecond =
            (times.back().second - times.front().second) / (times.back().first - times.front().first);
        const auto x = [&](double t) { return (times.front().second + (t - times.front().first) * perSecond) * k; };

        // The dots of a curve's colour (or black) in a stretch of time, clear
        // of the time axis' line and its ticks.
        const auto curveDots = [&](double from, double to) {
            int dots = 0;
            for (int px = static_cast<int>(x(from)); px <= static_cast<int>(x(to)); ++px)
                for (int py = static_cast<int>(plotTop * k) + 2; py < static_cast<int>((plotBottom - 8) * k); ++py) {
                    const QColor c = drawn.pixelColor(px, py);
                    const int high = std::max({c.red(), c.green(), c.blue()});
                    const int low = std::min({c.red(), c.green(), c.blue()});
                    dots += (high - low > 60 || high < 90) ? 1 : 0;
                }
            return dots;
        };
        EXPECT_GT(curveDots(1, 9), 1000);
        EXPECT_GT(curveDots(21, 29), 1000);
        if (hole)
            EXPECT_EQ(curveDots(10.2, 19.8), 0);
        else
            EXPECT_GT(curveDots(10.2, 19.8), 1000);
    }
}

// A legend entry may have a font of its own, other than its legend's, in
// points or in pixels: the print gives each its own back.
TEST(GraficoPrint, EveryFontOfTheChartIsItsOwnAgainAfterThePrint)
{
    QCustomPlot chart;
    chart.resize(600, 400);
    chart.legend->setVisible(true);
    QFont legendFont = chart.legend->font();
    legendFont.setPointSizeF(9);
    chart.legend->setFont(legendFont);
    for (int i = 0; i < 3; ++i)
        chart.addGraph()->setName(QStringLiteral("Curve %1").arg(i));
    QFont ownPoints = legendFont;
    ownPoints.setPointSizeF(13);
    chart.legend->item(1)->setFont(ownPoints);
    QFont ownPixels = legendFont;
    ownPixels.setPixelSize(21);
    chart.legend->item(2)->setSelectedFont(ownPixels);
    QFont ticks = chart.xAxis->tickLabelFont();
    ticks.setPixelSize(15);
    chart.xAxis->setTickLabelFont(ticks);
    const std::string before = chartFonts(chart);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("chart.pdf")));
    grafico::PrintChart(printer, chart);

    ASSERT_TRUE(QFileInfo(printer.outputFileName()).size() > 0);
    EXPECT_EQ(chartFonts(chart), before);
    EXPECT_EQ(chart.legend->item(1)->font().toString().toStdString(), ownPoints.toString().toStdString());
    EXPECT_EQ(chart.legend->item(2)->selectedFont().toString().toStdString(), ownPixels.toString().toStdString());
}

} // namespace
