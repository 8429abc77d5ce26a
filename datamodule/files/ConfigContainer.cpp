/*
 * Implements the one open INI text and how it gets in and out. An open with reading takes the
 * file's bytes from the file source or the disk, lets CheckConfigurationFile both refuse and parse
 * them, and only then makes the document the open text; the resource opens take a built-in set,
 * descrambled or decrypted, without that check. Readers go through value and integer, which look
 * names up as bytes through NameBytes and count missing and damaged keys under a number from
 * keyNumber. Every failure goes through fail, which always throws TFileContainerError.
 */
#include "ConfigContainer.h"

#include "ConfigCheck.h"
#include "EncryptedContainer.h"
#include "HexScript.h"
#include "SaveFile.h"
#include "Scrambler.h"

#include "product/constants/BuildConstants.h"

#include <algorithm>
#include <cstring>

namespace qz::files {

namespace {

// A section or key name as the bytes of the text: Latin-1 views and ASCII
// UTF-8 views as they stand, short UTF-16 ones through a buffer on the
// stack, so that a lookup allocates nothing.
class NameBytes {
public:
    // The view is visited in its own encoding, so the take overload that matches it (Latin-1,
    // UTF-8 or UTF-16) fills view_.
    explicit NameBytes(QAnyStringView v)
    {
        v.visit([this](auto s) { take(s); });
    }
    // view_ may point into buf_ or owned_ of this very object, so a copy would point at the
    // storage of the source.
    NameBytes(const NameBytes&) = delete;
    NameBytes& operator=(const NameBytes&) = delete;
    QByteArrayView view() const { return view_; }

private:
    void take(QLatin1StringView s) { view_ = QByteArrayView(s.data(), s.size()); }
    // All bytes are ORed together: with no byte of 0x80 or above, the name is ASCII and its UTF-8
    // bytes are already its Latin-1 bytes. Otherwise it is decoded and narrowed into owned_, so
    // "é" given as two UTF-8 bytes becomes the single byte 0xE9.
    void take(QUtf8StringView s)
    {
        const QByteArrayView bytes(s.data(), s.size());
        unsigned char all = 0;
        for (char c : bytes)
            all |= static_cast<unsigned char>(c);
        if (all & 0x80) {
            owned_ = QString::fromUtf8(bytes).toLatin1();
            view_ = owned_;
        } else {
            view_ = bytes;
        }
    }
    // Names longer than 64 code units go through owned_ and allocate; a name of up to 64, such as
    // the 5 units of "Flag1", is narrowed unit by unit into buf_, and any unit above 0xFF becomes
    // '?'.
    void take(QStringView s)
    {
        if (s.size() > kSize) {
            owned_ = s.toLatin1();
            view_ = owned_;
            return;
        }
        for (qsizetype i = 0; i < s.size(); ++i)
            buf_[i] = s[i].unicode() < 0x100 ? static_cast<char>(s[i].unicode()) : '?';
        view_ = QByteArrayView(buf_, s.size());
    }

