/*
 * Reads translated texts either from a language library that the platform services load by name,
 * or from the program's own string table when no library is loaded. LoadDll resolves the library's
 * count and text exports and keeps the counts at least 1. GetString turns a string number into a
 * resource id with number + languageIndex_ * stringsPerLanguage_, and sends empty results to the
 * OnMissingString callback. SetLanguage reads strings 1 and 2 of the chosen language as a
 * character set and a code page, and keeps each one only when it is in the accepted list. At
 * static initialisation a probe is registered under kProbeKind; it calls the same exports for
 * every language.
 */
#include "Translator.h"

#include "plat/Services.h"
#include "plat/SettingsStore.h"
#include "resources/strings/OwnStringTable.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

// One more than the longest string, so a full-length text still leaves room for the terminating
// zero; readResource clamps the returned counts to kBufferChars - 1.
constexpr int kBufferChars = TTranslator::kMaxStringLength + 1;

// The code pages a Windows system can have installed (IsValidCodePage).
constexpr std::array kValidCodePages = {
    37, 437, 500, 708, 720, 737, 775, 850, 852, 855, 857, 858, 860, 861, 862, 863, 864, 865,
    866, 869, 870, 874, 875, 932, 936, 949, 950, 1026, 1047, 1140, 1141, 1142, 1143, 1144,
    1145, 1146, 1147, 1148, 1149, 1200, 1201, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257,
    1258, 1361, 10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10010, 10017,
    10021, 10029, 10079, 10081, 10082, 12000, 12001, 20000, 20001, 20002, 20003, 20004, 20005,
    20105, 20106, 20107, 20108, 20127, 20261, 20269, 20273, 20277, 20278, 20280, 20284, 20285,
    20290, 20297, 20420, 20423, 20424, 20833, 20838, 20866, 20871, 20880, 20905, 20924, 20932,
    20936, 20949, 21025, 21866, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599,
    28603, 28605, 38598, 50220, 50221, 50222, 50225, 50227, 51932, 51936, 51949, 52936, 54936,
    57002, 57003, 57004, 57005, 57006, 57007, 57008, 57009, 57010, 57011, 65000, 65001};

// The character set numbers SetCharset accepts; any other number leaves charset_ unchanged.
constexpr std::array kValidCharsets = {0, 1, 2, 77, 128, 129, 130, 134, 136, 161, 162, 163,
                                       177, 178, 186, 204, 222, 238, 255};

// A decimal number as the language's strings 1 and 2 give it.
std::optional<int> parseNumber(const QString& text)
{
    // Trimming lets padded numbers such as " 238 " parse; an empty optional makes SetLanguage keep
    // its current value.
    return plat::ParseDecimalInt(text.trimmed());
}

// Why a mapped file is no language library: it has no text function, so
// every text would come back empty. Empty when it is one.
QString noLanguageLibrary(plat::DynamicLibrary& library)
{
    // One text function of either width is enough to accept the library.
    if (library.resolve(langlib::kLoadStringWExport) || library.resolve(langlib::kLoadStringAExport))
        return {};
    // This tells a file with no language exports at all apart from one that has the counts but no
    // text function.
    if (!library.resolve(langlib::kMaxLanguagesExport) && !library.resolve(langlib::kMaxStringsExport))
        return QStringLiteral("none of the language exports");
    return QStringLiteral("no text function (%1, %2)")
        .arg(QLatin1String(langlib::kLoadStringWExport), QLatin1String(langlib::kLoadStringAExport));
}

