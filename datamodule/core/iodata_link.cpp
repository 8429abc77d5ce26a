// The poll step, the transfer progress, the reconnect and the ECU identity.
#include "iodata.h"

#include "complib/connection/VyxConnection.h"
#include "product/constants/BuildConstants.h"

#include "plat/Messages.h"
#include "plat/Services.h"

#include <QTimer>
#include <algorithm>

namespace {

// With the 500 ms pause, this 4000 ms budget gives the poll step its first Connect plus about
// eight retries, fewer when Connect itself takes time. `since` subtracts on unsigned ticks, so a
// start of 0xFFFFFF00 and a current count of 0x100 still give 512 ms across the wrap.
constexpr std::uint32_t kPollReconnectMs = 4000;
constexpr std::uint32_t kRetryPauseMs = 500;
// Pause between the Disconnect and the first Connect of an explicit reconnect.
constexpr std::uint32_t kReconnectSettleMs = 800;
// Upper bound used when Reconnect waits for the ready value after connecting.
constexpr int kReadyTimeoutMs = 30000;

// Milliseconds since `start` on the wrapping tick count.
std::uint32_t since(std::uint32_t start) { return plat::CurrentClock().tickCount() - start; }

// Raises the flag on construction and lowers it in the destructor, so every return of the poll
// step clears inPollStep_, including the early ones after a failed reconnect or an identity
// change.
struct ReentryGuard {
    bool& flag;
    explicit ReentryGuard(bool& f) : flag(f) { flag = true; }
    ~ReentryGuard() { flag = false; }
};

} // namespace

// `error` only selects the error or information icon. The text is the disconnected message with "
// 2." appended, and the prompt offers a single OK button.
void TStreamLink::showDisconnectedBox(bool error)
{
    plat::CurrentPrompts().ask({QString::fromUtf8(qz::ProductTitle()),
                                self().MessageTexts[TStreamDati::MSG_DISCONNECTED] + QStringLiteral(" 2."),
                                error ? plat::PromptIcon::Error : plat::PromptIcon::Information,
                                plat::PromptButtons::Ok, 0});
}

// Returns true only when a live block read delivered a non-empty frame. Idle identity steps,
// failed reads and early exits all return false.
bool TStreamLink::TimerIOTimer(QObject* /*sender*/)
{
    // A message box of this step runs a nested event loop in which the timers
    // keep firing; those ticks find the step busy and return.
    if (self().inPollStep_)
        return false;
    ReentryGuard guard(self().inPollStep_);

    // A closed link is neither read nor reconnected here; the step just ends.
    if (!self().Protocol()->IsConnected())
        return false;

    // A PollItem equal to the identity code means the step reads the identity item; any other
    // PollItem is read as a live block.
    const bool idle = self().PollItem == dm::kIdentityCode;
    // The same read runs once normally and once more after a successful reconnect, so both
    // attempts fill the same buffers in the same way.
    const auto read = [this, idle] {
        if (idle)
            return self().Protocol()->ReadItem(dm::kIdentityCode, self().Identity.data());
        // Always offer the whole block; the live length records what arrived.
        std::int32_t length = dm::kLiveFrameSize;
        // `length` goes in as the buffer size and comes back as the byte count the protocol
        // reports.
        const bool ok = self().Protocol()->ReadBlock(self().PollItem, self().LiveBlock.data(), &length);
        if (ok)
            self().LiveLength = std::clamp(length, 0, dm::kLiveFrameSize);
        return ok;
    };

    // The snapshot is taken before the read so that the comparison afterwards sees whether the
    // identity bytes changed in this step.
    if (idle)
        self().PreviousIdentity = self().Identity;
    bool readOk = read();
    // BeginReconnect and EndReconnect bracket every Connect attempt. EndReconnect runs whether or
    // not the link came back.
    if (!readOk) {
        self().Protocol()->BeginReconnect();
        const std::uint32_t start = plat::CurrentClock().tickCount();
        bool connected = self().Protocol()->Connect();
        while (!connected && since(start) < kPollReconnectMs) {
            plat::CurrentClock().sleep(kRetryPauseMs);
            connected = self().Protocol()->Connect();
        }
        self().Protocol()->EndReconnect();
        // The step ends without updating PreviousPollItem after the error box.
        if (!connected) {
            showDisconnectedBox(true);
            return false;
        }
        readOk = read();
    }
    // A live read that delivered nothing leaves no frame to show.
    const bool newFrame = !idle && readOk && self().LiveLength > 0;

    if (idle) {
        // IdentityChanged is stored as 1 or 0, not as a bool.
        self().IdentityChanged = self().Identity != self().PreviousIdentity ? 1 : 0;
        // The link is dropped only when the previous step also read the identity. The first
        // identity read after live polling records the change but carries on.
        if (self().IdentityChanged && self().PreviousPollItem == dm::kIdentityCode) {
            // Another ECU answers: close the link, say so once, end the step.
            self().Protocol()->Disconnect();
            showDisconnectedBox(false);
            self().PreviousPollItem = self().PollItem;
            return false;
        }
        // Diagnostic errors are checked only on idle steps, after the identity comparison.
        CheckDiagnosticErrors();
    }

    // `w` stays 0 when the status read fails and is still posted below.
    std::int32_t w = 0;
    // A failed status read is tolerated when the only status bit set is ECU_STATUS_NO_ITEM. Any
    // other bit closes the link and shows the information box, but the step still continues.
    if (!self().Protocol()->ReadItem(dm::kStatusWordCode, &w) &&
        (self().Protocol()->GetLastStatus() & ~ECU_STATUS_NO_ITEM) != 0) {
        self().Protocol()->Disconnect();
        showDisconnectedBox(false);
    }
    // Casting through uint32_t avoids sign extension: a w of -1 is posted as 0xFFFFFFFF rather
    // than as an all-ones pointer-sized value.
    self().post(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(w)), 7);
    // Recorded last, so the next identity step can tell whether this step also polled the
    // identity.
    self().PreviousPollItem = self().PollItem;
    return newFrame;
}

