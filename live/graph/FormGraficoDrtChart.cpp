// TChartDrt: the graph window's chart, with its time and value axes, the
// legend beside the plot, and the mouse: the zoom rectangle, the legend's
// clicks and panning with the right button; the window's axes as it sets
// them.
#include "FormGraficoDrt.h"

#include "complib/editors/NumericEdit.h"
#include "complib/numbers/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kLeftMinorTicks = 4;

// The time axis: "#,000.0" labels with the user's separators, at least
// grafico::kTimeLabelSpacing pixels apart on the plot area as it was last
// laid out (on the screen or on a printed page), as many as the chart asks
// for where they fit, no minor ticks.
class TimeTicker final : public QCPAxisTicker {
public:
    explicit TimeTicker(const TChartDrt* chart) : chart_(chart) {}

protected:
    double getTickStep(const QCPRange& range) override
    {
        // Before the first layout the plot area has no width yet.
        const int width = chart_->axisRect()->width() > 0 ? chart_->axisRect()->width() : kWidthBeforeLayout;
        if (chart_->LeastTimeLabels() > 0)
            return grafico::TimeLabelStep(range.lower, range.upper, width, chart_->LeastTimeLabels());
        return grafico::TimeLabelStep(range.size(), width);
    }
    int getSubTickCount(double) override { return 0; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        return complib::FormatGroupedFixed(tick, 3, 1, complib::DecimalSeparator(), complib::ThousandSeparator());
    }

private:
    static constexpr int kWidthBeforeLayout = 800;
    const TChartDrt* chart_;
};

// The value axis: four minor ticks between labels.
class ValueTicker final : public QCPAxisTicker {
protected:
    int getSubTickCount(double) override { return kLeftMinorTicks; }
};

} // namespace

// ---------------------------------------------------------------------------
// Chart

TChartDrt::TChartDrt(QWidget* parent) : QCustomPlot(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Lines of width 2 as the graph has always drawn them, not smoothed,
    // joined the fast way.
    setNotAntialiasedElements(QCP::aeAll);
    setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    setAutoAddPlottableToLegend(false);
    setSelectionRectMode(QCP::srmZoom);
    axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TimeTicker(this)));
    yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new ValueTicker));
    axisRect()->insetLayout()->take(legend);
    legend->setSelectableParts(QCPLegend::spNone);
    SetLegendShown(true);
}

void TChartDrt::SetLegendShown(bool shown)
{
    // Shown, the legend stands beside the plot, on the right; hidden, it
    // leaves the layout, so that the plot takes its room.
    const bool inLayout = plotLayout()->hasElement(0, 1) && plotLayout()->element(0, 1) == legend;
    if (shown && !inLayout) {
        plotLayout()->addElement(0, 1, legend);
        plotLayout()->setColumnStretchFactor(1, 0.001);
    } else if (!shown && inLayout) {
        plotLayout()->take(legend);
        plotLayout()->simplify();
    }
    legend->setVisible(shown);
    // The plot area changed its width without a resize.
    updateLayout();
    plotAreaChanged();
}

void TChartDrt::SetPrintLook(bool printing)
{
    leastTimeLabels_ = printing ? grafico::kPrintedTimeLabels : 0;
    // The legend beside the plot fills the height of its column, its frame
    // with it, down past the page's chart. Printed, it stands in a column of
    // its own over an empty row that takes the rest of the height.
    const bool inLayout = plotLayout()->hasElement(0, 1) && plotLayout()->element(0, 1) == legend;
    if (printing && inLayout && !printLegendColumn_) {
        plotLayout()->take(legend);
        printLegendColumn_ = new QCPLayoutGrid;
        plotLayout()->addElement(0, 1, printLegendColumn_);
        printLegendColumn_->addElement(0, 0, legend);
        printLegendColumn_->insertRow(1);
        printLegendColumn_->setRowStretchFactors({0.001, 1});
        // The frame is drawn on the legend's outer edges, half its pen
        // outside them; at the chart's right edge the print would cut that
        // half off. The column keeps it clear, so its four edges print alike.
        const double pen = std::max(1.0, legend->borderPen().widthF());
        printLegendColumn_->setAutoMargins(QCP::msNone);
        printLegendColumn_->setMargins(QMargins(0, 0, static_cast<int>(std::ceil(pen / 2)), 0));
    } else if (!printing && printLegendColumn_) {
        printLegendColumn_->take(legend);
        plotLayout()->remove(printLegendColumn_);
        printLegendColumn_ = nullptr;
        plotLayout()->addElement(0, 1, legend);
    }
}

