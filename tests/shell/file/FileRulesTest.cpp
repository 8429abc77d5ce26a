/*
 * Checks the file rules used for configuration files, which are free functions on names and
 * folders. They clean a proposed name, refuse path separators, build the path to save or open,
 * choose between the full given name and what a 28-character editor shows, and list make folders
 * and configuration files with captions and dates. The tests that touch the disk build their files
 * and folders in a fresh QTemporaryDir. The remaining tests map type numbers to kind items and
 * back and check the mail result texts and the damaged-values question.
 */
#include "shell/file/FileRules.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The content is written when the file closes at the end of scope; a failed open ends only this
// helper and records the failure.
void touch(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(FileRules, ProposedNameDropsDotsSlashesQuotesCommasSemicolons)
{
    // Only the dot and the semicolon are dropped; the blank after the semicolon stays.
    EXPECT_EQ(CleanConfigName(QStringLiteral("Golf 1.6; GPL")), QStringLiteral("Golf 16 GPL"));
    EXPECT_EQ(CleanConfigName(QStringLiteral("a/b\\c\"d,e;f.g")), QStringLiteral("abcdefg"));
    EXPECT_EQ(CleanConfigName(QString()), QString());
}

TEST(FileRules, PathSeparatorsAreRefused)
{
    EXPECT_TRUE(NameHasPathSeparator(QStringLiteral("../x")));
    EXPECT_TRUE(NameHasPathSeparator(QStringLiteral("Fiat\\x")));
    EXPECT_TRUE(NameHasPathSeparator(QStringLiteral("/tmp/x")));
    // Dots and blanks are allowed; only slash and backslash count as separators.
    EXPECT_FALSE(NameHasPathSeparator(QStringLiteral("Punto 1.2 .zc4")));
}

TEST(FileRules, SavePathAddsTheExtensionUnlessTheNameEndsWithIt)
{
    struct Case {
        const char* name;
        const char* ext;
        const char* file;
    };
    // The extension is added unless the name already ends with a dot and the extension, in any
    // case; a name that only contains it, as in Punto.zc4.bak or zc4 Punto, still gets it.
    for (const Case& c : {Case{"Punto", "zc4", "Punto.zc4"}, Case{"Punto.ZC4", "zc4", "Punto.ZC4"},
                          Case{"Punto.zc4.bak", "zc4", "Punto.zc4.bak.zc4"}, Case{"zc4 Punto", "zc4", "zc4 Punto.zc4"},
                          Case{"Punto.zc8", "zc4", "Punto.zc8.zc4"}, Case{"eol", "ehcf", "eol.ehcf"},
                          Case{"eol.EHCF", "ehcf", "eol.EHCF"}}) {
        EXPECT_EQ(PathToSave(QStringLiteral("/w/ConfigLPG"), QLatin1String(c.name), QLatin1String(c.ext)),
                  QStringLiteral("/w/ConfigLPG/") + QLatin1String(c.file))
            << c.name;
    }
}

TEST(FileRules, OpenNameIsTheTypedOneWhenItIsAFileElseGetsTheExtension)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("old zc4 golf")));
    touch(dir.filePath(QStringLiteral("Punto.ZC4")));
    QDir(dir.path()).mkdir(QStringLiteral("Fiat"));
    struct Case {
        const char* typed;
        const char* file;
    };
    // A name that exists as a file is opened as typed; otherwise the extension is added unless the
    // name already ends with it, which keeps Punto.zc4 whether or not that exact case is on disk.
    for (const Case& c : {Case{"old zc4 golf", "old zc4 golf"}, // a file: used as given
                          Case{"zc4 golf", "zc4 golf.zc4"},     // merely contains the letters
                          Case{"Punto.ZC4", "Punto.ZC4"}, Case{"Punto.zc4", "Punto.zc4"},
                          Case{"Punto", "Punto.zc4"},
                          Case{"Fiat", "Fiat.zc4"}}) // a folder is no file
        EXPECT_EQ(FileNameToOpen(dir.path(), QLatin1String(c.typed), QStringLiteral("zc4")), QLatin1String(c.file))
            << c.typed;
}

