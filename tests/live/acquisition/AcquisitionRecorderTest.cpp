#include "live/acquisition/AcquisitionRecorder.h"
#include "ExampleSample.h"
#include "live/acquisition/AcquisitionReader.h"
#include "tests/support/SmallDisk.h"

#include "datamodule/files/SaveFile.h"

#include "plat/ProgramFolder.h"
#include "plat/Services.h"
#include "plat/testing/Fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <optional>
#include <system_error>

using namespace qz::live;

namespace {

const QByteArray kStamp = "Thursday, 15 January 2026 09:05:07";

// The texts of the boxes by number: "T801", "T810", "T803 %1".
QString texts(int number)
{
    return QStringLiteral("T%1").arg(number) + (number == kAcqStringLeftIn ? QStringLiteral(" %1") : QString());
}
QString textOf(int number) { return texts(number); }

QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& name, const QByteArray& data)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Takes the write permission of folder away; false when it can still be
// written into (as it can for root).
bool makeUnwritable(const QString& folder)
{
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QLatin1String("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.remove();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return false;
}

class Recorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        plat::SetProgramFolder(dir_.path());
    }
    void TearDown() override { plat::SetProgramFolder({}); }
    QString folder() const { return dir_.path() + QLatin1String("/Acquisition"); }
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    // 4000 ticks of 20 ms: several times what a small disk of 64 KiB holds.
    void recordLong(TAcquisitionRecorder& r)
    {
        for (int i = 0; i < 4000; ++i) {
            clock_.advance(20);
            r.Append(ExampleSample());
        }
    }

    QTemporaryDir dir_;
    plat::testing::FakeClock clock_;
    plat::testing::FakeLog log_;
    plat::ScopedServices services_{{.clock = &clock_, .log = &log_}};
};

// A finished recording of one line in folder(), its temporary name returned.
QString recordOneLine(TAcquisitionRecorder& r)
{
    EXPECT_TRUE(r.Start(1, kStamp).Ok());
    TAcquisitionSample s;
    s.Rpm = 800;
    r.Append(s);
    EXPECT_TRUE(r.Stop().Ok());
    return r.TempFileName();
}

} // namespace

