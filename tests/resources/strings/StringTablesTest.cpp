// The string tables: the program's own (Italian) table and the two languages
// of the language library hold the same numbers, every text is there in both
// languages, and every string number the program's code asks for exists.
#include "complib/language/LanguageLibrary.h"
#include "datamodule/files/FailureReason.h"
#include "resources/strings/OwnStringTable.h"

#include "plat/DynamicLibrary.h"

#include <QDirIterator>
#include <QFile>
#include <QLibrary>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

namespace {

// String n of language L sits at id L * kStride + n, so English string 3 is 1003. The value is
// also the string count each language reports through _MaxStrings.
constexpr std::uint32_t kStride = 1000;

// Loads the language library from the application folder for each test and resolves its wide
// loader. The load pointer is usable only while lib stays loaded, which lasts until TearDown.
class StringTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib.setFileName(QStringLiteral(QZ_APP_DIR "/") + plat::LibraryFileName(QStringLiteral("Languages.dll")));
        ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
        load = reinterpret_cast<LoadStringWFn>(lib.resolve("_LoadStringW"));
        ASSERT_NE(load, nullptr);
    }
    void TearDown() override { lib.unload(); }

    // Reads an id through the library into a 256-character buffer, taking the returned count as
    // the length. A missing id returns 0 and so reads as empty, and a longer text would come back
    // cut to 255 characters.
    QString library(std::uint32_t id) const
    {
        char16_t buffer[256] = {};
        const std::int32_t n = load(id, buffer, 256);
        return QString::fromUtf16(buffer, n);
    }
    // Looks the id up in the program's compiled-in table, without the library.
    static QString own(std::uint32_t id)
    {
        const std::u16string_view s = qz::strings::Find(qz::strings::OwnStringTable(), id);
        return QString::fromUtf16(s.data(), qsizetype(s.size()));
    }
    // Collects each id the own table lists into an ordered set, with no duplicates.
    static std::set<std::uint32_t> ownNumbers()
    {
        std::set<std::uint32_t> n;
        const auto& t = qz::strings::OwnStringTable();
        for (std::size_t i = 0; i < t.count; ++i)
            n.insert(t.entries[i].id);
        return n;
    }

    QLibrary lib;
    LoadStringWFn load = nullptr;
};

// The numbers the code asks the translator for as literals.
std::set<std::uint32_t> numbersUsedInCode()
{
    std::set<std::uint32_t> used;
    // Captures a digit literal passed directly as the first argument and followed by a comma or
    // closing parenthesis; calls that pass a variable or an expression are not counted.
    const QRegularExpression call(QStringLiteral(R"(GetString\s*\(\s*(\d+)\s*[,)])"));
    for (const char* folder : {"complib", "datamodule", "shell", "config", "live"}) {
        QDirIterator it(QStringLiteral(QZ_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            QFile f(it.next());
            // Files that cannot be opened are skipped without a failure.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();)
                used.insert(m.next().captured(1).toUInt());
        }
    }
    return used;
}

} // namespace

TEST_F(StringTablesTest, LibraryExportsTwoLanguagesOfAThousandStrings)
{
    auto maxLanguages = reinterpret_cast<MaxLanguagesFn>(lib.resolve("_MaxLanguages"));
    auto maxStrings = reinterpret_cast<MaxStringsFn>(lib.resolve("_MaxStrings"));
    ASSERT_NE(maxLanguages, nullptr);
    ASSERT_NE(maxStrings, nullptr);
    std::int8_t languages = 0;
    std::int32_t strings = 0;
    maxLanguages(&languages);
    maxStrings(&strings);
    EXPECT_EQ(languages, 2);
    // One thousand strings per language, the same as the stride.
    EXPECT_EQ(strings, std::int32_t(kStride));
    EXPECT_NE(lib.resolve("_LoadStringA"), nullptr);
}