// The name editor holds 28 characters; a file's whole name is chosen while
// the editor shows its start unchanged.
TEST(FileRules, ChosenNameIsTheWholeGivenNameUntilTheUserChangesIt)
{
    const QString longName = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789.zc4");
    const struct {
        const char* name;
        QString given;
        QString shown;
        QString chosen;
    } cases[] = {
        {"a long name shown cut", longName, longName.left(28), longName},
        {"a long name edited", longName, longName.left(27) + u'X', longName.left(27) + u'X'},
        {"a long name shortened", longName, longName.left(20), longName.left(20)},
        {"a short name shown whole", QStringLiteral("Punto.zc4"), QStringLiteral("Punto.zc4"),
         QStringLiteral("Punto.zc4")},
        {"a short name edited", QStringLiteral("Punto.zc4"), QStringLiteral("Punto"), QStringLiteral("Punto")},
        {"nothing given", {}, QStringLiteral("Golf"), QStringLiteral("Golf")},
        {"the editor emptied", longName, {}, {}},
    };
    // The full given name is kept only while the editor shows exactly its first 28 characters. Any
    // other shown text, including a shorter prefix or an empty editor, becomes the choice.
    for (const auto& c : cases)
        EXPECT_EQ(ChosenFileName(c.given, c.shown, 28), c.chosen) << c.name;
}

TEST(FileRules, FoldersOfFuelAndMake)
{
    // The fuel flag picks ConfigCNG instead of ConfigLPG, and a trailing slash on the work folder
    // does not double the separator.
    EXPECT_EQ(ConfigFuelFolder(QStringLiteral("/w"), false), QStringLiteral("/w/ConfigLPG"));
    EXPECT_EQ(ConfigFuelFolder(QStringLiteral("/w/"), true), QStringLiteral("/w/ConfigCNG"));
    // The make "." stands for the fuel folder itself.
    EXPECT_EQ(ConfigMakeFolder(QStringLiteral("/w/ConfigLPG"), QStringLiteral(".")), QStringLiteral("/w/ConfigLPG"));
    EXPECT_EQ(ConfigMakeFolder(QStringLiteral("/w/ConfigLPG"), QStringLiteral("Fiat")),
              QStringLiteral("/w/ConfigLPG/Fiat"));

    QTemporaryDir dir;
    for (const char* make : {"opel", "Fiat", "Alfa Romeo"})
        QDir(dir.path()).mkdir(QLatin1String(make));
    touch(dir.filePath(QStringLiteral("Bmw"))); // a file is no make
    // Only folders count as makes, listed as Alfa Romeo, Fiat, opel; the file Bmw is left out.
    EXPECT_EQ(ListMakeFolders(dir.path()),
              QStringList({QStringLiteral("Alfa Romeo"), QStringLiteral("Fiat"), QStringLiteral("opel")}));
}

