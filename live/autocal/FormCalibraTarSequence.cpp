// The auto-calibration window's sequence: the commands to the ECU, the
// start/stop button's handler, the measuring of the petrol time and its
// correction of the map, the calibration's progress and its end.

#include "FormCalibraTar.h"
#include "FormCalibraTarParts.h"

#include "datamodule/core/ItemCodes.h"
#include "windowkit/WindowText.h"

#include "datamodule/core/Scaling.h"
#include "datamodule/core/SensorTables.h"
#include "datamodule/core/iodata.h"
#include "product/constants/BuildConstants.h"

#include "plat/PictureButton.h"
#include "plat/Prompts.h"
#include "plat/ScreenCursor.h"
#include "plat/Services.h"
#include "plat/Shape.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>

#include <vector>

namespace {

using namespace taratura;
using namespace calibratar;

// Pause after the abort and close commands before the data module reconnects, so each of those
// paths blocks for at least 3 s.
constexpr std::uint32_t kWaitMs = 3000;
// Pause with the bar at 100 before the end text replaces it.
constexpr std::uint32_t kFinishPauseMs = 1000;
// Timeout given to dm().Reconnect after an abort or a finished calibration.
constexpr int kReconnectMs = 20000;

} // namespace

// length is both ways: the caller sets how many bytes of buffer to send, and on return it holds
// the reply's length, with the reply read back into buffer; size is buffer's capacity.
bool TFormCalibraTar::sendCommand(std::int32_t command, std::uint8_t* buffer, std::int32_t& length, std::int32_t size)
{
    return dm().Protocol()->SendCommand(command, buffer, &length, size);
}

// The prompt's answer is ignored; the error box only informs.
void TFormCalibraTar::errorBox(int string)
{
    plat::CurrentPrompts().ask({QString::fromUtf8(qz::ProductTitle()), wkit::Text(string), plat::PromptIcon::Error});
}

// The bar goes back to 0 so the next run starts from empty.
void TFormCalibraTar::hideProgress()
{
    LabelEnd->hide();
    PanelGiri->hide();
    ShapeProgressBar->hide();
    ProgressBar->hide();
    ProgressBar->setValue(0);
}

// The state is set before setInitPictures because the button's pictures follow the state.
void TFormCalibraTar::backToIdle()
{
    AutoCalibrationState = Idle;
    setInitPictures();
    ImageInit->show();
    LabelOperazione->setText(wkit::Text(kTextPressEnter));
    hideProgress();
}

// Hiding the start/stop button leaves only the operation text on show.
void TFormCalibraTar::endWith(const QString& operation)
{
    AutoCalibrationState = Ended;
    ImageInit->hide();
    LabelOperazione->setText(operation);
    hideProgress();
}

// One byte, kMeasureEnd, is sent; the reply and the result are ignored.
void TFormCalibraTar::endMeasuringCommand()
{
    std::uint8_t buf[2] = {kMeasureEnd, 0};
    std::int32_t len = 1;
    sendCommand(kCmdMeasuring, buf, len, 2);
}

// Clears the measured value left in LabelEnd before the end text is shown.
void TFormCalibraTar::endMeasuringWith(int string)
{
    endMeasuringCommand();
    LabelEnd->setText(QString());
    endWith(wkit::Text(string));
}

// Blocks the window for at least kWaitMs under the hourglass; Modified is cleared after the
// reconnect so the reconnect's state is taken as unchanged.
void TFormCalibraTar::abortCalibration()
{
    plat::SetScreenCursor(plat::ScreenCursor::Hourglass);
    std::uint8_t buf[2] = {};
    std::int32_t len = 0;
    sendCommand(kCmdAbort, buf, len, 2);
    plat::CurrentClock().sleep(kWaitMs);
    dm().Reconnect(kReconnectMs);
    dm().Modified = 0;
    plat::SetScreenCursor(plat::ScreenCursor::Default);
}

// Running is set first so setInitPictures picks the pictures for a running calibration.
void TFormCalibraTar::showRunning(int operationString)
{
    AutoCalibrationState = Running;
    setInitPictures();
    ImageInit->show();
    LabelOperazione->setText(wkit::Text(operationString));
    LabelEnd->hide();
}

// On a refused start, the error box is shown and the state is left as it was.
void TFormCalibraTar::startCalibration()
{
    std::uint8_t buf[2] = {};
    std::int32_t len = 0;
    if (sendCommand(kCmdStart, buf, len, 2))
        showRunning(274);
    else
        errorBox(272);
}

