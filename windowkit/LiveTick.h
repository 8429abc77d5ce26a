#pragma once
// The read at the start of a live window's tick: the data module's poll step
// run by the window, and the frame it brought decoded into the window's
// values. Every live window reads its frame here and learns whether the tick
// brought one.
#include "datamodule/core/LiveFrame.h"

class QObject;
class QTimer;
class TStreamDati;

namespace wkit {

// When the window's timer starts again: right after the read, so that the
// next tick comes one interval after it, or at the end of the window's tick,
// by the window itself.
enum class TimerRestart { AfterRead, ByWindow };

// Which second bank a frame gives: the frame's own, when it carried one (the
// configuration window, the live view, the auto-calibration window), or the
// ECU's, when it has a second probe, the whole block taken as it stands (the
// graph and its recording).
enum class SecondBank { WhenCarried, WhenSecondProbe };

// The poll step run from a window's tick, window as its sender: the timer is
// stopped first, so that a slow read or the step's reconnect queues no
// further tick, and started again after the step with AfterRead. Answers
// whether the step brought a new live frame.
bool RunPollStep(TStreamDati& data, QObject* window, QTimer* timer, TimerRestart restart);

// A live window's read, kept by the window for its lifetime.
class LiveTick {
public:
    LiveTick(TimerRestart restart, SecondBank bank) : restart_(restart), bank_(bank) {}

    // Runs the poll step (RunPollStep); when it brought a new frame, decodes
    // it into values, injection times by the data module's time base. A tick
    // without a frame leaves values as they were. Answers the tick's turn:
    // whether it brought a frame, and whether the readings' state changed.
    dm::TReadingsTurn Read(TStreamDati& data, QObject* window, QTimer* timer, dm::TLiveValues& values);

    // Whether the last tick brought a frame.
    bool Current() const { return readings_.Current(); }

private:
    TimerRestart restart_;
    SecondBank bank_;
    dm::TLiveReadings readings_;
};

} // namespace wkit
