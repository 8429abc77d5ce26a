/*
 * Tests a container that keeps INI-style text in scrambled files and built-in sets, along with the
 * atomic save and whole-file read helpers it relies on and the saving of hex scripts. Each fixture
 * test gets a fresh temporary folder and a fresh TConfigContainer. writeConfig stores plain text
 * scrambled with the program's file key, the same form the container reads back. The tests keep
 * the container's call order: set a name, open for reading (true) or writing (false), read or
 * write keys, then close, where closing with false saves and closing with true discards. Failures
 * come as TFileContainerError exceptions, which errorOf turns into their numbers.
 */
#include "datamodule/files/ConfigContainer.h"
#include "datamodule/files/EncryptedContainer.h"
#include "datamodule/files/Scrambler.h"

#include "TestUtil.h"
#include "product/constants/BuildConstants.h"

#include <QFile>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

#include <cerrno>
#include <map>

using namespace qz::files;

namespace {

// The container's error number, or 0 when the call threw nothing.
template <typename F>
int errorOf(F&& f, QString* text = nullptr)
{
    // Runs f once; only TFileContainerError is caught, so any other exception still ends the test.
    try {
        f();
    } catch (const TFileContainerError& e) {
        // The error's text is copied only when the caller passed somewhere to put it; a null
        // pointer skips it.
        if (text)
            *text = e.Text();
        return e.Number();
    }
    return 0;
}

// Each test builds its own folder and container from this fixture, so no test sees another's
// state.
class ConfigContainer : public ::testing::Test {
protected:
    // Stops the test if the temporary folder could not be made, since every path below lies inside
    // it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(name); }

    // A configuration file as the program stores it.
    void writeConfig(const QString& name, const QByteArray& plain, QByteArrayView key = qz::FileKeyString())
    {
        // Scrambles the plain text with key (the program's file key unless given) and writes it,
        // so the container opens it like a file it saved itself.
        ASSERT_TRUE(testutil::writeFile(name, ScrambleBytes(plain, key)));
    }

