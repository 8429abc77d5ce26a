#include "GraficoPrint.h"

#include "FormGraficoDrt.h"

#include "live/graph_rules/GraficoRules.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <cmath>
#include <functional>
#include <memory>
#include <qcustomplot.h>
#include <utility>
#include <vector>

namespace grafico {

namespace {

// A font in points takes its size from the device it is drawn on, so on a
// printer of 1200 dots to the inch it would come out many times larger than
// the chart's layout, which measures it on the screen, made room for. For
// the print every font of the chart is given in the chart's own pixels,
// which the painter's scale takes to the page with everything else.
class PixelFonts {
public:
    PixelFonts(QCustomPlot& chart, double dpi) : dpi_(dpi)
    {
        for (QCPAxisRect* rect : chart.axisRects())
            for (QCPAxis* axis : rect->axes()) {
                swap(axis->tickLabelFont(), [axis](const QFont& f) { axis->setTickLabelFont(f); });
                swap(axis->selectedTickLabelFont(), [axis](const QFont& f) { axis->setSelectedTickLabelFont(f); });
                swap(axis->labelFont(), [axis](const QFont& f) { axis->setLabelFont(f); });
                swap(axis->selectedLabelFont(), [axis](const QFont& f) { axis->setSelectedLabelFont(f); });
            }
        for (QCPLayoutElement* element : chart.plotLayout()->elements(true)) {
            if (auto* text = qobject_cast<QCPTextElement*>(element)) {
                swap(text->font(), [text](const QFont& f) { text->setFont(f); });
                swap(text->selectedFont(), [text](const QFont& f) { text->setSelectedFont(f); });
            }
        }
        // The legend may be out of the layout (hidden); it is the chart's.
        // Setting its fonts sets its entries' too: the entries' own are read
        // first and set after the legend's.
        if (QCPLegend* legend = chart.legend) {
            std::vector<std::pair<QCPAbstractLegendItem*, std::pair<QFont, QFont>>> entries;
            for (int i = 0; i < legend->itemCount(); ++i)
                if (QCPAbstractLegendItem* item = legend->item(i))
                    entries.push_back({item, {item->font(), item->selectedFont()}});
            swap(legend->font(), [legend](const QFont& f) { legend->setFont(f); });
            swap(legend->selectedFont(), [legend](const QFont& f) { legend->setSelectedFont(f); });
            for (const auto& [item, own] : entries) {
                swap(own.first, [item](const QFont& f) { item->setFont(f); });
                swap(own.second, [item](const QFont& f) { item->setSelectedFont(f); });
            }
        }
    }

    ~PixelFonts()
    {
        // In the order they were set, so the entries get their own back
        // after their legend's.
        for (const Saved& s : saved_)
            s.set(s.font);
    }

    PixelFonts(const PixelFonts&) = delete;
    PixelFonts& operator=(const PixelFonts&) = delete;

private:
    struct Saved {
        QFont font;
        std::function<void(const QFont&)> set;
    };

    // Sets font in pixels (as it is when it is in pixels already), and keeps
    // it to set again afterwards.
    void swap(const QFont& font, std::function<void(const QFont&)> set)
    {
        QFont inPixels = font;
        if (font.pixelSize() <= 0)
            inPixels.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * dpi_ / 72))));
        saved_.push_back({font, set});
        set(inPixels);
    }

    double dpi_;
    std::vector<Saved> saved_;
};

// Lays the chart out in viewport as its own replot does, so that a ticker
// that spaces its labels by the axis' width sees the width it will have.
void layOut(QCustomPlot& chart, const QRect& viewport)
{
    chart.setViewport(viewport);
    for (auto phase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
        chart.plotLayout()->update(phase);
}

class QtChartPrinter final : public ChartPrinter {
public:
    int ChooseCopies(QWidget* owner) override
    {
        if (!printer_)
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer_.get(), owner);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        // The window prints each copy itself.
        const int copies = printer_->copyCount();
        printer_->setCopyCount(1);
        return copies < 1 ? 1 : copies;
    }

    void PrintOnce(QCustomPlot* chart) override
    {
        if (printer_ && chart)
            PrintChart(*printer_, *chart);
    }

private:
    std::unique_ptr<QPrinter> printer_;
};

ChartPrinter*& current()
{
    static QtChartPrinter qt;
    static ChartPrinter* printer = &qt;
    return printer;
}

} // namespace

void PrintChart(QPrinter& printer, QCustomPlot& chart)
{
    // The painter starts at the top left of the page's printable area.
    const double chartDpi = chart.logicalDpiY();
    const PrintPlacement at =
        ChartPrintPlacement(printer.pageRect(QPrinter::DevicePixel).size(), printer.resolution(), chartDpi);
    if (at.Logical.isEmpty())
        return;
    QCPPainter painter;
    if (!painter.begin(&printer))
        return;
    // Lines and texts as such, and hairlines a chart pixel wide rather than
    // one printer dot.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.setMode(QCPPainter::pmNonCosmetic);
    painter.translate(at.Origin);
    painter.scale(at.Scale, at.Scale);
    const QRect screen = chart.viewport();
    // The graph's chart takes its printed look (a chart of another kind
    // prints as it is).
    auto* graph = qobject_cast<TChartDrt*>(&chart);
    if (graph)
        graph->SetPrintLook(true);
    {
        const PixelFonts fonts(chart, chartDpi);
        layOut(chart, QRect(QPoint(), at.Logical));
        chart.toPainter(&painter, at.Logical.width(), at.Logical.height());
        painter.end();
    }
    if (graph)
        graph->SetPrintLook(false);
    // Back to the screen's layout, its labels spaced for its own width.
    layOut(chart, screen);
    chart.replot(QCustomPlot::rpQueuedRefresh);
}

ChartPrinter& CurrentChartPrinter() { return *current(); }

ScopedChartPrinter::ScopedChartPrinter(ChartPrinter& replacement) : saved_(current()) { current() = &replacement; }

ScopedChartPrinter::~ScopedChartPrinter() { current() = saved_; }

} // namespace grafico
