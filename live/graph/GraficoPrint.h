#pragma once
// Printing the chart: the print dialog and the printer, behind a seam that
// tests replace (they never see a real print dialog).
class QCustomPlot;
class QPrinter;
class QWidget;

namespace grafico {

class ChartPrinter {
public:
    virtual ~ChartPrinter() = default;
    // Runs the print dialog; the number of copies chosen, 0 when cancelled.
    virtual int ChooseCopies(QWidget* owner) = 0;
    // Prints chart once on the printer chosen last, inside the margins.
    virtual void PrintOnce(QCustomPlot* chart) = 0;
};

// Prints chart on one page of printer, at the printer's resolution, inside
// the print margins (grafico::ChartPrintPlacement); the chart shows on the
// screen afterwards as it did before.
void PrintChart(QPrinter& printer, QCustomPlot& chart);

// The printer the window uses (the Qt one unless a test replaced it).
ChartPrinter& CurrentChartPrinter();

class ScopedChartPrinter {
public:
    explicit ScopedChartPrinter(ChartPrinter& replacement);
    ~ScopedChartPrinter();
    ScopedChartPrinter(const ScopedChartPrinter&) = delete;
    ScopedChartPrinter& operator=(const ScopedChartPrinter&) = delete;

private:
    ChartPrinter* saved_;
};

} // namespace grafico