    QTemporaryDir dir;
    TConfigContainer c;
};

TEST_F(ConfigContainer, Keys)
{
    // A fresh container starts with the program's file key and the name default.
    EXPECT_EQ(c.FileKey(), QByteArray(qz::FileKeyString()));
    // A 50-byte key and an empty key are both refused and leave the key as it was, while 49 bytes
    // are accepted: the limit lies between 49 and 50.
    EXPECT_FALSE(c.SetFileKey(QByteArray(50, 'k')));
    EXPECT_FALSE(c.SetFileKey(""));
    EXPECT_EQ(c.FileKey(), QByteArray(qz::FileKeyString()));
    EXPECT_TRUE(c.SetFileKey(QByteArray(49, 'k')));
    EXPECT_EQ(c.FileKey(), QByteArray(49, 'k'));
    EXPECT_EQ(c.FileName(), QStringLiteral("default"));
}

TEST_F(ConfigContainer, SavesAndLoadsAConfigurationFile)
{
    const QString name = path("Punto.zc4");
    c.SetFileName(name);
    c.OpenFileContainer(false);
    ASSERT_TRUE(c.IsOpen());
    // The expected text below shows that keys keep their order of writing within a section, and
    // that sections appear in the order of their first use.
    c.WriteIniInteger(1044, u"Flag1", u"Generale");
    c.WriteIniByte(1, u"Ufficiale", u"Generale");
    c.WriteIniByte(0, u"Opzione1", u"Generale");
    c.WriteIniString("Punto 1.2, 8V", u"DescrizAuto", u"Generale");
    c.WriteIniInteger(-40, u"Prt0003", u"Iniezione");
    c.CloseFileContainer(false);
    EXPECT_FALSE(c.IsOpen());

    const QByteArray file = testutil::readFile(name);
    // The saved file descrambles to CRLF lines, with numbers as decimal text and a blank line
    // between sections but none before the first.
    EXPECT_EQ(DescrambleBytes(file, qz::FileKeyString(), TScrambledSource::File).toStdString(),
              "[Generale]\r\nFlag1=1044\r\nUfficiale=1\r\nOpzione1=0\r\nDescrizAuto=Punto 1.2, 8V\r\n"
              "\r\n[Iniezione]\r\nPrt0003=-40\r\n");

    // Reopening with true reads the file that was just saved.
    c.OpenFileContainer(true);
    std::int32_t i = 0;
    std::uint8_t b = 9;
    QByteArray s;
    // Names match regardless of case: FLAG1 in generale finds Flag1 in Generale.
    EXPECT_TRUE(c.ReadIniInteger(i, "FLAG1", "generale"));
    EXPECT_EQ(i, 1044);
    // ReadIniBool fills a byte; the 9 placed in b beforehand is replaced by the stored 1.
    EXPECT_TRUE(c.ReadIniBool(b, u"Ufficiale", u"Generale"));
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(c.ReadIniBool(b, u"Opzione1", u"Generale"));
    EXPECT_EQ(b, 0);
    // 51 is a maximum size; the 13-character value fits under it, so it comes back whole.
    EXPECT_TRUE(c.ReadIniRow(s, u"DescrizAuto", u"Generale", 51));
    EXPECT_EQ(s, QByteArray("Punto 1.2, 8V"));
    EXPECT_TRUE(c.ReadIniInteger(i, u"Prt0003", u"Iniezione"));
    EXPECT_EQ(i, -40);
    // A missing key leaves the destination alone.
    i = 77;
    // A missing key and a key asked for in the wrong section both return false.
    EXPECT_FALSE(c.ReadIniInteger(i, u"Prt0004", u"Iniezione"));
    EXPECT_FALSE(c.ReadIniInteger(i, u"Flag1", u"Iniezione"));
    EXPECT_EQ(i, 77);
    // Closing with true discards, so the file must stay byte for byte the one read above.
    c.CloseFileContainer(true);
    // Discarding wrote nothing.
    EXPECT_EQ(testutil::readFile(name), file);
}

TEST_F(ConfigContainer, ReadsAndWritesNothingWhileClosed)
{
    std::int32_t i = 5;
    std::uint8_t b = 5;
    QByteArray s = "x";
    // With nothing open, every read returns false and leaves its destination as it was.
    EXPECT_FALSE(c.ReadIniInteger(i, u"Flag1", u"Generale"));
    EXPECT_FALSE(c.ReadIniBool(b, u"Flag1", u"Generale"));
    EXPECT_FALSE(c.ReadIniRow(s, u"Flag1", u"Generale", 0));
    EXPECT_EQ(i, 5);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(s, QByteArray("x"));
    // A write while closed creates no document.
    c.WriteIniInteger(1, u"Flag1", u"Generale");
    EXPECT_EQ(c.Document(), nullptr);
    // Closing what is not open does nothing, saving included.
    c.SetFileName(path("never.zc4"));
    // Closing with save and both temp deletions do nothing while closed, so the file just named
    // must not appear.
    c.CloseFileContainer(false);
    c.DeleteTempFile();
    c.DeleteTempFile2();
    EXPECT_FALSE(QFile::exists(path("never.zc4")));
}

TEST_F(ConfigContainer, ReadIniRowCuts)
{
    // The maximum counts the terminating byte: 11 keeps 10 characters, 20 keeps 19, 21 keeps all
    // 20, and 0 sets no limit.
    writeConfig(path("a.zc4"), "[Generale]\r\nFlag1=1\r\nDescrizAuto=ABCDEFGHIJKLMNOPQRST\r\nEuro=Euro 4\r\n");
    c.SetFileName(path("a.zc4"));
    c.OpenFileContainer(true);
    QByteArray s;
    ASSERT_TRUE(c.ReadIniRow(s, u"DescrizAuto", u"Generale", 11));
    EXPECT_EQ(s, QByteArray("ABCDEFGHIJ"));
    ASSERT_TRUE(c.ReadIniRow(s, u"DescrizAuto", u"Generale", 0));
    EXPECT_EQ(s, QByteArray("ABCDEFGHIJKLMNOPQRST"));
    ASSERT_TRUE(c.ReadIniRow(s, u"DescrizAuto", u"Generale", 21));
    EXPECT_EQ(s, QByteArray("ABCDEFGHIJKLMNOPQRST"));
    ASSERT_TRUE(c.ReadIniRow(s, u"DescrizAuto", u"Generale", 20));
    EXPECT_EQ(s, QByteArray("ABCDEFGHIJKLMNOPQRS"));

    // Into a field: never beyond it, whatever the maximum says.
    char euro[11];
    // The field is filled with X first, so a missing terminator would show up in EXPECT_STREQ.
    std::memset(euro, 'X', sizeof euro);
    // With a maximum of 11 in an 11-byte field, the 6-character value and its terminator fit.
    ASSERT_TRUE(c.ReadIniRow(euro, u"Euro", u"Generale", 11));
    EXPECT_STREQ(euro, "Euro 4");
    char small[6];
    // The field's size caps the result: 6 bytes hold 5 characters plus a terminator, whether the
    // maximum is 51 or 0.
    ASSERT_TRUE(c.ReadIniRow(small, u"DescrizAuto", u"Generale", 51));
    EXPECT_STREQ(small, "ABCDE");
    ASSERT_TRUE(c.ReadIniRow(small, u"DescrizAuto", u"Generale", 0));
    EXPECT_STREQ(small, "ABCDE");
    // A maximum smaller than the field wins: 3 keeps 2 characters.
    ASSERT_TRUE(c.ReadIniRow(small, u"DescrizAuto", u"Generale", 3));
    EXPECT_STREQ(small, "AB");
    std::memcpy(small, "keep!", 6);
    // A missing key returns false and leaves the field's contents untouched.
    EXPECT_FALSE(c.ReadIniRow(small, u"Motore", u"Generale", 6));
    EXPECT_STREQ(small, "keep!");
}

TEST_F(ConfigContainer, SecondOpenAndSecondCloseDoNothing)
{
    writeConfig(path("a.zc4"), "[Generale]\r\nFlag1=1\r\n");
    writeConfig(path("b.zc4"), "[Generale]\r\nFlag1=2\r\n");
    c.SetFileName(path("a.zc4"));
    c.OpenFileContainer(true);
    c.SetFileName(path("b.zc4"));
    // While one container is open, further opens of any kind are ignored: the second file open and
    // the resource open leave a.zc4 loaded, so Flag1 reads 1, not b's 2.
    c.OpenFileContainer(true);
    c.OpenResourceContainer(12345); // would fail if it ran
    std::int32_t v = 0;
    ASSERT_TRUE(c.ReadIniInteger(v, u"Flag1", u"Generale"));
    EXPECT_EQ(v, 1);
    c.CloseFileContainer(true);
    EXPECT_FALSE(c.IsOpen());
    // A second close, even one asking to save, throws nothing and leaves the container closed.
    EXPECT_EQ(errorOf([&] { c.CloseFileContainer(false); }), 0);
    EXPECT_FALSE(c.IsOpen());
}

TEST_F(ConfigContainer, MissingFileGives301AndNothingOpen)
{
    c.SetFileName(path("missing.zc4"));
    QString text;
    // A file that cannot be read gives 301 with the built-in text and leaves nothing open.
    EXPECT_EQ(errorOf([&] { c.OpenFileContainer(true); }, &text), 301);
    EXPECT_EQ(text, QStringLiteral("Impossibile leggere i dati dal file impostato."));
    EXPECT_FALSE(c.IsOpen());
    // A folder is no file either.
    c.SetFileName(dir.path());
    // A folder gives the same 301; the reason test below tells the two cases apart.
    EXPECT_EQ(errorOf([&] { c.OpenFileContainer(true); }), 301);
    EXPECT_FALSE(c.IsOpen());
    // Nothing was left in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(ConfigContainer, ErrorTextsComeFromTheTextSource)
{
    // The text source maps error numbers to texts; this one answers only for 301.
    c.SetTextSource([](int n) { return n == 301 ? QStringLiteral("Cannot read the file.") : QString(); });
    c.SetFileName(path("missing.zc4"));
    QString text;
    EXPECT_EQ(errorOf([&] { c.OpenFileContainer(true); }, &text), 301);
    EXPECT_EQ(text, QStringLiteral("Cannot read the file."));
    // An empty answer falls back to the program's own text.
    EXPECT_EQ(errorOf([&] { c.OpenResourceContainer(1); }, &text), 302);
    EXPECT_EQ(text, QStringLiteral("Impossibile leggere i dati dalla risorsa impostata."));
}

// Every failure of the container carries its reason: the reason's text of
// the text source, on a line of its own between the text and the question,
// and the system's or the check's words, which only the log gets.
TEST_F(ConfigContainer, EachFailureGivesItsReason)
{
    // Each text is R followed by its number, so the message check below can tell the error's text
    // from the reason's text.
    c.SetTextSource([](int n) { return QStringLiteral("R%1").arg(n); });
    // The resource source knows only set 402, which it gives as an encrypted container cut to 165
    // bytes; any other number finds nothing.
    c.SetResourceSource([](int n) -> std::optional<QByteArray> {
        if (n == 402)
            return EncryptContainer("[Generale]\r\nFlag1=400\r\n", 1).left(165); // short
        return std::nullopt;
    });
    const QByteArray key = qz::FileKeyString();
    // Open reads a file, OpenSet and OpenSet2 use the two resource calls, and Save opens for
    // writing and then closes with saving.
    enum How { Open, OpenSet, OpenSet2, Save };
    // The cases map the file checks to reasons: a control byte means not text, text without a
    // final CRLF is cut in a line, a key before any section is not INI, no Flag1 means no options,
    // and a scrambled Prt line with its last two bytes chopped is a broken container.
    const struct {
        const char* name;
        How how;
        QString file;     // the file opened or saved
        QByteArray bytes; // written to the file first unless null
        int number;
        int reason;
    } cases[] = {
        {"missing file", Open, path("missing.zc4"), {}, 301, kReasonNotFound},
        {"a folder", Open, dir.path(), {}, 301, kReasonFolderInTheWay},
        {"empty", Open, path("f.zc4"), ScrambleBytes("", key), 301, kReasonFileEmpty},
        {"not text", Open, path("f.zc4"), ScrambleBytes("[Generale]\r\nFlag1=1\x01\r\n", key), 301, kReasonFileNotText},
        {"cut in a line", Open, path("f.zc4"), ScrambleBytes("[Generale]\r\nFlag1=1", key), 301, kReasonFileCutInALine},
        {"not INI", Open, path("f.zc4"), ScrambleBytes("Flag1=1\r\n[Generale]\r\n", key), 301, kReasonFileNotIni},
        {"no Flag1", Open, path("f.zc4"), ScrambleBytes("[Generale]\r\nFlag2=1\r\n", key), 301, kReasonFileNoOptions},
        {"container broken", Open, path("f.zc4"), ScrambleBytes("[Generale]\r\nPrt0000=1\r\n", key).chopped(2), 301,
         kReasonFileContainerBroken},
        {"missing built-in set", OpenSet, {}, {}, 302, kReasonSetMissing},
        {"damaged built-in set", OpenSet2, {}, {}, 302, kReasonSetDamaged},
        {"save into a missing folder", Save, path("none/new.zc4"), {}, 304, kReasonNotFound},
    };
    // Each error number's log line begins with its own prefix, which tells a configuration file, a
    // built-in set and a saved file apart.
    const std::map<int, QString> logged = {
        {301, "configuration file \""}, {302, "built-in set \""}, {304, "file \""}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A null bytes field writes nothing first; the cases that share f.zc4 each overwrite it.
        if (!k.bytes.isNull())
            ASSERT_TRUE(testutil::writeFile(k.file, k.bytes));
        c.SetFileName(k.file);
        try {
            switch (k.how) {
            case Open: c.OpenFileContainer(true); break;
            case OpenSet: c.OpenResourceContainer(999); break;
            case OpenSet2: c.OpenResourceContainer2(402); break;
            case Save:
                c.OpenFileContainer(false);
                c.CloseFileContainer(false);
                break;
            }
            // Reaching this line means nothing was thrown, which fails the case.
            ADD_FAILURE() << "nothing thrown";
        } catch (const TFileContainerError& e) {
            EXPECT_EQ(e.Number(), k.number);
            EXPECT_EQ(e.Reason().Text, k.reason);
            // Message joins the error's text, the reason's text and the question with newlines:
            // for 301 and reason r it is R301, Rr and Q on three lines.
            EXPECT_EQ(e.Message(QStringLiteral("Q")), QStringLiteral("R%1\nR%2\nQ").arg(k.number).arg(k.reason));
            // The detail stays in the log.
            EXPECT_FALSE(e.Reason().Detail.isEmpty());
            // at() throws for an unknown number, so each case's number must be one of the three in
            // logged.
            EXPECT_TRUE(e.LogLine().startsWith(logged.at(k.number))) << e.LogLine().toStdString();
            EXPECT_TRUE(e.LogLine().endsWith(e.Reason().Detail));
        }
        // Whatever failed, the container is left closed.
        EXPECT_FALSE(c.IsOpen());
    }
}

#ifdef Q_OS_UNIX
// A file-size limit makes the new file's writing fail half-way, for every
// user (root included), as a full disk would.
class FileSizeLimit {
public:
    // Ignores SIGXFSZ, so that going over the limit makes the write fail with an error instead of
    // ending the process, then lowers only the soft file-size limit.
    explicit FileSizeLimit(rlim_t bytes)
    {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // The old limits are kept for the destructor, and r starts from them so the hard limit
        // stays as it was.
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit r = old_;
        r.rlim_cur = bytes;
        // ok_ tells whether the new limit took effect; the test checks it before relying on the
        // failure.
        ok_ = setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    ~FileSizeLimit()
    {
        // Puts back the old limit and signal handler, in the reverse order of setting them.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};
#endif

TEST_F(ConfigContainer, FailedSaveGives304AndKeepsTheOldFile)
{
    const QString name = path("old.zc4");
    writeConfig(name, "[Generale]\r\nFlag1=1\r\n");
    const QByteArray before = testutil::readFile(name);
    c.SetFileName(name);
    c.OpenFileContainer(false);
    // Two thousand keys make the saved text far larger than the 4096-byte limit set below, so the
    // write fails part-way.
    for (int i = 0; i < 2000; ++i)
        c.WriteIniInteger(i, QString(QStringLiteral("MappaK%1")).arg(i), u"MappaCoefficientiK");
    QString text;
#ifdef Q_OS_UNIX
    {
        // The limit lasts only for this block, so the reads after it run under the old limit.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(errorOf([&] { c.CloseFileContainer(false); }, &text), 304);
    }
    EXPECT_EQ(text, QStringLiteral("Impossibile completare correttamente il caricamento/salvataggio dei dati."));
    EXPECT_FALSE(c.IsOpen());
    // The failed save leaves the old file unchanged and no partly written file beside it.
    EXPECT_EQ(testutil::readFile(name), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"old.zc4"});
#endif

    // A folder that does not exist.
    c.SetFileName(path("none/old.zc4"));
    // Opening for writing succeeds even without the folder; the failure comes only at the save.
    c.OpenFileContainer(false);
    c.WriteIniInteger(2, u"Flag1", u"Generale");
    EXPECT_EQ(errorOf([&] { c.CloseFileContainer(false); }), 304);
    EXPECT_FALSE(c.IsOpen());
}

TEST_F(ConfigContainer, SaveReplacesTheWholeFile)
{
    const QString name = path("c.zc4");
    // The old file is 5000 bytes, far longer than the new contents, so the exact comparison below
    // shows that nothing of it remains.
    ASSERT_TRUE(testutil::writeFile(name, QByteArray(5000, 'z')));
    c.SetFileName(name);
    // Opening for writing does not read the old contents; the saved file holds only Flag1.
    c.OpenFileContainer(false);
    c.WriteIniInteger(1, u"Flag1", u"Generale");
    c.CloseFileContainer(false);
    EXPECT_EQ(testutil::readFile(name), ScrambleBytes("[Generale]\r\nFlag1=1\r\n", qz::FileKeyString()));
}

TEST_F(ConfigContainer, BuiltInSets)
{
    std::map<int, QByteArray> sets;
    // Set 301 drops the scrambled header, so OpenResourceContainer must accept sets both with and
    // without it.
    sets[300] = ScrambleBytes("[Generale]\r\nFlag1=300\r\n", qz::FileKeyString());
    sets[301] = ScrambleBytes("[Generale]\r\nFlag1=301\r\n", qz::FileKeyString()).mid(21); // body only
    // Sets from 400 up are encrypted containers made with 1 or 2 as EncryptContainer's second
    // argument; 401 holds empty text.
    sets[400] = EncryptContainer("[Generale]\r\nFlag1=400\r\n", 1);
    sets[401] = EncryptContainer("", 2);
    // 402 is cut short and 403 replaces the first 22 bytes with a different header, and
    // OpenResourceContainer2 must refuse both.
    sets[402] = sets[400].left(165);                                // short
    sets[403] = "ENCRYPTED_FILE_V_01.02" + sets[400].mid(22);        // another header
    // The source returns nothing for numbers not in the map, which the open calls turn into 302.
    c.SetResourceSource([&](int n) -> std::optional<QByteArray> {
        const auto it = sets.find(n);
        if (it == sets.end())
            return std::nullopt;
        return it->second;
    });
    // flag1 gives -1 when the read fails, since a failed read leaves v alone.
    auto flag1 = [&] {
        std::int32_t v = -1;
        c.ReadIniInteger(v, u"Flag1", u"Generale");
        return v;
    };

    // DeleteTempFile must close each set, because the next open would otherwise be ignored and the
    // second pass would read 300 again.
    for (int n : {300, 301}) {
        c.OpenResourceContainer(n);
        EXPECT_EQ(flag1(), n);
        c.DeleteTempFile();
    }
    // OpenResourceContainer2 reads encrypted containers and DeleteTempFile2 closes them.
    c.OpenResourceContainer2(400);
    EXPECT_EQ(flag1(), 400);
    c.DeleteTempFile2();
    // An empty container still opens, unlike a file without Flag1; the read then fails and flag1
    // gives -1.
    c.OpenResourceContainer2(401);
    EXPECT_TRUE(c.IsOpen());
    EXPECT_EQ(flag1(), -1);
    c.DeleteTempFile2();

    // A short container, a different header and an unknown number each give 302 and leave nothing
    // open.
    for (int n : {402, 403, 999}) {
        EXPECT_EQ(errorOf([&] { c.OpenResourceContainer2(n); }), 302) << n;
        EXPECT_FALSE(c.IsOpen());
    }
    EXPECT_EQ(errorOf([&] { c.OpenResourceContainer(999); }), 302);
    EXPECT_FALSE(c.IsOpen());
}

// The program's own resources ":/defaults/<n>"; the test binary carries two
// sets made by the build with vyxfile.
TEST_F(ConfigContainer, ProgramResources)
{
    // No resource source is set in this test, so sets come from the program's resources.
    c.OpenResourceContainer(257);
    QByteArray s;
    ASSERT_TRUE(c.ReadIniRow(s, u"DescrizAuto", u"Generale", 51));
    EXPECT_EQ(s, QByteArray("Punto 1.2, 8V"));
    std::int32_t v = 0;
    ASSERT_TRUE(c.ReadIniInteger(v, u"Prt0003", u"Iniezione"));
    EXPECT_EQ(v, 5);
    c.DeleteTempFile();

    c.OpenResourceContainer2(513);
    ASSERT_TRUE(c.ReadIniInteger(v, u"TInjDefault0_0", u"TInjDefault"));
    EXPECT_EQ(v, 25);
    c.DeleteTempFile2();

    // Resource 258 does not exist, so ReadDefaultSetResource gives nothing and both open calls
    // give 302.
    EXPECT_FALSE(ReadDefaultSetResource(258).has_value());
    EXPECT_EQ(errorOf([&] { c.OpenResourceContainer(258); }), 302);
    EXPECT_EQ(errorOf([&] { c.OpenResourceContainer2(514); }), 302);
}

TEST_F(ConfigContainer, ValuesNeverSplitALine)
{
    c.SetFileName(path("d.zc4"));
    c.OpenFileContainer(false);
    // The read below returns CR and LF each as a space, so no section or Flag1 line is injected
    // and Flag1 stays 1.
    c.WriteIniString("riga\r\n[Generale]\r\nFlag1=666", u"NoteConfig", u"Generale");
    // The value comes back as abc, only the bytes before the zero.
    c.WriteIniString(QByteArrayView("abc\0def", 7), u"Motore", u"Generale");
    c.WriteIniInteger(1, u"Flag1", u"Generale");
    c.CloseFileContainer(false);
    c.OpenFileContainer(true);
    std::int32_t v = 0;
    ASSERT_TRUE(c.ReadIniInteger(v, u"Flag1", u"Generale"));
    EXPECT_EQ(v, 1);
    QByteArray s;
    ASSERT_TRUE(c.ReadIniRow(s, u"NoteConfig", u"Generale", 0));
    EXPECT_EQ(s, QByteArray("riga  [Generale]  Flag1=666"));
    ASSERT_TRUE(c.ReadIniRow(s, u"Motore", u"Generale", 0));
    EXPECT_EQ(s, QByteArray("abc"));
    // DeleteTempFile also ends a read opened from a file.
    c.DeleteTempFile();
}

TEST_F(ConfigContainer, FileNamesAreNeverCut)
{
    // Adds folders until the path is at least 300 characters long, and the name must survive whole
    // through save and load.
    QString deep = dir.path();
    while (deep.size() < 300)
        deep += QStringLiteral("/cartella_con_un_nome_lungo");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString name = deep + QStringLiteral("/Configurazione.zc4");
    c.SetFileName(name);
    c.OpenFileContainer(false);
    c.WriteIniInteger(3, u"Flag1", u"Generale");
    c.CloseFileContainer(false);
    EXPECT_TRUE(QFile::exists(name));
    c.OpenFileContainer(true);
    std::int32_t v = 0;
    EXPECT_TRUE(c.ReadIniInteger(v, u"Flag1", u"Generale"));
    EXPECT_EQ(v, 3);
    c.DeleteTempFile();
}

} // namespace

#include "datamodule/files/SaveFile.h"

namespace {

TEST(SaveFileAtomically, AFailedSaveLeavesThePreviousFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("target");
    // The first save creates the target with known contents.
    ASSERT_TRUE(SaveFileAtomically(name, QByteArrayView("old contents")));
    // Half the new contents written, then the writer gives up.
    QString why;
    // The writer writes part of its data and then returns false; the save must fail, fill why, and
    // keep the old contents.
    EXPECT_FALSE(SaveFileAtomically(
        name,
        [](QIODevice& out) {
            out.write("new, but only in ");
            return false;
        },
        &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(testutil::readFile(name), QByteArray("old contents"));
    // A folder, an empty name and a name in a missing folder are each refused.
    EXPECT_FALSE(SaveFileAtomically(dir.path(), QByteArrayView("x")));
    EXPECT_FALSE(SaveFileAtomically(QString(), QByteArrayView("x")));
    EXPECT_FALSE(SaveFileAtomically(dir.filePath("none/target"), QByteArrayView("x")));
    // Only the target is in the folder: no new file was left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"target"});
    // A later save still replaces the target.
    ASSERT_TRUE(SaveFileAtomically(name, QByteArrayView("new")));
    EXPECT_EQ(testutil::readFile(name), QByteArray("new"));
}

TEST(ReadWholeFile, LimitsAndErrors)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("f");
    ASSERT_TRUE(testutil::writeFile(name, QByteArray(100, 'a')));
    // With no limit given, all 100 bytes are read.
    EXPECT_EQ(ReadWholeFile(name).data.size(), 100);
    // A limit equal to the size is allowed; one byte less gives TooLarge.
    EXPECT_EQ(ReadWholeFile(name, 100).error, TReadError::None);
    EXPECT_EQ(ReadWholeFile(name, 99).error, TReadError::TooLarge);
    EXPECT_EQ(ReadWholeFile(dir.filePath("none")).error, TReadError::CannotOpen);
    // A folder gives CannotOpen, the same as a missing file; errorNumber below tells them apart.
    EXPECT_EQ(ReadWholeFile(dir.path()).error, TReadError::CannotOpen);
    // The system's error of each, for the reason a box gives.
    EXPECT_EQ(ReadWholeFile(name).errorNumber, 0);
    // errorNumber holds errno values: EFBIG over the limit, ENOENT for a missing file or an empty
    // name, EISDIR for a folder.
    EXPECT_EQ(ReadWholeFile(name, 99).errorNumber, EFBIG);
    EXPECT_EQ(ReadWholeFile(dir.filePath("none")).errorNumber, ENOENT);
    EXPECT_EQ(ReadWholeFile(dir.path()).errorNumber, EISDIR);
    EXPECT_EQ(ReadWholeFile(QString()).errorNumber, ENOENT);
}

} // namespace

#include "datamodule/files/HexScript.h"

namespace {

TEST(ConfigContainerScript, SavesUnderTheScriptKeyOrThrows304)
{
    QTemporaryDir dir;
    TConfigContainer c;
    THexScript s;
    WriteScriptC0(&s, 5, 0);
    const QString name = dir.filePath("out.ehcf");
    // SaveHexScript scrambles with HexScriptKey, and the container's own file key is left
    // unchanged.
    c.SaveHexScript(s, name);
    EXPECT_EQ(testutil::readFile(name), ScrambleBytes("C0 5 0 \r\n", HexScriptKey()));
    EXPECT_EQ(c.FileKey(), QByteArray(qz::FileKeyString()));
    // A target in a missing folder throws 304, as a failed configuration save does.
    EXPECT_EQ(errorOf([&] { c.SaveHexScript(s, dir.filePath("none/out.ehcf")); }), 304);
}

} // namespace