TEST_F(Recorder, WritesTheFixtureBytesAndReadsThemBack)
{
    struct Tick {
        std::uint32_t now;
        TAcquisitionSample sample;
    };
    const TAcquisitionSample a = ExampleSample();
    TAcquisitionSample b;
    b.ReducerTempC = -3.7;
    TAcquisitionSample c{900, 0.9, 2.5, 3.0, 100, 25, 60, 40, 0.1, 2.25, 3.5};

    const struct {
        const char* fixture;
        int banks;
        std::uint32_t start;
        std::vector<Tick> ticks;
    } cases[] = {
        {"one-bank.txt", 1, 5000, {{6520, a}, {6540, b}}},
        // The tick count wraps during the recording.
        {"two-bank.txt", 2, 0xFFFFFFF0u, {{4, c}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fixture);
        TAcquisitionRecorder r;
        clock_.setNow(k.start);
        ASSERT_TRUE(r.Start(k.banks, kStamp).Ok());
        EXPECT_TRUE(r.IsRecording());
        for (const Tick& t : k.ticks) {
            clock_.setNow(t.now);
            r.Append(t.sample);
        }
        ASSERT_TRUE(r.Stop().Ok());
        const QByteArray expected = readAll(QStringLiteral(QZ_ACQ_FIXTURES "/") + QLatin1String(k.fixture));
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(readAll(r.TempFileName()), expected);

        const TAcquisitionReadResult back = ReadAcquisitionFile(r.TempFileName());
        ASSERT_TRUE(back.Ok()) << int(back.Error) << " line " << back.Line;
        EXPECT_EQ(back.BankCount, k.banks);
        ASSERT_EQ(back.Rows.size(), k.ticks.size());
        const TAcquisitionRow& first = back.Rows[0];
        EXPECT_EQ(first.TimeMs, static_cast<std::int32_t>(k.ticks[0].now - k.start));
        EXPECT_EQ(first.Rpm, k.ticks[0].sample.Rpm);
        EXPECT_FLOAT_EQ(first.Values[1], static_cast<float>(k.ticks[0].sample.GasMs1));
        EXPECT_FLOAT_EQ(first.Values[3], static_cast<float>(k.ticks[0].sample.GasPressureHundredths * 0.01));
        EXPECT_FLOAT_EQ(first.Values[9], k.banks == 2 ? 3.5f : 0.f);
        r.Discard();
    }
}

TEST_F(Recorder, StoppedBeforeTheFirstTickHoldsHeaderAndColumnsOnly)
{
    TAcquisitionRecorder r;
    ASSERT_TRUE(r.Start(2, kStamp).Ok());
    ASSERT_TRUE(r.Stop().Ok());
    const QByteArray bytes = readAll(r.TempFileName());
    EXPECT_EQ(bytes, AcquisitionHeader(2, kStamp));
    EXPECT_FALSE(bytes.endsWith('\n'));
    const TAcquisitionReadResult back = ReadAcquisitionFile(r.TempFileName());
    EXPECT_TRUE(back.Ok());
    EXPECT_TRUE(back.Rows.empty());
}

TEST_F(Recorder, TakesTheSmallestFreeNumberAndCreatesTheFolder)
{
    EXPECT_EQ(AcquisitionFolder(), folder());
    TAcquisitionRecorder first;
    ASSERT_TRUE(first.Start(1, kStamp).Ok());  // the folder did not exist
    EXPECT_EQ(first.TempFileName(), folder() + "/__acqtmp0.tmp");

    // A file left behind keeps its number; a gap is filled first.
    writeFile(folder() + "/__acqtmp2.tmp", "left behind");
    TAcquisitionRecorder second, third;
    ASSERT_TRUE(second.Start(1, kStamp).Ok());
    ASSERT_TRUE(third.Start(1, kStamp).Ok());
    EXPECT_EQ(second.TempFileName(), folder() + "/__acqtmp1.tmp");
    EXPECT_EQ(third.TempFileName(), folder() + "/__acqtmp3.tmp");
    EXPECT_EQ(readAll(folder() + "/__acqtmp2.tmp"), "left behind");

    // A new start discards the recorder's own unsaved file.
    const QString old = first.TempFileName();
    first.Stop();
    ASSERT_TRUE(first.Start(1, kStamp).Ok());
    EXPECT_EQ(first.TempFileName(), old);  // number 0 was freed and taken again
    second.Discard();
    EXPECT_FALSE(QFile::exists(folder() + "/__acqtmp1.tmp"));
    EXPECT_FALSE(second.HasUnsaved());
}

TEST_F(Recorder, UncreatableFileIsReportedAndLeavesNothingToSave)
{
    writeFile(folder(), "a file where the folder should be");
    TAcquisitionRecorder r;
    const TAcqResult started = r.Start(1, kStamp);
    EXPECT_EQ(started.Error, TAcqError::CannotCreate);
    EXPECT_FALSE(r.IsRecording());
    r.Append(TAcquisitionSample{});  // the recording runs on without a file
    EXPECT_TRUE(r.Stop().Ok());
    EXPECT_EQ(r.SaveAs(path("out.txt")).Error, TAcqError::NothingRecorded);
    EXPECT_FALSE(QFile::exists(path("out.txt")));
}

// A start that cannot make its file records nothing and keeps an earlier
// unsaved recording as it was, to be saved elsewhere; the window's start says
// why in one box and one log line naming the file.
TEST_F(Recorder, AStartThatFailsKeepsTheUnsavedRecordingAndSaysWhy)
{
    const auto systemText = [](int e) { return QString::fromStdString(std::generic_category().message(e)); };
    const struct {
        const char* name;
        bool readOnly;  // else full
        int reason;     // the box's
        QString detail; // the log's
    } cases[] = {
        {"a read-only disk", true, qz::files::kReasonReadOnly, systemText(EROFS)},
        {"a full disk", false, qz::files::kReasonDiskFull, systemText(ENOSPC)},
    };
    plat::testing::FakePrompts prompts;
    plat::ScopedServices withPrompts({.prompts = &prompts});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig::SmallDisk disk(64);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        const QString folder = disk.filePath(QStringLiteral("Acquisition"));
        TAcquisitionRecorder r(folder);
        ASSERT_TRUE(r.Start(1, kStamp).Ok());
        r.Append(ExampleSample());
        ASSERT_TRUE(r.Stop().Ok());
        const QString earlier = r.TempFileName();
        const QByteArray recorded = readAll(earlier);
        ASSERT_TRUE(c.readOnly ? disk.makeReadOnly() : disk.fill());
        prompts.clear();
        log_.lines.clear();

        EXPECT_FALSE(RunAcquisitionStart(r, 1, QStringLiteral("Caption"), texts));
        EXPECT_FALSE(r.IsRecording());
        r.Append(ExampleSample());
        EXPECT_EQ(r.TempFileName(), earlier);
        EXPECT_EQ(readAll(earlier), recorded);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(earlier).fileName()});
        ASSERT_EQ(prompts.shown().size(), 1u);
        EXPECT_EQ(prompts.shown()[0].caption, QStringLiteral("Caption"));
        EXPECT_EQ(prompts.shown()[0].icon, plat::PromptIcon::Error);
        // The box in the user's words only; the file and the system's words
        // go to the log.
        EXPECT_EQ(prompts.shown()[0].text, textOf(kAcqStringCannotStart) + u'\n' + textOf(c.reason));
        ASSERT_EQ(log_.lines.size(), 1);
        EXPECT_TRUE(
            log_.lines[0].startsWith(QStringLiteral("acquisition \"%1/__acqtmp1.tmp\" not started: ").arg(folder)))
            << log_.lines[0].toStdString();
        EXPECT_TRUE(log_.lines[0].endsWith(c.detail)) << log_.lines[0].toStdString();

        // Saved elsewhere, it holds what was recorded.
        EXPECT_TRUE(r.SaveAs(path("kept.txt")).Ok());
        EXPECT_EQ(readAll(path("kept.txt")), recorded);
        QFile::remove(path("kept.txt"));
    }
}

