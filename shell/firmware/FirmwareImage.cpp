/*
 * Checks a firmware download in stages and turns each failure into an error code, a reason number
 * the user reads and a log text. LoadFirmwareFile opens and measures the file, compares its
 * container header, decrypts it and checks each S-record. It yields a buffer whose first four
 * bytes give the text's byte count, little-endian. CheckFirmwareImage and CheckWholeFirmwareImage
 * then read that buffer through imageText, using the model byte and ECU type that the
 * boot-identity functions derive from bootId and bootExtra, the same ones the extension test uses.
 */
#include "FirmwareImage.h"

#include "complib/EcuProtocol.h"
#include "datamodule/files/EncryptedContainer.h"
#include "datamodule/files/FailureReason.h"
#include "datamodule/files/SaveFile.h"
#include "product/constants/BuildConstants.h"
#include "product/firmware/FirmwareMeta.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace qz::firmware {

namespace {

// The text of an image buffer: the stated byte count after the 4-byte
// prefix, and never more than the buffer holds.
std::string_view imageText(QByteArrayView image)
{
    // Without the four prefix bytes there is no byte count, so the view is empty and every scan
    // finds no records.
    if (image.size() < 4)
        return {};
    const auto* b = reinterpret_cast<const std::uint8_t*>(image.data());
    // b[3] is widened to 32 bits before the shift so a byte of 0x80 or more never lands in the
    // sign bit of an int; bytes 10 00 00 00 give 16.
    const std::uint32_t stated = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    const auto held = static_cast<std::uint64_t>(image.size() - 4);
    // The stated count is clamped to what the buffer holds: stated 1000 in a 504-byte buffer gives
    // a 500-byte view.
    return std::string_view(image.data() + 4, static_cast<std::size_t>(std::min<std::uint64_t>(stated, held)));
}

} // namespace

std::uint8_t ModelByteOf(std::uint32_t bootId)
{
    // Boot id 0x1E05 gives model byte 0x05.
    return static_cast<std::uint8_t>(bootId & 0xFF);
}

std::optional<int> EcuTypeFromBoot(std::uint32_t bootId, std::uint16_t bootExtra)
{
    // The type is the second byte here, so 0x1E05 gives type 30 and the range covers types 30 to
    // 79.
    if (bootId >= 0x1E00 && bootId <= 0x4FFF)
        return static_cast<int>(bootId >> 8);
    // For ids 0x0300..0x03FF the type travels in bootExtra's low byte: bootExtra 0x0132 gives type
    // 50.
    if (bootId >= 0x0300 && bootId <= 0x03FF)
        return bootExtra & 0xFF;
    return std::nullopt;
}

bool IsAcceptedModelByte(int modelByte)
{
    return modelByte == 5 || modelByte == 253 || modelByte == 255 || modelByte == 37;
}

