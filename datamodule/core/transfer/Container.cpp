// The data module's configuration-file container: one owned
// qz::files::TConfigContainer behind the data module's own operations.
#include "datamodule/core/iodata.h"

#include "TransferState.h"

#include "complib/translator/Translator.h"

#include "datamodule/files/EncryptedContainer.h"

#include <algorithm>
#include <cstring>

// Creates the container state on first use, even from const members, so every forwarding call
// below may be the first one. The text source captures this, so the container's error texts come
// from this object's message texts and its translator.
TStreamDati::ContainerState& TStreamDati::container() const
{
    if (!containerState_) {
        containerState_ = std::make_shared<ContainerState>();
        // The container's error texts are the data module's message texts,
        // its reasons texts of the current language.
        containerState_->files.SetTextSource([this](int number) {
            switch (number) {
            case qz::files::kTextFileUnreadable:
                // Three container texts map to message slots; any other number goes straight to
                // the translator through Text.
                return MessageText(MSG_FILE_READ);
            case qz::files::kTextResourceUnreadable:
                return MessageText(MSG_RESOURCE_READ);
            case qz::files::kTextSaveFailed:
                return MessageText(MSG_TRANSFER_INCOMPLETE);
            default: return Text(number);
            }
        });
    }
    return *containerState_;
}

QString TStreamDati::MessageText(int slot) const
{
    // Each slot indexes both MessageTexts and this table of text numbers, so slot must be below
    // kMessageTextCount.
    static constexpr int kNumbers[kMessageTextCount] = {301, 302, 303, 304, 296, 342, 343, 17, 47, 181, 261};
    const QString& loaded = MessageTexts[static_cast<std::size_t>(slot)];
    // A non-empty loaded text wins; without a translator the loaded text is returned even when it
    // is empty. Otherwise the slot's number is looked up, e.g. slot 0 asks the translator for text
    // 301.
    if (!loaded.isEmpty() || !Translator)
        return loaded;
    return Translator->GetString(kNumbers[slot]);
}

// Empty when no translator is set.
QString TStreamDati::Text(int number) const { return Translator ? Translator->GetString(number) : QString(); }

void TStreamDati::SetFileName(const QString& name)
{
    container().files.SetFileName(name);
    // The name is stored twice: in full in the container, and as local 8-bit bytes in the fixed
    // FileName buffer.
    const QByteArray local = name.toLocal8Bit();
    // Zero-filling first leaves zeros after the copied bytes; a name longer than 249 bytes is cut
    // at 249.
    FileName.fill('\0');
    std::memcpy(FileName.data(), local.constData(),
                static_cast<std::size_t>(std::min<qsizetype>(local.size(), 249)));
}

// Each of these members only forwards to the container, which is created on its first use.
bool TStreamDati::SetFileKey(QByteArrayView key) { return container().files.SetFileKey(key); }
QByteArray TStreamDati::FileKey() const { return container().files.FileKey(); }
void TStreamDati::OpenFileContainer(bool read) { container().files.OpenFileContainer(read); }
void TStreamDati::CloseFileContainer(bool discard) { container().files.CloseFileContainer(discard); }
void TStreamDati::DeleteTempFile() { container().files.DeleteTempFile(); }
void TStreamDati::DeleteTempFile2() { container().files.DeleteTempFile2(); }
bool TStreamDati::IsContainerOpen() const { return container().files.IsOpen(); }
int TStreamDati::MissingValueCount() const { return container().files.MissingKeyCount(); }
int TStreamDati::DamagedValueCount() const { return container().files.DamagedKeyCount(); }
const std::vector<QByteArray>& TStreamDati::DamagedValueKeys() const { return container().files.DamagedKeys(); }

void TStreamDati::OpenResourceContainer(std::int32_t number)
{
    auto& files = container().files;
    // An already open container is left as it is, so a second call opens nothing.
    if (files.IsOpen())
        return;
    // The sets of the second format are complete sets too; whichever way
    // they are asked for, their header tells them apart.
    const std::optional<QByteArray> data = qz::files::ReadDefaultSetResource(number);
    // The resource's own header picks the format: data starting with the container header opens as
    // the second format, and anything else, including a missing resource, opens as the first.
    if (data && data->startsWith(QByteArrayView(qz::files::kContainerHeader, qz::files::kContainerHeaderLength)))
        files.OpenResourceContainer2(number);
    else
        files.OpenResourceContainer(number);
}

void TStreamDati::OpenResourceContainer2(std::int32_t number) { container().files.OpenResourceContainer2(number); }

void TStreamDati::SetDefaultSetSource(std::function<std::optional<QByteArray>(int number)> source)
{
    container().files.SetResourceSource(std::move(source));
}

void TStreamDati::SetConfigurationFileSource(std::function<qz::files::TReadResult(const QString& fileName)> source)
{
    container().files.SetFileSource(std::move(source));
}

bool TStreamDati::ReadIniInteger(std::int32_t& dest, QAnyStringView key, QAnyStringView section,
                                 const std::function<bool(std::int32_t)>& fits) const
{
    // fits is handed through unchanged to the container's integer read.
    return container().files.ReadIniInteger(dest, key, section, fits);
}

bool TStreamDati::ReadIniBool(std::uint8_t& dest, QAnyStringView key, QAnyStringView section) const
{
    return container().files.ReadIniBool(dest, key, section);
}

bool TStreamDati::ReadOptionalIniBool(std::uint8_t& dest, QAnyStringView key, QAnyStringView section) const
{
    return container().files.ReadOptionalIniBool(dest, key, section);
}

bool TStreamDati::ReadIniRow(std::span<char> dest, QAnyStringView key, QAnyStringView section, int maxLength) const
{
    return container().files.ReadIniRow(dest, key, section, maxLength);
}

void TStreamDati::WriteIniByte(std::uint8_t value, QAnyStringView key, QAnyStringView section)
{
    container().files.WriteIniByte(value, key, section);
}

void TStreamDati::WriteIniInteger(std::int32_t value, QAnyStringView key, QAnyStringView section)
{
    container().files.WriteIniInteger(value, key, section);
}

void TStreamDati::WriteIniString(QByteArrayView text, QAnyStringView key, QAnyStringView section)
{
    container().files.WriteIniString(text, key, section);
}
