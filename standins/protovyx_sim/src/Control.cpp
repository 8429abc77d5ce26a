// The control API (ISimControl) the tests and the harness use: the profile
// and the clock, faults, the ECU's memory without the link, the link's and
// the ECU's condition, and what the simulator recorded.
#include "SimulatorState.h"

#include <algorithm>

namespace protovyx {

using detail::Guard;
using detail::masked;
using detail::steadyClock;

// --- ISimControl --------------------------------------------------------------

void Simulator::SetProfile(std::string_view profileText)
{
    // A profile that fails to parse leaves the running state as it was and only adds a violation
    // naming the bad key. A good one closes the link first, then reset rebuilds the items,
    // identity, faults and counters from the new profile.
    Guard g(*s_);
    Profile p;
    std::string bad;
    if (!Profile::Parse(profileText, p, &bad)) {
        s_->violations.push_back("profile: bad value for key \"" + bad + "\"");
        return;
    }
    s_->setOpen(false);
    s_->reset(p);
}

// Returns a reference without taking the guard. Later calls such as SetStrict, SetLatency or
// SetProfile change what it refers to.
const Profile& Simulator::CurrentProfile() const { return s_->profile; }

void Simulator::SetClock(IClock* clock)
{
    Guard g(*s_);
    // A null clock falls back to the steady clock. Key-on time and the counted time restart from
    // this clock's now, so engine time and the running-time counters count from this call.
    s_->clock = clock ? clock : &steadyClock();
    s_->keyOnMs = s_->now();
    s_->countedMs = 0;
}

void Simulator::SetStrict(bool strict)
{
    Guard g(*s_);
    s_->profile.strict = strict;
}

void Simulator::AddFault(const FaultSpec& fault)
{
    Guard g(*s_);
    // The fault is appended with two counters starting at zero; earlier faults stay in place.
    s_->faults.push_back({fault, 0, 0});
}

void Simulator::ClearFaults()
{
    Guard g(*s_);
    s_->faults.clear();
}

void Simulator::SetItemPresent(int item, bool present)
{
    Guard g(*s_);
    // Only the low byte picks the slot, so item 0x154 addresses slot 0x54. A slot the catalogue
    // did not fill is empty, and the call then does nothing.
    if (auto& it = s_->items[static_cast<std::size_t>(item & 0xFF)])
        it->present = present;
}

bool Simulator::PeekItem(int item, std::vector<std::int32_t>& values) const
{
    Guard g(*s_);
    const auto& it = s_->items[static_cast<std::size_t>(item & 0xFF)];
    // Fails for an item the catalogue lacks and for one marked not present; `values` is then left
    // untouched.
    if (!it || !it->present)
        return false;
    values = it->values;
    return true;
}

bool Simulator::PokeItem(int item, std::span<const std::int32_t> values)
{
    Guard g(*s_);
    auto& it = s_->items[static_cast<std::size_t>(item & 0xFF)];
    // Unlike PeekItem, this ignores the present flag. The count must match the item's exactly, and
    // each value is passed through masked with the item's definition.
    if (!it || values.size() != it->values.size())
        return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        it->values[i] = masked(it->def, values[i]);
    // Writing item 0 also copies its first 20 stored values, truncated to bytes, into the
    // identity.
    if ((item & 0xFF) == 0)
        for (std::size_t i = 0; i < 20; ++i)
            s_->identity[i] = static_cast<std::uint8_t>(it->values[i]);
    return true;
}

void Simulator::SetSilent(bool silent)
{
    Guard g(*s_);
    s_->silent = silent;
}

void Simulator::LoseLink()
{
    Guard g(*s_);
    s_->lost = true;
    // RestoreLink clears `lost` but does not reopen the link, so Connect must succeed again.
    s_->setOpen(false);
}

void Simulator::RestoreLink()
{
    Guard g(*s_);
    s_->lost = false;
    s_->silent = false;
}

void Simulator::SetLatency(int ms, int perByteUs)
{
    Guard g(*s_);
    s_->profile.latencyMs = ms;
    s_->profile.perByteUs = perByteUs;
}

void Simulator::SetPresent(bool present)
{
    Guard g(*s_);
    s_->present = present;
}

void Simulator::SetBootMode(bool boot)
{
    Guard g(*s_);
    s_->bootMode = boot;
}

void Simulator::SetRebootMs(int ms)
{
    Guard g(*s_);
    s_->profile.rebootMs = ms;
}

void Simulator::SetNeverReady(bool neverReady)
{
    Guard g(*s_);
    s_->neverReady = neverReady;
}

void Simulator::SwapIdentity(std::span<const std::uint8_t, 20> identity)
{
    Guard g(*s_);
    std::copy(identity.begin(), identity.end(), s_->identity.begin());
    // Calls syncIdentity, as reset does after building an identity.
    s_->syncIdentity();
}

void Simulator::SetLiveFrameLength(int bytes)
{
    Guard g(*s_);
    // Kept within the 50-byte frame ReadBlock builds, so 64 becomes 50 and -3 becomes 0. ReadBlock
    // also spends link time on this many bytes.
    s_->frameLength = std::clamp(bytes, 0, 50);
}

void Simulator::SetLiveFrame(std::span<const std::uint8_t> bytes)
{
    Guard g(*s_);
    // An empty span drops the override, so ReadBlock returns the built frame again. A shorter
    // frame is zero-padded and a longer one cut to 50 bytes.
    if (bytes.empty()) {
        s_->liveFrame.reset();
        return;
    }
    std::array<std::uint8_t, 50> frame{};
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), frame.size()), frame.begin());
    s_->liveFrame = frame;
}