void TStreamLink::AddProgress(std::int32_t code, std::uint32_t total, bool notify)
{
    // Bytes are counted even when no notification is sent, so silent and notified calls share one
    // running total.
    self().TransferCount += static_cast<std::uint32_t>(dm::CodeBytes(code));
    if (!notify)
        return;
    // Widening to 64 bits keeps TransferCount × 100 from overflowing. For example, 250 of 1000
    // bytes gives 25, and a total of 0 gives 0 instead of dividing by zero.
    const std::uint64_t percent = total ? std::uint64_t{self().TransferCount} * 100u / total : 0u;
    plat::CurrentServices().windows->sendToAll(plat::WM_WAITPROGRESS, static_cast<std::uintptr_t>(percent), 0);
}

// ---------------------------------------------------------------------------
// Identity

bool TStreamIdentity::ReadEcuIdentity()
{
    // The return value of ReadItem is ignored; the last status decides whether the item exists,
    // and `code` stays 0 if nothing was written to it.
    std::int32_t code = 0;
    self().Protocol()->ReadItem(dm::kCustomerCode, &code);
    self().CustomerCode = static_cast<std::uint32_t>(code);
    // When the status reports the item as missing, 0x10000 replaces whatever was read.
    if (self().Protocol()->GetLastStatus() & ECU_STATUS_NO_ITEM)
        self().CustomerCode = 0x10000;
    // The result reflects only GetEcuInfo; the customer-code read never fails this call.
    return self().Protocol()->GetEcuInfo(&self().EcuInfo);
}

int TStreamIdentity::SetEcuType(std::uint8_t type)
{
    // Only the local copies are reset here; nothing in these assignments is written to the ECU.
    self().EcuInfo.EcuStatus = static_cast<std::uint8_t>(qz::CustomerId());
    self().CustomerCode = 0;
    self().EcuInfo.EcuType = type;
    self().EcuInfo.FirmwareMinor = 0;
    self().EcuInfo.FirmwareMajor = 0;
    int result = 0;
    // Each of the six codes is set to 0 in turn. Only the result of the last call, 0x2b6, is
    // returned.
    for (std::int32_t code : {0x255, 0x23b, 0x23c, 0x4e, 0xb5, 0x2b6})
        result = self().SetValueByCode(code, 0);
    self().ItemB5Present = 0;
    return result;
}

void TStreamIdentity::WriteEcuType(std::uint8_t value)
{
    // The cached status changes only when the write succeeds, so a failed write leaves the old
    // value.
    if (self().Protocol()->WriteValue(dm::kEcuStatusCode, value))
        self().EcuInfo.EcuStatus = value;
}

void TStreamIdentity::SetPers(std::uint32_t value)
{
    // As with the ECU status, CustomerCode follows the ECU only after a successful write.
    if (self().Protocol()->WriteValue(dm::kCustomerCode, static_cast<std::int32_t>(value)))
        self().CustomerCode = value;
}

// ---------------------------------------------------------------------------
// Reconnect

bool TStreamLink::Reconnect(int timeoutMs)
{
    self().Protocol()->Disconnect();
    // The timer is stopped so that no poll step runs during the reconnect. It is restarted below
    // only if it was running before.
    const bool timerWasRunning = self().TimerIO->isActive();
    self().TimerIO->stop();
    plat::CurrentClock().sleep(kReconnectSettleMs);

    self().Protocol()->BeginReconnect();
    // One attempt is made before any timing. A negative timeoutMs becomes 0, which leaves only
    // that attempt.
    bool connected = self().Protocol()->Connect();
    if (!connected) {
        const std::uint32_t start = plat::CurrentClock().tickCount();
        const auto limit = static_cast<std::uint32_t>(std::max(0, timeoutMs));
        while (!connected && since(start) < limit) {
            plat::CurrentClock().sleep(kRetryPauseMs);
            connected = self().Protocol()->Connect();
        }
    }
    self().Protocol()->EndReconnect();

    // Readiness is awaited only after a successful connect. The timer is restarted whatever the
    // result.
    const bool result = connected && WaitEcuReady(kReadyTimeoutMs);
    if (timerWasRunning)
        self().TimerIO->start();
    return result;
}

bool TStreamLink::WaitEcuReady(int timeoutMs)
{
    std::int32_t v = 0;
    // The result of the read is ignored. If the read leaves `v` untouched it stays 0, so the loop
    // keeps polling until the ready value appears or the limit passes.
    self().Protocol()->ReadItem(dm::kReadyCode, &v);
    const std::uint32_t start = plat::CurrentClock().tickCount();
    const auto limit = static_cast<std::uint32_t>(std::max(0, timeoutMs));
    while (v != dm::kReadyValue) {
        if (since(start) >= limit)
            break;
        plat::CurrentClock().sleep(kRetryPauseMs);
        self().Protocol()->ReadItem(dm::kReadyCode, &v);
    }
    // The result comes from the last value read, so a ready value seen on the final read before
    // the limit still counts.
    return v == dm::kReadyValue;
}
