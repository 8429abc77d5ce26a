/*
 * Builds the reason of a failed protocol call: a refused item or a lost link, chosen from the
 * status bits and the link state, with a detail naming the call, its code in hex, its row or
 * element and the status; the log line only puts "ECU call " before that detail.
 */
#include "CallFailure.h"

#include "complib/EcuProtocol.h"

#include <QLatin1StringView>
#include <cstring>

namespace dm::transfer {

namespace {

QString hex(std::int64_t v) { return QStringLiteral("0x") + QString::number(v, 16); }

} // namespace

qz::files::TReason CallFailureReason(const TCall& call, std::int32_t status, bool connected)
{
    // Refused needs all three: link up, link bit clear and refused bit set; e.g. a connected call
    // whose status has only the refused bit gives kReasonItemRefused, while the same status after
    // a disconnect counts as a lost link.
    const bool refused = connected && (status & ECU_STATUS_LINK) == 0 && (status & ECU_STATUS_REFUSED) != 0;
    const bool command = std::strcmp(call.name, "SendCommand") == 0;
    QString detail = QLatin1StringView(call.name) + (command ? QStringLiteral(" command ") : QStringLiteral(" item ")) +
                     hex(static_cast<std::uint32_t>(call.code));
    if (call.index >= 0) {
        // Calls whose name contains "Row", such as ReadRow or WriteRow, report the index as a row;
        // all others as an element.
        const bool row = std::strstr(call.name, "Row") != nullptr;
        detail += (row ? QStringLiteral(" row ") : QStringLiteral(" element ")) + QString::number(call.index);
    }
    detail += QStringLiteral(" failed: status ") + hex(static_cast<std::uint32_t>(status));
    if (refused)
        detail += QStringLiteral(" (refused by the ECU)");
    else if (!connected)
        detail += QStringLiteral(" (the link is gone)");
    else
        detail += QStringLiteral(" (link failure)");
    return {refused ? qz::files::kReasonItemRefused : qz::files::kReasonLinkLost, detail};
}

QString CallFailureLogLine(const qz::files::TReason& reason) { return QStringLiteral("ECU call ") + reason.Detail; }

} // namespace dm::transfer