    static constexpr qsizetype kSize = 64;
    char buf_[kSize];
    QByteArray owned_;
    QByteArrayView view_;
};

TReason missingSet() { return {kReasonSetMissing, QStringLiteral("the program holds no such set")}; }

} // namespace

QString DefaultContainerText(int number)
{
    switch (number) {
    case kTextFileUnreadable:
        return QStringLiteral("Impossibile leggere i dati dal file impostato.");
    case kTextResourceUnreadable:
        return QStringLiteral("Impossibile leggere i dati dalla risorsa impostata.");
    case kTextSaveFailed:
        return QStringLiteral("Impossibile completare correttamente il caricamento/salvataggio dei dati.");
    default:
        return {};
    }
}

// utf8_ is declared last, so text_ and reasonText_ are already set when Message() runs here;
// what() then hands out a pointer that lives as long as the exception.
TFileContainerError::TFileContainerError(int number, QString text, QString file, TReason reason, QString reasonText,
                                         TReasonSource source)
    : number_(number), text_(std::move(text)), file_(std::move(file)), reason_(std::move(reason)),
      reasonText_(std::move(reasonText)), source_(source), utf8_(Message().toUtf8())
{
}

QString TFileContainerError::Message(const QString& question) const
{
    return TextWithReason(text_, reasonText_, question);
}

// No line at all without a detail. The error number picks the object's words; for a configuration
// file the source tells a refusal by the check from a failed read.
QString TFileContainerError::LogLine() const
{
    const QString& detail = reason_.Detail;
    if (detail.isEmpty())
        return {};
    if (number_ == kTextSaveFailed)
        return FileLogLine("file", file_, "not saved", detail);
    if (number_ == kTextResourceUnreadable)
        return FileLogLine("built-in set", file_, "not read", detail);
    return FileLogLine("configuration file", file_, source_ == TReasonSource::Check ? "refused" : "not read", detail);
}

std::optional<QByteArray> ReadDefaultSetResource(int number)
{
    // Built-in set 7 is read from ":/defaults/7"; any failed read counts as no such set.
    TReadResult r = ReadWholeFile(QStringLiteral(":/defaults/%1").arg(number));
    if (!r.Ok())
        return std::nullopt;
    return std::move(r.data);
}

TConfigContainer::TConfigContainer()
    : resources_(&ReadDefaultSetResource)
{
    SetFileKey(qz::FileKeyString());
}

bool TConfigContainer::SetFileKey(QByteArrayView key)
{
    if (!IsValidFileKey(key))
        return false;
    fileKey_ = key.toByteArray();
    return true;
}

// The error text comes from the text source when it is set and answers something, else from the
// Italian default; the reason's text goes through the same source in ReasonText.
void TConfigContainer::fail(int number, const QString& file, const TReason& reason, TReasonSource source) const
{
    QString text = texts_ ? texts_(number) : QString();
    if (text.isEmpty())
        text = DefaultContainerText(number);
    throw TFileContainerError(number, text, file, reason, ReasonText(reason, texts_), source);
}

// Only the missing and damaged records start again; keyNames_ and keyIndex_ stay, so key numbers
// stay the same from open to open.
void TConfigContainer::open(TIniDocument doc)
{
    missing_.clear();
    damagedSeen_.clear();
    damaged_.clear();
    doc_ = std::move(doc);
}

// Without read, an empty document is opened for the writers and no file is touched.
void TConfigContainer::OpenFileContainer(bool read)
{
    if (IsOpen())
        return;
    if (!read) {
        open({});
        return;
    }
    const TReadResult file = files_ ? files_(fileName_) : ReadWholeFile(fileName_);
    // A file that cannot be read fails with the system's reason before any check.
    if (!file.Ok())
        fail(kTextFileUnreadable, fileName_, SystemReason(file.errorNumber, file.reason));
    // A damaged or foreign file is refused before anything is read from it.
    TIniDocument doc;
    if (const TConfigCheck check = CheckConfigurationFile(file.data, fileKey_, &doc); !check.Accepted())
        fail(kTextFileUnreadable, fileName_, {check.text, QString::fromUtf8(check.reason)}, TReasonSource::Check);
    // The document is opened only after both the read and the check have passed, so a throw above
    // leaves nothing open, and the text is parsed once, by the check.
    open(std::move(doc));
}

void TConfigContainer::CloseFileContainer(bool discard)
{
    if (!IsOpen())
        return;
    if (!discard) {
        QString why;
        int error = 0;
        // On a failed save the document is dropped before fail throws, so the container ends
        // closed either way.
        if (!SaveScrambled(fileName_, doc_->Serialize(), fileKey_, &why, &error)) {
            doc_.reset();
            fail(kTextSaveFailed, fileName_, SystemReason(error, why));
        }
    }
    doc_.reset();
}

// The text lives only in memory, so closing without saving just drops it.
void TConfigContainer::DeleteTempFile()
{
    doc_.reset();
}

void TConfigContainer::OpenResourceContainer(int number)
{
    if (IsOpen())
        return;
    const std::optional<QByteArray> data = resources_ ? resources_(number) : std::nullopt;
    if (!data)
        fail(kTextResourceUnreadable, QString::number(number), missingSet());
    // Unlike a configuration file, a built-in set is parsed as it descrambles, without
    // CheckConfigurationFile.
    open(TIniDocument::Parse(DescrambleBytes(*data, fileKey_, TScrambledSource::Resource)));
}

void TConfigContainer::OpenResourceContainer2(int number)
{
    if (IsOpen())
        return;
    const std::optional<QByteArray> data = resources_ ? resources_(number) : std::nullopt;
    if (!data)
        fail(kTextResourceUnreadable, QString::number(number), missingSet());
    // A decrypted container that is not Ok fails as a damaged set, not as a missing one.
    const TContainerResult plain = DecryptContainerResource(*data);
    if (!plain.Ok())
        fail(kTextResourceUnreadable, QString::number(number),
             {kReasonSetDamaged, QStringLiteral("no readable encrypted container")});
    open(TIniDocument::Parse(plain.body));
}

// The script is saved under HexScriptKey; the open document and fileKey_ play no part.
void TConfigContainer::SaveHexScript(const THexScript& script, const QString& fileName) const
{
    QString why;
    int error = 0;
    if (!script.Save(fileName, HexScriptKey(), &why, &error))
        fail(kTextSaveFailed, fileName, SystemReason(error, why));
}

// The marks grow to at least number + 1 and at least double their size: with 8 marks, number 9
// grows them to 16 and number 40 to 41. A number already marked returns false and leaves count
// alone.
bool TConfigContainer::KeySet::insert(int number)
{
    const auto at = static_cast<std::size_t>(number);
    if (at >= marked.size())
        marked.resize(std::max<std::size_t>(at + 1, 2 * marked.size()));
    if (marked[at])
        return false;
    marked[at] = true;
    ++count;
    return true;
}

void TConfigContainer::KeySet::clear()
{
    // The marks stay allocated: the next load asks for the same keys.
    std::fill(marked.begin(), marked.end(), false);
    count = 0;
}

// The lookup hashes the parts as if they were joined, then compares the length, each part and the
// newline separately, so nothing is built for a key already known. A new key is stored lowercased
// under the same hash and gets the next number: the first key asked for is 0.
int TConfigContainer::keyNumber(QByteArrayView section, QByteArrayView key) const
{
    // The name "section\nkey", hashed and compared in its parts.
    const std::uint32_t hash = TNameIndex::Hash(key, TNameIndex::Hash("\n", TNameIndex::Hash(section)));
    const auto at = keyIndex_.FindHashed(hash, [&](std::size_t i) {
        const QByteArrayView name = keyNames_[i];
        return name.size() == section.size() + 1 + key.size() &&
               TNameIndex::SameName(name.first(section.size()), section) && name[section.size()] == '\n' &&
               TNameIndex::SameName(name.sliced(section.size() + 1), key);
    });
    if (at)
        return static_cast<int>(*at);
    keyNames_.push_back((section.toByteArray() + '\n' + key.toByteArray()).toLower());
    keyIndex_.AddHashed(keyNames_.size() - 1, hash);
    return static_cast<int>(keyNames_.size() - 1);
}

// With no container open the answer is none and nothing is counted.
std::optional<QByteArray> TConfigContainer::value(QAnyStringView key, QAnyStringView section, bool absenceAllowed) const
{
    if (!doc_)
        return std::nullopt;
    const NameBytes s(section);
    const NameBytes k(key);
    std::optional<QByteArray> v = doc_->Value(s.view(), k.view());
    if (!v && !absenceAllowed)
        missing_.insert(keyNumber(s.view(), k.view()));
    return v;
}

// An empty fits takes any integer. A missing key returns above and is never counted as damaged as
// well.
std::optional<std::int32_t> TConfigContainer::integer(QAnyStringView key, QAnyStringView section,
                                                      const TValueCheck& fits, bool absenceAllowed) const
{
    const auto v = value(key, section, absenceAllowed);
    if (!v)
        return std::nullopt;
    const std::optional<std::int32_t> n = IniTextToInteger(*v);
    if (n && (!fits || fits(*n)))
        return n;
    const NameBytes s(section);
    const NameBytes k(key);
    const int number = keyNumber(s.view(), k.view());
    // damagedSeen_ keeps a key from being listed twice; damaged_ keeps only the key's name,
    // without its section, in the order the keys were first refused.
    if (damagedSeen_.insert(number))
        damaged_.push_back(k.view().toByteArray());
    return std::nullopt;
}

bool TConfigContainer::ReadIniInteger(std::int32_t& dest, QAnyStringView key, QAnyStringView section,
                                      const TValueCheck& fits) const
{
    const std::optional<std::int32_t> n = integer(key, section, fits);
    if (!n)
        return false;
    dest = *n;
    return true;
}

bool TConfigContainer::ReadIniBool(std::uint8_t& dest, QAnyStringView key, QAnyStringView section) const
{
    const std::optional<std::int32_t> n = integer(key, section, {});
    if (!n)
        return false;
    // Any non-zero integer, such as 5 or -1, is stored as 1.
    dest = *n != 0 ? 1 : 0;
    return true;
}

bool TConfigContainer::ReadOptionalIniBool(std::uint8_t& dest, QAnyStringView key, QAnyStringView section) const
{
    const std::optional<std::int32_t> n = integer(key, section, {}, true);
    if (!n)
        return false;
    dest = *n != 0 ? 1 : 0;
    return true;
}

bool TConfigContainer::ReadIniRow(QByteArray& dest, QAnyStringView key, QAnyStringView section,
                                  int maxLength) const
{
    const auto v = value(key, section);
    if (!v)
        return false;
    // The limit counts the terminating zero: with maxLength 8, a 7-byte value is taken whole and
    // an 8-byte one is cut.
    if (maxLength > 0 && v->size() >= maxLength)
        dest = IniRowPart(*v, 1, maxLength - 1);
    else
        dest = *v;
    return true;
}

bool TConfigContainer::ReadIniRow(std::span<char> dest, QAnyStringView key, QAnyStringView section,
                                  int maxLength) const
{
    // An empty field has no room even for the zero, so nothing is read.
    if (dest.empty())
        return false;
    // The field size is capped to fit an int, and the limit is the smaller of maxLength and the
    // field: a char[16] with maxLength 0 receives at most 15 bytes, which leaves room for the zero
    // written after them.
    const auto field = static_cast<int>(std::min<std::size_t>(dest.size(), 0x7fffffff));
    QByteArray text;
    if (!ReadIniRow(text, key, section, maxLength > 0 ? std::min(maxLength, field) : field))
        return false;
    std::memcpy(dest.data(), text.constData(), static_cast<std::size_t>(text.size()));
    dest[static_cast<std::size_t>(text.size())] = '\0';
    return true;
}

void TConfigContainer::WriteIniByte(std::uint8_t value, QAnyStringView key, QAnyStringView section)
{
    if (doc_)
        doc_->SetValue(NameBytes(section).view(), NameBytes(key).view(), value != 0 ? "1" : "0");
}

void TConfigContainer::WriteIniInteger(std::int32_t value, QAnyStringView key, QAnyStringView section)
{
    if (doc_)
        doc_->SetValue(NameBytes(section).view(), NameBytes(key).view(), IniIntToText(value));
}

void TConfigContainer::WriteIniString(QByteArrayView text, QAnyStringView key, QAnyStringView section)
{
    if (!doc_)
        return;
    // A char field such as "abc\0xyz" is written as "abc"; text without a zero is written whole.
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text = text.first(zero);
    doc_->SetValue(NameBytes(section).view(), NameBytes(key).view(), text);
}

} // namespace qz::files
