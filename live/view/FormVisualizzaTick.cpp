// TFormVisualizza: the 20 ms tick, the frame's readings on the gauges, the
// bars and the lamps, and their not-current look while no frame comes.
#include "VisualizzaParts.h"

#include "datamodule/core/LiveLamps.h"
#include "datamodule/core/iodata.h"
#include "live/acquisition/AcquisitionRecorder.h"

#include "plat/Colors.h"
#include "plat/PictureButton.h"
#include "plat/Shape.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <algorithm>

namespace {

using qz::live::TGaugeDial;
using visualizza::kGreen;
using visualizza::kRed;
using visualizza::kYellow;

// The parent must be a QFrame. The width is clamped to its contents: for example 150 in a
// 120-pixel-wide contents gives 120, and -5 gives 0.
void setBarWidth(plat::Shape* s, int width)
{
    const QRect inside = static_cast<QFrame*>(s->parentWidget())->contentsRect();
    s->setGeometry(inside.x(), inside.y(), std::clamp(width, 0, inside.width()), inside.height());
}

// ButtonFace falls through to the system's button-face colour, the look of an empty bar.
QColor barColour(visualizza::BarColour c)
{
    switch (c) {
    case visualizza::BarColour::Green: return kGreen;
    case visualizza::BarColour::Red: return kRed;
    case visualizza::BarColour::ButtonFace: break;
    }
    return plat::FromTColor(plat::kSystemButtonFace);
}

} // namespace

// ---------------------------------------------------------------------------
// The 20 ms tick

void TFormVisualizza::TimerRedrawTimer() { redrawPending_ = true; }

