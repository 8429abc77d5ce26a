// The three windows that record (the live view, the real-time graph, the
// auto-calibration window) when their recording cannot be written: against
// the data module on the simulated ECU, with scripted dialogs and boxes.
#include "live/autocal/FormCalibraTar.h"
#include "live/graph/FormGraficoDrt.h"
#include "live/view/FormVisualizza.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/rig/DataModuleRig.h"

#include "live/acquisition/AcquisitionReader.h"
#include "live/acquisition/AcquisitionRecorder.h"
#include "plat/PictureButton.h"
#include "plat/ProgramFolder.h"
#include "plat/Shape.h"
#include "plat/testing/DesktopFakes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <optional>
#include <system_error>

namespace {

using qz::live::TAcquisitionRecorder;

QString systemText(int e) { return QString::fromStdString(std::generic_category().message(e)); }

enum class Kind { LiveView, Graph, AutoCalibration };

const char* nameOf(Kind k)
{
    switch (k) {
    case Kind::LiveView: return "live view";
    case Kind::Graph: return "graph";
    case Kind::AutoCalibration: return "auto-calibration window";
    }
    return "";
}

// One recording window as the user works it.
struct RecordingWindow {
    std::unique_ptr<QDialog> dialog;
    std::function<void()> rec;            // REC, in the graph RUN
    std::function<void()> stopAndSave;    // STOP and the save (the graph: STOP, then SAVE)
    std::function<bool()> showsRecording; // any sign of a recording: state, lamp, pictures, timer
    std::function<const TAcquisitionRecorder&()> recorder;
    std::function<void()> tick; // the window's live tick, as its timer gives it
    std::function<bool()> live; // the live tick's timer runs
};

// The live view and the auto-calibration window: REC and STOP pictures and
// the recording lamp.
template <typename W>
RecordingWindow recAndStop(W* w)
{
    RecordingWindow r;
    r.dialog.reset(w);
    r.rec = [w] { w->ImageRecClick(); };
    r.stopAndSave = [w] {
        if (w->ImageStop->isEnabled())
            w->ImageStopClick();
    };
    r.showsRecording = [w] {
        return w->Recording() || !w->ShapeAcquisisciOn->isHidden() || !w->ImageRec->isEnabled() ||
               w->ImageStop->isEnabled();
    };
    r.recorder = [w]() -> const TAcquisitionRecorder& { return w->Recorder(); };
    return r;
}

RecordingWindow openWindow(Kind kind, const QString& programFolder)
{
    switch (kind) {
    case Kind::LiveView: {
        auto* w = new TFormVisualizza(nullptr, nullptr, programFolder);
        w->FormShow();
        w->LabelAcquisizioniClick();
        RecordingWindow r = recAndStop(w);
        r.showsRecording = [w, pictures = r.showsRecording] { return pictures() || !w->ImageView->isEnabled(); };
        r.tick = [w] { w->TimerTimer(); };
        r.live = [w] { return w->Timer->isActive(); };
        return r;
    }
    case Kind::Graph: {
        auto* w = new TFormGraficoDrt(nullptr, {});
        RecordingWindow r;
        r.dialog.reset(w);
        r.rec = [w] { w->ImageRunStopClick(); };
        r.stopAndSave = [w] {
            if (w->Running())
                w->ImageRunStopClick();
            w->ImageSaveFileClick();
        };
        r.showsRecording = [w] {
            return w->Running() || w->Timer->isActive() || w->LabelRunStop->text() != QLatin1String("RUN") ||
                   w->ImageRunStop->releasedId() != 10085 || !w->ImageSaveFile->isEnabled();
        };
        r.recorder = [w]() -> const TAcquisitionRecorder& { return w->Recorder(); };
        r.tick = [w] { w->TimerTimer(); };
        r.live = [w] { return w->Timer->isActive(); };
        return r;
    }
    case Kind::AutoCalibration: {
        auto* w = new TFormCalibraTar(nullptr, nullptr, programFolder);
        RecordingWindow r = recAndStop(w);
        r.tick = [w] { w->TimerBlinkTimer(); };
        r.live = [w] { return w->TimerBlink->isActive(); };
        return r;
    }
    }
    return {};
}

class RecordingWindowsTest : public ::testing::Test {
protected:
    RecordingWindowsTest() : r({.profile = "type=30"})
    {
        plat::SetProgramFolder(program.path());
        r.dm().EcuInfo.EcuType = 30;
        livePolling();
        r.connectEcu();
    }
    // The live frame polled by the windows' ticks, as the live view sets it
    // up (and a window freed gives it back to the data module).
    void livePolling()
    {
        r.dm().SetPollItem(1);
        if (r.dm().TimerIO)
            r.dm().TimerIO->stop();
    }
    ~RecordingWindowsTest() override { plat::SetProgramFolder(QString()); }

