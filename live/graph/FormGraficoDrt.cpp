/*
 * Plots the live readings as coloured curves against elapsed seconds in a frameless full-screen
 * dialog, records them while running, and can open a saved acquisition at creation. The
 * constructor builds the widgets, scales them, loads the texts, sets both axes and creates two
 * timers: a precise poll timer for the run and a single-shot timer for redraws. RUN starts the
 * recorder, then the tick; each tick reads a turn, appends any new sample to store_ and recorder_,
 * moves the time axis and restarts the timer. STOP, or a failed write, goes through stopRun. While
 * stopped, every change calls requestRedraw, which merges changes into one Redraw, and Redraw
 * decimates each shown curve to the plot's pixel width; closing is refused while running or
 * loading.
 */
#include "FormGraficoDrt.h"
#include "windowkit/WindowText.h"

#include "GraficoPrint.h"
#include "complib/editors/NumericEdit.h"
#include "complib/translator/Translator.h"
#include "datamodule/core/SensorTables.h"
#include "datamodule/core/iodata.h"
#include "live/acquisition/AcquisitionReader.h"
#include "product/constants/BuildConstants.h"

#include "plat/Colors.h"
#include "plat/Desktop.h"
#include "plat/KeyChar.h"
#include "plat/PictureButton.h"
#include "plat/Prompts.h"
#include "plat/ScreenScale.h"
#include "plat/Services.h"

#include "complib/numbers/NumberText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using grafico::AxisRange;
using grafico::kSeriesCount;

// The window's size before ApplyScreenScale rescales it and the window goes full screen.
constexpr QSize kDesignSize(1024, 708);

// Picture ids of a button, in the order setPictures takes them.
struct PicturePair {
    int released;
    int pressed;
};
constexpr PicturePair kZoomPictures{10067, 10068};
constexpr PicturePair kPrintPictures{10065, 10066};
constexpr PicturePair kExitPictures{10073, 10074};
constexpr PicturePair kLoadPictures{10081, 10082};
constexpr PicturePair kSavePictures{10083, 10084};
constexpr PicturePair kRunPictures{10085, 10086};   // while stopped
constexpr PicturePair kStopPictures{10087, 10088};  // while running

constexpr int kStringZoom = 470;
constexpr int kStringPrint = 471;
constexpr int kStringTimeAxis = 472;
constexpr int kStringNotCurrent = 720; // "Nessun dato nuovo dalla centralina"

// Centred label, created as a child of parent so Qt owns and deletes it.
QLabel* caption(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Picture button with both pictures set and a fixed 64 by 48 size.
plat::PictureButton* picture(QWidget* parent, const char* name, PicturePair pair)
{
    auto* p = new plat::PictureButton(parent);
    p->setObjectName(QLatin1String(name));
    p->setPictures(pair.released, pair.pressed);
    p->setFixedSize(64, 48);
    return p;
}

// A picture with its caption below.
QWidget* captioned(QWidget* parent, plat::PictureButton* picture, QLabel* label)
{
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(picture, 0, Qt::AlignHCenter);
    if (label)
        v->addWidget(label);
    picture->setParent(box);
    if (label)
        label->setParent(box);
    return box;
}

// Numeric edit with a 0.01 step; the initial value comes from text, so "15" gives 15.0.
TNumericEdit* rangeEdit(QWidget* parent, const char* name, double min, double max, const char* initial)
{
    auto* e = new TNumericEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetPrecision(0.01);
    e->SetMaxValue(max);
    e->SetMinValue(min);
    e->SetAsFloat(QByteArray(initial).toDouble());
    e->setFixedWidth(70);
    return e;
}

// A curve: its segments go to the painter in one call, which strokes them
// in batches (one call per segment costs twice the time at width 2).
class Curve final : public QCPGraph {
public:
    Curve(QCPAxis* key, QCPAxis* value) : QCPGraph(key, value) {}

protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& points) const override
    {
        // Nothing is drawn with no pen, a fully transparent pen or fewer than two points, which
        // make no segment.
        if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0 || points.size() < 2)
            return;
        applyDefaultAntialiasingHint(painter);
        // The buffer is mutable because drawing is const; it is reused between draws and sized for
        // the most segments possible.
        segments_.resize(points.size() - 1);
        qsizetype n = 0;
        // A segment is kept only when both ends have a number as y, so a NaN leaves a gap: y = 1,
        // NaN, 3, 4 gives only the segment from 3 to 4.
        for (qsizetype i = 1; i < points.size(); ++i)
            if (!qIsNaN(points[i - 1].y()) && !qIsNaN(points[i].y()))
                segments_[n++] = QLineF(points[i - 1], points[i]);
        // Only the n segments kept are stroked, not the whole buffer.
        painter->drawLines(segments_.constData(), static_cast<int>(n));
    }

