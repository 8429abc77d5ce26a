/*
 * Tests the main window's free rule functions directly, with no window. These cover the offline
 * ECU-type cycle, selection geometry and keys, version and firmware texts, picture ids, language
 * names, leftover-file clean-up and the first-connect report. Most tests are table-driven and
 * stream the failing input. The file tests build real folders with QTemporaryDir, and the report
 * test swaps in a fake environment and log through plat::ScopedServices for its scope.
 */
#include "shell/main/MainRules.h"
#include "plat/Services.h"
#include "plat/testing/Fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mainrules;

// Each of the seven types must return to itself after exactly seven steps and not before, so the
// cycle is a single ring through all seven. Types outside it map to themselves.
TEST(OfflineTypeCycle, SevenStepsFromEachTypeComeBackAndOthersStay)
{
    const int cycle[] = {30, 55, 79, 50, 54, 31, 56};
    for (int start : cycle) {
        int t = start;
        for (int i = 0; i < 7; ++i) {
            t = NextOfflineEcuType(t);
            if (i < 6) {
                EXPECT_NE(t, start) << start << " step " << i;
            }
        }
        EXPECT_EQ(t, start);
    }
    // Fixes the direction of the ring: 30 goes to 55, and the last type, 56, wraps back to 30.
    EXPECT_EQ(NextOfflineEcuType(30), 55);
    EXPECT_EQ(NextOfflineEcuType(56), 30);
    for (int other : {0, 3, 37, 38, 53})
        EXPECT_EQ(NextOfflineEcuType(other), other);
}

TEST(SelectionFrame, CentredOnThePictureWithHalvesTruncatedTowardZero)
{
    // x = 100 - (178 - 150) / 2 = 86 and y = 200 - (148 - 120) / 2 = 186.
    EXPECT_EQ(FramePosition(QRect(100, 200, 150, 120), QSize(178, 148)), QPoint(86, 186));
    // Odd difference: 29 / 2 = 14.
    EXPECT_EQ(FramePosition(QRect(100, 200, 150, 120), QSize(179, 149)), QPoint(86, 186));
    // A frame smaller than the picture: -3 / 2 = -1 (toward zero), not -2.
    EXPECT_EQ(FramePosition(QRect(10, 10, 50, 50), QSize(47, 47)), QPoint(11, 11));
}