void TFormVisualizza::TimerTimer()
{
    TStreamDati& d = dm();
    TEcuProtocol* ecu = d.Protocol();

    // The values before Read overwrites values_. The needle and temperature checks below compare
    // against them.
    previousRpm_ = values_.Rpm;
    previousReducerTemp_ = values_.ReducerTemp;
    previousGasTemp_ = values_.GasTemp;
    const dm::TReadingsTurn turn = liveTick_.Read(d, this, Timer, values_);
    // A tick without a frame still runs finishTick. Only the turn where the data went stale
    // switches to the not-current look.
    if (!dm::BroughtFrame(turn)) {
        if (turn == dm::TReadingsTurn::WentStale)
            showNotCurrent();
        finishTick(false);
        return;
    }
    if (turn == dm::TReadingsTurn::FrameBack) {
        // Everything the not-current look changed shows this frame again.
        previousStatus_ = ~values_.StatusFlags;
        // This forces all three needles to redraw even if their values are unchanged.
        redrawPending_ = true;
    }
    StatusLamps.ShowCurrent(true);
    const std::int32_t status = values_.StatusFlags;

    LabelGiri->setText(QString::number(visualizza::RpmShown(values_.Rpm)));
    // The rpm is cast to int32 to match previousRpm_. A needle moves only on a change or on a
    // forced redraw.
    if (static_cast<std::int32_t>(values_.Rpm) != previousRpm_ || redrawPending_)
        redrawNeedle(TGaugeDial::EngineSpeed, previousRpm_, values_.Rpm);

    const bool connected = ecu->IsConnected();
    LabTempRid->setText(visualizza::TemperatureText(values_.ReducerTemp, separator_, notAvailable_));
    // The grey no-signal picture shows while the reading is zero and the ECU is connected.
    ImageRidGray->setVisible(values_.ReducerTemp == 0 && connected);
    if (values_.ReducerTemp != previousReducerTemp_ || redrawPending_)
        redrawNeedle(TGaugeDial::ReducerTemp, dm::TruncToInt(previousReducerTemp_),
                     dm::TruncToInt(values_.ReducerTemp));
    LabTempGas->setText(visualizza::TemperatureText(values_.GasTemp, separator_, notAvailable_));
    if (values_.GasTemp != previousGasTemp_ || redrawPending_)
        redrawNeedle(TGaugeDial::GasTemp, dm::TruncToInt(previousGasTemp_), dm::TruncToInt(values_.GasTemp));

    // Pressures and injection times.
    LabPressione->setText(visualizza::PressureText(values_.GasPressure, separator_, notAvailable_));
    // Bar widths are computed against the panel's full width, and setBarWidth clamps them to its
    // contents.
    setBarWidth(ShapePressione, visualizza::GasPressureBar(values_.GasPressure, PanelPressione->width()));
    LabMap->setText(visualizza::PressureText(values_.MapPressure, separator_, notAvailable_));
    setBarWidth(ShapeMap, visualizza::MapBar(values_.MapPressure, PanelMap->width()));
    ImageMapGray->setVisible(values_.MapPressure == 0 && connected);
    LabTIniezBenz->setText(visualizza::InjectionText(values_.PetrolTime1, separator_));
    setBarWidth(ShapeInjBenzina, visualizza::InjectionBar(values_.PetrolTime1, PanelInjBenzina->width()));
    LabTIniez->setText(visualizza::InjectionText(values_.GasTime1, separator_));
    setBarWidth(ShapeInjGas, visualizza::InjectionBar(values_.GasTime1, PanelInjGas->width()));

    // Fuel, key, cut-off and extra injection.
    const auto changed = [&](std::int32_t mask) { return (status & mask) != (previousStatus_ & mask); };
    // The fuel pictures are redrawn only when the pending or the on-gas bit changes.
    if (changed(dm::LIVE_CHANGEOVER_PENDING | dm::LIVE_ON_GAS))
        showFuel(status);
    // While a changeover is pending, the gas pictures swap on every tick that brings a frame, so
    // they blink.
    if (status & dm::LIVE_CHANGEOVER_PENDING) {
        ImageGasOn->setVisible(ImageGasOn->isHidden());
        ImageGasOff->setVisible(ImageGasOff->isHidden());
    }
    ImageKeyOn->setVisible((status & dm::LIVE_KEY_ON) != 0);
    // The key-off picture is always the opposite of key-on.
    ImageKeyOff->setVisible(ImageKeyOn->isHidden());
    if (changed(dm::LIVE_CUTOFF))
        ShapeCutoff->setVisible((status & dm::LIVE_CUTOFF) != 0);
    if (changed(dm::LIVE_EXTRA_INJECTION)) {
        // The shape is green while active, yellow once an extra injection has been seen and has
        // stopped, and hidden if none has been seen.
        if (status & dm::LIVE_EXTRA_INJECTION) {
            ShapeExtraInj->setBrush(kGreen);
            ShapeExtraInj->show();
            *extraInjectionSeen_ = true;
        } else if (*extraInjectionSeen_) {
            ShapeExtraInj->setBrush(kYellow);
            ShapeExtraInj->show();
        } else {
            ShapeExtraInj->hide();
        }
    }
    // This is the baseline for the next frame's changed() checks.
    previousStatus_ = status;

    showLambdaBar(1, ShapeLambda, PanelLambda);
    showLambdaBar(2, ShapeLambda2, PanelLambda2);

    // A negative percentage draws no injector needle.
    if (injectorPercent_ >= 0)
        DrawGaugeNeedle(TGaugeDial::InjectorSize, injectorPercent_, true);

    StatusLamps.ShowLevel(d, status, static_cast<std::int32_t>(values_.Level));
    finishTick(true);
}

