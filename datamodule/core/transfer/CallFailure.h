#pragma once
// Why a protocol call of a whole-image transfer failed: the link, or the ECU
// that refused the item. The reason's text is the box's; its detail, which
// names the call, the item, the row or element and the status, the log's.
#include "datamodule/files/FailureReason.h"

#include <QString>
#include <cstdint>

namespace dm::transfer {

// A protocol call as the log names it.
struct TCall {
    const char* name = ""; // "ReadRow", "WriteItem", "SendCommand", ...
    std::int32_t code = 0; // the item code, or the command of SendCommand
    int index = -1;        // the row (the row calls) or element (the others); -1: none
};

// status: GetLastStatus after the call; connected: whether the link is still
// up. The ECU refused the item when it says so (ECU_STATUS_REFUSED) and the
// link is up and not failed; any other failure is the link's.
qz::files::TReason CallFailureReason(const TCall& call, std::int32_t status, bool connected);

// The log line of the failure: "ECU call " and the reason's detail.
QString CallFailureLogLine(const qz::files::TReason& reason);

} // namespace dm::transfer