private:
    mutable QVector<QLineF> segments_;
};

// A legend entry with a check box: ticked while its curve is shown; the
// title of a hidden curve is drawn faint.
class LegendCheckItem final : public QCPPlottableLegendItem {
public:
    LegendCheckItem(QCPLegend* legend, QCPAbstractPlottable* plottable) : QCPPlottableLegendItem(legend, plottable) {}

protected:
    // The check box is a square with the side of the legend's icon height.
    int boxSize() const { return mParentLegend->iconSize().height(); }

    QSize minimumOuterSizeHint() const override
    {
        QSize s = QCPPlottableLegendItem::minimumOuterSizeHint();
        // The entry is widened by the box and one padding, so the plain icon and title still fit
        // beside the box.
        s.rwidth() += boxSize() + mParentLegend->iconTextPadding();
        return s;
    }

    void draw(QCPPainter* painter) override
    {
        if (!mPlottable)
            return;
        // The box shows the state of the curve itself, so the tick always matches whether the
        // curve is drawn.
        const bool shown = mPlottable->visible();
        const int box = boxSize();
        const QRectF boxRect(mRect.left(), mRect.top(), box, box);
        painter->setPen(QPen(plat::FromTColor(plat::kBlack), 1));
        painter->setBrush(plat::FromTColor(plat::kWhite));
        painter->drawRect(boxRect.adjusted(1, 1, -1, -1));
        if (shown) {
            painter->setPen(QPen(plat::FromTColor(plat::kBlack), 2));
            const QPointF a(boxRect.left() + box * 0.25, boxRect.top() + box * 0.5);
            const QPointF b(boxRect.left() + box * 0.45, boxRect.top() + box * 0.72);
            const QPointF c(boxRect.left() + box * 0.78, boxRect.top() + box * 0.28);
            painter->drawLine(a, b);
            painter->drawLine(b, c);
        }
        // The icon and the title as the plain entry draws them, beside the box.
        mTextColor.setAlphaF(shown ? 1.0 : 0.35);
        // The item's rect is shifted right by the box and one padding for the base drawing, then
        // shifted back, so layout and clicks keep the original rect.
        const int shift = box + mParentLegend->iconTextPadding();
        mRect.translate(shift, 0);
        QCPPlottableLegendItem::draw(painter);
        mRect.translate(-shift, 0);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Creation

TFormGraficoDrt::TFormGraficoDrt(QWidget* owner, const QString& fileName) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormGraficoDrt"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(kDesignSize);
    buildLayout();
    // Scaling comes after buildLayout so that it reaches every child, and before the full-screen
    // state.
    plat::ApplyScreenScale(this);
    setWindowState(Qt::WindowFullScreen);
    // Texts come after the layout because they go onto labels and series that buildLayout creates.
    loadTexts();

    // The value axis starts from the edits' defaults, 0 to 15, and the time axis from 0 to
    // timeWindow_.
    setValueAxisFromEdits();
    setTimeAxis({0, timeWindow_});
    setShownStates(true);

    Timer = new QTimer(this);
    Timer->setInterval(kTimerMs);
    // The tick restarts it: a coarse timer would lose a sample now and then.
    Timer->setTimerType(Qt::PreciseTimer);
    connect(Timer, &QTimer::timeout, this, &TFormGraficoDrt::TimerTimer);
    // Single-shot, so requestRedraw can merge many changes into one pending Redraw.
    redrawTimer_ = new QTimer(this);
    redrawTimer_->setSingleShot(true);
    connect(redrawTimer_, &QTimer::timeout, this, &TFormGraficoDrt::Redraw);

    // The form previews keys.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // A file name given at creation loads the acquisition at once; an empty one opens an empty
    // chart.
    if (!fileName.isEmpty())
        LoadAcquisitionFile(fileName);
}

// FormClose runs here only when no close already ran it, so the timers stop and the recording is
// discarded once.
TFormGraficoDrt::~TFormGraficoDrt()
{
    if (!closed_)
        FormClose();
}

// StreamDati must point to the data module for as long as the window lives.
TStreamDati& TFormGraficoDrt::dm() const { return *StreamDati; }

void TFormGraficoDrt::buildLayout()
{
    ChartDrt = new TChartDrt(this);
    ChartDrt->setObjectName(QStringLiteral("ChartDrt"));
    // The bottom axis carries the time and the left axis the values of every curve.
    BottomAxis = ChartDrt->xAxis;
    LeftAxis = ChartDrt->yAxis;
    BottomAxis->setLabel(QString());
    LeftAxis->setLabel(QString());

    // Each series of grafico::kSeries gets a Curve with a 2-pixel pen in its colour and a check
    // entry in the legend; Series keeps the same order as kSeries.
    for (int i = 0; i < kSeriesCount; ++i) {
        const grafico::SeriesDef& def = grafico::kSeries[static_cast<std::size_t>(i)];
        QCPGraph* g = new Curve(BottomAxis, LeftAxis);
        g->setObjectName(QLatin1String(def.Name));
        QPen pen(plat::FromTColor(def.Colour));
        pen.setWidth(2);
        g->setPen(pen);
        g->setLineStyle(QCPGraph::lsLine);
        g->setScatterStyle(QCPScatterStyle::ssNone);
        ChartDrt->legend->addItem(new LegendCheckItem(ChartDrt->legend, g));
        Series[static_cast<std::size_t>(i)] = g;
    }
    // A click on a legend entry shows or hides its curve.
    connect(ChartDrt, &TChartDrt::legendEntryClicked, this, &TFormGraficoDrt::LegendCheckClick);
    // The first selection drag or pan since the last ZOOM saves the view that ZOOM returns to.
    connect(ChartDrt->selectionRect(), &QCPSelectionRect::started, this, [this] { rememberUnzoomed(); });
    connect(ChartDrt, &TChartDrt::panStarted, this, [this] { rememberUnzoomed(); });
    // Decimation depends on the plot width and on the time range, so a change to either needs a
    // redraw.
    connect(ChartDrt, &TChartDrt::plotWidthChanged, this, [this] { requestRedraw(); });
    connect(BottomAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { requestRedraw(); });
    // The notice is a child of the chart, placed over the plot by showCurrent.
    LabelNotCurrent = new QLabel(ChartDrt);
    LabelNotCurrent->setObjectName(QStringLiteral("LabelNotCurrent"));
    LabelNotCurrent->setStyleSheet(
        QStringLiteral(
            "QLabel { color: %1; background: %2; padding: 2px 6px; border: 1px solid %3; font-weight: bold; }")
            .arg(plat::FromTColor(plat::kDarkRed).name(), plat::FromTColor(plat::kWhite).name(),
                 plat::FromTColor(plat::kGrey).name()));
    LabelNotCurrent->hide();

    GroupAcquisition = new QGroupBox(QStringLiteral("Acquisition"), this);
    GroupAcquisition->setObjectName(QStringLiteral("GroupAcquisition"));
    ImageRunStop = picture(GroupAcquisition, "ImageRunStop", kRunPictures);
    LabelRunStop = caption(GroupAcquisition, "LabelRunStop", QStringLiteral("RUN"));
    ImageSaveFile = picture(GroupAcquisition, "ImageSaveFile", kSavePictures);
    LabelSaveFile = caption(GroupAcquisition, "LabelSaveFile", QStringLiteral("SAVE"));
    ImageLoadFile = picture(GroupAcquisition, "ImageLoadFile", kLoadPictures);
    LabelLoadFile = caption(GroupAcquisition, "LabelLoadFile", QStringLiteral("LOAD"));
    auto* acq = new QHBoxLayout(GroupAcquisition);
    acq->addWidget(captioned(GroupAcquisition, ImageRunStop, LabelRunStop));
    acq->addWidget(captioned(GroupAcquisition, ImageSaveFile, LabelSaveFile));
    acq->addWidget(captioned(GroupAcquisition, ImageLoadFile, LabelLoadFile));

    GroupSettings = new QGroupBox(QStringLiteral("Settings"), this);
    GroupSettings->setObjectName(QStringLiteral("GroupSettings"));
    CheckAutoRange = new QCheckBox(QStringLiteral("Auto range"), GroupSettings);
    CheckAutoRange->setObjectName(QStringLiteral("CheckAutoRange"));
    CheckLegend = new QCheckBox(QStringLiteral("Show legend"), GroupSettings);
    CheckLegend->setObjectName(QStringLiteral("CheckLegend"));
    CheckLegend->setChecked(true);
    CheckLegend->setFocusPolicy(Qt::NoFocus);
    // Min may go from -100 to 0 and starts at 0, max from 0 to 100 and starts at 15, and the
    // resolution, in seconds, from 0.1 to 600 and starts at 30.
    EditMinRange = rangeEdit(GroupSettings, "EditMinRange", -100, 0, "0");
    EditMaxRange = rangeEdit(GroupSettings, "EditMaxRange", 0, 100, "15");
    EditResolution = rangeEdit(GroupSettings, "EditResolution", 0.1, 600, "30");
    auto* set = new QGridLayout(GroupSettings);
    set->addWidget(CheckAutoRange, 0, 0, 1, 2);
    set->addWidget(CheckLegend, 1, 0, 1, 2);
    set->addWidget(new QLabel(QStringLiteral("Min"), GroupSettings), 0, 2);
    set->addWidget(EditMinRange, 0, 3);
    set->addWidget(new QLabel(QStringLiteral("Max"), GroupSettings), 1, 2);
    set->addWidget(EditMaxRange, 1, 3);
    set->addWidget(new QLabel(QStringLiteral("Resolution"), GroupSettings), 0, 4);
    set->addWidget(EditResolution, 0, 5);
    set->addWidget(new QLabel(QStringLiteral("sec"), GroupSettings), 0, 6);

    // Keyboard order: auto range, min, max, resolution and round again.
    EditMinRange->SetPrevControl(CheckAutoRange);
    EditMinRange->SetNextControl(EditMaxRange);
    EditMaxRange->SetPrevControl(EditMinRange);
    EditMaxRange->SetNextControl(EditResolution);
    EditResolution->SetPrevControl(EditMaxRange);
    EditResolution->SetNextControl(CheckAutoRange);
    // Tab order goes round the same loop as the edits' own previous and next controls.
    setTabOrder(CheckAutoRange, EditMinRange);
    setTabOrder(EditMinRange, EditMaxRange);
    setTabOrder(EditMaxRange, EditResolution);
    setTabOrder(EditResolution, CheckAutoRange);

    GroupImage = new QGroupBox(QStringLiteral("Immagine"), this);
    GroupImage->setObjectName(QStringLiteral("GroupImage"));
    ImageImage1 = new plat::PictureButton(GroupImage);
    ImageImage2 = new plat::PictureButton(GroupImage);
    // The image group stays hidden, but lockControls still enables and disables its two pictures.
    GroupImage->hide();

    ImageZoom = picture(this, "ImageZoom", kZoomPictures);
    LabelZoom = caption(this, "LabelZoom", QString());
    ImagePrint = picture(this, "ImagePrint", kPrintPictures);
    LabelPrint = caption(this, "LabelPrint", QString());
    ImageExit = picture(this, "ImageExit", kExitPictures);

    // The loading progress takes the room the bottom row has between the
    // settings and the pictures, never more: showing it must not widen the
    // row, or the window would grow past the screen.
    auto* progressRoom = new QWidget(this);
    progressRoom->setObjectName(QStringLiteral("ProgressRoom"));
    // With an ignored horizontal policy the progress room asks for no width of its own and takes
    // only what is left over.
    progressRoom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ProgressLoad = new QProgressBar(progressRoom);
    ProgressLoad->setObjectName(QStringLiteral("ProgressLoad"));
    ProgressLoad->setRange(0, 100);
    ProgressLoad->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ProgressLoad->hide();
    auto* progressRow = new QHBoxLayout(progressRoom);
    // No size constraint, so the progress bar's hint cannot force the room to grow.
    progressRow->setSizeConstraint(QLayout::SetNoConstraint);
    progressRow->setContentsMargins(8, 0, 8, 0);
    progressRow->addWidget(ProgressLoad);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(GroupAcquisition);
    bottom->addWidget(GroupSettings);
    bottom->addWidget(GroupImage);
    // Only the progress room stretches, so the groups and pictures keep their natural widths.
    bottom->addWidget(progressRoom, 1);
    bottom->addWidget(captioned(this, ImageZoom, LabelZoom));
    bottom->addWidget(captioned(this, ImagePrint, LabelPrint));
    // The exit picture has no caption.
    bottom->addWidget(captioned(this, ImageExit, nullptr));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(ChartDrt, 1);
    main->addLayout(bottom);

    connect(ImageRunStop, &plat::PictureButton::clicked, this, &TFormGraficoDrt::ImageRunStopClick);
    // The pair follows the state at the moment of the press.
    connect(ImageRunStop, &plat::PictureButton::pressed, this, [this] { setRunStopPictures(); });
    connect(ImageSaveFile, &plat::PictureButton::clicked, this, &TFormGraficoDrt::ImageSaveFileClick);
    connect(ImageLoadFile, &plat::PictureButton::clicked, this, &TFormGraficoDrt::ImageLoadFileClick);
    connect(ImageZoom, &plat::PictureButton::clicked, this, &TFormGraficoDrt::ImageZoomClick);
    connect(ImagePrint, &plat::PictureButton::clicked, this, &TFormGraficoDrt::ImagePrintClick);
    connect(ImageExit, &plat::PictureButton::clicked, this, &TFormGraficoDrt::ImageExitClick);
    connect(CheckAutoRange, &QCheckBox::clicked, this, &TFormGraficoDrt::CheckAutoRangeClick);
    connect(CheckLegend, &QCheckBox::clicked, this, &TFormGraficoDrt::CheckLegendClick);
    connect(EditMinRange, &TNumericEdit::keyPressed, this, &TFormGraficoDrt::EditRangeKeyPress);
    connect(EditMaxRange, &TNumericEdit::keyPressed, this, &TFormGraficoDrt::EditRangeKeyPress);
    connect(EditResolution, &TNumericEdit::keyPressed, this, &TFormGraficoDrt::EditResolutionKeyPress);
}

void TFormGraficoDrt::loadTexts()
{
    // The title of its boxes, in the language shown: the name of the live
    // view's control that opens it.
    setWindowTitle(wkit::Text(qz::live::kAcqStringRecordings));
    LabelZoom->setText(wkit::Text(kStringZoom));
    LabelPrint->setText(wkit::Text(kStringPrint));
    LabelNotCurrent->setText(wkit::Text(kStringNotCurrent));
    // The design keeps the time axis title hidden.
    TimeAxisTitle = wkit::Text(kStringTimeAxis);
    // The series titles come from the text table and appear in the legend entries.
    for (int i = 0; i < kSeriesCount; ++i)
        Series[static_cast<std::size_t>(i)]->setName(wkit::Text(grafico::kSeries[static_cast<std::size_t>(i)].Title));
    formatText_ = wkit::Text(qz::live::kAcqStringBadFormat);
    missingText_ = wkit::Text(qz::live::kAcqStringBadPath);
}

// The second-bank curves follow the probe count; the others the ECU type.
void TFormGraficoDrt::setShownStates(bool secondBankToo)
{
    const int ecuType = dm().EcuInfo.EcuType;
    const bool secondProbe = dm().HasSecondaSonda();
    for (int i = 0; i < kSeriesCount; ++i) {
        const auto rule = grafico::kSeries[static_cast<std::size_t>(i)].Shown;
        // With secondBankToo false, curves of the second-probe rule keep the shown state they
        // have.
        if (rule == grafico::ShownRule::SecondProbe && !secondBankToo)
            continue;
        // Curves of the Always rule are never changed here, so only a legend click hides or shows
        // them.
        if (rule != grafico::ShownRule::Always)
            setSeriesShown(i, grafico::SeriesShown(i, ecuType, secondProbe));
    }
}

void TFormGraficoDrt::setSeriesShown(int index, bool shown)
{
    QCPGraph* g = Series.at(static_cast<std::size_t>(index));
    // An unchanged state returns early, with no axis refresh and no redraw.
    if (g->visible() == shown)
        return;
    // A hidden curve keeps its legend entry, unticked and faint, so that it
    // can be ticked again.
    g->setVisible(shown);
    // Showing or hiding a curve can change what the automatic axes must cover, so they are
    // refreshed before the redraw.
    refreshAutomaticAxes();
    requestRedraw();
}

void TFormGraficoDrt::LegendCheckClick(int index)
{
    // Toggles the curve whose legend entry was clicked; the index is the entry's position in
    // Series.
    setSeriesShown(index, !Series.at(static_cast<std::size_t>(index))->visible());
}

// ---------------------------------------------------------------------------
// Drawing (the axes: FormGraficoDrtChart.cpp)

void TFormGraficoDrt::clearSeries()
{
    store_.Clear();
    requestRedraw();
}

void TFormGraficoDrt::requestRedraw()
{
    // While running, the tick redraws when it is time.
    if (running_ || redrawTimer_ == nullptr || redrawTimer_->isActive())
        return;
    // A window never redrawn counts as due at once. For example, with a kRedrawMs of 100 and 30 ms
    // since the last redraw, the wait is 70 ms; more than 100 ms since gives 0.
    const qint64 since = sinceRedraw_.isValid() ? sinceRedraw_.elapsed() : kRedrawMs;
    redrawTimer_->start(static_cast<int>(std::max<qint64>(0, kRedrawMs - since)));
}

void TFormGraficoDrt::Redraw()
{
    // A direct call cancels a pending one, so a queued redraw never repeats one that just ran.
    if (redrawTimer_)
        redrawTimer_->stop();
    sinceRedraw_.start();
    const QCPRange span = BottomAxis->range();
    // The curves are decimated to one step per pixel column of the plot area, at least one, over
    // the visible time range only.
    const int columns = std::max(1, ChartDrt->axisRect()->width());
    for (int i = 0; i < kSeriesCount; ++i) {
        QCPGraph* g = Series[static_cast<std::size_t>(i)];
        // A hidden curve is emptied so that it costs nothing to draw.
        if (!g->visible()) {
            g->data()->clear();
            continue;
        }
        store_.Decimate(i, span.lower, span.upper, columns, decimated_);
        // graphData_ is a member so that its storage is reused from one redraw to the next.
        graphData_.resize(static_cast<qsizetype>(decimated_.size()));
        for (std::size_t k = 0; k < decimated_.size(); ++k)
            graphData_[static_cast<qsizetype>(k)] = QCPGraphData(decimated_[k].x(), decimated_[k].y());
        // The store reports whether its times ascend; the graph may then skip sorting.
        g->data()->set(graphData_, store_.TimesAscending());
    }
    // Queued, so several replot requests in one event loop pass paint once.
    ChartDrt->replot(QCustomPlot::rpQueuedReplot);
}

void TFormGraficoDrt::rememberUnzoomed()
{
    // Only the first view since the last ZOOM is kept, so zooming in several times and then
    // pressing ZOOM returns to the view from before the first zoom.
    if (!unzoomed_)
        unzoomed_ = Unzoomed{TimeAxis(), ValueAxis(), bottomAuto_, leftAuto_};
}

// ---------------------------------------------------------------------------
// RUN, STOP and the tick

void TFormGraficoDrt::setRunStopPictures()
{
    // While running, the button shows the STOP pair; while stopped, the RUN pair.
    const PicturePair p = running_ ? kStopPictures : kRunPictures;
    ImageRunStop->setPictures(p.released, p.pressed);
}

// The pictures that RUN and a load disable.
void TFormGraficoDrt::lockControls(bool locked)
{
    // Save, load, zoom, print, exit and both image pictures are disabled or enabled together; RUN
    // stays usable so that a run can be stopped.
    for (QWidget* w : std::initializer_list<QWidget*>{ImageSaveFile, ImageLoadFile, ImageZoom, ImagePrint, ImageExit,
                                                       ImageImage1, ImageImage2})
        w->setEnabled(!locked);
}

void TFormGraficoDrt::ImageRunStopClick()
{
    // RUN and STOP are ignored while a file loads.
    if (loading_)
        return;
    if (!running_) {
        // The recording starts first, replacing an unsaved one. One that
        // cannot start says why, and the window stays stopped with the chart
        // and the unsaved recording as they were.
        if (!qz::live::RunAcquisitionStart(recorder_, dm().HasSecondaSonda() ? 2 : 1, windowTitle(), wkit::Text)) {
            // The pressed handler already set the pair for the state at the press, so it is set
            // again for the state that stayed.
            setRunStopPictures();
            return;
        }
        // On a good start the chart empties, the shown states follow the ECU, and the resolution
        // edit and time axis return to the current window from zero.
        clearSeries();
        setShownStates(true);
        EditResolution->SetAsFloat(timeWindow_);
        setTimeAxis({0, timeWindow_});
        refreshAutomaticAxes();
        // A fresh tick state, so each run judges staleness from its own start.
        liveTick_ = kLiveTick;
        showCurrent(true);
        // startTick_ is the time origin for every sample of the run; elapsed_ restarts from zero
        // with it.
        startTick_ = plat::CurrentClock().tickCount();
        elapsed_ = 0;
        // running_ is set before the first Redraw and the timer start; from here requestRedraw
        // does nothing and the tick alone redraws.
        running_ = true;
        LabelRunStop->setText(QStringLiteral("STOP"));
        lockControls(true);
        Redraw();
        // Started last, after the chart is ready, so the first tick finds everything set.
        Timer->start();
    } else {
        stopRun();
    }
    setRunStopPictures();
}

void TFormGraficoDrt::stopRun()
{
    // The timer stops first so that no tick can run after running_ is cleared.
    Timer->stop();
    running_ = false;
    // The not-current notice is hidden once the run ends.
    showCurrent(true);
    // Stopping keeps what was recorded so far, so SAVE can still write it.
    recorder_.Stop();
    LabelRunStop->setText(QStringLiteral("RUN"));
    lockControls(false);
    // The curves are redrawn at once with the run's last samples.
    Redraw();
    setRunStopPictures();
}

void TFormGraficoDrt::showCurrent(bool current)
{
    // The notice stands in the plot's top left corner, clear of the legend.
    if (!current) {
        const QRect plot = ChartDrt->axisRect()->rect();
        // The notice is sized to its text before it is placed 8 pixels inside the plot's top left
        // corner.
        LabelNotCurrent->adjustSize();
        LabelNotCurrent->move(plot.topLeft() + QPoint(8, 8));
        LabelNotCurrent->raise();
    }
    LabelNotCurrent->setVisible(!current);
}

void TFormGraficoDrt::TimerTimer()
{
    if (!running_)
        return;
    // Read may show a message box, during which a STOP can end the run; the check below returns
    // before anything is plotted.
    const dm::TReadingsTurn turn = liveTick_.Read(dm(), this, Timer, live_);
    // A STOP taken while the poll step showed a message box ends the run.
    if (!running_)
        return;

    const std::uint32_t now = plat::CurrentClock().tickCount();
    // The tick count is unsigned 32-bit, so the difference stays right across a wraparound of the
    // counter.
    elapsed_ = now - startTick_;
    const double t = grafico::ElapsedSeconds(now, startTick_);
    // Only a frame that came is plotted and recorded; the time of the next
    // one shows how long none came.
    const bool newFrame = dm::BroughtFrame(turn);
    if (newFrame) {
        sample_ = qz::live::SampleOfLive(live_);
        // The new sample is stored with the time t since the start and the number of banks of the
        // probes fitted, 2 or 1.
        store_.Append(t, grafico::CurvesOfSample(sample_), grafico::CurvesOfBanks(dm().HasSecondaSonda() ? 2 : 1));
    } else if (turn == dm::TReadingsTurn::WentStale) {
        // A link that went stale breaks the curves, so the next frame does not join the last one
        // with a line.
        store_.BreakCurves();
    }
    // The time runs on whether a frame came or not: the curves of a link
    // that brings none end short of the axis's end.
    const AxisRange axis = grafico::TimeAxisAfterTick(TimeAxis(), t, timeWindow_);
    // The axis is set only when the tick moves it, which spares a rangeChanged signal on each
    // tick.
    if (!(axis == TimeAxis()))
        setTimeAxis(axis);
    qz::live::TAcqResult written;
    if (newFrame) {
        refreshAutomaticAxes();
        // A sample is recorded only with a new frame, the same frames that are plotted.
        written = recorder_.Append(sample_);
    }
    // The notice changes only when the turn changes between current and stale; the Still turns
    // leave it as it is.
    if (turn != dm::TReadingsTurn::StillCurrent && turn != dm::TReadingsTurn::StillStale)
        showCurrent(newFrame);
    // The run is its recording: a write that failed ends it as STOP does,
    // the curves drawn so far stay, and the box says why; what was recorded
    // is there for SAVE.
    if (!written.Ok()) {
        stopRun();
        qz::live::RunAcquisitionInterrupted(recorder_, written, windowTitle(), wkit::Text);
        return;
    }
    // The timer restarts only after the tick's reading and recording, so ticks never overlap.
    Timer->start();
    // Every tick brings a sample or moves the time on. The redraw runs while
    // the timer waits for the next tick, so it never delays a sample.
    if (!sinceRedraw_.isValid() || sinceRedraw_.elapsed() >= kRedrawMs)
        Redraw();
}

// ---------------------------------------------------------------------------
// Settings

void TFormGraficoDrt::CheckAutoRangeClick()
{
    if (CheckAutoRange->isChecked()) {
        // Auto range on makes the value axis automatic and fits it at once; off takes the range
        // from the min and max edits.
        leftAuto_ = true;
        refreshAutomaticAxes();
    } else {
        setValueAxisFromEdits();
    }
}

void TFormGraficoDrt::EditRangeKeyPress(QChar key)
{
    // Enter applies min and max only while auto range is off; otherwise the edits are ignored.
    if (key == QChar(plat::kEnter) && !CheckAutoRange->isChecked())
        setValueAxisFromEdits();
}

void TFormGraficoDrt::EditResolutionKeyPress(QChar key)
{
    if (key != QChar(plat::kEnter))
        return;
    // Enter in the resolution edit sets the window in seconds and refits the time axis to it.
    timeWindow_ = EditResolution->GetAsFloat();
    setTimeAxis(grafico::TimeAxisForWindow(TimeAxis(), timeWindow_));
}

void TFormGraficoDrt::CheckLegendClick()
{
    // The legend is shown or hidden, and the chart is replotted with no redraw of the data.
    ChartDrt->SetLegendShown(CheckLegend->isChecked());
    ChartDrt->replot(QCustomPlot::rpQueuedReplot);
}

void TFormGraficoDrt::ImageZoomClick()
{
    // With no view saved, ZOOM does nothing.
    if (!unzoomed_)
        return;
    const Unzoomed u = *unzoomed_;
    // The saved view is cleared, so the next zoom or pan saves a new one.
    unzoomed_.reset();
    // Both axes and their automatic flags return as they were at the first zoom or pan.
    BottomAxis->setRange(u.Time.Min, u.Time.Max);
    LeftAxis->setRange(u.Value.Min, u.Value.Max);
    bottomAuto_ = u.TimeAutomatic;
    leftAuto_ = u.ValueAutomatic;
    refreshAutomaticAxes();
    requestRedraw();
}

void TFormGraficoDrt::ImagePrintClick()
{
    grafico::ChartPrinter& printer = grafico::CurrentChartPrinter();
    const int copies = printer.ChooseCopies(this);
    // The chart is printed once for each copy chosen; zero copies prints nothing.
    for (int i = 0; i < copies; ++i)
        printer.PrintOnce(ChartDrt);
}

// ---------------------------------------------------------------------------
// Keys and closing

void TFormGraficoDrt::ImageExitClick() { done(mrCancel); }

bool TFormGraficoDrt::FormKeyPress(int character)
{
    // Only Escape is handled; any other key returns false so that the dialog processes it.
    if (character != plat::kEscape)
        return false;
    done(mrCancel);
    return true;
}

// Closing is refused while a run or a load is under way.
bool TFormGraficoDrt::FormCloseQuery() const { return !running_ && !loading_; }

void TFormGraficoDrt::FormClose()
{
    // closed_ makes FormClose run once, whether from done, closeEvent or the destructor.
    if (closed_)
        return;
    closed_ = true;
    Timer->stop();
    redrawTimer_->stop();
    // A recording not yet saved is discarded when the window closes.
    recorder_.Discard();
}

void TFormGraficoDrt::done(int result)
{
    // Exit and Escape do nothing while running or loading; STOP has to come first.
    if (!FormCloseQuery())
        return;
    FormClose();
    QDialog::done(result);
}

void TFormGraficoDrt::closeEvent(QCloseEvent* event)
{
    // A close from the window system is refused in the same cases as done.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    // A window closed this way reports mrCancel, like Exit.
    setResult(mrCancel);
    QDialog::closeEvent(event);
}

// The children installed at creation send their keys here first; Escape always ends here, even in
// an edit that would take it, and every other key goes on.
bool TFormGraficoDrt::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int c = plat::KeyCharOf(static_cast<QKeyEvent*>(event)->key());
        if (c == plat::kEscape) {
            FormKeyPress(c);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormGraficoDrt::keyPressEvent(QKeyEvent* event)
{
    // Escape is accepted here; any other key goes to QDialog.
    if (!FormKeyPress(plat::KeyCharOf(event->key())))
        QDialog::keyPressEvent(event);
    else
        event->accept();
}
