#pragma once
// Whole-file reading with a size limit, and the one way the program and its
// tools save a file: the new contents go to a new file in the target's own
// folder, every write is checked, the file is flushed to disk and closed, and
// only then does it replace the target in one rename. A save that fails at any
// point removes the new file and leaves the previous one as it was.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

class QIODevice;

namespace qz::files {

// The largest file the readers take in. Configuration files, default sets and
// firmware containers are far smaller; anything bigger is not one of them.
inline constexpr qint64 kMaxInputFileSize = 64 * 1024 * 1024;

enum class TReadError { None, CannotOpen, TooLarge, ReadFailed };

struct TReadResult {
    TReadError error = TReadError::None;
    QByteArray data;
    // Why the file could not be read, the file named: the system's reason
    // (no such file, permission, a folder, an I/O error) or the size limit.
    QString reason;
    // The system's error number of that reason (ENOENT, EACCES, EISDIR, EIO,
    // EFBIG for the size limit; SystemReason); 0 when read.
    int errorNumber = 0;
    bool Ok() const { return error == TReadError::None; }
};

// The whole file as bytes, at most maxSize of them.
TReadResult ReadWholeFile(const QString& fileName, qint64 maxSize = kMaxInputFileSize);

// The log line of a file that could not be read, saved or taken, in one form
// for every kind: what "file" outcome: reason, e.g.
// configuration file "/cfg/Golf.zc4" not read: cannot open ...
QString FileLogLine(const char* what, const QString& fileName, const char* outcome, const QString& reason);

// A failed file's message as a box shows it: the window's text, then the
// reason (a string-table text, ReasonText) on a line of its own when there is
// one, then the box's question when it asks one (after a blank on the text's line without a
// reason, on a line of its own after one).
QString TextWithReason(const QString& text, const QString& reason, const QString& question = {});

// Replaces fileName with data. False (and the reason, with the system's
// error text, in error when given) when the new file cannot be created,
// written, flushed or renamed into place; errorNumber as below. A symbolic
// link is followed: the file it names is replaced, in its own folder, and the
// link stays.
bool SaveFileAtomically(const QString& fileName, QByteArrayView data, QString* error = nullptr,
                        int* errorNumber = nullptr);

// The same for contents produced piecewise: write gets the new file (every
// write on it reaches the disk or fails at once) and answers false to abandon
// the save. errorNumber, when given, gets the system's error number of a
// failure (ENOSPC, EACCES, EROFS, EISDIR, ...; ECANCELED when write gave up),
// for callers that word their message by the cause.
bool SaveFileAtomically(const QString& fileName, const std::function<bool(QIODevice&)>& write, QString* error = nullptr,
                        int* errorNumber = nullptr);

// Moves the file from to the name to, replacing an existing file there in one
// step, and never by copying: a move to another file system is refused
// (OtherFileSystem), and the caller copies with SaveFileAtomically instead.
// A symbolic link at to is followed, as SaveFileAtomically follows it: the
// file it names is replaced and the link stays. errorNumber as for
// SaveFileAtomically.
enum class TRenameResult { Renamed, OtherFileSystem, Failed };
TRenameResult RenameFileAtomically(const QString& from, const QString& to, QString* error = nullptr,
                                   int* errorNumber = nullptr);

// Flushes a file written by other means (a recording) to disk before it is
// renamed into place; false, with the system's reason, when that fails. On
// Unix and Windows the system's buffers of the file reach the disk; on any
// other system only the toolkit's buffer is flushed and the system writes
// the file out in its own time. errorNumber as for SaveFileAtomically.
bool SyncFileToDisk(const QString& fileName, QString* error = nullptr, int* errorNumber = nullptr);

// Test seam: makes the system calls of the saves fail as a full or broken
// disk would. Installed for the lifetime of a TScopedSaveFaults; the counts
// start at its construction.
struct TSaveFaults {
    int failWrite = 0;       // the n-th write (from 1) fails with "no space left"; 0: none
    bool failFlush = false;  // flushing a new file to disk fails with an I/O error
    int renameError = 0;     // the next rename fails with this error number (EXDEV: another
                             // file system); 0: renames work
};

class TScopedSaveFaults {
public:
    explicit TScopedSaveFaults(const TSaveFaults& faults);
    ~TScopedSaveFaults();
    TScopedSaveFaults(const TScopedSaveFaults&) = delete;
    TScopedSaveFaults& operator=(const TScopedSaveFaults&) = delete;
    // Writes made since construction.
    int Writes() const;
};

} // namespace qz::files