TEST_F(Recorder, SaveRenamesAndReplacesAnExistingFile)
{
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "new name");
        const QString target = path("saved.txt");
        QFile::remove(target);
        if (existing)
            writeFile(target, "previous contents");
        TAcquisitionRecorder r;
        const QString temp = recordOneLine(r);
        const QByteArray recorded = readAll(temp);
        const TAcqResult saved = r.SaveAs(target);
        ASSERT_TRUE(saved.Ok()) << saved.Reason.Detail.toStdString();
        EXPECT_EQ(readAll(target), recorded);
        EXPECT_FALSE(QFile::exists(temp));
        EXPECT_FALSE(r.HasUnsaved());
        EXPECT_EQ(QDir(dir_.path()).entryList({"saved.txt*"}, QDir::Files), QStringList{"saved.txt"});
    }
}

TEST_F(Recorder, SaveWhileRecordingStopsFirst)
{
    TAcquisitionRecorder r;
    ASSERT_TRUE(r.Start(1, kStamp).Ok());
    r.Append(TAcquisitionSample{});
    ASSERT_TRUE(r.SaveAs(path("live.txt")).Ok());
    EXPECT_FALSE(r.IsRecording());
    const TAcquisitionReadResult back = ReadAcquisitionFile(path("live.txt"));
    EXPECT_TRUE(back.Ok());
    EXPECT_EQ(back.Rows.size(), 1u);
}