TEST_F(StringTablesTest, LoaderCopiesLikeAResourceStringLoader)
{
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // As a resource loader does, it copies at most size - 1 characters and then terminates: a size
    // of 5 gives the four characters Conf and returns 4.
    EXPECT_EQ(load(3, buffer, 5), 4); // "Configura" cut to size - 1
    EXPECT_EQ(std::u16string(buffer), u"Conf");
    // A zero size or a null buffer copies nothing and returns 0, as does an id that has no string.
    EXPECT_EQ(load(3, buffer, 0), 0);
    EXPECT_EQ(load(3, nullptr, 8), 0);
    EXPECT_EQ(load(999, buffer, 8), 0);
    // Id 2003 would be string 3 of language 2, which does not exist.
    EXPECT_EQ(load(2 * kStride + 3, buffer, 8), 0) << "there is no third language";

    char narrow[16];
    auto loadA = reinterpret_cast<LoadStringAFn>(lib.resolve("_LoadStringA"));
    ASSERT_NE(loadA, nullptr);
    // The narrow loader counts bytes: the accented last letter is a single byte, so the eight
    // characters and the terminator fit in 16.
    EXPECT_EQ(loadA(184, narrow, 16), 8);
    EXPECT_STREQ(narrow, "Modalit\xE0");
}

TEST_F(StringTablesTest, BothLanguagesHoldEveryNumberOfTheOwnTable)
{
    const std::set<std::uint32_t> numbers = ownNumbers();
    // Requiring more than 400 ids keeps an empty or mostly missing table from passing the loop
    // trivially.
    ASSERT_GT(numbers.size(), 400u);
    for (std::uint32_t n : numbers) {
        ASSERT_LT(n, kStride);
        EXPECT_FALSE(own(n).isEmpty()) << n;
        EXPECT_EQ(library(n), own(n)) << "language 0 is the own table, string " << n;
        EXPECT_FALSE(library(kStride + n).isEmpty()) << "English string " << n;
    }
    // And nothing beyond it in either language.
    for (std::uint32_t n = 0; n < kStride; ++n) {
        if (!numbers.count(n)) {
            EXPECT_TRUE(library(n).isEmpty()) << n;
            EXPECT_TRUE(library(kStride + n).isEmpty()) << "English string " << n;
        }
    }
}

// Texts that are joined to others keep their blanks and line breaks in the
// translation.
TEST_F(StringTablesTest, TranslationsKeepBlanksAtTheEndsAndLineBreaks)
{
    for (std::uint32_t n : ownNumbers()) {
        const QString it = own(n);
        const QString en = library(kStride + n);
        // Only the first and last characters and the number of line breaks are compared; spacing
        // inside the text may differ.
        EXPECT_EQ(it.startsWith(QLatin1Char(' ')), en.startsWith(QLatin1Char(' '))) << n;
        EXPECT_EQ(it.endsWith(QLatin1Char(' ')), en.endsWith(QLatin1Char(' '))) << n;
        EXPECT_EQ(it.count(QLatin1Char('\n')), en.count(QLatin1Char('\n'))) << n;
    }
}

TEST_F(StringTablesTest, EachLanguageNamesItselfAndItsCharsetAndCodePage)
{
    // Strings 0 to 2 of each language hold its name, its charset number and its code page, at the
    // same offsets in English.
    EXPECT_EQ(library(0), QStringLiteral("Italiano"));
    EXPECT_EQ(library(1), QStringLiteral("0"));
    EXPECT_EQ(library(2), QStringLiteral("1252"));
    EXPECT_EQ(library(kStride), QStringLiteral("English"));
    EXPECT_EQ(library(kStride + 1), QStringLiteral("0"));
    EXPECT_EQ(library(kStride + 2), QStringLiteral("1252"));
}