// The probe's calls: the two counts, then the strings every language's menu
// entry and settings take (name, character set, code page) and one text, with
// each text function the library has.
QString probeLanguageLibrary(plat::DynamicLibrary& library)
{
    if (QString why = noLanguageLibrary(library); !why.isEmpty())
        return why;
    // Both start at 1 so that a library without a count export is still probed for one language;
    // the std::max calls below also cover counts of zero or less.
    std::int8_t languages = 1;
    std::int32_t strings = 1;
    if (auto maxLanguages = reinterpret_cast<MaxLanguagesFn>(library.resolve(langlib::kMaxLanguagesExport)))
        maxLanguages(&languages);
    if (auto maxStrings = reinterpret_cast<MaxStringsFn>(library.resolve(langlib::kMaxStringsExport)))
        maxStrings(&strings);
    auto readW = reinterpret_cast<LoadStringWFn>(library.resolve(langlib::kLoadStringWExport));
    auto readA = reinterpret_cast<LoadStringAFn>(library.resolve(langlib::kLoadStringAExport));
    // Example: 3 languages of 600 strings probe ids 0-3, 600-603 and 1200-1203.
    for (std::int64_t language = 0; language < std::max<std::int8_t>(languages, 1); ++language) {
        for (const std::int64_t number : {0, 1, 2, 3}) {
            const std::int64_t resource = number + language * std::max<std::int32_t>(strings, 1);
            // Ids that do not fit the exports' 32-bit parameter are skipped, not truncated.
            if (resource > std::numeric_limits<std::uint32_t>::max())
                continue;
            const auto id = static_cast<std::uint32_t>(resource);
            if (readW) {
                char16_t buffer[kBufferChars] = {};
                readW(id, buffer, kBufferChars);
            }
            if (readA) {
                char buffer[kBufferChars] = {};
                readA(id, buffer, kBufferChars);
            }
        }
    }
    return {};
}

// Registration happens during static initialisation; the bool is never read.
[[maybe_unused]] const bool kProbeRegistered =
    plat::RegisterLibraryProbe(TTranslator::kProbeKind, &probeLanguageLibrary);

} // namespace

TTranslator::TTranslator(QObject* owner) : QObject(owner)
{
    // New translators read 16-bit strings whenever a 16-bit function is there.
    SetIsUnicode(true);
}

TTranslator::~TTranslator()
{
    FreeDll();
}

void TTranslator::SetIsUnicode(bool value)
{
    // No second library is needed for 16-bit strings on this system: the
    // reader is the language library's own, or the program's table.
    isUnicode_ = value;
}

void TTranslator::SetDllName(const QString& name)
{
    // Setting the same name does nothing; a new name reloads only when a library is already
    // loaded, otherwise it waits for LoadDll.
    if (name == dllName_)
        return;
    dllName_ = name;
    if (library_)
        LoadDll();
}

void TTranslator::FreeDll()
{
    // The function pointers are cleared before the library is released so that none points into an
    // unloaded library; counts of 1 keep GetString's arithmetic working with the program's own
    // table.
    loadStringW_ = nullptr;
    loadStringA_ = nullptr;
    library_.reset();
    languageCount_ = 1;
    stringsPerLanguage_ = 1;
}

bool TTranslator::LoadDll()
{
    // Starting from a freed state means that a failed load leaves no library, no stale functions
    // and counts of 1.
    FreeDll();
    library_ = plat::CurrentServices().libraries->load(dllName_, QString::fromLatin1(kProbeKind));
    if (library_) {
        // A refused library is logged and freed, so its text functions are never installed.
        if (const QString why = noLanguageLibrary(*library_); !why.isEmpty()) {
            plat::LogRefusedLibrary(library_->fileName(), why);
            FreeDll();
            return false;
        }
        // The export writes the count through the pointer.
        if (auto maxLanguages = reinterpret_cast<MaxLanguagesFn>(library_->resolve(langlib::kMaxLanguagesExport)))
            maxLanguages(&languageCount_);
        else
            languageCount_ = 1;
        if (auto maxStrings = reinterpret_cast<MaxStringsFn>(library_->resolve(langlib::kMaxStringsExport)))
            maxStrings(&stringsPerLanguage_);
        else
            stringsPerLanguage_ = 1;
        loadStringW_ = reinterpret_cast<LoadStringWFn>(library_->resolve(langlib::kLoadStringWExport));
        loadStringA_ = reinterpret_cast<LoadStringAFn>(library_->resolve(langlib::kLoadStringAExport));
    }
    // A library that tells less than one language or string would make the
    // language index negative and the resource numbers meaningless.
    languageCount_ = std::max<std::int8_t>(languageCount_, 1);
    stringsPerLanguage_ = std::max<std::int32_t>(stringsPerLanguage_, 1);
    // Pulls the index into range after a library with fewer languages; example: index 4 with 3
    // languages becomes 2.
    if (languageIndex_ >= languageCount_)
        languageIndex_ = languageCount_ - 1;
    // False both when loading fails and when nothing was loaded; readResource then uses the
    // program's own table.
    return library_ != nullptr;
}