TEST_F(Recorder, FailedSavesKeepTheRecordingAndThePreviousFile)
{
    TAcquisitionRecorder r;
    const QString temp = recordOneLine(r);
    const QByteArray recorded = readAll(temp);

    // A folder of the chosen name is no file to replace: the move fails.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("taken.txt"));
    EXPECT_EQ(r.SaveAs(path("taken.txt")).Error, TAcqError::RenameFailed);
    EXPECT_TRUE(QFileInfo(path("taken.txt")).isDir());

    // The move itself fails: the chosen folder does not exist.
    const TAcqResult moved = r.SaveAs(path("no-such-folder/x.txt"));
    EXPECT_EQ(moved.Error, TAcqError::RenameFailed);
    EXPECT_EQ(moved.Reason.Text, qz::files::kReasonNotFound);
    EXPECT_TRUE(moved.Reason.Detail.contains(path("no-such-folder/x.txt"))) << moved.Reason.Detail.toStdString();

    EXPECT_TRUE(r.HasUnsaved());
    EXPECT_EQ(readAll(temp), recorded);
    EXPECT_TRUE(r.SaveAs(path("finally.txt")).Ok());
    EXPECT_EQ(readAll(path("finally.txt")), recorded);
}

TEST_F(Recorder, SaveProcedureAsksAgainAfterAFailureAndReportsCancel)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("taken.txt"));
    TAcquisitionRecorder r;
    recordOneLine(r);

    QStringList answers{path("taken.txt"), path("ok.txt")};
    std::vector<TAcqError> shown;
    auto ask = [&] { return answers.isEmpty() ? QString() : answers.takeFirst(); };
    auto show = [&](const TAcqResult& e) { shown.push_back(e.Error); };
    EXPECT_EQ(RunAcquisitionSave(r, ask, show), TAcqSaveOutcome::Saved);
    EXPECT_EQ(shown, std::vector<TAcqError>{TAcqError::RenameFailed});
    EXPECT_TRUE(QFile::exists(path("ok.txt")));

    // Cancelled: the temporary file is the window's to keep or discard.
    recordOneLine(r);
    EXPECT_EQ(RunAcquisitionSave(r, ask, show), TAcqSaveOutcome::Cancelled);
    EXPECT_TRUE(r.HasUnsaved());
    EXPECT_TRUE(QFile::exists(r.TempFileName()));

    // Nothing recorded: reported once, no endless dialog.
    r.Discard();
    answers = {path("again.txt")};
    shown.clear();
    TAcqResult nothing;
    EXPECT_EQ(RunAcquisitionSave(r, ask,
                                 [&](const TAcqResult& e) {
                                     show(e);
                                     nothing = e;
                                 }),
              TAcqSaveOutcome::Failed);
    EXPECT_EQ(shown, std::vector<TAcqError>{TAcqError::NothingRecorded});
    // No reason from the system: the recorder's own.
    EXPECT_EQ(AcquisitionSaveErrorText(nothing, texts), QStringLiteral("T800\nT871"));
}

// A recording that cannot be saved whole is said once, its temporary file
// named, and left in the folder: no later start deletes it unsaid.
TEST_F(Recorder, AnIncompleteRecordingIsLeftBehindNamed)
{
    TAcquisitionRecorder r;
    const QString temp = recordOneLine(r);
    const QByteArray recorded = readAll(temp);
    QStringList answers{path("run.txt")};
    std::vector<TAcqResult> shown;
    {
        qz::files::TScopedSaveFaults faults({.failFlush = true});
        EXPECT_EQ(RunAcquisitionSave(
                      r, [&] { return answers.isEmpty() ? QString() : answers.takeFirst(); },
                      [&](const TAcqResult& e) { shown.push_back(e); }),
                  TAcqSaveOutcome::Failed);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Error, TAcqError::WriteFailed);
    EXPECT_TRUE(shown[0].Reason.Detail.contains(temp)) << shown[0].Reason.Detail.toStdString();
    // The box says where the recording stays.
    EXPECT_EQ(AcquisitionSaveErrorText(shown[0], texts),
              QStringLiteral("T800\nT815\nT803 ") + QDir::toNativeSeparators(temp));
    EXPECT_FALSE(QFile::exists(path("run.txt")));
    EXPECT_FALSE(r.HasUnsaved());

    ASSERT_TRUE(r.Start(1, kStamp).Ok());
    EXPECT_NE(r.TempFileName(), temp);
    r.Discard();
    EXPECT_EQ(readAll(temp), recorded);
}