bool IsProgrammableEcuType(int type)
{
    static constexpr int kTypes[] = {30, 31, 37, 38, 50, 53, 54, 55, 56, 79};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

QString FirmwareExtensionOf(const QString& fileName)
{
    // The folder part is dropped first, so a dot in a folder name never counts: "C:/a.b/file" has
    // no extension, "fw.x.abc" gives ".abc".
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

bool FirmwareFileMatchesEcu(const QString& extension, std::uint32_t bootId, std::uint16_t bootExtra)
{
    // A match is defined as an empty mismatch text, so the two functions can never disagree.
    return DescribeExtensionMismatch(extension, bootId, bootExtra).empty();
}

std::string DescribeExtensionMismatch(const QString& extension, std::uint32_t bootId, std::uint16_t bootExtra)
{
    const std::string boot = "boot id " + HexText(bootId);
    // Checked in a fixed order (model byte, then type, then extension), so the first failing rule
    // is the one described.
    if (!IsAcceptedModelByte(ModelByteOf(bootId)))
        return boot + ": model byte " + std::to_string(ModelByteOf(bootId)) + " takes no firmware of this program";
    const std::optional<int> type = EcuTypeFromBoot(bootId, bootExtra);
    if (!type || !IsProgrammableEcuType(*type))
        return boot + ": no ECU type this program programs";
    const char* fitting = FirmwareFileExtension(static_cast<unsigned>(*type));
    // QString equality is case-sensitive, so an extension differing only in letter case does not
    // fit.
    if (extension == u'.' + QString::fromLatin1(fitting))
        return {};
    return "the extension \"" + extension.toStdString() + "\" does not fit ECU type " + std::to_string(*type) + " (" +
           boot + "), whose files end in \"." + fitting + "\"";
}

int ExtensionMismatchReason(const QString& extension, std::uint32_t bootId, std::uint16_t bootExtra)
{
    if (FirmwareFileMatchesEcu(extension, bootId, bootExtra))
        return 0;
    // Reached only on a mismatch; it repeats the first two rules to tell an unprogrammable ECU
    // from a file of another type.
    const std::optional<int> type = EcuTypeFromBoot(bootId, bootExtra);
    if (!IsAcceptedModelByte(ModelByteOf(bootId)) || !type || !IsProgrammableEcuType(*type))
        return files::kReasonEcuNotProgrammable;
    return files::kReasonOtherEcuType;
}

std::string DescribeDetectFailure(std::int32_t status)
{
    std::string reason = "the ECU gave no boot identity (status " + HexText(static_cast<std::uint32_t>(status));
    // The link bit of the status adds a note that the ECU never answered.
    if (status & ECU_STATUS_LINK)
        reason += ": no answer on the link";
    return reason + ")";
}

const char* TFirmwareLoad::Code() const
{
    switch (error) {
    case TFirmwareLoadError::CannotOpen: return kErrCannotOpen;
    case TFirmwareLoadError::NotAContainer: return kErrNotAContainer;
    // None, the only other value, has no code.
    default: return "";
    }
}

TFirmwareLoad LoadFirmwareFile(const QString& fileName)
{
    TFirmwareLoad r;
    // Sets the error kind, the reason number and the log text together and returns a copy of r.
    const auto refuse = [&r](TFirmwareLoadError error, int text, std::string reason) {
        r.error = error;
        r.reasonText = text;
        r.reason = std::move(reason);
        return r;
    };
    const auto cannotOpen = [&](int errorNumber, std::string reason) {
        return refuse(TFirmwareLoadError::CannotOpen, files::SystemReason(errorNumber, {}).Text, std::move(reason));
    };
    const auto notAContainer = [&](int text, std::string reason) {
        return refuse(TFirmwareLoadError::NotAContainer, text, std::move(reason));
    };
    QFile file(fileName);
    // An empty name is refused as ENOENT before QFileInfo sees it.
    if (fileName.isEmpty())
        return cannotOpen(ENOENT, "no file name");
    if (QFileInfo(fileName).isDir())
        return cannotOpen(EISDIR, "a folder, no file");
    // errno is cleared so a stale value is never reported; when open sets none, an existing file
    // counts as EACCES and a missing one as ENOENT.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int e = errno;
        return cannotOpen(e != 0 ? e : (QFileInfo::exists(fileName) ? EACCES : ENOENT),
                          "cannot open it: " + file.errorString().toStdString());
    }
    // A sequential device has no size, so the size limits below could not hold.
    if (file.isSequential())
        return notAContainer(files::kReasonNotFirmware, "no file of known size");
    if (file.size() > kMaxFirmwareFileSize)
        return notAContainer(files::kReasonTooLarge,
                             "the file is " + std::to_string(file.size()) + " bytes, more than the " +
                                 std::to_string(kMaxFirmwareFileSize) + " a firmware file can be");
    if (file.size() == 0)
        return notAContainer(files::kReasonFileEmpty, "the file is empty");
    // A short read or any differing byte means the file is not an encrypted container.
    char header[files::kContainerHeaderLength];
    if (file.read(header, sizeof header) != static_cast<qint64>(sizeof header) ||
        std::memcmp(header, files::kContainerHeader, sizeof header) != 0)
        return notAContainer(files::kReasonNotFirmware,
                             std::string("no encrypted container: the file does not start with ") +
                                 files::kContainerHeader);
    // DecryptContainerFile reads the file again by name, so the measured size may no longer hold
    // for what it reads.
    file.close();
    QByteArray image;
    // The reader refuses a container shorter than its 166-byte head. A file
    // that grew since it was measured is refused as well.
    if (!files::DecryptContainerFile(fileName, image) || image.size() < 4)
        return notAContainer(files::kReasonFirmwareDamaged, "the encrypted container is cut short or damaged");
    // The decrypted text must fit within the largest file less the container's body offset; a file
    // that grew after it was measured fails here.
    if (image.size() - 4 > kMaxFirmwareFileSize - files::kContainerBodyOffset)
        return notAContainer(files::kReasonTooLarge,
                             "the file grew beyond the size a firmware file can be while it was read");
    // A damaged image is never sent: every record must be whole.
    const std::string_view text(image.constData() + 4, static_cast<std::size_t>(image.size() - 4));
    std::size_t badLine = 0;
    TSRecordError recordError = TSRecordError::None;
    if (!CheckSRecords(text, &badLine, &recordError)) {
        // A text of nothing but line ends is reported as holding no data rather than as damaged.
        if (text.find_first_not_of("\r\n") == std::string_view::npos)
            return notAContainer(files::kReasonFirmwareNoData, "the image holds no S-record");
        return notAContainer(recordError == TSRecordError::BadChecksum ? files::kReasonRecordChecksum
                                                                       : files::kReasonRecordDamaged,
                             DescribeRecordError(badLine, recordError));
    }
    // The image keeps its 4-byte prefix, the form the programming call takes.
    r.image = std::move(image);
    return r;
}

int ProgramVersionNumber()
{
    char16_t text[20] = {};
    GetExeFileVersion(text);
    std::string ascii;
    // Stops at the first zero or at the end of the 20 characters, whichever comes first.
    for (char16_t c : text) {
        if (c == 0)
            break;
        // Non-ASCII characters become '?', which stops the number parsing below.
        ascii.push_back(c < 128 ? static_cast<char>(c) : '?');
    }
    // "a.b.c.d": a * 256 + b.
    unsigned major = 0, minor = 0;
    const char* p = ascii.data();
    const char* end = ascii.data() + ascii.size();
    auto r1 = std::from_chars(p, end, major);
    if (r1.ec != std::errc() || r1.ptr == p)
        return 0;
    if (r1.ptr < end && *r1.ptr == '.') {
        auto r2 = std::from_chars(r1.ptr + 1, end, minor);
        if (r2.ec != std::errc())
            minor = 0;
    }
    return static_cast<int>(std::min(major, 0xFFu) * 256 + std::min(minor, 0xFFu));
}

int ReadHardwareVariant(TEcuProtocol* protocol, int fallback)
{
    std::int32_t v = 0;
    // A null protocol or a failed read gives the fallback.
    if (protocol && protocol->ReadItem(qz::kHardwareVariantCode, &v))
        return v;
    return fallback;
}

namespace {

// The inverse of the version encoding: 527 gives "2.15".
std::string versionText(int v) { return std::to_string(v >> 8) + '.' + std::to_string(v & 0xFF); }

} // namespace

int CheckFirmwareImage(int pers, QByteArrayView image, std::uint32_t bootId, std::uint16_t bootExtra,
                       const std::function<int()>& hardwareVariant, int programVersion, std::string* reason)
{
    const auto refuse = [reason](int verdict, std::string why) {
        if (reason)
            *reason = std::move(why);
        return verdict;
    };
    // The boot id's second byte; 3 is handled as boot mode, as for ids 0x0300..0x03FF, otherwise
    // it is the ECU type.
    const int h = static_cast<int>((bootId >> 8) & 0xFF);
    const TS0Scan scan = ScanS0Records(imageText(image));
    // The count is checked before any metadata are read; the verdict tells boot mode (6) from
    // normal mode (7).
    if (scan.s0Count != 3)
        return refuse(h == 3 ? 6 : 7, std::to_string(scan.s0Count) + " S0 records, where an image has three");
    // The metadata come from the second S0 record.
    const TMetaResult meta = DecodeMetaRow(scan.row2);
    if (!meta.Ok())
        return refuse(1, meta.status == TMetaStatus::NotHex
                             ? "the metadata of the second S0 record are no hexadecimal digits"
                             : "the metadata of the second S0 record are broken: the check byte does not fit");
    const TFirmwareMeta& m = meta.meta;
    // In normal mode type, hardware variant and minimum version are checked; in boot mode only the
    // type, against bootExtra's low byte.
    if (h != 3) {
        if (m.type != h)
            return refuse(2, "the image is for ECU type " + std::to_string(m.type) + ", the ECU is type " +
                                 std::to_string(h));
        // The callback runs only once the type has matched; without one the variant is 0.
        const int v = hardwareVariant ? hardwareVariant() : 0;
        const unsigned bit = static_cast<unsigned>(v) & 31;
        // The variant's low five bits pick a bit of the mask, so 8 or more is always refused: mask
        // 5 with variant 2 gives (5 >> 2) & 1 = 1, accepted; with variant 1, refused.
        if (bit >= 8 || ((m.variantMask >> bit) & 1) == 0)
            return refuse(3, "the image does not support hardware variant " + std::to_string(v) +
                                 " of the ECU (variant mask " + std::to_string(m.variantMask) + ")");
        // pers from 2 to 0xFFFF counts as personalised; only types 30, 31 and 50 have a minimum,
        // the rest take any version. Type 31 with version 0x2805 (40.5) is below 0x2900 (41.0) and
        // gets 4.
        if (pers > 1 && pers < 0x10000) {
            int minimum = 0;
            switch (m.type) {
            case 30: minimum = 0x1E00; break;
            case 31: minimum = 0x2900; break;
            case 50: minimum = 0x0A15; break;
            default: break;
            }
            if (m.version < minimum)
                return refuse(4, "image version " + versionText(m.version) + " is below " + versionText(minimum) +
                                     ", the least a personalised ECU of type " + std::to_string(m.type) + " takes");
        }
    } else if (m.type != (bootExtra & 0xFF)) {
        return refuse(2, "the image is for ECU type " + std::to_string(m.type) + ", the ECU in boot mode is type " +
                             std::to_string(bootExtra & 0xFF));
    }
    // Applies in both modes, after every other check has passed.
    if (programVersion < m.minProgramVersion)
        return refuse(5, "the image needs program version " + versionText(m.minProgramVersion) + ", this is " +
                             versionText(programVersion));
    return 0;
}

int ImageCheckReason(int result)
{
    switch (result) {
    case 0: return 0;
    case 2: return files::kReasonOtherEcuType;
    case 3: return files::kReasonHardwareVariant;
    case 4: return files::kReasonFirmwareTooOld;
    case 5: return files::kReasonProgramTooOld;
    default: return files::kReasonFirmwareInfo; // 1, 6, 7: the metadata
    }
}

int ImageFaultReason(const TImageVerdict& verdict)
{
    // Faults of order map to one reason, count and end faults to "cut short".
    switch (verdict.fault) {
    case TImageFault::None: return 0;
    case TImageFault::BadLineEnd: return files::kReasonRecordDamaged;
    case TImageFault::BadRecord:
        return verdict.recordError == TSRecordError::BadChecksum ? files::kReasonRecordChecksum
                                                                 : files::kReasonRecordDamaged;
    case TImageFault::HeaderAmongData:
    case TImageFault::MixedDataKinds:
    case TImageFault::DataAfterCount:
    case TImageFault::SecondCountRecord:
    case TImageFault::WrongEndKind:
    case TImageFault::RecordAfterEnd: return files::kReasonRecordsOutOfOrder;
    case TImageFault::WrongCount:
    case TImageFault::NoEndRecord: return files::kReasonFirmwareCutShort;
    case TImageFault::OutsideRange: return files::kReasonOutsideMemory;
    case TImageFault::Overlap: return files::kReasonAddressTwice;
    case TImageFault::NoDataRecord: return files::kReasonFirmwareNoData;
    }
    // A value outside the named faults counts as a damaged record.
    return files::kReasonRecordDamaged;
}

int TWholeImageCheck::ReasonText() const { return ImageFaultReason(verdict); }

TWholeImageCheck CheckWholeFirmwareImage(QByteArrayView image, std::uint32_t bootId, std::uint16_t bootExtra)
{
    TWholeImageCheck r;
    const std::optional<int> type = EcuTypeFromBoot(bootId, bootExtra);
    // The type is kept even when ApplicationRangeOf knows no range for it; the range then holds
    // only the type.
    r.range.ecuType = type.value_or(0);
    if (type)
        r.range = ApplicationRangeOf(*type).value_or(r.range);
    r.verdict = CheckWholeImage(imageText(image), r.range);
    return r;
}

QString ProgrammingErrorCode(int result)
{
    if (result == 0)
        return {};
    if (result == 1)
        return QStringLiteral("P05");
    if (result == 2)
        return QStringLiteral("P06");
    if (result >= -5 && result <= -1)
        return QStringLiteral("P%1").arg(6 - result, 2, 10, QLatin1Char('0'));
    // -1000 gives "P1000"; values such as 3 or -6 fall through to "P12".
    if (result < -999)
        return u'P' + QString::number(-static_cast<qint64>(result));
    return QStringLiteral("P12");
}

QString ImageCheckErrorCode(int result)
{
    // Result 4 gives "P13/4".
    return QStringLiteral("P13/") + QString::number(result);
}

QString FirmwareRefusalLogLine(const QString& fileName, const std::string& reason)
{
    return files::FileLogLine("firmware file", fileName, "refused", QString::fromStdString(reason));
}

QString WithErrorCode(const QString& body, const QString& code)
{
    return body + QStringLiteral("\n(ERR.CODE: ") + code + u')';
}

} // namespace qz::firmware