    QString acquisition() const { return QDir(program.path()).filePath(QStringLiteral("Acquisition")); }
    QStringList tempFiles(const QString& folder) const
    {
        return QDir(folder).entryList({QStringLiteral("__acqtmp*")}, QDir::Files | QDir::Hidden);
    }

    rig::DataModuleRig r;
    QTemporaryDir program;
    plat::testing::FakeFileDialogs dialogs;
    plat::testing::FakeLog log;

private:
    plat::ScopedDesktop desktop_{{&dialogs, nullptr, nullptr}};
    plat::ScopedServices services_{{.log = &log}};
};

// Whatever keeps the "Acquisition" folder from taking a recording, each
// window says so once, with its own caption, the text of a recording that
// cannot start and the system's reason; the log names the file; the window
// shows no recording, and STOP and SAVE show nothing more.
TEST_F(RecordingWindowsTest, ARecordingThatCannotStartSaysWhyAndShowsNoRecording)
{
    enum class Place { ReadOnlyDisk, FullDisk, FileInTheWay };
    const struct {
        const char* name;
        Place place;
        int reason;     // the box's
        QString detail; // the log's
    } places[] = {
        {"a read-only disk", Place::ReadOnlyDisk, qz::files::kReasonReadOnly, systemText(EROFS)},
        {"a full disk", Place::FullDisk, qz::files::kReasonDiskFull, systemText(ENOSPC)},
        {"a file where the folder should be", Place::FileInTheWay, qz::files::kReasonFileInTheWay, systemText(ENOTDIR)},
    };
    for (const auto& p : places) {
        for (Kind kind : {Kind::LiveView, Kind::Graph, Kind::AutoCalibration}) {
            SCOPED_TRACE(std::string(p.name) + ", " + nameOf(kind));
            std::optional<rig::SmallDisk> disk;
            QFile::remove(acquisition());
            if (p.place == Place::FileInTheWay) {
                QFile file(acquisition());
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            } else {
                disk.emplace(64);
                if (!disk->mounted()) {
                    std::cout << "skipped: " << disk->why().toStdString() << '\n';
                    continue;
                }
                ASSERT_TRUE(p.place == Place::ReadOnlyDisk ? disk->makeReadOnly() : disk->fill());
                ASSERT_TRUE(QFile::link(disk->path(), acquisition()));
            }
            r.prompts.clear();
            log.lines.clear();
            dialogs.shown.clear();

            RecordingWindow w = openWindow(kind, program.path());
            w.rec();
            ASSERT_EQ(r.prompts.shown().size(), 1u);
            const plat::PromptRequest& box = r.prompts.shown()[0];
            EXPECT_EQ(box.caption, w.dialog->windowTitle());
            EXPECT_EQ(box.icon, plat::PromptIcon::Error);
            EXPECT_EQ(box.text, rig::text(qz::live::kAcqStringCannotStart) + QLatin1Char('\n') + rig::text(p.reason));
            ASSERT_EQ(log.lines.size(), 1);
            EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("acquisition \"%1").arg(acquisition())))
                << log.lines[0].toStdString();
            EXPECT_TRUE(log.lines[0].contains(QLatin1String(" not started: ")) && log.lines[0].endsWith(p.detail))
                << log.lines[0].toStdString();
            EXPECT_FALSE(w.showsRecording());
            EXPECT_FALSE(w.recorder().HasUnsaved());
            if (disk) {
                EXPECT_EQ(tempFiles(disk->path()), QStringList{}) << "a temporary file was left behind";
            }

            // A tick, then STOP and the save: nothing more to say.
            r.clock.advance(20);
            w.stopAndSave();
            EXPECT_EQ(r.prompts.shown().size(), 1u);
            EXPECT_EQ(log.lines.size(), 1);
            EXPECT_TRUE(dialogs.shown.empty());
            EXPECT_FALSE(w.showsRecording());
            w.dialog.reset();
            QFile::remove(acquisition());
        }
    }
}