void TTranslator::PrepareDll()
{
    plat::CurrentServices().libraries->prepare(dllName_, QString::fromLatin1(kProbeKind));
}

QString TTranslator::readResource(std::int64_t resource)
{
    // Out-of-range ids give empty text, which GetString passes on to missingText.
    if (resource < 0 || resource > std::numeric_limits<std::uint32_t>::max())
        return {};
    const auto id = static_cast<std::uint32_t>(resource);
    // With a library loaded, a missing export leaves a null pointer here, so that width is not
    // used.
    LoadStringWFn readW = library_ ? loadStringW_ : &qz::strings::LoadOwnStringW;
    LoadStringAFn readA = library_ ? loadStringA_ : &qz::strings::LoadOwnStringA;
    // The 16-bit reader wins when it is enabled and present; otherwise the 8-bit reader is tried.
    if (isUnicode_ && readW) {
        char16_t buffer[kBufferChars] = {};
        const std::int32_t n = readW(id, buffer, kBufferChars);
        // A negative count gives empty text, and a count over the buffer is limited to
        // kBufferChars - 1.
        return QString::fromUtf16(buffer, std::clamp<std::int32_t>(n, 0, kBufferChars - 1));
    }
    if (readA) {
        char buffer[kBufferChars] = {};
        const std::int32_t n = std::clamp<std::int32_t>(readA(id, buffer, kBufferChars), 0, kBufferChars - 1);
        QString text;
        text.reserve(n);
        for (std::int32_t i = 0; i < n; ++i)
            text.append(QChar(qz::strings::Cp1252ToUnicode(static_cast<unsigned char>(buffer[i]))));
        return text;
    }
    return {};
}

QString TTranslator::missingText(int number)
{
    QString text;
    // The callback may fill text; without one the result stays empty.
    if (OnMissingString)
        OnMissingString(this, number, text);
    return text;
}

QString TTranslator::GetString(int number, int maxLength)
{
    // 64-bit arithmetic avoids overflow; example: number 5, language 2, 600 strings per language
    // gives resource 1205.
    const std::int64_t resource = std::int64_t(number) + std::int64_t(languageIndex_) * stringsPerLanguage_;
    QString text = readResource(resource);
    if (text.isEmpty())
        text = missingText(number);
    // A maxLength of zero or less means no limit.
    if (maxLength > 0)
        text.truncate(maxLength);
    return text;
}

void TTranslator::SetLanguage(int index)
{
    // An out-of-range index is ignored and the language stays as it was.
    if (index < 0 || index >= languageCount_)
        return;
    languageIndex_ = index;
    // Strings 1 and 2 of the new language; text that does not parse, or a number that is not in
    // the lists, keeps the previous setting.
    SetCharset(parseNumber(GetString(1)).value_or(charset_));
    SetCodePage(parseNumber(GetString(2)).value_or(codePage_));
}

QString TTranslator::GetLanguageName(int index)
{
    if (index < 0 || index >= languageCount_)
        return missingText(0);
    // A language's name is string 0 of its block; example: index 2 at 600 strings reads resource
    // 1200.
    QString text = readResource(std::int64_t(index) * stringsPerLanguage_);
    if (text.isEmpty())
        text = missingText(0);
    return text;
}

bool TTranslator::IsValidCharset(int charset)
{
    // Linear search over the short fixed table.
    return std::find(kValidCharsets.begin(), kValidCharsets.end(), charset) != kValidCharsets.end();
}

bool TTranslator::IsValidCodePage(int codePage)
{
    return std::find(kValidCodePages.begin(), kValidCodePages.end(), codePage) != kValidCodePages.end();
}

void TTranslator::SetCharset(int number)
{
    if (IsValidCharset(number))
        charset_ = number;
}

void TTranslator::SetCodePage(int number)
{
    if (IsValidCodePage(number))
        codePage_ = number;
}
