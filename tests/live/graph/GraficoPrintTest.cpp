// The graph's printout: the window's chart with a recording loaded, printed
// through STAMPA into a PDF, and the texts the page holds read back with
// pdftotext (poppler-utils): every axis label, axis title and legend title
// whole, inside the print margins, as tall as their fonts' point sizes and
// clear of each other.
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

#include <cmath>
#include <optional>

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

    // A one-bank recording of 30 s, a line every 100 ms, every curve moving.
    QString writeRecording() const
    {
        const QString name = folder.path() + QStringLiteral("/run.txt");
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        QByteArray text = qz::live::AcquisitionHeader(1, "stamp");
        for (int i = 0; i <= 300; ++i) {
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
        const QVector<double> valueTicks = w->LeftAxis->tickVector();
        for (int i = 0; i < valueTicks.size(); ++i)
            if (w->LeftAxis->range().contains(valueTicks[i]))
                valueLabels << w->LeftAxis->tickVectorLabels()[i];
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