// inHandler_ is restored to its earlier value rather than cleared, so a nested call leaves an
// outer handler still marked.
void TFormCalibraTar::ImageInitClick()
{
    if (!dm().Protocol()->IsConnected()) {
        errorBox(53);
        return;
    }
    const bool wasInHandler = inHandler_;
    inHandler_ = true;
    // The action depends on the state, flag 1 and injector type 1; only StartMeasuring leads to
    // the petrol time step.
    switch (ClickActionFor(AutoCalibrationState, dm().GetFlag(1) != 0, dm().GetTipoIniettore(1))) {
    case ClickAction::AbortThenIdle:
        abortCalibration();
        backToIdle();
        break;
    case ClickAction::EndStepThenIdle:
        endMeasuringCommand();
        backToIdle();
        break;
    case ClickAction::Nothing:
        break;
    case ClickAction::StartMeasuring: {
        // A fresh step, so no earlier measurement or row counter carries into this one.
        step_ = {};
        PanelAttention->hide();
        std::uint8_t buf[2] = {kMeasureBegin, 0};
        std::int32_t len = 1;
        // If the ECU refuses the measuring step, the calibration starts directly, without the map
        // K correction.
        if (sendCommand(kCmdMeasuring, buf, len, 2)) {
            AutoCalibrationState = Measuring;
            setInitPictures();
            ImageInit->show();
            LabelOperazione->setText(wkit::Text(kTextIdleOnPetrol));
            LabelEnd->hide();
        } else {
            startCalibration();
        }
        break;
    }
    case ClickAction::StartCalibration:
        startCalibration();
        break;
    }
    inHandler_ = wasInHandler;
}

// Called per tick; Idle and Ended do nothing here.
void TFormCalibraTar::sequenceStep()
{
    if (AutoCalibrationState == Measuring)
        measuringStep();
    else if (AutoCalibrationState == Running)
        calibrationStep();
}

void TFormCalibraTar::measuringStep()
{
    // MeasuringCheck returns a nonzero string number when the step must end, which becomes the end
    // text.
    const long double reducerC = dm().TempMotoreFromRaw(static_cast<int>(values_.ReducerTempRaw));
    if (const int end = MeasuringCheck(values_.Rpm, values_.StatusFlags, values_.ReducerTempRaw, reducerC,
                                       dm().GetValueByCode(dm::kCalibrationTempCode))) {
        endMeasuringWith(end);
        return;
    }
    PanelGiri->show();
    ShapeProgressBar->show();
    ProgressBar->show();
    std::uint8_t buf[2] = {kMeasureRead, 0};
    std::int32_t len = 1;
    // The reply is raw little-endian, e.g. {0x10, 0x02} gives 0x0210 = 528 before the time-base
    // scaling; a reply that isn't 2 bytes keeps the previous PetrolTime1.
    if (sendCommand(kCmdMeasuring, buf, len, 2) && len == 2)
        values_.PetrolTime1 = static_cast<double>(dm::MsFromRaw(buf[0] | (buf[1] << 8), dm().GetTimeBase()));
    if (TakeMeasurement(step_, values_.PetrolTime1)) {
        LabelEnd->setText(MeasuredText(step_.MeasuredPetrolTime, wkit::Text(kTextMeasured), separator_));
        LabelEnd->show();
    }
    // The guidance is timed with the clock's tick count; only three strings act here, and any
    // other value leaves the text as it is.
    switch (MeasuringGuidance(step_, values_.Rpm, plat::CurrentClock().tickCount())) {
    case kTextRevNow: LabelOperazione->setText(wkit::Text(kTextRevNow)); break;
    case kTextRepeatRev: LabelOperazione->setText(wkit::Text(kTextRepeatRev)); break;
    case kTextMeasurementInvalid: endMeasuringWith(kTextMeasurementInvalid); break;
    default: break;
    }
}

// Does nothing until an applicable petrol time has been measured; the measurement is clamped
// before any map row uses it.
void TFormCalibraTar::ApplyPetrolTimeCorrection()
{
    if (!MeasurementApplicable(step_.MeasuredPetrolTime))
        return;
    const bool wasInHandler = inHandler_;
    inHandler_ = true;
    endMeasuringCommand();
    LabelOperazione->setText(wkit::Text(kTextCheckingParameters));
    LabelEnd->setText(QString());
    LabelEnd->hide();
    step_.MeasuredPetrolTime = ClampMeasurement(step_.MeasuredPetrolTime);

    const long double openLoop = dm().GetTOpenLoop(0);
    if (OpenLoopAllowsCorrection(openLoop)) {
        const int columns = dm().GetNumeroColonne();
        // Row 4 is read once, before any row is written, so every corrected row uses its values as
        // they were.
        std::vector<std::int32_t> cells(static_cast<std::size_t>(columns)), row4(cells.size());
        for (int c = 0; c < columns; ++c)
            row4[static_cast<std::size_t>(c)] = dm().GetMappaK(4, c);
        // RowCounter lives in step_, so it continues from the value set when the step was reset,
        // up to CorrectionRowEnd of the row count.
        for (; step_.RowCounter < CorrectionRowEnd(dm().GetNumeroRighe()); ++step_.RowCounter) {
            for (int c = 0; c < columns; ++c)
                cells[static_cast<std::size_t>(c)] = dm().GetMappaK(step_.RowCounter, c);
            const auto row = CorrectedRow(step_.RowCounter, openLoop, step_.MeasuredPetrolTime, cells, row4);
            dm().Protocol()->WriteRow(MapKRowCode(columns), row.data(), step_.RowCounter);
        }
        // The open-loop time takes the measured value only after the rows are written, and the ECU
        // data is then read back.
        dm().SetTOpenLoop(0, step_.MeasuredPetrolTime);
        dm().TransferData(TStreamDati::TRANSFER_READ_ECU, QString(), 0, 8, 0, 0);
    }
    std::uint8_t start[2] = {};
    std::int32_t len = 0;
    if (sendCommand(kCmdStart, start, len, 2))
        AutoCalibrationState = Running;
    else
        endWith(wkit::Text(kTextCheckingParameters));
    inHandler_ = wasInHandler;
}