// Left and Up step back, Right and Down step forward, clamped to 0 and to count - 1, which is 7
// for 8 items. Other keys leave the selection as it is.
TEST(SelectionKeys, StopAtBothEnds)
{
    struct Case { int selected, key, expected; } cases[] = {
        {0, Qt::Key_Left, 0}, {0, Qt::Key_Up, 0}, {3, Qt::Key_Left, 2}, {3, Qt::Key_Up, 2},
        {7, Qt::Key_Right, 7}, {7, Qt::Key_Down, 7}, {3, Qt::Key_Right, 4}, {3, Qt::Key_Down, 4},
        {3, Qt::Key_Space, 3}, {3, Qt::Key_Return, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectionAfterKey(c.selected, 8, c.key), c.expected) << c.selected << " " << c.key;
    // With a single item both ends are 0, so Right stays put.
    EXPECT_EQ(SelectionAfterKey(0, 1, Qt::Key_Right), 0);
}

// Keeps the first three dotted fields and pads missing ones with 0. A text whose first field does
// not read as a number gives "n.d.".
TEST(VersionText, MajorMinorReleaseOrNotAvailable)
{
    struct Case { const char* in; const char* out; } cases[] = {
        {"1.0.0.0", "1.0.0"}, {"2.5.17.300", "2.5.17"}, {"3", "3.0.0"}, {"4.1", "4.1.0"},
        {"", "n.d."}, {"x.1.2.3", "n.d."}, {" ", "n.d."},
        // %i reads a leading 0 as octal: "010" is 8.
        {"1.010.0.0", "1.8.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// The arguments are caption, connected, separator, major, minor, type and customer. Disconnected
// gives the caption plus " n.d.". Connected gives caption, separator and major.minor, followed by
// suffixes that depend on type and customer; type 30 with customer 1 adds none.
TEST(FirmwareLabel, FormatsByStateTypeAndCustomer)
{
    const QString t = QStringLiteral("FW");
    EXPECT_EQ(FirmwareLabel(t, false, QStringLiteral(": "), 30, 4, 50, 2), QStringLiteral("FW n.d."));
    EXPECT_EQ(FirmwareLabel(t, true, QStringLiteral(": "), 30, 4, 30, 1), QStringLiteral("FW: 30.4"));
    EXPECT_EQ(FirmwareLabel(t, true, QStringLiteral(" "), 7, 12, 50, 1), QStringLiteral("FW 7.12 (VANT)"));
    EXPECT_EQ(FirmwareLabel(t, true, QStringLiteral(": "), 1, 0, 79, 2), QStringLiteral("FW: 1.0 (ORSEL) (Tolvi)"));
    EXPECT_EQ(FirmwareLabel(t, true, QStringLiteral(": "), 22, 0, 55, 2), QStringLiteral("FW: 22.0 (Tolvi)"));
    // In boot mode the ECU reports 0.0: no version of an application it lacks.
    EXPECT_EQ(FirmwareLabel(t, true, QStringLiteral(": "), 0, 0, 3, 0), QStringLiteral("FW n.d."));
}

// Types 55 and 56 share a picture. Types 30 and 31, and the types outside the offline cycle such
// as 53 and 3, all get 10077.
TEST(EcuPicture, ByType)
{
    struct Case { int type, id; } cases[] = {{50, 10078}, {54, 10079}, {55, 10080}, {56, 10080}, {79, 10089},
                                             {30, 10077}, {31, 10077}, {53, 10077}, {3, 10077}};
    for (const auto& c : cases)
        EXPECT_EQ(EcuPictureId(c.type), c.id) << c.type;
}

// Matches a name, trimmed and in any letter case, against a language's own name or its English
// one. An unmatched name, the empty one included, gives no language.
TEST(LanguageOfName, ItsOwnNameOrItsEnglishOneInAnyCase)
{
    struct Case {
        const char* name;
        std::optional<QLocale::Language> language;
    } cases[] = {
        {"Italiano", QLocale::Italian}, {"English", QLocale::English},
        {"Deutsch", QLocale::German},   {"Français", QLocale::French},
        {"ESPAÑOL", QLocale::Spanish},  {"italian", QLocale::Italian},
        {" Polski ", QLocale::Polish},  {"", std::nullopt},
        {"Lingua 3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageOfName(QString::fromUtf8(c.name)), c.language) << c.name;
}

namespace {
// ASSERT_TRUE here only returns from touch, and the calling test goes on with the failure
// recorded. readOnly leaves only the owner's read permission.
void touch(const QString& path, bool readOnly = false)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    if (readOnly)
        f.setPermissions(QFileDevice::ReadOwner);
}
} // namespace

// In the temporary folder, files named like _mp1.tmp, _mp.tmp or _mtA77.tmp go, read-only ones and
// links included. Other names, other extensions and a directory stay. In Update, .exe and .txt go
// and the rest stay, giving 5 + 3 = 8 reported deletions.
TEST(LeftoverFiles, TemporaryAndUpdateFilesGoTheRestStays)
{
    QTemporaryDir temp, app, outside;
    QDir t(temp.path()), a(app.path());
    ASSERT_TRUE(a.mkdir(QStringLiteral("Update")));
    for (const char* n : {"_mp1.tmp", "_mtA77.tmp", "_mp.tmp", "keep.tmp", "_mp1.txt", "x_mp1.tmp"})
        touch(t.filePath(QLatin1String(n)));
    touch(t.filePath(QStringLiteral("_mpRO.tmp")), true);
    ASSERT_TRUE(t.mkdir(QStringLiteral("_mpdir.tmp")));
    touch(outside.filePath(QStringLiteral("target")), true);
    // The link points at a read-only file outside both folders, so removing the link must not
    // touch its target.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("target")), t.filePath(QStringLiteral("_mplink.tmp"))));
    for (const char* n : {"new.exe", "notes.txt", "data.dat", "a.exe", "archive.zip"})
        touch(a.filePath(QStringLiteral("Update/") + QLatin1String(n)));

    const QStringList deleted = DeleteLeftoverFiles(temp.path(), app.path());

    for (const char* n : {"_mp1.tmp", "_mtA77.tmp", "_mp.tmp", "_mpRO.tmp", "_mplink.tmp"})
        EXPECT_FALSE(QFileInfo::exists(t.filePath(QLatin1String(n)))) << n;
    for (const char* n : {"keep.tmp", "_mp1.txt", "x_mp1.tmp", "_mpdir.tmp"})
        EXPECT_TRUE(QFileInfo::exists(t.filePath(QLatin1String(n)))) << n;
    // The link went; what it pointed to is untouched, read-only as it was.
    const QFileInfo target(outside.filePath(QStringLiteral("target")));
    EXPECT_TRUE(target.exists());
    EXPECT_FALSE(target.permissions() & QFileDevice::WriteOwner);
    for (const char* n : {"new.exe", "notes.txt", "a.exe"})
        EXPECT_FALSE(QFileInfo::exists(a.filePath(QStringLiteral("Update/") + QLatin1String(n)))) << n;
    for (const char* n : {"data.dat", "archive.zip"})
        EXPECT_TRUE(QFileInfo::exists(a.filePath(QStringLiteral("Update/") + QLatin1String(n)))) << n;
    EXPECT_EQ(deleted.size(), 8);
}

TEST(LeftoverFiles, MissingFoldersAreNoError)
{
    // A missing folder yields an empty list rather than a failure.
    EXPECT_TRUE(DeleteLeftoverFiles(QStringLiteral("/nonexistent/qz"), QStringLiteral("/nonexistent/qz")).isEmpty());
}

// ReportFirstConnect writes only when the platform environment names a file, and it replaces the
// content each time with one line: "connected" and the type, or "offline".
TEST(MainRules, FirstConnectReportForTheHeadlessRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("report"));
    // The platform's environment, not the process's, names the file.
    plat::testing::FakeEnvironment environment;
    plat::testing::FakeLog log;
    plat::ScopedServices services({.log = &log, .environment = &environment});
    mainrules::ReportFirstConnect(true, 30); // no variable: nothing written
    EXPECT_FALSE(QFile::exists(path));
    // From here the report file is named, so the next call writes it.
    environment.values.insert("QZ_STARTUP_REPORT", path);
    mainrules::ReportFirstConnect(true, 55);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("connected 55\n"));
    f.close();
    mainrules::ReportFirstConnect(false, 30);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("offline\n"));
    f.close();
    // Successful writes put nothing in the log.
    EXPECT_TRUE(log.lines.isEmpty());
    // A report that cannot be saved goes to the log.
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/report"));
    environment.values.insert("QZ_STARTUP_REPORT", nowhere);
    mainrules::ReportFirstConnect(true, 30);
    EXPECT_FALSE(QFile::exists(nowhere));
    // A failed save leaves no file and logs exactly one line, which names the path.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("start-up report \"%1\" not saved: ").arg(nowhere)))
        << log.lines[0].toStdString();
}
