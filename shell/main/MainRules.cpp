/*
 * Pure rules behind the main window: the order of ECU types when working offline, where the
 * selection frame sits, how the arrow keys move the selection, the texts of the version, firmware
 * and configuration labels, and the ECU picture for a type. It also deletes leftover temporary and
 * update files, writes the start-up report, and turns a language name into a QLocale language.
 * None of these functions keep state between calls.
 */
#include "MainRules.h"

#include "datamodule/files/SaveFile.h"
#include "plat/Services.h"
#include "product/constants/BuildConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <Qt>

#include <cstdio>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace mainrules {

// Each listed type leads to the next, and 56 wraps round to 30, so seven presses cover all seven
// types. Any other type comes back unchanged and never enters the cycle.
int NextOfflineEcuType(int type)
{
    switch (type) {
    case 30: return 55;
    case 55: return 79;
    case 79: return 50;
    case 50: return 54;
    case 54: return 31;
    case 31: return 56;
    case 56: return 30;
    default: return type;
    }
}

// The frame is centred on the picture. For example, a picture at (100,50) of 80x80 with a 90x90
// frame gives (95,45); an 85-wide frame gives an offset of 5/2 = 2, so x is 98.
QPoint FramePosition(const QRect& picture, const QSize& frame)
{
    // Integer division truncates toward zero, also for a frame smaller than
    // the picture.
    return {picture.left() - (frame.width() - picture.width()) / 2,
            picture.top() - (frame.height() - picture.height()) / 2};
}

// Steps stop at both ends and never wrap: with count 8, Right on 7 stays on 7. With count 0 or 1,
// no key moves the selection.
int SelectionAfterKey(int selected, int count, int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return selected > 0 ? selected - 1 : selected;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return selected < count - 1 ? selected + 1 : selected;
    default:
        return selected;
    }
}

QString VersionText(const QString& fileVersion)
{
    if (fileVersion.isEmpty())
        return QStringLiteral("n.d.");
    const QByteArray text = fileVersion.toLatin1();
    int major = 0, minor = 0, release = 0, build = 0;
    // %i as the version resource's reader takes it (a leading 0 reads octal).
    if (std::sscanf(text.constData(), "%i.%i.%i.%i", &major, &minor, &release, &build) < 1)
        return QStringLiteral("n.d.");
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}

// Example: "Firmware", separator ": ", version 3.12, type 50 and customer code 2 give "Firmware:
// 3.12 (VANT) (Tolvi)".
QString FirmwareLabel(const QString& text13, bool connected, const QString& separator, int major, int minor,
                      int ecuType, unsigned customerCode)
{
    // An ECU in boot mode runs no application, so it has no version to show.
    if (!connected || ecuType == qz::ECU_TYPE_BOOT)
        return text13 + QStringLiteral(" n.d.");
    QString s = text13 + separator + QString::number(major) + QLatin1Char('.') + QString::number(minor);
    if (ecuType == 50)
        s += QStringLiteral(" (VANT)");
    else if (ecuType == 79)
        s += QStringLiteral(" (ORSEL)");
    if (customerCode == 2)
        s += QStringLiteral(" (Tolvi)");
    return s;
}

QString ConfigurationLabel(const QString& text12, const QString& name, const QString& fuel)
{
    return text12 + QLatin1Char(' ') + name + QStringLiteral(" (") + fuel + QLatin1Char(')');
}

// Types 55 and 56 share one picture. Every other type gets 10077.
int EcuPictureId(int ecuType)
{
    switch (ecuType) {
    case 50: return 10078;
    case 54: return 10079;
    case 55:
    case 56: return 10080;
    case 79: return 10089;
    default: return 10077;
    }
}

namespace {

// On Windows every file counts as the user's. Elsewhere the file's owner must be the real user id.
bool ownedByUser(const QFileInfo& info)
{
#ifdef Q_OS_WIN
    Q_UNUSED(info);
    return true;
#else
    return info.ownerId() == ::getuid();
#endif
}

void deleteMatches(const QDir& dir, const QString& pattern, QStringList& deleted)
{
    const QFileInfoList list =
        dir.entryInfoList({pattern}, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : list) {
        const QString path = info.absoluteFilePath();
        if (info.isSymLink()) {
            // The link goes; its target is not ours to change.
            if (QFile::remove(path))
                deleted << path;
            continue;
        }
        if (!info.isFile() || !ownedByUser(info))
            continue;
        QFile f(path);
        // The owner read and write bits are added first, so a read-only leftover can still be
        // removed. A failed removal is skipped silently.
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        if (f.remove())
            deleted << path;
    }
}

} // namespace

// An empty folder argument skips that folder. The result lists only the paths that were actually
// removed.
QStringList DeleteLeftoverFiles(const QString& tempFolder, const QString& appFolder)
{
    QStringList deleted;
    if (!tempFolder.isEmpty()) {
        const QDir temp(tempFolder);
        deleteMatches(temp, QStringLiteral("_mp*.tmp"), deleted);
        deleteMatches(temp, QStringLiteral("_mt*.tmp"), deleted);
    }
    if (!appFolder.isEmpty()) {
        const QDir update(QDir(appFolder).filePath(QStringLiteral("Update")));
        if (update.exists())
            deleteMatches(update, QStringLiteral("*.?x?"), deleted);
    }
    return deleted;
}

// Without the environment variable nothing is written. Otherwise the file holds "connected <type>"
// or "offline". A failed save is only logged; the caller learns nothing of it.
void ReportFirstConnect(bool connected, int ecuType)
{
    const QString path = plat::CurrentServices().environment->variable("QZ_STARTUP_REPORT");
    if (path.isEmpty())
        return;
    const QByteArray line = connected ? "connected " + QByteArray::number(ecuType) + "\n" : QByteArray("offline\n");
    // Whole or not at all: the script reads the file as soon as it is there.
    QString why;
    if (!qz::files::SaveFileAtomically(path, line, &why))
        plat::CurrentServices().log->write(qz::files::FileLogLine("start-up report", path, "not saved", why));
}

// The name is matched without case, first against the English name and then against each locale's
// native name. The first language in enum order wins, and a blank name matches none.
std::optional<QLocale::Language> LanguageOfName(const QString& name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l) {
        const auto language = static_cast<QLocale::Language>(l);
        if (QLocale::languageToString(language).compare(wanted, Qt::CaseInsensitive) == 0)
            return language;
        // Its own name as any of its countries writes it ("español",
        // "español de España").
        for (const QLocale& locale : QLocale::matchingLocales(language, QLocale::AnyScript, QLocale::AnyTerritory))
            if (locale.nativeLanguageName().compare(wanted, Qt::CaseInsensitive) == 0)
                return language;
    }
    return std::nullopt;
}

} // namespace mainrules
