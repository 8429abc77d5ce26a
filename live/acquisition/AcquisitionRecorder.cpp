#include "AcquisitionRecorder.h"

#include "datamodule/files/SaveFile.h"

#include "plat/ProgramFolder.h"
#include "plat/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qz::live {

namespace {

constexpr int kMaxTempNumber = 100000;

bool nameTaken(const QString& name)
{
    const QFileInfo info(name);
    return info.exists() || info.isSymLink();
}

QString systemText(int errorNumber) { return QString::fromStdString(std::generic_category().message(errorNumber)); }

// "what file: the system's text", for the log.
QString failure(const char* what, const QString& name, int errorNumber)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), name, systemText(errorNumber));
}

// The reason of a failure the system reported with errorNumber (0: it said
// no more).
files::TReason systemFailure(const char* what, const QString& name, int errorNumber)
{
    if (errorNumber == 0)
        return {files::kReasonSystem, QStringLiteral("%1 %2").arg(QLatin1String(what), name)};
    return files::SystemReason(errorNumber, failure(what, name, errorNumber));
}

// The system refused to replace the file (permission, a read-only disk, a
// file in use), as against a disk that is full or broken.
bool replaceRefused(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY: return true;
    default: return false;
    }
}

// The system calls of the recording's file; -1 and errno on failure.
#ifdef Q_OS_WIN
int openFile(const QString& name, bool create)
{
    return _wopen(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(name).utf16()),
                  _O_WRONLY | _O_BINARY | _O_NOINHERIT | (create ? _O_CREAT | _O_TRUNC : _O_APPEND),
                  _S_IREAD | _S_IWRITE);
}
qint64 writeFile(int fd, const char* data, qint64 size)
{
    return _write(fd, data, static_cast<unsigned>(std::min<qint64>(size, INT_MAX)));
}
int cutFile(int fd, qint64 size)
{
    if (const errno_t e = _chsize_s(fd, size); e != 0) {
        errno = e;
        return -1;
    }
    return 0;
}
qint64 fileSize(int fd) { return _filelengthi64(fd); }
int closeFile(int fd) { return _close(fd); }
#else
int openFile(const QString& name, bool create)
{
    return ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : O_APPEND),
                  0666);
}
qint64 writeFile(int fd, const char* data, qint64 size) { return ::write(fd, data, static_cast<std::size_t>(size)); }
int cutFile(int fd, qint64 size) { return ::ftruncate(fd, static_cast<off_t>(size)); }
qint64 fileSize(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<qint64>(st.st_size) : -1;
}
int closeFile(int fd) { return ::close(fd); }
#endif

} // namespace