// A symbolic link chosen as the name: the recording replaces the file the
// link names, in its own folder or on another file system, and the link
// stays, as every save of the program treats a link.
TEST_F(Recorder, SaveFollowsASymbolicLink)
{
    rig::SmallDisk disk(1024);
    for (const bool otherDisk : {false, true}) {
        SCOPED_TRACE(otherDisk ? "onto another file system" : "on the same file system");
        if (otherDisk && !disk.mounted()) {
            std::cout << "skipped: " << disk.why().toStdString() << '\n';
            continue;
        }
        const QString real = (otherDisk ? disk.path() : dir_.path()) + QLatin1String("/real.txt");
        writeFile(real, "an earlier run");
        const QString link = path("link.txt");
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(real, link));
        TAcquisitionRecorder r;
        recordOneLine(r);
        const QByteArray recorded = readAll(r.TempFileName());
        ASSERT_TRUE(r.SaveAs(link).Ok());
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(readAll(real), recorded);
        EXPECT_FALSE(r.HasUnsaved());
        QFile::remove(real);
    }
}

// Where a save cannot go: the previous file (or the folder in the way) stays
// as it was, the window's message holds its text and the system's reason,
// and the log names the chosen file and the reason.
TEST_F(Recorder, FailedSavesKeepThePreviousFileSayWhyAndAreLogged)
{
    const auto systemText = [](int e) { return QString::fromStdString(std::generic_category().message(e)); };
    enum class Place { FullDisk, ReadOnlyDisk, FolderInTheWay, LinkToAFullDisk };
    using namespace qz::files;
    const struct {
        const char* name;
        Place place;
        TAcqError error;
        QString reason; // the log's
        const char* lead;
        int shown; // the box's reason
    } cases[] = {
        {"a full disk", Place::FullDisk, TAcqError::RenameFailed, systemText(ENOSPC), "T800\n", kReasonDiskFull},
        {"a read-only file system", Place::ReadOnlyDisk, TAcqError::TargetNotReplaceable, systemText(EROFS),
         "T178\nT179\n", kReasonReadOnly},
        {"a folder in the way", Place::FolderInTheWay, TAcqError::RenameFailed, systemText(EISDIR), "T800\n",
         kReasonFolderInTheWay},
        {"a link to a file on a full disk", Place::LinkToAFullDisk, TAcqError::RenameFailed, systemText(ENOSPC),
         "T800\n", kReasonDiskFull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig::SmallDisk disk(64);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        log_.lines.clear();
        const QString onDisk = disk.filePath(QStringLiteral("run.txt"));
        QString chosen = onDisk;
        QString old = onDisk;
        const QByteArray previous = "Ver. 1 1 an earlier run\r\nTEMPO\tGIRI";
        switch (c.place) {
        case Place::FolderInTheWay:
            chosen = path("folder");
            old = path("folder/kept");
            ASSERT_TRUE(QDir().mkpath(chosen));
            writeFile(old, previous);
            break;
        case Place::LinkToAFullDisk:
            chosen = path("link.txt");
            QFile::remove(chosen);
            ASSERT_TRUE(QFile::link(onDisk, chosen));
            [[fallthrough]];
        default: writeFile(onDisk, previous); break;
        }
        if (c.place == Place::FullDisk || c.place == Place::LinkToAFullDisk) {
            ASSERT_TRUE(disk.fill());
        }
        if (c.place == Place::ReadOnlyDisk) {
            ASSERT_TRUE(disk.makeReadOnly());
        }

        TAcquisitionRecorder r;
        ASSERT_TRUE(r.Start(1, kStamp).Ok());
        recordLong(r);
        ASSERT_TRUE(r.Stop().Ok());
        QStringList answers{chosen};
        QString shown;
        QString detail;
        const auto outcome = RunAcquisitionSave(
            r, [&] { return answers.isEmpty() ? QString() : answers.takeFirst(); },
            [&](const TAcqResult& failed) {
                EXPECT_EQ(failed.Error, c.error);
                shown = AcquisitionSaveErrorText(failed, texts);
                detail = failed.Reason.Detail;
            });
        EXPECT_EQ(outcome, TAcqSaveOutcome::Cancelled); // the dialog ran again and was cancelled
        // The window's text, then the reason in the user's words on a line
        // of its own; the system's words go to the log.
        EXPECT_EQ(shown, QLatin1String(c.lead) + textOf(c.shown));
        EXPECT_TRUE(detail.contains(c.reason)) << detail.toStdString();
        EXPECT_EQ(readAll(old), previous) << "the previous file was damaged";
        EXPECT_EQ(QFileInfo(chosen).isSymLink(), c.place == Place::LinkToAFullDisk);
        EXPECT_TRUE(r.HasUnsaved());
        ASSERT_EQ(log_.lines.size(), 1);
        EXPECT_TRUE(log_.lines[0].startsWith(QStringLiteral("acquisition \"%1\" not saved: ").arg(chosen)))
            << log_.lines[0].toStdString();
        EXPECT_TRUE(log_.lines[0].contains(c.reason)) << log_.lines[0].toStdString();
        r.Discard();
    }
}

// A save that cannot complete: onto another file system that is full (a real
// 64 KiB tmpfs where one can be mounted), or with the save's system calls
// failing. The chosen name keeps what it held, nothing half-copied stays
// beside it, the recording stays to be saved elsewhere, and the reason reaches
// the window's message.
TEST_F(Recorder, ASaveThatCannotCompleteKeepsThePreviousFileAndSaysWhy)
{
    const QString noSpace = QString::fromStdString(std::generic_category().message(ENOSPC));
    using namespace qz::files;
    const struct {
        const char* name;
        bool fullDisk;                // the target on a full file system of its own
        qz::files::TSaveFaults faults; // otherwise these faults, on the same disk
        bool previous;                // a file of the chosen name exists
        TAcqError error;
        QString reason;               // the log's
        const char* lead;             // the window's text for the cause
        int shown;                    // the box's reason
    } cases[] = {
        // A full disk is said as such, also over an existing file.
        {"another full file system, over a file", true, {}, true, TAcqError::RenameFailed, noSpace, "T800\n",
         kReasonDiskFull},
        {"another full file system, a new name", true, {}, false, TAcqError::RenameFailed, noSpace, "T800\n",
         kReasonDiskFull},
        {"another file system, the copy's third write fails", false, {.failWrite = 3, .renameError = EXDEV}, true,
         TAcqError::RenameFailed, noSpace, "T800\n", kReasonDiskFull},
        {"the recording cannot be flushed", false, {.failFlush = true}, true, TAcqError::WriteFailed,
         QString::fromStdString(std::generic_category().message(EIO)), "T800\n", kReasonDiskError},
        {"the rename is refused", false, {.renameError = EACCES}, true, TAcqError::TargetNotReplaceable,
         QString::fromStdString(std::generic_category().message(EACCES)), "T178\nT179\n", kReasonNoPermission},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<rig::SmallDisk> disk;
        if (c.fullDisk) {
            disk.emplace(64);
            if (!disk->mounted()) {
                std::cout << "skipped: " << disk->why().toStdString() << '\n';
                continue;
            }
        }
        const QString folder = disk ? disk->path() : dir_.filePath(QStringLiteral("saved"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QLatin1String("/run.txt");
        const QByteArray previous = "Ver. 1 1 an earlier run\r\nTEMPO\tGIRI";
        if (c.previous)
            writeFile(target, previous);

        // A recording several times the size of the small disk.
        TAcquisitionRecorder r;
        ASSERT_TRUE(r.Start(2, kStamp).Ok());
        recordLong(r);
        ASSERT_TRUE(r.Stop().Ok());
        const QByteArray recorded = readAll(r.TempFileName());
        ASSERT_GT(recorded.size(), 3 * 64 * 1024);
        if (disk) {
            ASSERT_TRUE(disk->fill());
        }

        TAcqResult saved;
        {
            std::optional<qz::files::TScopedSaveFaults> faults;
            if (!disk)
                faults.emplace(c.faults);
            saved = r.SaveAs(target);
        }
        EXPECT_EQ(saved.Error, c.error);
        EXPECT_TRUE(saved.Reason.Detail.contains(c.reason)) << saved.Reason.Detail.toStdString();
        const QString shown = AcquisitionSaveErrorText(saved, texts);
        EXPECT_TRUE(shown.startsWith(QLatin1String(c.lead) + textOf(c.shown))) << shown.toStdString();

        EXPECT_EQ(QFileInfo::exists(target), c.previous);
        if (c.previous) {
            EXPECT_EQ(readAll(target), previous);
        }
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral(".filler"));
        EXPECT_EQ(left, c.previous ? QStringList{QStringLiteral("run.txt")} : QStringList{});
        EXPECT_TRUE(r.HasUnsaved());
        EXPECT_EQ(readAll(r.TempFileName()), recorded);
        r.Discard();
    }
}

// A save that fails says why, in the user's words, after the window's text
// for the cause: 178 and 179 only for a file that exists and may not be
// replaced, the save's own text for everything else.
TEST_F(Recorder, AFailedSaveSaysTheSystemsReason)
{
    using namespace qz::files;
    enum class Place { ReadOnlyFolder, ReadOnlyFolderWithTheFile, FolderInTheWay };
    const struct {
        const char* name;
        Place place;
        TAcqError error;
        std::vector<int> reasons; // any of them (a read-only disk, or a folder without write permission)
        const char* lead;
    } cases[] = {
        {"a read-only folder, a new name",
         Place::ReadOnlyFolder,
         TAcqError::RenameFailed,
         {kReasonReadOnly, kReasonNoPermission},
         "T800\n"},
        {"a read-only folder holding the file",
         Place::ReadOnlyFolderWithTheFile,
         TAcqError::TargetNotReplaceable,
         {kReasonReadOnly, kReasonNoPermission},
         "T178\nT179\n"},
        {"a folder where the file should be",
         Place::FolderInTheWay,
         TAcqError::RenameFailed,
         {kReasonFolderInTheWay},
         "T800\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The small disk holds the recording, or the folder saved into.
        rig::SmallDisk disk(64);
        const QString folder = disk.mounted() ? disk.path() : dir_.filePath(QStringLiteral("saved"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QLatin1String("/run.txt");
        const QByteArray previous = "Ver. 1 1 an earlier run\r\nTEMPO\tGIRI";

        TAcquisitionRecorder r(this->folder());
        ASSERT_TRUE(r.Start(2, kStamp).Ok());
        recordLong(r);
        r.Stop();
        const QString saveTo = target;
        switch (c.place) {
        case Place::ReadOnlyFolderWithTheFile: writeFile(target, previous); [[fallthrough]];
        case Place::ReadOnlyFolder:
            if (!(disk.mounted() ? disk.makeReadOnly() : makeUnwritable(folder))) {
                std::cout << "skipped: the folder stays writable\n";
                continue;
            }
            break;
        case Place::FolderInTheWay: ASSERT_TRUE(QDir().mkpath(target)); break;
        }

        const TAcqResult saved = r.SaveAs(saveTo);
        EXPECT_EQ(saved.Error, c.error) << saved.Reason.Detail.toStdString();
        const QString shown = AcquisitionSaveErrorText(saved, texts);
        EXPECT_TRUE(std::any_of(c.reasons.begin(), c.reasons.end(), [&](int why) {
            return shown == QLatin1String(c.lead) + textOf(why);
        })) << shown.toStdString();
        // Nothing is lost: the recording waits to be saved elsewhere, as far
        // as it reached its disk, and the previous file is as it was.
        EXPECT_TRUE(r.HasUnsaved());
        if (c.place == Place::ReadOnlyFolderWithTheFile) {
            EXPECT_EQ(readAll(target), previous);
        }
        r.Discard();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// The recording's own disk fills up (a real small tmpfs): the write that
// meets it is answered at once, with the reason and the file, and ends the
// recording; every line before it is on the disk, whole, as each went whole
// (the part of a line the disk took is cut off again); nothing more is
// written. What was kept is any recording to save: beside it on the full
// disk or elsewhere. The window's word on it is one box and one log line.
TEST_F(Recorder, AWriteThatFailsEndsTheRecordingAtOnceAndKeepsWholeLines)
{
    const auto noSpace = QString::fromStdString(std::generic_category().message(ENOSPC));
    const struct {
        const char* name;
        int banks;
        bool elsewhere; // saved onto another disk, else beside it
    } cases[] = {
        {"one bank, saved beside it", 1, false},
        {"two banks, saved elsewhere", 2, true},
    };
    plat::testing::FakePrompts prompts;
    plat::ScopedServices withPrompts({.prompts = &prompts});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig::SmallDisk disk(8);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        prompts.clear();
        log_.lines.clear();
        TAcquisitionRecorder r(disk.filePath(QStringLiteral("Acquisition")));
        clock_.setNow(1000);
        ASSERT_TRUE(r.Start(c.banks, kStamp).Ok());
        const QString temp = r.TempFileName();
        QByteArray expected = AcquisitionHeader(c.banks, kStamp);
        TAcqResult failed;
        int lines = 0;
        for (int tick = 1; tick <= 1000 && failed.Ok(); ++tick) {
            clock_.advance(20);
            failed = r.Append(ExampleSample());
            if (failed.Ok()) {
                expected += AcquisitionDataLine(static_cast<std::uint32_t>(tick * 20), ExampleSample(), c.banks);
                ++lines;
                // No buffer: every line is on the disk when Append returns.
                ASSERT_EQ(QFileInfo(temp).size(), expected.size()) << "tick " << tick;
            }
        }
        ASSERT_FALSE(failed.Ok()) << "the disk never filled up";
        EXPECT_GT(lines, 100);
        EXPECT_EQ(failed.Error, TAcqError::WriteFailed);
        EXPECT_EQ(failed.Reason.Text, qz::files::kReasonDiskFull);
        EXPECT_TRUE(failed.Reason.Detail.contains(temp) && failed.Reason.Detail.endsWith(noSpace))
            << failed.Reason.Detail.toStdString();
        EXPECT_EQ(failed.FileName, temp);

        // The disk took part of the line that failed; the file holds the
        // lines before it, whole, and reads back.
        const QByteArray kept = readAll(temp);
        EXPECT_NE(kept.size() % 4096, 0) << "the failed line did not start on the last page";
        EXPECT_EQ(kept, expected);
        EXPECT_FALSE(kept.endsWith('\n'));
        const TAcquisitionReadResult back = ReadAcquisitionFile(temp);
        EXPECT_TRUE(back.Ok());
        EXPECT_EQ(back.Rows.size(), static_cast<std::size_t>(lines));

        // The recording has ended: nothing more is written or answered.
        EXPECT_FALSE(r.IsRecording());
        EXPECT_FALSE(r.LostData());
        clock_.advance(20);
        EXPECT_TRUE(r.Append(ExampleSample()).Ok());
        EXPECT_EQ(readAll(temp), expected);

        RunAcquisitionInterrupted(r, failed, QStringLiteral("Caption"), texts);
        ASSERT_EQ(prompts.shown().size(), 1u);
        EXPECT_EQ(prompts.shown()[0].caption, QStringLiteral("Caption"));
        EXPECT_EQ(prompts.shown()[0].icon, plat::PromptIcon::Error);
        EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("T802\nT810"));
        ASSERT_EQ(log_.lines.size(), 1);
        EXPECT_EQ(log_.lines[0], QStringLiteral("acquisition \"%1\" interrupted: %2").arg(temp, failed.Reason.Detail));

        // Saved as any recording.
        EXPECT_TRUE(r.HasUnsaved());
        const QString target = c.elsewhere ? path("kept.txt") : disk.filePath(QStringLiteral("Acquisition/kept.txt"));
        const TAcqResult saved = r.SaveAs(target);
        ASSERT_TRUE(saved.Ok()) << saved.Reason.Detail.toStdString();
        EXPECT_EQ(readAll(target), expected);
        EXPECT_FALSE(r.HasUnsaved());
        EXPECT_FALSE(QFile::exists(temp));
        QFile::remove(target);
    }
}
