/*
 * Turns failures into the reasons a box shows. SystemReason maps an errno to one of the system
 * reason numbers and keeps the detail for the log; ReasonText finds a number's text in the
 * caller's text source and falls back to the program's own string table. ReasonTexts hands the
 * tests the list of every reason number.
 */
#include "FailureReason.h"

#include "resources/strings/OwnStringTable.h"

#include <cerrno>

namespace qz::files {

namespace {

// Each reason number of FailureReason.h belongs in this list: a number left out is not checked by
// the string-table tests.
constexpr int kReasons[] = {
    kReasonDiskFull,
    kReasonReadOnly,
    kReasonNoPermission,
    kReasonNotFound,
    kReasonFolderInTheWay,
    kReasonDiskError,
    kReasonTooLarge,
    kReasonNameTooLong,
    kReasonFileInTheWay,
    kReasonSystem,
    // The check of a configuration file, the built-in sets.
    kReasonFileEmpty,
    kReasonFileNotText,
    kReasonFileCutInALine,
    kReasonFileNotIni,
    kReasonFileNoOptions,
    kReasonFileContainerBroken,
    kReasonSetMissing,
    kReasonSetDamaged,
    // The link and the items.
    kReasonLinkLost,
    kReasonItemRefused,
    kReasonNoAnswer,
    // Firmware.
    kReasonNotFirmware,
    kReasonFirmwareDamaged,
    kReasonRecordDamaged,
    kReasonRecordChecksum,
    kReasonFirmwareNoData,
    kReasonRecordsOutOfOrder,
    kReasonFirmwareCutShort,
    kReasonOutsideMemory,
    kReasonAddressTwice,
    kReasonFirmwareInfo,
    kReasonOtherEcuType,
    kReasonHardwareVariant,
    kReasonFirmwareTooOld,
    kReasonProgramTooOld,
    kReasonEcuNotProgrammable,
    // Recordings.
    kReasonNoFreeTempName,
    kReasonNothingRecorded,
    kReasonRecordingLostData,
};

QString ownText(int number)
{
    const std::u16string_view s = strings::Find(strings::OwnStringTable(), static_cast<std::uint32_t>(number));
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// Several errors share one reason, so EACCES, EPERM, EBUSY and ETXTBSY all read as no permission;
// EDQUOT is mapped only where the platform defines it. Any other number, 0 included, gives the
// general system reason, so every error has a text to show.
int systemReasonText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return kReasonDiskFull;
    case EFBIG: return kReasonTooLarge;
    case EROFS: return kReasonReadOnly;
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY: return kReasonNoPermission;
    case ENOENT: return kReasonNotFound;
    case EISDIR: return kReasonFolderInTheWay;
    case ENOTDIR:
    case EEXIST: return kReasonFileInTheWay;
    case EIO: return kReasonDiskError;
    case ENAMETOOLONG: return kReasonNameTooLong;
    default: return kReasonSystem;
    }
}

} // namespace

TReason SystemReason(int errorNumber, QString detail) { return {systemReasonText(errorNumber), std::move(detail)}; }

std::span<const int> ReasonTexts() { return kReasons; }

// A reason with number 0 gives an empty text without any lookup; a text source that answers with
// an empty string falls back to the program's own text, as if it were not set.
QString ReasonText(const TReason& reason, const TTextSource& texts)
{
    if (reason.Empty())
        return {};
    QString text = texts ? texts(reason.Text) : QString();
    return text.isEmpty() ? ownText(reason.Text) : text;
}

} // namespace qz::files
