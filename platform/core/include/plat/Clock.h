#pragma once
#include <QDate>
#include <QDateTime>
#include <cstdint>

namespace plat {

// Tick count, Sleep, today's date and the local time. The program waits for
// the ECU in loops of sleeps and tick counts; tests replace the clock with
// virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps like a 32-bit tick count.
    virtual std::uint32_t tickCount() = 0;
    virtual void sleep(std::uint32_t ms) = 0;
    virtual QDate today() = 0;
    // The local date and time (a recording's header).
    virtual QDateTime now() = 0;
};

// QElapsedTimer and QThread::msleep.
class SystemClock final : public Clock {
public:
    SystemClock();
    std::uint32_t tickCount() override;
    void sleep(std::uint32_t ms) override;
    QDate today() override;
    QDateTime now() override;

private:
    qint64 start_;
};

} // namespace plat