void TFormVisualizza::finishTick(bool newFrame)
{
    // The tick count advances on every tick, with or without a frame, so the diagnosis lamp
    // refreshes every 20th tick.
    ++tickCount_;
    if (tickCount_ % 20 == 0)
        StatusLamps.ShowDiagnosis(dm());

    // A recording holds the frames that came, each stamped with its time.
    qz::live::TAcqResult written;
    // Only ticks that brought a frame are recorded. Otherwise written stays default-constructed.
    if (recording_ && newFrame)
        written = recorder_->Append(qz::live::SampleOfLive(values_));

    // A forced redraw lasts for a single tick.
    redrawPending_ = false;
    // The timer restarts only after the tick's work is done.
    Timer->start();
    // A write that failed ends the recording once the tick is over: the
    // gauges go on while the box and the save dialog are up.
    if (!written.Ok())
        recordingInterrupted(written);
}

void TFormVisualizza::showNotCurrent()
{
    // Every reading as a missing one: "n.d.", no needle, empty bars, the grey
    // no-signal pictures; no lamp lit from the last frame, the diagnosis lamp
    // included.
    for (QLabel* l : {LabelGiri, LabTempRid, LabTempGas, LabPressione, LabMap, LabTIniez, LabTIniezBenz})
        l->setText(notAvailable_);
    for (TGaugeDial dial : {TGaugeDial::EngineSpeed, TGaugeDial::ReducerTemp, TGaugeDial::GasTemp})
        DrawGaugeNeedle(dial, NeedleAt(dial).value_or(0), false);
    for (plat::Shape* s : {ShapePressione, ShapeMap, ShapeInjBenzina, ShapeInjGas, ShapeLambda, ShapeLambda2})
        setBarWidth(s, 0);
    ShapeLambda->setBrush(barColour(visualizza::BarColour::ButtonFace));
    ShapeLambda2->setBrush(barColour(visualizza::BarColour::ButtonFace));
    ImageRidGray->show();
    ImageMapGray->show();
    ImageGasOn->hide();
    ImageGasOff->show();
    ImageBenzinaOn->hide();
    ImageBenzinaOff->show();
    ImageKeyOn->hide();
    ImageKeyOff->show();
    ShapeCutoff->hide();
    // A previously seen extra injection turns yellow. If none was seen, the shape stays as it is.
    if (*extraInjectionSeen_) // an extra injection seen, none known now
        ShapeExtraInj->setBrush(kYellow);
    StatusLamps.ShowCurrent(false);
}

void TFormVisualizza::showFuel(std::int32_t status)
{
    // By default petrol is on and gas off. A pending changeover lights both, and on gas only gas.
    bool gasOn = false;
    bool petrolOn = true;
    if (status & dm::LIVE_CHANGEOVER_PENDING) {
        gasOn = true;
        petrolOn = true;
    } else if (status & dm::LIVE_ON_GAS) {
        gasOn = true;
        petrolOn = false;
    }
    ImageGasOn->setVisible(gasOn);
    ImageGasOff->setVisible(!gasOn);
    ImageBenzinaOn->setVisible(petrolOn);
    ImageBenzinaOff->setVisible(!petrolOn);
}

void TFormVisualizza::showLambdaBar(int probe, plat::Shape* s, QFrame* p)
{
    TStreamDati& d = dm();
    visualizza::ProbeInput in;
    in.TypesPresent = d.TipiLambdaPresent != 0;
    in.TypeEnabled = d.GetTipiLambdaEnabled(probe) != 0;
    in.Type = d.GetTipiLambda(probe);
    // The probe number (1 or 2) selects both the activity flag and the voltage.
    in.SignalActive = (values_.StatusFlags & (probe == 1 ? dm::LIVE_PROBE1_ACTIVE : dm::LIVE_PROBE2_ACTIVE)) != 0;
    in.Volts = probe == 1 ? values_.Lambda1 : values_.Lambda2;
    in.Reference = rifLambda_;
    in.Inverted = invertedLambda_;
    // LambdaBarState turns the inputs, the range and the panel width into the bar's colour and
    // width.
    const visualizza::BarState state = visualizza::LambdaBarState(in, lambdaRange_, p->width());
    s->setBrush(barColour(state.Colour));
    setBarWidth(s, state.Width);
}