// A failed request shows the link error but leaves the state Running, so the next tick asks again.
void TFormCalibraTar::calibrationStep()
{
    std::uint8_t reply[4] = {};
    std::int32_t len = 0;
    if (!sendCommand(kCmdProgress, reply, len, 4)) {
        ImageInit->setPictures(kPicInitStop, kPicInitStopDown);
        ImageInit->show();
        LabelOperazione->setText(wkit::Text(kTextLinkError));
        hideProgress();
        return;
    }
    const Progress p = DecodeProgress(reply);
    // Nonzero flags mean a refusal: its text is shown and a start is sent again; only if that also
    // fails does the window fall back to idle.
    if (p.Flags != 0) {
        if (const int s = RefusalString(p.Flags))
            LabelOperazione->setText(wkit::Text(s));
        ImageInit->show();
        hideProgress();
        std::uint8_t buf[2] = {};
        std::int32_t l = 0;
        if (!sendCommand(kCmdStart, buf, l, 2)) {
            AutoCalibrationState = Idle;
            // The picture follows the state: idle shows the start picture.
            setInitPictures();
            errorBox(272);
        }
        return;
    }
    // The phase view uses the ECU's calibration speed; Ignored phases change nothing on screen.
    const PhaseView view =
        PhaseViewFor(p.Phase, static_cast<std::int32_t>(dm().GetValueByCode(dm::kCalibrationRpmCode)));
    if (view.Kind == PhaseKind::Ignored)
        return;
    ImageInit->show();
    PanelGiri->show();
    ShapeProgressBar->show();
    ProgressBar->show();
    LabelEnd->hide();
    switch (view.Kind) {
    case PhaseKind::Text: LabelOperazione->setText(wkit::Text(view.String)); break;
    case PhaseKind::SpeedRange: LabelOperazione->setText(speedRangeText_); break;
    case PhaseKind::Warming:
        LabelOperazione->setText(WarmingText(p.Seconds, wkit::Text(kTextWarming), wkit::Text(kTextSeconds)));
        break;
    case PhaseKind::Finished:
        LabelOperazione->setText(wkit::Text(view.String));
        ProgressBar->setValue(view.Position);
        // Returns at once so the final position is not set again after finishCalibration.
        finishCalibration();
        return;
    case PhaseKind::Ignored: break;
    }
    ProgressBar->setValue(view.Position);
}

// The repaints are forced because this method blocks for kWaitMs, the reconnect and
// kFinishPauseMs; after the close, every group is read back from the ECU.
void TFormCalibraTar::finishCalibration()
{
    repaint();
    std::uint8_t buf[2] = {0, 0};
    std::int32_t len = 1;
    sendCommand(kCmdClose, buf, len, 2);
    plat::CurrentClock().sleep(kWaitMs);
    dm().Reconnect(kReconnectMs);
    dm().Modified = 0;
    dm().TransferData(TStreamDati::TRANSFER_READ_ECU, QString(), 0, TStreamDati::TRANSFER_ALL_GROUPS, 0, 0);
    ProgressBar->setValue(100);
    plat::CurrentClock().sleep(kFinishPauseMs);
    repaint();
    AutoCalibrationState = Ended;
    ImageInit->hide();
    LabelOperazione->setText(wkit::Text(kTextCalibrationDone));
    PanelGiri->hide();
    ShapeProgressBar->hide();
    ProgressBar->hide();
    ProgressBar->setValue(0);
    LabelEnd->show();
    repaint();
}

// The abort command is sent only while Running; a measuring step ends without the end-measuring
// command. Idle and Ended are left untouched.
void TFormCalibraTar::diagnosticStop()
{
    if (AutoCalibrationState == Running)
        abortCalibration();
    if (AutoCalibrationState == Measuring || AutoCalibrationState == Running)
        endWith(wkit::Text(kTextDiagnosisError));
}