TEST(FileRules, ListingMatchesTheExtensionInAnyCaseAndKeepsTheRealName)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("a.zc4")));
    touch(dir.filePath(QStringLiteral("B.ZC4")));
    touch(dir.filePath(QStringLiteral("c.zc8")));
    touch(dir.filePath(QStringLiteral("d.zc4.bak")));
    QDir(dir.path()).mkdir(QStringLiteral("e.zc4"));
    QFile f(dir.filePath(QStringLiteral("a.zc4")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Sets a known modification time so the Date column can be checked to the minute; the seconds
    // do not appear.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2010, 3, 5), QTime(9, 7, 30)), QFileDevice::FileModificationTime));
    f.close();

    // The last two arguments are the date and time separators. Only regular files ending in .zc4,
    // in any case, are listed, so c.zc8, d.zc4.bak and the folder e.zc4 are left out.
    const auto rows = ListConfigRows(dir.path(), QStringLiteral("zc4"), QStringLiteral("/"), QStringLiteral(":"));
    ASSERT_EQ(rows.size(), 2u);
    // Caption is the name without its extension, while FileName keeps the name with its real case.
    EXPECT_EQ(rows[0].Caption, QStringLiteral("a"));
    EXPECT_EQ(rows[0].FileName, QStringLiteral("a.zc4"));
    EXPECT_EQ(rows[0].Date, QStringLiteral("05/03/2010 - 09:07"));
    EXPECT_EQ(rows[1].Caption, QStringLiteral("B"));
    EXPECT_EQ(rows[1].FileName, QStringLiteral("B.ZC4"));
    EXPECT_TRUE(AnyConfigFile(dir.path(), QStringLiteral("zc8")));
    EXPECT_FALSE(AnyConfigFile(dir.path(), QStringLiteral("zcs")));
    // A missing folder gives no rows rather than an error.
    EXPECT_TRUE(ListConfigRows(dir.filePath(QStringLiteral("missing")), QStringLiteral("zc4"), QStringLiteral("/"),
                               QStringLiteral(":"))
                    .empty());
}

TEST(FileRules, EcuKindItems)
{
    // Types 31, 53 and 56 share item 2, and 50 falls to item 0 together with 30; going back, each
    // item gives a single type.
    for (const auto& [type, item] : {std::pair{30, 0}, {79, 1}, {31, 2}, {53, 2}, {56, 2}, {50, 0}})
        EXPECT_EQ(EcuKindItemOfType(type), item) << type;
    EXPECT_EQ(EcuTypeOfKindItem(0), 30);
    EXPECT_EQ(EcuTypeOfKindItem(1), 79);
    EXPECT_EQ(EcuTypeOfKindItem(2), 31);
}

TEST(FileRules, MailResultTexts)
{
    const std::vector<std::pair<int, const char*>> table = {
        {2, "One or more unspecified errors occurred. No message was sent."},
        {3, "There was no default logon, and the user failed to log on successfully \nwhen the logon dialog box was "
            "displayed. No message was sent."},
        {5, "There was insufficient memory to proceed. No message was sent."},
        {9, "There were too many file attachments. No message was sent."},
        {10, "There were too many recipients. No message was sent."},
        {11, "The specified attachment was not found. No message was sent."},
        {12, "The specified attachment could not be opened. No message was sent."},
        {14, "A recipient did not appear in the address list. No message was sent."},
        {15, "The type of a recipient was not MAPI_TO, MAPI_CC, \nor MAPI_BCC. No message was sent."},
        {18, "The text in the message was too large. No message was sent."},
        {21, "A recipient matched more than one of the recipient descriptor structures \nand MAPI_DIALOG was not set. "
             "No message was sent."},
        {25, "One or more recipients were invalid or did not resolve to any address."},
        {4, ""},
        {26, ""},
        {-1, ""},
    };
    // Codes without a text, such as 4, 26 and -1, give an empty string.
    for (const auto& [result, text] : table)
        EXPECT_EQ(MailResultText(result), QString::fromUtf8(text)) << result;
}

TEST(FileRules, DamagedValuesQuestionCountsAndNamesTheFirstThreeKeys)
{
    const QString text = QStringLiteral("%1 damaged (%2)?");
    const std::vector<QByteArray> keys = {"MappaK0_0", "RifLambda", "Flag1", "Prt00030"};
    // The count fills %1 and the keys, joined by a comma and a blank, fill %2.
    EXPECT_EQ(DamagedValuesQuestion(text, 1, {keys.begin(), keys.begin() + 1}),
              QStringLiteral("1 damaged (MappaK0_0)?"));
    EXPECT_EQ(DamagedValuesQuestion(text, 3, {keys.begin(), keys.begin() + 3}),
              QStringLiteral("3 damaged (MappaK0_0, RifLambda, Flag1)?"));
    // With four keys only the first three are named, and ", ..." stands for the rest.
    EXPECT_EQ(DamagedValuesQuestion(text, 4, keys), QStringLiteral("4 damaged (MappaK0_0, RifLambda, Flag1, ...)?"));
}

} // namespace