TEST_F(StringTablesTest, ItalianTextsAreExact)
{
    struct Case {
        std::uint32_t number;
        const char* text;
    };
    const Case cases[] = {
        {3, "Configura"},
        {20, "ATTENZIONE: non è stata rilevata la connessione con la centralina"},
        {70, " Configurazione "},
        {76, " Correzioni"},
        {193, "Procedendo si terminerà la commutazione da PC. Continuare? "},
        {242, "Impossibile scaricare i dati di configurazione \nprecedentemente memorizzati. Riprovare?"},
        {258, "Attenzione !!! Il proseguimento di tale operazione cancellerà\ni parametri attuali della carburazione. "
              "Continuare?"},
        {292, "Nota: se ''ritardo per attivazione emulazione'' è zero l'emulazione è disattivata"},
        {296, "La centralina è disconnessa perchè non risponde correttamente, errore"},
        {328, "Smagrimento su Mazda™"},
        {342, "Questa configurazione è relativa ad iniettori "},
        {382, "Sonda lambda 1          (filo BIANCO)"},
        {514, "MANUTENZIONE            360 ORE"},
        {566, "max ±25% - ±50%"},
        {580, "Correzione  gas"},
        {587, "Impossibile caricare i parametri del dispositivo. \nErrore n. "},
        {635, "Proprietà"},
        {678, "Temp.[°C]"},
    };
    // The expected texts are decoded from UTF-8, so accents and symbols such as ± and ° must match
    // exactly.
    for (const Case& c : cases)
        EXPECT_EQ(own(c.number), QString::fromUtf8(c.text)) << c.number;
}

// The protocol library's texts: 0-5 from the data module, 10-85 from the
// main window (string numbers 587 to 669 without the seven skipped ones).
TEST_F(StringTablesTest, ProtocolLibraryTextsExist)
{
    const std::set<std::uint32_t> numbers = ownNumbers();
    // Ids 295 to 300 are the six texts numbered 0-5.
    for (std::uint32_t n = 295; n <= 300; ++n)
        EXPECT_TRUE(numbers.count(n)) << n;
    const std::set<std::uint32_t> skipped = {597, 607, 617, 630, 643, 650, 659};
    int given = 0;
    for (std::uint32_t n = 587; n <= 669; ++n) {
        if (skipped.count(n))
            continue;
        ++given;
        EXPECT_TRUE(numbers.count(n)) << n;
    }
    // The range 587 to 669 has 83 numbers; without the seven skipped ones that leaves 76, matching
    // the texts 10 to 85.
    EXPECT_EQ(given, 76);
}

TEST_F(StringTablesTest, EveryNumberTheCodeAsksForExistsInBothLanguages)
{
    // Each literal found in the sources must exist in Italian as id n and in English as id 1000 +
    // n.
    for (std::uint32_t n : numbersUsedInCode()) {
        EXPECT_FALSE(library(n).isEmpty()) << "Italian string " << n << " is used but missing";
        EXPECT_FALSE(library(kStride + n).isEmpty()) << "English string " << n << " is used but missing";
    }
}

// Every reason a box can carry is a text of its own in both languages: an
// Italian screen shows no English reason and an English one no Italian.
TEST_F(StringTablesTest, EveryReasonABoxCarriesIsATextInItalianAndInEnglish)
{
    const std::set<std::uint32_t> numbers = ownNumbers();
    // Words that give an English text away on an Italian screen, and the
    // other way round (a reason is a sentence, so one of them shows).
    const QRegularExpression english(QStringLiteral(R"(\b(the|is|are|not|cannot|no|of|file's|was|has)\b)"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression italian(QStringLiteral(R"(\b(il|la|non|è|di|del|della|sul|nel|con|una|un)\b)"),
                                     QRegularExpression::CaseInsensitiveOption);
    // An empty reason list would let the loop pass without checking anything.
    ASSERT_FALSE(qz::files::ReasonTexts().empty());
    for (const int n : qz::files::ReasonTexts()) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(numbers.count(std::uint32_t(n))) << "a reason number outside the string table";
        const QString it = library(std::uint32_t(n));
        const QString en = library(kStride + std::uint32_t(n));
        EXPECT_FALSE(it.isEmpty());
        EXPECT_FALSE(en.isEmpty());
        // Equal texts would mean that one language reused the other's wording.
        EXPECT_NE(it, en);
        EXPECT_FALSE(english.match(it).hasMatch()) << it.toStdString();
        EXPECT_FALSE(italian.match(en).hasMatch()) << en.toStdString();
        // Without a language library the program's own text is the Italian one.
        EXPECT_EQ(qz::files::ReasonText({n, QStringLiteral("detail")}, {}), it);
        // When a lookup is given, the reason text comes from it, here the English string 1000 + k
        // for reason k.
        EXPECT_EQ(qz::files::ReasonText({n, {}}, [&](int k) { return library(kStride + std::uint32_t(k)); }), en);
    }
}
