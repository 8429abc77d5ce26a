#pragma once
// Recording an acquisition: a temporary file "__acqtmp<N>.tmp" in the
// program's "Acquisition" folder, one data line per tick, and the save that
// renames it to the name the user chose. The live view, the real-time graph
// and the auto-calibration window each own one recorder.
#include "AcquisitionFormat.h"

#include "datamodule/files/FailureReason.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace qz::live {

// The longest temporary name, in 8 bits, a recording takes.
inline constexpr int kAcqMaxTempNameBytes = 259;

// The texts of a recording's failures, by string number.
inline constexpr int kAcqStringInterrupted = 802; // "L'acquisizione è stata interrotta."
inline constexpr int kAcqStringLeftIn = 803;      // "I dati acquisiti sono rimasti nel file %1."

enum class TAcqError {
    None,
    NameTooLong,          // the temporary name does not fit in kAcqMaxTempNameBytes
    NoFreeName,           // every temporary number is taken
    CannotCreate,         // the folder or the temporary file cannot be created
    WriteFailed,          // a write of the recording failed: Append ended the recording there; a save
                          // refuses a recording whose file could not be cut back to whole lines, and
                          // fails when the recording cannot be flushed to the disk
    NothingRecorded,      // no temporary file to save
    TargetNotReplaceable, // the chosen file exists and the system refuses to replace it (strings 178, 179)
    RenameFailed,         // the temporary file could not be moved to the chosen name (a full or
                          // read-only disk, a folder of that name); it is kept
};

struct TAcqResult {
    TAcqResult() = default;
    TAcqResult(TAcqError error, files::TReason reason, QString fileName = {})
        : Error(error), Reason(std::move(reason)), FileName(std::move(fileName))
    {}
    TAcqError Error = TAcqError::None;
    files::TReason Reason; // why: a text of the string table for the box, the system's words for the log
    // Of a start that failed: the temporary file (or the folder) it could not
    // make; of a write that failed: the recording's temporary file.
    QString FileName;
    bool Ok() const { return Error == TAcqError::None; }
};

// The program's "Acquisition" folder.
QString AcquisitionFolder();
// folder + "/__acqtmp" + n + ".tmp".
QString AcquisitionTempName(const QString& folder, int n);
// The name with the smallest n for which no file exists; empty when none is free.
QString FreeAcquisitionTempName(const QString& folder);

class TAcquisitionRecorder {
public:
    explicit TAcquisitionRecorder(QString folder = AcquisitionFolder());
    // Closes the file; the temporary file stays (the window discards it).
    ~TAcquisitionRecorder();
    TAcquisitionRecorder(const TAcquisitionRecorder&) = delete;
    TAcquisitionRecorder& operator=(const TAcquisitionRecorder&) = delete;

    // Takes a free temporary name (creating the folder when missing) and
    // writes the header and the column line (with stamp as its date and
    // time) to the disk; only then discards a temporary file still held,
    // reopens the new file for the data lines (under the held file's name
    // when that is the smallest free again) and stores the start tick.
    // bankCount is 2 when the ECU has a second probe, else 1. On failure
    // nothing records (Append does nothing). A failure up to the header
    // keeps an earlier unsaved recording as it was, to be saved still; a
    // failure to reopen the new file comes after the held file was
    // discarded, and both files are gone.
    TAcqResult Start(int bankCount, const QByteArray& stamp = CurrentAcquisitionStamp());
    // One data line stamped with the ms since Start. The second-bank fields
    // follow the bank count of the header. The line goes to the system at
    // once: a write that fails is answered here (WriteFailed, the system's
    // reason and the temporary file), once, and ends the recording. The
    // file keeps the lines written before, each whole (a line the disk took
    // in part is cut off again), to be saved as any recording; when it
    // cannot be cut back the recording has lost data (LostData) and is not
    // saved. Not recording: nothing happens.
    TAcqResult Append(const TAcquisitionSample& sample);
    // Closes the file; reports a recording that lost data.
    TAcqResult Stop();
    // Stops a running recording and moves the temporary file to fileName,
    // replacing an existing file in one step: by a rename, or on another
    // file system by a copy through the safe save. A symbolic link is
    // followed: the file it names is replaced and the link stays. A
    // recording that lost data while it was written is not saved
    // (WriteFailed, reason files::kReasonRecordingLostData). On failure the
    // temporary file and any previous file are kept as they were.
    TAcqResult SaveAs(const QString& fileName);
    // Deletes the temporary file and forgets its name.
    void Discard();
    // Closes the temporary file and forgets its name without deleting it: it
    // stays in the folder as a file left behind.
    void LeaveBehind();

    bool IsRecording() const { return file_ != nullptr; }
    // A temporary file exists that was not saved or discarded.
    bool HasUnsaved() const { return !tempName_.isEmpty(); }
    QString TempFileName() const { return tempName_; }
    int BankCount() const { return bankCount_; }
    // The temporary file does not end with a whole line: a write failed and
    // the part of the line it wrote could not be cut off again.
    bool LostData() const { return !writeError_.Ok(); }

private:
    class File;
    QString folder_;
    QString tempName_;
    std::unique_ptr<File> file_;
    std::uint32_t startTick_ = 0;
    int bankCount_ = 1;
    TAcqResult writeError_;
};

// A window's start of a recording: true when it records. A start that fails
// goes to the log with the temporary file (or folder) and the system's
// reason, and to an error box with the window's caption: string
// kAcqStringCannotStart and, on a line of its own, the reason, both from
// texts (the user's language). The window then shows itself not recording.
bool RunAcquisitionStart(TAcquisitionRecorder& recorder, int bankCount, const QString& caption,
                         const files::TTextSource& texts);

// A window's word on a recording that a write ended (failed, what Append
// answered): one log line naming the temporary file with the system's
// reason, and one error box with the window's caption: string
// kAcqStringInterrupted and, on a line of its own, the reason. A recording
// that lost data is left behind in the folder, and the box says where
// (kAcqStringLeftIn); otherwise the recording stays to be saved (HasUnsaved)
// the way the window's STOP saves it.
void RunAcquisitionInterrupted(TAcquisitionRecorder& recorder, const TAcqResult& failed, const QString& caption,
                               const files::TTextSource& texts);

enum class TAcqSaveOutcome { Saved, Cancelled, Failed };

// The save procedure around the window's dialog: askFileName runs the save
// dialog (an empty name: cancelled); a file that cannot be replaced or a
// failed move is shown with showError and the dialog runs again. Cancelled
// leaves the temporary file to the window (the live view discards it, the
// graph keeps it); Failed: there was nothing to save, or the recording is
// incomplete (shown once, its temporary file named): that file is left
// behind in the folder, for no later start, load or close to delete. Every
// failure goes to the log with the chosen file and the system's reason.
TAcqSaveOutcome RunAcquisitionSave(TAcquisitionRecorder& recorder, const std::function<QString()>& askFileName,
                                   const std::function<void(const TAcqResult&)>& showError);

// The message of a failed save, from texts: strings 178 and 179 for a file
// that exists and cannot be replaced, kAcqStringCannotSave for any other
// failure; then the reason on a line of its own; then, for a recording left
// behind, where it is (kAcqStringLeftIn with the temporary file).
QString AcquisitionSaveErrorText(const TAcqResult& result, const files::TTextSource& texts);

} // namespace qz::live
