/*
 * Runs the data module's poll step with the window's timer held, steps the readings on every tick,
 * and only on a new frame decodes that frame into the window's values. How the second bank is
 * chosen depends on the SecondBank the LiveTick was built with.
 */
#include "LiveTick.h"

#include "datamodule/core/iodata.h"

#include <QTimer>

namespace wkit {

bool RunPollStep(TStreamDati& data, QObject* window, QTimer* timer, TimerRestart restart)
{
    if (timer)
        timer->stop();
    const bool newFrame = data.TimerIOTimer(window);
    // With ByWindow the timer is left stopped here, so no further tick comes until the window
    // starts it itself.
    if (timer && restart == TimerRestart::AfterRead)
        timer->start();
    return newFrame;
}

dm::TReadingsTurn LiveTick::Read(TStreamDati& data, QObject* window, QTimer* timer, dm::TLiveValues& values)
{
    const bool newFrame = RunPollStep(data, window, timer, restart_);
    // The readings are stepped before the early return, so a tick without a frame also updates
    // Current().
    const dm::TReadingsTurn turn = readings_.Step(newFrame);
    if (!newFrame)
        return turn;
    if (bank_ == SecondBank::WhenCarried) {
        const dm::TLiveFrame frame = data.DecodedLiveBlock();
        // Here the frame itself says whether it carries a second bank.
        dm::DecodeLiveValues(frame, data.GetTimeBase(), data.SensorTables, dm::CarriesSecondBank(frame), values);
    } else {
        // The block is taken whole, whatever its length: the second bank is
        // the ECU's when it has a second probe.
        const dm::TLiveFrame frame = dm::DecodeLiveFrame(data.GetLiveBlock(), dm::kLiveFrameSize);
        dm::DecodeLiveValues(frame, data.GetTimeBase(), data.SensorTables, data.HasSecondaSonda(), values);
    }
    return turn;
}

} // namespace wkit