QCPAbstractLegendItem* TChartDrt::LegendItem(int curve) const
{
    return curve >= 0 && curve < legend->itemCount() ? legend->item(curve) : nullptr;
}

int TChartDrt::curveAt(const QPointF& pos) const
{
    if (!legend->visible())
        return -1;
    for (int i = 0; i < legend->itemCount(); ++i)
        if (QRectF(legend->item(i)->rect()).contains(pos))
            return i;
    return -1;
}

void TChartDrt::mousePressEvent(QMouseEvent* event)
{
    // The zoom rectangle takes the left button everywhere else, so the
    // legend's clicks are seen here.
    if (event->button() == Qt::LeftButton && (pressedCurve_ = curveAt(event->position())) >= 0) {
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        emit panStarted();
        panning_ = true;
        panFrom_ = event->position();
        event->accept();
        return;
    }
    QCustomPlot::mousePressEvent(event);
}

void TChartDrt::mouseMoveEvent(QMouseEvent* event)
{
    if (panning_) {
        const QPointF at = event->position();
        xAxis->moveRange(xAxis->pixelToCoord(panFrom_.x()) - xAxis->pixelToCoord(at.x()));
        panFrom_ = at;
        replot(rpQueuedReplot);
        event->accept();
        return;
    }
    QCustomPlot::mouseMoveEvent(event);
}

void TChartDrt::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressedCurve_ >= 0) {
        const int curve = pressedCurve_;
        pressedCurve_ = -1;
        if (curveAt(event->position()) == curve)
            emit legendEntryClicked(curve);
        event->accept();
        return;
    }
    if (panning_ && event->button() == Qt::RightButton) {
        panning_ = false;
        event->accept();
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void TChartDrt::resizeEvent(QResizeEvent* event)
{
    QCustomPlot::resizeEvent(event);
    // The resize replotted the chart, so the plot area has its new size.
    plotAreaChanged();
}

void TChartDrt::plotAreaChanged() { emit plotWidthChanged(axisRect()->width()); }

// ---------------------------------------------------------------------------
// The window's axes

using grafico::AxisRange;
using grafico::kSeriesCount;

grafico::AxisRange TFormGraficoDrt::TimeAxis() const { return {BottomAxis->range().lower, BottomAxis->range().upper}; }
grafico::AxisRange TFormGraficoDrt::ValueAxis() const { return {LeftAxis->range().lower, LeftAxis->range().upper}; }

void TFormGraficoDrt::setTimeAxis(AxisRange range)
{
    bottomAuto_ = false;
    BottomAxis->setRange(range.Min, range.Max);
}

void TFormGraficoDrt::setValueAxisFromEdits()
{
    leftAuto_ = false;
    LeftAxis->setRange(EditMinRange->GetAsFloat(), EditMaxRange->GetAsFloat());
    requestRedraw();
}

void TFormGraficoDrt::refreshAutomaticAxes()
{
    if (!leftAuto_ && !bottomAuto_)
        return;
    std::array<bool, kSeriesCount> shown{};
    for (int i = 0; i < kSeriesCount; ++i)
        shown[static_cast<std::size_t>(i)] = Series[static_cast<std::size_t>(i)]->visible();
    if (leftAuto_)
        if (const auto r = grafico::AutomaticRange(store_.Extents(), shown, false)) {
            LeftAxis->setRange(r->Min, r->Max);
            requestRedraw();
        }
    if (bottomAuto_)
        if (const auto r = grafico::AutomaticRange(store_.Extents(), shown, true))
            BottomAxis->setRange(r->Min, r->Max);
}