// The recording's file as the recorder writes it: every write goes to the
// system at once, with no buffer of its own that could fill up unseen and
// fail at the close; a write that fails keeps the system's error number, and
// the part of it the disk took is cut off again, so that the file ends with
// the last write that went whole.
class TAcquisitionRecorder::File {
public:
    // Creates name afresh (create) or opens it to append to; nullptr and the
    // reason on failure.
    static std::unique_ptr<File> Open(const QString& name, bool create, files::TReason& why)
    {
        errno = 0;
        const int fd = openFile(name, create);
        if (fd < 0) {
            why = systemFailure(create ? "cannot create" : "cannot open", name, errno);
            return nullptr;
        }
        return std::unique_ptr<File>(new File(fd, name, create ? 0 : std::max<qint64>(0, fileSize(fd))));
    }
    ~File()
    {
        if (fd_ >= 0)
            closeFile(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // data whole, or false: Failure() says why, and Whole() whether the file
    // was cut back to where it stood before.
    bool Write(QByteArrayView data)
    {
        qint64 done = 0;
        while (done < data.size()) {
            errno = 0;
            const qint64 n = writeFile(fd_, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A disk that takes nothing more without saying why is full.
                const int e = n < 0 && errno != 0 ? errno : ENOSPC;
                failure_ = files::SystemReason(e, failure("cannot write", name_, e));
                if (done > 0 && cutFile(fd_, size_) != 0) {
                    const int cut = errno;
                    whole_ = false;
                    failure_.Detail += QStringLiteral("; ") + failure("cannot cut back", name_, cut);
                }
                return false;
            }
            done += n;
        }
        size_ += done;
        return true;
    }

    // False with Failure() when the system reports an error at the close.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        errno = 0;
        if (closeFile(fd) == 0)
            return true;
        failure_ = systemFailure("cannot close", name_, errno);
        return false;
    }

    const files::TReason& Failure() const { return failure_; }
    bool Whole() const { return whole_; }

private:
    File(int fd, QString name, qint64 size) : fd_(fd), name_(std::move(name)), size_(size) {}

    int fd_;
    QString name_;
    qint64 size_; // what the writes that went whole left in the file
    files::TReason failure_;
    bool whole_ = true;
};

QString AcquisitionFolder()
{
    QString folder = plat::ProgramFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QLatin1String("Acquisition");
}

QString AcquisitionTempName(const QString& folder, int n)
{
    return folder + QLatin1String("/__acqtmp") + QString::number(n) + QLatin1String(".tmp");
}

QString FreeAcquisitionTempName(const QString& folder)
{
    for (int n = 0; n < kMaxTempNumber; ++n) {
        const QString name = AcquisitionTempName(folder, n);
        if (!nameTaken(name))
            return name;
    }
    return {};
}

TAcquisitionRecorder::TAcquisitionRecorder(QString folder) : folder_(std::move(folder)) {}

TAcquisitionRecorder::~TAcquisitionRecorder() = default;

TAcqResult TAcquisitionRecorder::Start(int bankCount, const QByteArray& stamp)
{
    errno = 0;
    if (!QDir().mkpath(folder_)) {
        const int e = QFileInfo(folder_).exists() && !QFileInfo(folder_).isDir() ? ENOTDIR : errno;
        return {TAcqError::CannotCreate, systemFailure("cannot create the folder", folder_, e), folder_};
    }
    const QString name = FreeAcquisitionTempName(folder_);
    if (name.isEmpty())
        return {TAcqError::NoFreeName,
                {files::kReasonNoFreeTempName, QStringLiteral("every temporary name in %1 is taken").arg(folder_)},
                folder_};
    if (QDir::toNativeSeparators(name).toLocal8Bit().size() > kAcqMaxTempNameBytes)
        return {TAcqError::NameTooLong,
                {files::kReasonNameTooLong,
                 QStringLiteral("the name %1 is longer than %2 bytes").arg(name).arg(kAcqMaxTempNameBytes)},
                name};

    // The header reaches the disk now: a disk that takes no file, or
    // nothing more, is found at the start, not at the save.
    {
        files::TReason why;
        const std::unique_ptr<File> file = File::Open(name, true, why);
        if (!file)
            return {TAcqError::CannotCreate, why, name};
        const QByteArray header = AcquisitionHeader(bankCount == 2 ? 2 : 1, stamp);
        if (!file->Write(header) || !file->Close()) {
            why = file->Failure();
            QFile::remove(name);
            return {TAcqError::CannotCreate, why, name};
        }
    }

    // Only now is a recording still held let go (one that cannot start
    // leaves it to be saved still); the new one takes its number back when
    // that is the smallest free again.
    const QString held = tempName_;
    Discard();
    QString taken = name;
    if (!held.isEmpty() && FreeAcquisitionTempName(folder_) == held && QFile::rename(name, held))
        taken = held;
    files::TReason why;
    std::unique_ptr<File> file = File::Open(taken, false, why);
    if (!file) {
        QFile::remove(taken);
        return {TAcqError::CannotCreate, why, taken};
    }
    bankCount_ = bankCount == 2 ? 2 : 1;
    startTick_ = plat::CurrentClock().tickCount();
    tempName_ = taken;
    file_ = std::move(file);
    return {};
}

TAcqResult TAcquisitionRecorder::Append(const TAcquisitionSample& sample)
{
    if (!IsRecording())
        return {};
    const std::uint32_t elapsed = plat::CurrentClock().tickCount() - startTick_;
    if (file_->Write(AcquisitionDataLine(elapsed, sample, bankCount_)))
        return {};
    // The recording ends at the line the disk did not take.
    const TAcqResult failed{TAcqError::WriteFailed, file_->Failure(), tempName_};
    if (!file_->Whole())
        writeError_ = {TAcqError::WriteFailed, {files::kReasonRecordingLostData, file_->Failure().Detail}, tempName_};
    file_->Close();
    file_.reset();
    return failed;
}

TAcqResult TAcquisitionRecorder::Stop()
{
    if (file_ && !file_->Close() && writeError_.Ok())
        writeError_ = {TAcqError::WriteFailed, {files::kReasonRecordingLostData, file_->Failure().Detail}, tempName_};
    file_.reset();
    return writeError_;
}

TAcqResult TAcquisitionRecorder::SaveAs(const QString& fileName)
{
    const TAcqResult stopped = Stop();
    if (tempName_.isEmpty() || !QFileInfo::exists(tempName_))
        return {TAcqError::NothingRecorded, {files::kReasonNothingRecorded, QStringLiteral("nothing was recorded")}};

    const QFileInfo target(fileName);
    if (target.exists() && target.canonicalFilePath() == QFileInfo(tempName_).canonicalFilePath()) {
        tempName_.clear();
        return {};
    }
    // A folder in the way is no file that could be replaced.
    if (target.isDir())
        return {TAcqError::RenameFailed,
                files::SystemReason(EISDIR, failure("cannot move the file to", fileName, EISDIR))};
    // A recording that lost data on the way never takes the chosen name.
    if (!stopped.Ok())
        return stopped;

    // The recording reaches the disk before its name changes; the rename
    // replaces an existing file in one step or not at all. Only an existing
    // file that the system refuses to replace is one that "cannot be
    // overwritten"; a full disk or a read-only folder for a new name is said
    // as it is.
    QString why;
    int errorNumber = 0;
    if (!files::SyncFileToDisk(tempName_, &why, &errorNumber))
        return {TAcqError::WriteFailed, files::SystemReason(errorNumber, why), tempName_};
    const bool existed = nameTaken(fileName);
    const auto failed = [&] {
        return TAcqResult{existed && replaceRefused(errorNumber) ? TAcqError::TargetNotReplaceable
                                                                 : TAcqError::RenameFailed,
                          files::SystemReason(errorNumber, why)};
    };
    switch (files::RenameFileAtomically(tempName_, fileName, &why, &errorNumber)) {
    case files::TRenameResult::Renamed: tempName_.clear(); return {};
    case files::TRenameResult::Failed: return failed();
    case files::TRenameResult::OtherFileSystem: break;
    }

    // Another file system: a copy made by the safe save, which leaves the
    // chosen name as it was unless the whole recording got there.
    QFile in(tempName_);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        return {TAcqError::RenameFailed, systemFailure("cannot read", tempName_, errno)};
    int readError = 0;
    const bool copied = files::SaveFileAtomically(
        fileName,
        [&in, &readError](QIODevice& out) {
            char buffer[64 * 1024];
            for (;;) {
                errno = 0;
                const qint64 n = in.read(buffer, sizeof buffer);
                if (n < 0) {
                    readError = errno != 0 ? errno : EIO;
                    return false;
                }
                if (n == 0)
                    return true;
                if (out.write(buffer, n) != n)
                    return false;
            }
        },
        &why, &errorNumber);
    if (!copied) {
        if (readError != 0)
            return {TAcqError::RenameFailed, systemFailure("cannot read", tempName_, readError)};
        return failed();
    }
    in.close();
    QFile::remove(tempName_);
    tempName_.clear();
    return {};
}

void TAcquisitionRecorder::Discard()
{
    file_.reset();
    if (!tempName_.isEmpty())
        QFile::remove(tempName_);
    tempName_.clear();
    writeError_ = {};
}

void TAcquisitionRecorder::LeaveBehind()
{
    Stop();
    tempName_.clear();
    writeError_ = {};
}

namespace {

QString ownText(const files::TTextSource& texts, int number) { return texts ? texts(number) : QString(); }

// The text of the reason, then where a recording left behind is.
QString reasonLines(const TAcqResult& result, const files::TTextSource& texts, bool leftBehind)
{
    QString reason = files::ReasonText(result.Reason, texts);
    if (leftBehind && !result.FileName.isEmpty()) {
        const QString where = ownText(texts, kAcqStringLeftIn).arg(QDir::toNativeSeparators(result.FileName));
        reason = reason.isEmpty() ? where : reason + u'\n' + where;
    }
    return reason;
}

} // namespace

bool RunAcquisitionStart(TAcquisitionRecorder& recorder, int bankCount, const QString& caption,
                         const files::TTextSource& texts)
{
    const TAcqResult r = recorder.Start(bankCount);
    if (r.Ok())
        return true;
    plat::CurrentServices().log->write(files::FileLogLine("acquisition", r.FileName, "not started", r.Reason.Detail));
    plat::CurrentPrompts().ask(
        {caption, files::TextWithReason(ownText(texts, kAcqStringCannotStart), files::ReasonText(r.Reason, texts)),
         plat::PromptIcon::Error, plat::PromptButtons::Ok});
    return false;
}

void RunAcquisitionInterrupted(TAcquisitionRecorder& recorder, const TAcqResult& failed, const QString& caption,
                               const files::TTextSource& texts)
{
    // A file that does not end with a whole line is none to save: it stays
    // in the folder, named in the box.
    const bool leftBehind = recorder.LostData();
    if (leftBehind)
        recorder.LeaveBehind();
    plat::CurrentServices().log->write(
        files::FileLogLine("acquisition", failed.FileName, "interrupted", failed.Reason.Detail));
    plat::CurrentPrompts().ask(
        {caption, files::TextWithReason(ownText(texts, kAcqStringInterrupted), reasonLines(failed, texts, leftBehind)),
         plat::PromptIcon::Error, plat::PromptButtons::Ok});
}

TAcqSaveOutcome RunAcquisitionSave(TAcquisitionRecorder& recorder, const std::function<QString()>& askFileName,
                                   const std::function<void(const TAcqResult&)>& showError)
{
    for (;;) {
        const QString name = askFileName();
        if (name.isEmpty())
            return TAcqSaveOutcome::Cancelled;
        const TAcqResult r = recorder.SaveAs(name);
        if (r.Ok())
            return TAcqSaveOutcome::Saved;
        plat::CurrentServices().log->write(files::FileLogLine("acquisition", name, "not saved", r.Reason.Detail));
        showError(r);
        if (r.Error == TAcqError::WriteFailed)
            recorder.LeaveBehind();
        if (r.Error == TAcqError::NothingRecorded || r.Error == TAcqError::WriteFailed)
            return TAcqSaveOutcome::Failed;
    }
}

QString AcquisitionSaveErrorText(const TAcqResult& result, const files::TTextSource& texts)
{
    const QString text =
        result.Error == TAcqError::TargetNotReplaceable
            ? ownText(texts, kAcqStringCannotOverwrite) + u'\n' + ownText(texts, kAcqStringChooseOtherName)
            : ownText(texts, kAcqStringCannotSave);
    return files::TextWithReason(text, reasonLines(result, texts, result.Error == TAcqError::WriteFailed));
}

} // namespace qz::live