// A RUN of the graph that cannot start keeps what an earlier run drew and
// recorded: the chart and the unsaved recording stay, to be saved elsewhere.
TEST_F(RecordingWindowsTest, AGraphRunThatCannotStartKeepsTheUnsavedRecording)
{
    rig::SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    ASSERT_TRUE(QFile::link(disk.path(), acquisition()));
    RecordingWindow w = openWindow(Kind::Graph, program.path());
    auto& graph = static_cast<TFormGraficoDrt&>(*w.dialog);
    w.rec();
    ASSERT_TRUE(graph.Running());
    for (int i = 0; i < 10; ++i) {
        r.clock.advance(20);
        graph.TimerTimer();
    }
    graph.ImageRunStopClick();
    const QString temp = w.recorder().TempFileName();
    QFile f(temp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray recorded = f.readAll();
    f.close();
    const std::size_t drawn = graph.Store().Rows();
    ASSERT_GT(drawn, 0u);

    ASSERT_TRUE(disk.makeReadOnly());
    w.rec();
    ASSERT_EQ(r.prompts.shown().size(), 1u);
    EXPECT_EQ(r.prompts.shown()[0].text,
              rig::text(qz::live::kAcqStringCannotStart) + QLatin1Char('\n') + rig::text(qz::files::kReasonReadOnly));
    EXPECT_FALSE(w.showsRecording());
    EXPECT_EQ(graph.Store().Rows(), drawn);
    EXPECT_EQ(w.recorder().TempFileName(), temp);

    const QString elsewhere = QDir(program.path()).filePath(QStringLiteral("run.txt"));
    dialogs.script(elsewhere);
    graph.ImageSaveFileClick();
    EXPECT_EQ(r.prompts.shown().size(), 1u);
    QFile saved(elsewhere);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), recorded);
    EXPECT_FALSE(w.recorder().HasUnsaved());
    w.dialog.reset();
}

// The "Acquisition" folder on a disk that fills up during the recording:
// each window says so once, within a second of the line the disk no longer
// took, with its caption, the text of an interrupted recording and the
// reason, and logs the temporary file; it shows itself not recording while
// the live view and the auto-calibration window go on reading the ECU. The
// lines written before stay, whole, and are saved the way STOP saves (the
// graph: by SAVE); the saved file reads back.
TEST_F(RecordingWindowsTest, ARecordingThatTheDiskEndsSaysWhyOnceAndKeepsItsLines)
{
    for (Kind kind : {Kind::LiveView, Kind::Graph, Kind::AutoCalibration}) {
        SCOPED_TRACE(nameOf(kind));
        rig::SmallDisk disk(8);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        QFile::remove(acquisition());
        ASSERT_TRUE(QFile::link(disk.path(), acquisition()));
        r.prompts.clear();
        log.lines.clear();
        dialogs.shown.clear();
        const QString saved = QDir(program.path()).filePath(QStringLiteral("kept.txt"));
        QFile::remove(saved);
        dialogs.script(saved);
        livePolling();

        RecordingWindow w = openWindow(kind, program.path());
        w.rec();
        ASSERT_TRUE(w.showsRecording());
        const QString temp = w.recorder().TempFileName();
        // 20 ms ticks until the box: the disk holds some 150 lines.
        int ticks = 0;
        while (r.prompts.shown().empty() && ticks < 1000) {
            r.clock.advance(20);
            w.tick();
            ++ticks;
        }
        ASSERT_EQ(r.prompts.shown().size(), 1u) << "no box after " << ticks << " ticks";
        const plat::PromptRequest& box = r.prompts.shown()[0];
        EXPECT_EQ(box.caption, w.dialog->windowTitle());
        EXPECT_EQ(box.icon, plat::PromptIcon::Error);
        EXPECT_EQ(box.text, rig::text(qz::live::kAcqStringInterrupted) + QLatin1Char('\n') +
                                rig::text(qz::files::kReasonDiskFull));
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("acquisition \"%1\" interrupted: ").arg(temp)) &&
                    log.lines[0].endsWith(systemText(ENOSPC)))
            << log.lines[0].toStdString();
        EXPECT_FALSE(w.showsRecording());

        if (kind == Kind::Graph) {
            // The run ended with its recording; SAVE saves what was kept.
            EXPECT_TRUE(dialogs.shown.empty());
            static_cast<TFormGraficoDrt&>(*w.dialog).ImageSaveFileClick();
        } else {
            // The window goes on reading the ECU.
            EXPECT_TRUE(w.live());
        }
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_TRUE(dialogs.shown[0].save);
        EXPECT_EQ(r.prompts.shown().size(), 1u);
        EXPECT_FALSE(w.recorder().HasUnsaved());
        const qz::live::TAcquisitionReadResult back = qz::live::ReadAcquisitionFile(saved);
        EXPECT_TRUE(back.Ok()) << int(back.Error) << " line " << back.Line;
        // Every tick brought a frame: the box came at the tick whose line the
        // disk did not take.
        EXPECT_GT(back.Rows.size(), 50u);
        EXPECT_LE(static_cast<std::size_t>(ticks), back.Rows.size() + 1) << "the failure was seen late";

        // A STOP now and more ticks: nothing more to say or write.
        r.clock.advance(20);
        w.tick();
        w.stopAndSave();
        EXPECT_EQ(r.prompts.shown().size(), 1u);
        EXPECT_EQ(log.lines.size(), 1);
        EXPECT_EQ(dialogs.shown.size(), 1u);
        w.dialog.reset();
        QFile::remove(acquisition());
    }
}

} // namespace