void Simulator::SetBlockReplyLength(int block, int bytes)
{
    Guard g(*s_);
    // A negative length removes the limit. Otherwise ReadBlock caps replies to this block at this
    // many bytes.
    if (bytes < 0)
        s_->blockReplyLength.erase(block);
    else
        s_->blockReplyLength[block] = bytes;
}

void Simulator::SetCommandOverride(int command, std::optional<std::vector<std::uint8_t>> reply, bool ok)
{
    Guard g(*s_);
    // Replaces any earlier entry for the command. SendCommand then uses this reply ahead of the
    // built-in handling, or fails with a link status when `ok` is false or there is no reply.
    s_->overrides[command] = {std::move(reply), ok};
}

bool Simulator::LinkOpen() const
{
    Guard g(*s_);
    return s_->open;
}

bool Simulator::Rebooting() const
{
    Guard g(*s_);
    return s_->isRebooting();
}

int Simulator::CurrentPort() const
{
    Guard g(*s_);
    return s_->port;
}

std::vector<CallRecord> Simulator::Calls() const
{
    Guard g(*s_);
    // Returns a copy taken under the guard, so the caller may read it while calls continue.
    return s_->calls;
}

void Simulator::ClearCalls()
{
    Guard g(*s_);
    s_->calls.clear();
}

std::vector<Notification> Simulator::Notifications() const
{
    Guard g(*s_);
    return s_->notifications;
}

void Simulator::ClearNotifications()
{
    Guard g(*s_);
    s_->notifications.clear();
}

std::vector<std::string> Simulator::Violations() const
{
    Guard g(*s_);
    return s_->violations;
}

void Simulator::ClearViolations()
{
    Guard g(*s_);
    s_->violations.clear();
}

std::string Simulator::MessageText(int index) const
{
    Guard g(*s_);
    auto it = s_->texts.find(index);
    // An index never set gives an empty string.
    return it == s_->texts.end() ? std::string() : it->second;
}

std::string Simulator::MessageCaption() const
{
    Guard g(*s_);
    return s_->caption;
}

std::int32_t Simulator::TimeoutMs() const
{
    Guard g(*s_);
    return s_->timeout;
}

void Simulator::SetProgramResults(std::vector<int> results)
{
    Guard g(*s_);
    s_->profile.programResults = results;
    // Stored in the profile and loaded into programQueue, the same way reset loads them from a
    // profile.
    s_->programQueue.assign(results.begin(), results.end());
}

void Simulator::SetProgramDurationMs(int ms)
{
    Guard g(*s_);
    // Negative durations become 0.
    s_->profile.programMs = std::max(0, ms);
}

} // namespace protovyx
