// The configuration-file dialog against the data module on the simulated
// ECU, with scripted message boxes and a fake mailer.
#include "shell/file/FormFile.h"
#include "datamodule/files/ConfigCheck.h"
#include "datamodule/files/FailureReason.h"
#include "datamodule/files/IniDocument.h"
#include "datamodule/files/SaveFile.h"
#include "datamodule/files/Scrambler.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/rig/DataModuleRig.h"

#include "plat/Desktop.h"
#include "plat/Prompts.h"
#include "plat/testing/DesktopFakes.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <system_error>

namespace {

using T = TStreamDati;

// Drives the configuration-file dialog TFormFile in save and open modes against a DataModuleRig
// that simulates the ECU, with prompt answers scripted on r.prompts and a FakeMailer installed as
// the desktop mail service. Each test builds a dialog through the fixture, which runs
// FormActivate, then clicks OK, mail or Esc and checks three things: the files in the fuel folder
// of a temporary application directory, the prompts shown, and the calls the simulator recorded.
// The free helpers tell write calls apart by name and read or write whole files. Tests that count
// writes clear the simulator's call log just before the click, so only the dialog's own calls are
// counted. SetUp keeps the working directory because the dialog changes it, and TearDown puts it
// back.
bool isWrite(const std::string& n)
{
    return n == "WriteItem" || n == "WriteValue" || n == "WriteElement" || n == "WriteRow" || n == "WriteCell";
}

QByteArray contents(const QString& path)
{
    // An unreadable file and an empty file both give an empty array, so callers compare against
    // non-empty expected contents.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& data)
{
    // Creating the parent folders first lets tests place files in folders no dialog has created
    // yet, for example ConfigLPG before the first dialog runs.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A fatal assertion inside a void helper returns only from this helper; the calling test goes
    // on and fails later on the missing contents.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Each test gets a fresh rig, temporary application directory and fake mailer, so files and prompt
// scripts never carry over between tests.
class FormFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Captured before any dialog runs, because FormActivate makes the fuel folder the current
        // directory.
        saved_ = QDir::currentPath();
        // Every path helper builds on app, so nothing can run if the temporary directory could not
        // be created.
        ASSERT_TRUE(app.isValid());
        // Type 30 is the kind whose files end in .zc4, which most tests rely on when they name
        // files. Modified is cleared so that opening a file asks no save-first question unless a
        // test sets the flag again.
        r.dm().EcuInfo.EcuType = 30;
        r.dm().Modified = 0;
    }
    void TearDown() override { QDir::setCurrent(saved_); }

    // With an empty name this is the fuel folder itself, as used where a test lists or creates the
    // folder.
    QString lpg(const QString& file) const { return app.filePath(QStringLiteral("ConfigLPG/") + file); }

    std::unique_ptr<TFormFile> dialog(int mode, bool* anyFile = nullptr)
    {
        // The temporary directory is passed as the application folder. anyFile is handed straight
        // to the dialog, which sets it when the open list has files.
        auto d = std::make_unique<TFormFile>(nullptr, anyFile, mode, app.path());
        // Labels, lists, the proposed name and the folder change are all set up here, and the
        // tests check them right after.
        d->FormActivate();
        return d;
    }

    // Saves the image through the dialog under a typed name.
    void save(const QString& name)
    {
        auto d = dialog(TFormFile::ModeSave);
        d->EditName->setText(name);
        d->ImageOkClick();
        // Callers go on to read the saved file, so a refused or cancelled save must stop the
        // calling test here.
        ASSERT_EQ(d->result(), TFormFile::mrOk);
    }

    // The file of the connected ECU's configuration as the dialog saves it;
    // the file is removed again.
    QByteArray savedFile()
    {
        // Connecting and reading all groups means the image saved is the one read from the
        // simulated ECU.
        r.connectEcu();
        EXPECT_TRUE(r.dm().TransferData(T::TRANSFER_READ_ECU, {}, 0, T::TRANSFER_ALL_GROUPS, 0, 0));
        save(QStringLiteral("Punto"));
        const QByteArray saved = contents(lpg(QStringLiteral("Punto.zc4")));
        // Removing the file again keeps later open lists free of it; several tests expect exactly
        // one listed row.
        QFile::remove(lpg(QStringLiteral("Punto.zc4")));
        return saved;
    }

    // Its plain text.
    QByteArray savedPlainText()
    {
        // The result is the INI text that rig::WithValue edits; ScrambleBytes with the same key
        // turns the edited text back into a file the dialog can open.
        return qz::files::DescrambleBytes(savedFile(), r.dm().FileKey(), qz::files::TScrambledSource::File);
    }

    // Element index of an item in the simulated ECU; -1 when there is none.
    std::int32_t ecuValue(int item, int index)
    {
        std::vector<std::int32_t> v;
        r.sim().PeekItem(item, v);
        // An index past the peeked values gives -1. For example, with two values and index 5 the
        // result is -1.
        return index < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(index)] : -1;
    }

    std::vector<std::intptr_t> eventCodes()
    {
        // Only each event's lParam is kept. Tests look for small codes such as 2, 3 and 4 in it.
        std::vector<std::intptr_t> codes;
        for (const auto& m : r.events())
            codes.push_back(m.lParam);
        return codes;
    }

    rig::DataModuleRig r;
    QTemporaryDir app;
    plat::testing::FakeMailer mailer;
    // Declared after mailer, so it is constructed after the mailer whose address it holds and
    // destroyed before it.
    plat::ScopedDesktop desktop{plat::DesktopServices{nullptr, nullptr, &mailer}};

private:
    QString saved_;
};

// "Golf 1.6; GPL" is proposed as "Golf 16 GPL": the dot and the semicolon are dropped and the
// spaces kept. OK then saves under that name and stores it in the data module without the
// extension.
TEST_F(FormFileTest, SaveProposesTheCleanNameAndWritesItIntoTheFuelFolder)
{
    ASSERT_TRUE(r.dm().SetNomeConfigurazione("Golf 1.6; GPL"));
    auto d = dialog(TFormFile::ModeSave);
    EXPECT_EQ(d->EditName->text(), QStringLiteral("Golf 16 GPL"));
    EXPECT_TRUE(d->EditName->isVisibleTo(d.get()));
    // The test never creates this folder; only FormActivate can have made it.
    EXPECT_TRUE(QFileInfo(app.filePath(QStringLiteral("ConfigLPG"))).isDir()); // created when missing
    EXPECT_EQ(QDir::current().absolutePath(), QDir(app.filePath(QStringLiteral("ConfigLPG"))).absolutePath());
    EXPECT_EQ(d->LabelSalva->text(), rig::text(454));
    EXPECT_EQ(d->LabelFile->text(), rig::text(460));
    // In save mode the configuration kind can be chosen. In open mode the same combo is disabled.
    EXPECT_TRUE(d->ComboTipoConfig->isEnabled());

    d->ImageOkClick();
    EXPECT_EQ(d->result(), TFormFile::mrOk);
    EXPECT_TRUE(QFileInfo(lpg(QStringLiteral("Golf 16 GPL.zc4"))).isFile());
    // The stored name is the typed one without the .zc4 extension.
    EXPECT_STREQ(r.dm().GetNomeConfigurazione(), "Golf 16 GPL");
    // Closing goes back to the application folder.
    EXPECT_EQ(QDir::current().absolutePath(), QDir(app.path()).absolutePath());
    // A new file name raises no overwrite question, and a successful save shows no box.
    EXPECT_EQ(r.prompts.shown().size(), 0u);
}

TEST_F(FormFileTest, SaveExtensionFollowsTheEcuKind)
{
    // Kind-to-extension table: 30 gives .zc4, 31 and 53 give .zc8, and 79 gives .zcs. Every
    // iteration saves the same base name "k", so each kind leaves its own file.
    for (const auto& [type, file] : {std::pair{30, "k.zc4"}, {31, "k.zc8"}, {53, "k.zc8"}, {79, "k.zcs"}}) {
        r.dm().EcuInfo.EcuType = static_cast<std::uint8_t>(type);
        auto d = dialog(TFormFile::ModeSave);
        // The kind combo opens on the item that EcuKindItemOfType maps from the current type.
        EXPECT_EQ(d->ComboEcuType->currentIndex(), EcuKindItemOfType(type));
        d->EditName->setText(QStringLiteral("k"));
        d->ImageOkClick();
        EXPECT_TRUE(QFileInfo(lpg(QLatin1String(file))).isFile()) << type;
    }
}

TEST_F(FormFileTest, SaveIntoAMakeFolderAndTheCngFolder)
{
    QDir().mkpath(lpg(QStringLiteral("Fiat")));
    QDir().mkpath(lpg(QStringLiteral("Alfa")));
    {
        auto d = dialog(TFormFile::ModeSave);
        // The first entry "." stands for the fuel folder itself. The two subfolders follow in
        // alphabetical order, although they were created in the opposite order.
        ASSERT_EQ(d->ComboMarca->count(), 3);
        EXPECT_EQ(d->ComboMarca->itemText(0), QStringLiteral("."));
        EXPECT_EQ(d->ComboMarca->itemText(1), QStringLiteral("Alfa"));
        d->ComboMarca->setCurrentIndex(2);
        // The test calls the change handler itself after setting the index; it does not rely on
        // the combo's signal.
        d->ComboMarcaChange();
        EXPECT_EQ(d->CurrentFolder(), QDir::cleanPath(lpg(QStringLiteral("Fiat"))));
        d->EditName->setText(QStringLiteral("Punto"));
        d->ImageOkClick();
        EXPECT_TRUE(QFileInfo(lpg(QStringLiteral("Fiat/Punto.zc4"))).isFile());
    }

    r.connectEcu();
    // With flag 1 set, the save goes to ConfigCNG instead of ConfigLPG, as the file check below
    // shows.
    ASSERT_TRUE(r.dm().SetFlag(1, true)); // CNG
    ASSERT_NE(r.dm().GetFlag(1), 0);
    auto d = dialog(TFormFile::ModeSave);
    // While connected the kind comes from the ECU, so the user cannot change it.
    EXPECT_FALSE(d->ComboEcuType->isEnabled()); // fixed while connected
    d->EditName->setText(QStringLiteral("Metano"));
    d->ImageOkClick();
    EXPECT_TRUE(QFileInfo(app.filePath(QStringLiteral("ConfigCNG/Metano.zc4"))).isFile());
}

TEST_F(FormFileTest, OverwriteAsksWithNoAsDefault)
{
    write(lpg(QStringLiteral("Punto.zc4")), "old");
    // The first save answers No to the overwrite question; the old contents must survive and the
    // dialog must stay open.
    r.prompts.script(plat::IDNO);
    auto d = dialog(TFormFile::ModeSave);
    d->EditName->setText(QStringLiteral("Punto"));
    d->ImageOkClick();
    ASSERT_EQ(r.prompts.shown().size(), 1u);
    const plat::PromptRequest& q = r.prompts.shown()[0];
    EXPECT_EQ(q.text, rig::text(463));
    EXPECT_EQ(q.buttons, plat::PromptButtons::YesNo);
    EXPECT_EQ(q.defaultAnswer, plat::IDNO);
    // The default answer is checked both as stored in the request and through DefaultAnswerOf.
    EXPECT_EQ(plat::DefaultAnswerOf(q), plat::IDNO);
    EXPECT_EQ(contents(lpg(QStringLiteral("Punto.zc4"))), QByteArray("old"));
    EXPECT_EQ(d->result(), 0); // still open

    r.prompts.script(plat::IDYES);
    // A typed name that already ends in the extension, in any case, is used as it is. The file is
    // punto.ZC4, never punto.ZC4.zc4, and answering Yes overwrites it.
    d->EditName->setText(QStringLiteral("punto.ZC4")); // a different name for the same extension
    write(lpg(QStringLiteral("punto.ZC4")), "old");
    d->ImageOkClick();
    EXPECT_EQ(d->result(), TFormFile::mrOk);
    EXPECT_NE(contents(lpg(QStringLiteral("punto.ZC4"))), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(lpg(QStringLiteral("punto.ZC4.zc4"))));
}

TEST_F(FormFileTest, EndOfLineExportWritesTheHexScript)
{
    auto d = dialog(TFormFile::ModeSave);
    // Item 1 of the configuration-kind combo selects the end-of-line export. It writes an .ehcf
    // file and no .zc4 image.
    d->ComboTipoConfig->setCurrentIndex(1);
    d->EditName->setText(QStringLiteral("linea"));
    d->ImageOkClick();
    EXPECT_EQ(d->result(), TFormFile::mrOk);
    const QByteArray script = contents(lpg(QStringLiteral("linea.ehcf")));
    EXPECT_FALSE(script.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(lpg(QStringLiteral("linea.zc4"))));
}

TEST_F(FormFileTest, NamesWithSlashesAreRefused)
{
    // A forward slash and a backslash are both refused, in both modes, before anything is written
    // or read.
    for (const char* name : {"../fuori", "Fiat\\Punto"}) {
        for (int mode : {TFormFile::ModeSave, TFormFile::ModeOpen}) {
            r.prompts.clear();
            auto d = dialog(mode);
            d->EditName->setText(QLatin1String(name));
            d->ImageOkClick();
            ASSERT_EQ(r.prompts.shown().size(), 1u) << name;
            // The same refusal text is used for a bad name and, in the open test further down, for
            // a file that does not exist.
            EXPECT_EQ(r.prompts.shown()[0].text, rig::text(462));
            EXPECT_EQ(d->result(), 0);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(app.filePath(QStringLiteral("fuori.zc4"))));
    // FormActivate has created the folder, but none of the refused names became a file inside it.
    EXPECT_EQ(QDir(lpg(QString())).entryList(QDir::Files).size(), 0);
}

TEST_F(FormFileTest, OpenListsTheFilesWithDatesAndLoadsOneIntoTheEcu)
{
    // The connected ECU's configuration, saved and loaded back.
    r.connectEcu();
    ASSERT_TRUE(r.dm().TransferData(T::TRANSFER_READ_ECU, {}, 0, T::TRANSFER_ALL_GROUPS, 0, 0));
    // Clearing Modified keeps the save-first question out of the open that follows.
    r.dm().Modified = 0;
    save(QStringLiteral("Punto"));
    // With type 30 only .zc4 files are listed, so this .zc8 file must not appear among the rows.
    write(lpg(QStringLiteral("Other.zc8")), "x");
    r.events();

    bool anyFile = false;
    auto d = dialog(TFormFile::ModeOpen, &anyFile);
    // The flag reports that the open list found at least one file.
    EXPECT_TRUE(anyFile);
    EXPECT_FALSE(d->EditName->isVisibleTo(d.get()));
    EXPECT_EQ(d->LabelSalva->text(), rig::text(455));
    EXPECT_FALSE(d->ComboTipoConfig->isEnabled());
    ASSERT_EQ(d->ListFile->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = d->ListFile->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("Punto"));
    // Column 0 shows the name without its extension, and column 1 shows the date string from
    // Rows(), which is 18 characters long.
    EXPECT_EQ(row->text(1), d->Rows()[0].Date);
    EXPECT_EQ(d->Rows()[0].Date.size(), 18);
    EXPECT_TRUE(row->isSelected());
    // The first row is selected when the dialog opens and its name is copied into the editor, so
    // OK opens it without any typing.
    EXPECT_EQ(d->EditName->text(), QStringLiteral("Punto"));

    r.sim().ClearCalls();
    d->ImageOkClick();
    EXPECT_EQ(d->result(), TFormFile::mrOk);
    const auto names = r.callNames();
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), isWrite)) << "the loaded image goes to the ECU";
    const auto codes = eventCodes();
    // After a connected load the rig records an event with code 2.
    EXPECT_NE(std::find(codes.begin(), codes.end(), 2), codes.end());
}

TEST_F(FormFileTest, OpenOfflineSetsTheTypeOfTheChosenKind)
{
    // Saving with type 79 gives the file the .zcs extension. Switching back to 30 then hides it
    // from the open list.
    r.dm().EcuInfo.EcuType = 79;
    save(QStringLiteral("Orsel"));
    r.dm().EcuInfo.EcuType = 30;
    auto d = dialog(TFormFile::ModeOpen);
    EXPECT_EQ(d->ListFile->topLevelItemCount(), 0);
    // Item 1 of the kind combo lists the .zcs files here. The handler is called directly, as in
    // the make-folder test.
    d->ComboEcuType->setCurrentIndex(1);
    d->ComboEcuTypeChange();
    ASSERT_EQ(d->ListFile->topLevelItemCount(), 1);
    EXPECT_EQ(d->EditName->text(), QStringLiteral("Orsel"));
    d->ImageOkClick();
    EXPECT_EQ(d->result(), TFormFile::mrOk);
    // Offline, the load takes the ECU type from the kind chosen in the dialog.
    EXPECT_EQ(r.dm().EcuInfo.EcuType, 79);
}

TEST_F(FormFileTest, OpenTakesAListedOrTypedFileByItsRealName)
{
    save(QStringLiteral("Punto"));
    // A file whose name only contains the extension letters, and one whose
    // extension has capitals.
    ASSERT_TRUE(QFile::copy(lpg(QStringLiteral("Punto.zc4")), lpg(QStringLiteral("old zc4 golf"))));
    // Afterwards the folder holds "Punto.ZC4", listed under the name "Punto", and "old zc4 golf",
    // which has no extension. The list shows only the first.
    ASSERT_TRUE(QFile::rename(lpg(QStringLiteral("Punto.zc4")), lpg(QStringLiteral("Punto.ZC4"))));
    {
        auto d = dialog(TFormFile::ModeOpen);
        ASSERT_EQ(d->ListFile->topLevelItemCount(), 1);
        // The row name "Punto" must reach the file with the capital extension without an error
        // box.
        d->ImageOkClick(); // the row "Punto"
        EXPECT_EQ(d->result(), TFormFile::mrOk);
        EXPECT_EQ(r.prompts.shown().size(), 0u);
    }
    r.dm().Modified = 0; // the offline load set the ECU type
    auto d = dialog(TFormFile::ModeOpen);
    // A typed name matching an existing file exactly is opened as it is, even though that file is
    // not in the list.
    d->EditName->setText(QStringLiteral("old zc4 golf"));
    d->ImageOkClick();
    EXPECT_EQ(d->result(), TFormFile::mrOk);
    EXPECT_EQ(r.prompts.shown().size(), 0u);
}

// A file's whole name opens it, however long: the 28 characters of the name
// editor apply to what the user types for a save.
TEST_F(FormFileTest, LongNamesOpenByTheirWholeName)
{
    // One saved image is written under names of several lengths. Each copy is opened from the
    // list, mailed from the save-mode list, and then removed.
    const QByteArray saved = savedFile();
    for (const int length : {28, 29, 60, 120}) {
        SCOPED_TRACE(length);
        QString name;
        // Letters cycle from a to z. For length 28 the name is the alphabet followed by "ab".
        for (int i = 0; i < length; ++i)
            name += QChar(u'a' + i % 26);
        write(lpg(name + QStringLiteral(".zc4")), saved);
        r.dm().Modified = 0;
        r.prompts.clear();
        r.sim().ClearCalls();
        {
            // Chosen in the list.
            auto d = dialog(TFormFile::ModeOpen);
            ASSERT_EQ(d->ListFile->topLevelItemCount(), 1);
            ASSERT_EQ(d->ListFile->topLevelItem(0)->text(0), name);
            d->ImageOkClick();
            EXPECT_EQ(d->result(), TFormFile::mrOk);
        }
        EXPECT_TRUE(r.prompts.texts().isEmpty()) << r.prompts.texts().join(u'|').toStdString();
        const auto names = r.callNames();
        // A full load writes the image in more than 200 write calls, which tells it apart from a
        // load that stopped early.
        EXPECT_GT(std::count_if(names.begin(), names.end(), isWrite), 200) << "the file did not reach the ECU";
        {
            // Chosen in the list of the save mode, and mailed.
            mailer.sent.clear();
            auto d = dialog(TFormFile::ModeSave);
            // In save mode, selecting a row is enough for the mail button to send that file; no
            // name needs to be typed.
            d->ListFile->topLevelItem(0)->setSelected(true);
            d->ImageEmailClick();
            ASSERT_EQ(mailer.sent.size(), 1u);
            // The subject is the file's whole name with its extension, so a long name is not cut.
            EXPECT_EQ(mailer.sent[0].subject, name + QStringLiteral(".zc4"));
        }
        QFile::remove(lpg(name + QStringLiteral(".zc4")));
    }

    // A name typed for a save stops at 28 characters.
    auto d = dialog(TFormFile::ModeSave);
    d->EditName->clear();
    // Thirty-six characters are typed as keystrokes; only the first 28 stay in the editor, and the
    // save uses exactly those.
    QTest::keyClicks(d->EditName, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"));
    EXPECT_EQ(d->EditName->text(), QStringLiteral("abcdefghijklmnopqrstuvwxyz01"));
    d->ImageOkClick();
    EXPECT_TRUE(QFileInfo(lpg(QStringLiteral("abcdefghijklmnopqrstuvwxyz01.zc4"))).isFile());
}

// A file without the key "Ufficiale" is an official configuration: it loads
// into the connected ECU with no question and the mark set; "Ufficiale=0"
// clears it. A file without "CoeffPressDiffByte" holds the coefficients in
// their 8-bit form, which is no missing value either.
TEST_F(FormFileTest, KeysAFileMayLackAreNoMissingValues)
{
    // The saved text uses CRLF line ends and carries "Ufficiale=0", so the "Ufficiale=0" case is
    // the file exactly as saved.
    const QByteArray plain = savedPlainText();
    const QByteArray key = r.dm().FileKey();
    ASSERT_TRUE(plain.contains("\nUfficiale=0\r\n"));
    // This variant drops CoeffPressDiffByte and sets CoeffPressDiff0 to CoeffPressDiff14 to i - 5,
    // which runs from -5 to 9.
    QByteArray byteForm = rig::WithValue(plain, "PressioneDifferenziale", "CoeffPressDiffByte", std::nullopt);
    for (int i = 0; i < 15; ++i)
        byteForm = rig::WithValue(byteForm, "PressioneDifferenziale", "CoeffPressDiff" + QByteArray::number(i),
                                  QByteArray::number(i - 5));
    const struct {
        const char* name;
        QByteArray text;
        bool official;
    } cases[] = {
        {"without Ufficiale", rig::WithValue(plain, "Generale", "Ufficiale", std::nullopt), true},
        {"Ufficiale=1", rig::WithValue(plain, "Generale", "Ufficiale", QByteArray("1")), true},
        {"Ufficiale=0", plain, false},
        {"without CoeffPressDiffByte", byteForm, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every variant passes the file check first, so a prompt or missing value afterwards can
        // only come from the load itself.
        ASSERT_TRUE(qz::files::CheckConfigurationText(c.text).Accepted());
        r.dm().Modified = 0;
        // Scrambling with the data module's key turns the edited text into a file the dialog can
        // read back.
        write(lpg(QStringLiteral("Ufficiale.zc4")), qz::files::ScrambleBytes(c.text, key));
        r.prompts.clear();
        r.sim().ClearCalls();
        auto d = dialog(TFormFile::ModeOpen);
        d->ImageOkClick();
        EXPECT_EQ(d->result(), TFormFile::mrOk);
        EXPECT_TRUE(r.prompts.texts().isEmpty()) << r.prompts.texts().join(u'|').toStdString();
        EXPECT_EQ(r.dm().MissingValueCount(), 0);
        const auto names = r.callNames();
        EXPECT_GT(std::count_if(names.begin(), names.end(), isWrite), 200);
        EXPECT_EQ(r.dm().GetUfficiale(), c.official);
        // Bit 0x80 of element 0 of item 0x35 in the simulated ECU must follow the official flag.
        EXPECT_EQ((ecuValue(0x35, 0) & 0x80) != 0, c.official) << "the mark in the ECU";
    }
    // The coefficients went in as the item holds them: the 8-bit values x 30.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(r.dm().Item(0xf77c)[i], (i - 5) * 30) << i;
}

TEST_F(FormFileTest, OpenOfAMissingFileStaysInTheDialog)
{
    auto d = dialog(TFormFile::ModeOpen);
    d->EditName->setText(QStringLiteral("Nessuno"));
    d->ImageOkClick();
    ASSERT_EQ(r.prompts.shown().size(), 1u);
    EXPECT_EQ(r.prompts.shown()[0].text, rig::text(462));
    // A missing file is reported as an error, with the same text as a refused name.
    EXPECT_EQ(r.prompts.shown()[0].icon, plat::PromptIcon::Error);
    EXPECT_EQ(d->result(), 0);
    // The extension is appended to the typed name, so "Nessuno" becomes "Nessuno.zc4", even though
    // the open failed.
    EXPECT_EQ(d->EditName->text(), QStringLiteral("Nessuno.zc4"));
}

TEST_F(FormFileTest, AFailedLoadWritesNothingToTheConnectedEcu)
{
    // A listed configuration file that cannot be read: larger than any file
    // the program reads (sparse, so it costs no disk).
    {
        QFile big(lpg(QStringLiteral("Rotto.zc4")));
        QDir().mkpath(lpg(QString()));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // resize extends the file by one byte past kMaxInputFileSize without writing any data.
        ASSERT_TRUE(big.resize(qz::files::kMaxInputFileSize + 1));
    }
    // The transfer's retry question: given up at once, or after one retry.
    for (const std::vector<int>& answers : {std::vector<int>{plat::IDNO}, {plat::IDYES, plat::IDNO}}) {
        // Each Yes to the retry question reads the file again, fails again and asks once more.
        // Each No ends the load.
        SCOPED_TRACE(answers.size());
        r.connectEcu();
        ASSERT_TRUE(r.dm().TransferData(T::TRANSFER_READ_ECU, {}, 0, T::TRANSFER_ALL_GROUPS, 0, 0));
        r.dm().Modified = 0;
        r.prompts.clear();
        for (int a : answers)
            r.prompts.script(a);
        auto d = dialog(TFormFile::ModeOpen);
        // It is the only listed file, so the editor opens with its name.
        ASSERT_EQ(d->EditName->text(), QStringLiteral("Rotto"));

        r.sim().ClearCalls();
        d->ImageOkClick();

        const auto names = r.callNames();
        EXPECT_EQ(std::count_if(names.begin(), names.end(), isWrite), 0) << "the old image reached the ECU";
        // Besides the write calls, no command may be sent to the ECU.
        EXPECT_TRUE(r.callsOf("SendCommand").empty());
        // The user is told, once a try, and why.
        ASSERT_EQ(r.prompts.shown().size(), answers.size());
        for (const plat::PromptRequest& box : r.prompts.shown()) {
            // The box has three lines: the load error text, the reason for a file that is too
            // large, and text 47.
            EXPECT_EQ(box.text, rig::text(301) + u'\n' + rig::text(qz::files::kReasonTooLarge) + u'\n' + rig::text(47));
            EXPECT_EQ(box.buttons, plat::PromptButtons::YesNo);
            EXPECT_EQ(box.icon, plat::PromptIcon::Error);
        }
    }
}

TEST_F(FormFileTest, DamagedOrForeignFilesNeverReachTheEcu)
{
    r.connectEcu();
    ASSERT_TRUE(r.dm().TransferData(T::TRANSFER_READ_ECU, {}, 0, T::TRANSFER_ALL_GROUPS, 0, 0));
    save(QStringLiteral("Punto"));
    const QByteArray good = contents(lpg(QStringLiteral("Punto.zc4")));
    // The size check guards against an empty or truncated save before damaged variants are made
    // from it.
    ASSERT_GT(good.size(), 10000);
    QFile::remove(lpg(QStringLiteral("Punto.zc4")));

    for (const rig::DamagedFile& damaged : rig::DamagedConfigurations(good, r.dm().FileKey())) {
        // The same file, answered No and answered Yes when it is asked about.
        for (const int answer : {plat::IDNO, plat::IDYES}) {
            // A refused file only shows the retry question, so only the No answer is tried for it.
            if (damaged.refused && answer == plat::IDYES)
                continue;
            SCOPED_TRACE(std::string(damaged.name) + (answer == plat::IDYES ? ", Yes" : ", No") + " " +
                         qz::files::CheckConfigurationFile(damaged.bytes, r.dm().FileKey()).reason);
            r.connectEcu();
            ASSERT_TRUE(r.dm().TransferData(T::TRANSFER_READ_ECU, {}, 0, T::TRANSFER_ALL_GROUPS, 0, 0));
            r.dm().Modified = 0;
            write(lpg(QStringLiteral("Rotto.zc4")), damaged.bytes);
            // Changing an element in memory before the open makes the image comparison catch any
            // load that replaced the image.
            r.dm().Item(0x36)[0] = 77;
            const auto before = std::vector<std::int32_t>(r.dm().Image.All().begin(), r.dm().Image.All().end());
            r.prompts.clear();
            // Then No to any retry question.
            r.prompts.script({answer, plat::IDNO, plat::IDNO});
            r.sim().ClearCalls();

            auto d = dialog(TFormFile::ModeOpen);
            d->EditName->setText(QStringLiteral("Rotto"));
            d->ImageOkClick();

            const auto names = r.callNames();
            const auto writes = std::count_if(names.begin(), names.end(), isWrite);
            ASSERT_EQ(r.prompts.shown().size(), 1u);
            const plat::PromptRequest& box = r.prompts.shown()[0];
            if (damaged.refused) {
                // The load error with the check's reason, and the image as it was.
                EXPECT_EQ(box.text,
                          rig::text(301) + u'\n' +
                              rig::text(qz::files::CheckConfigurationFile(damaged.bytes, r.dm().FileKey()).text) +
                              u'\n' + rig::text(47));
                EXPECT_EQ(box.buttons, plat::PromptButtons::YesNo);
                EXPECT_EQ(box.icon, plat::PromptIcon::Error);
                EXPECT_EQ(writes, 0) << "a refused file reached the ECU";
                // A refused file leaves every element of the image as it was before the open, the
                // changed element included.
                EXPECT_TRUE(std::equal(before.begin(), before.end(), r.dm().Image.All().begin()));
                continue;
            }
            // A file that lacks keys: asked first, No the default.
            EXPECT_EQ(box.text, rig::text(781));
            EXPECT_EQ(box.buttons, plat::PromptButtons::YesNo);
            EXPECT_EQ(box.defaultAnswer, plat::IDNO);
            // The variants that are not refused lack many keys, so more than 50 values are counted
            // as missing.
            EXPECT_GT(r.dm().MissingValueCount(), 50);
            if (answer == plat::IDNO) {
                EXPECT_EQ(writes, 0) << "the defaults reached the ECU";
                // On No the missing keys are filled with defaults in memory only. Nothing is
                // written, and the image counts as unsaved.
                EXPECT_EQ(r.dm().Modified, 1);
            } else {
                EXPECT_GT(writes, 200);
            }
        }
    }
}

// A file with damaged values, opened while connected: asked first (No the
// default), and nothing reaches the ECU on No; offline the defaults stay.
TEST_F(FormFileTest, DamagedValuesAreAskedAboutBeforeAnythingIsWritten)
{
    const QByteArray plain = savedPlainText();
    const QByteArray key = r.dm().FileKey();
    // Each open starts from a fresh read of the connected ECU, scripts the given answers and then
    // two Nos for any retry question, and returns the number of write calls the click made.
    const auto open = [&](const QByteArray& text, const std::vector<int>& answers) {
        r.connectEcu();
        EXPECT_TRUE(r.dm().TransferData(T::TRANSFER_READ_ECU, {}, 0, T::TRANSFER_ALL_GROUPS, 0, 0));
        r.dm().Modified = 0;
        write(lpg(QStringLiteral("Rotto.zc4")), qz::files::ScrambleBytes(text, key));
        r.prompts.clear();
        for (int a : answers)
            r.prompts.script(a);
        r.prompts.script({plat::IDNO, plat::IDNO}); // any retry question
        r.sim().ClearCalls();
        auto d = dialog(TFormFile::ModeOpen);
        d->EditName->setText(QStringLiteral("Rotto"));
        d->ImageOkClick();
        EXPECT_EQ(d->result(), TFormFile::mrOk);
        const auto names = r.callNames();
        return std::count_if(names.begin(), names.end(), isWrite);
    };

    for (const rig::DamagedValue& v : rig::DamagedValues()) {
        SCOPED_TRACE(std::string(v.key) + "=" + v.text);
        // Each damaged value alone raises exactly one question. Answered No, nothing is written.
        EXPECT_EQ(open(rig::WithValue(plain, v), {plat::IDNO}), 0) << "a damaged file reached the ECU";
        ASSERT_EQ(r.prompts.shown().size(), 1u) << r.prompts.texts().join(u'|').toStdString();
        const plat::PromptRequest& box = r.prompts.shown()[0];
        EXPECT_EQ(box.text, rig::text(782));
        EXPECT_EQ(box.buttons, plat::PromptButtons::YesNo);
        EXPECT_EQ(box.defaultAnswer, plat::IDNO);
        // Unlike the question about missing keys, this one carries a warning icon.
        EXPECT_EQ(box.icon, plat::PromptIcon::Warning);
        EXPECT_EQ(r.dm().DamagedValueCount(), 1);
        // The damaged values are kept in memory, so the image counts as unsaved.
        EXPECT_EQ(r.dm().Modified, 1);
    }

    // Two damaged values; with a missing one as well, both questions.
    const QByteArray two = rig::WithValue(rig::WithValue(plain, "Lambda", "RifLambda", QByteArray("abc")),
                                          "MappaCoefficientiK", "MappaK0_0", QByteArray("300"));
    // This adds a missing key to the two damaged values, which brings in the second question.
    const QByteArray lacking = rig::WithValue(two, "Lambda", "RifSupSondaFredda", std::nullopt);
    struct Case {
        const char* name;
        const QByteArray* text;
        std::vector<int> answers;
        std::vector<int> boxes;
        bool writes;
    };
    // The damaged-values question always comes first. The missing-keys question is asked only
    // after a Yes to it, and writing needs Yes to every question shown.
    for (const Case& c :
         {Case{"damaged, No", &two, {plat::IDNO}, {782}, false}, Case{"damaged, Yes", &two, {plat::IDYES}, {782}, true},
          Case{"damaged and missing, No", &lacking, {plat::IDNO}, {782}, false},
          Case{"damaged and missing, Yes then No", &lacking, {plat::IDYES, plat::IDNO}, {782, 781}, false},
          Case{"damaged and missing, Yes", &lacking, {plat::IDYES, plat::IDYES}, {782, 781}, true}}) {
        SCOPED_TRACE(c.name);
        const auto writes = open(*c.text, c.answers);
        std::vector<int> boxes;
        for (const QString& t : r.prompts.texts())
            boxes.push_back(t.mid(1).toInt());
        EXPECT_EQ(boxes, c.boxes);
        // Both damaged keys are reported, in this order, in every case.
        EXPECT_EQ(r.dm().DamagedValueKeys(), (std::vector<QByteArray>{"MappaK0_0", "RifLambda"}));
        if (c.writes) {
            EXPECT_GT(writes, 200);
            // The defaults, not the damaged values, went into the ECU.
            EXPECT_EQ(ecuValue(0x54, 0), 120);
            EXPECT_EQ(ecuValue(0x05, 0), 28);
        } else {
            EXPECT_EQ(writes, 0);
        }
    }

    // Offline: no question, the defaults stay in place.
    r.sim().Disconnect();
    write(lpg(QStringLiteral("Rotto.zc4")), qz::files::ScrambleBytes(two, key));
    r.prompts.clear();
    auto d = dialog(TFormFile::ModeOpen);
    d->EditName->setText(QStringLiteral("Rotto"));
    d->ImageOkClick();
    // Offline nothing can reach an ECU, so the damaged values are replaced by defaults without a
    // question.
    EXPECT_TRUE(r.prompts.shown().empty());
    EXPECT_EQ(r.dm().GetMappaK(0, 0), 120);
    EXPECT_EQ(*r.dm().Item(0x5), 28);
    EXPECT_EQ(d->result(), TFormFile::mrOk);
}

// The name typed for a save reaches the image (and the connected ECU) only
// once the file is saved; a save that fails leaves the image as it was.
TEST_F(FormFileTest, TheNewNameIsStoredOnlyOnceTheSaveSucceeded)
{
    // All four combinations of link state and save outcome start from the same name, description,
    // official flag and unsaved image.
    for (const bool connected : {false, true}) {
        for (const bool fails : {true, false}) {
            SCOPED_TRACE(std::string(connected ? "connected" : "offline") + (fails ? ", failing" : ", saved"));
            if (connected) {
                r.connectEcu();
                ASSERT_TRUE(r.dm().TransferData(T::TRANSFER_READ_ECU, {}, 0, T::TRANSFER_ALL_GROUPS, 0, 0));
            } else {
                r.sim().Disconnect();
            }
            ASSERT_TRUE(r.dm().SetNomeConfigurazione("Vecchio"));
            ASSERT_TRUE(r.dm().SetDescription(1, "Vecchio"));
            r.dm().SetUfficiale(true);
            r.dm().Modified = 1;
            const QString file = lpg(QStringLiteral("Nuovo.zc4"));
            QFile::remove(file);
            r.prompts.clear();
            // Two Nos answer the retry question of a failing save; a successful save shows no box,
            // so they stay unused.
            r.prompts.script({plat::IDNO, plat::IDNO}); // the retry question
            r.sim().ClearCalls();
            {
                std::optional<qz::files::TScopedSaveFaults> faults;
                // The injected fault lasts only as long as faults, which ends with this block,
                // together with the dialog, before anything is checked.
                if (fails)
                    faults.emplace(qz::files::TSaveFaults{.failWrite = 1});
                auto d = dialog(TFormFile::ModeSave);
                d->EditName->setText(QStringLiteral("Nuovo"));
                d->ImageOkClick();
            }
            int nameWrites = 0;
            for (const auto& c : r.callsOf("WriteElement"))
                nameWrites += c.code == 0x35 ? 1 : 0;

            if (fails) {
                EXPECT_FALSE(QFileInfo::exists(file));
                ASSERT_EQ(r.prompts.shown().size(), 1u);
                // What failed, why, and whether to retry.
                const plat::PromptRequest& box = r.prompts.shown()[0];
                EXPECT_TRUE(box.text.startsWith(rig::text(304) + u'\n'));
                const QStringList lines = box.text.split(u'\n');
                ASSERT_EQ(lines.size(), 3) << box.text.toStdString();
                // The box reads: the save error text, the disk-full reason, then text 47.
                EXPECT_EQ(lines[1], rig::text(qz::files::kReasonDiskFull));
                EXPECT_EQ(lines[2], rig::text(47));
                EXPECT_EQ(box.buttons, plat::PromptButtons::YesNo);
                EXPECT_EQ(box.icon, plat::PromptIcon::Error);
                EXPECT_STREQ(r.dm().GetNomeConfigurazione(), "Vecchio");
                EXPECT_STREQ(r.dm().DescrizAuto.data(), "Vecchio");
                EXPECT_TRUE(r.dm().GetUfficiale());
                EXPECT_EQ(r.dm().Modified, 1);
                // A failed save changes nothing in memory or in the ECU: name, description,
                // official flag and unsaved state all stay as they were.
                EXPECT_EQ(nameWrites, 0) << "the name of no file reached the ECU";
                continue;
            }
            EXPECT_TRUE(r.prompts.shown().empty());
            const auto doc = qz::files::TIniDocument::Parse(
                qz::files::DescrambleBytes(contents(file), r.dm().FileKey(), qz::files::TScrambledSource::File));
            EXPECT_EQ(doc.Value("Generale", "DescrizAuto"), QByteArray("Nuovo"));
            // Saving under a new name always stores Ufficiale=0, and clears the flag in memory,
            // even though it was set before.
            EXPECT_EQ(doc.Value("Generale", "Ufficiale"), QByteArray("0"));
            EXPECT_STREQ(r.dm().GetNomeConfigurazione(), "Nuovo");
            EXPECT_STREQ(r.dm().DescrizAuto.data(), "Nuovo");
            EXPECT_FALSE(r.dm().GetUfficiale());
            // Only a successful save clears Modified.
            EXPECT_EQ(r.dm().Modified, 0);
            if (connected) {
                EXPECT_GT(nameWrites, 0);
            }
        }
    }
}

TEST_F(FormFileTest, ALinkDropInTheEcuWriteAsksAndSaysWhatTheEcuHolds)
{
    // The 18th write of the image loses the link; given up at once, or after
    // one retry that cannot reconnect.
    for (const std::vector<int>& retries : {std::vector<int>{plat::IDNO}, {plat::IDYES, plat::IDNO}}) {
        SCOPED_TRACE(retries.size());
        // The previous iteration ended with the link lost, so each iteration brings it back before
        // connecting again.
        r.sim().RestoreLink();
        r.connectEcu();
        ASSERT_TRUE(r.dm().TransferData(T::TRANSFER_READ_ECU, {}, 0, T::TRANSFER_ALL_GROUPS, 0, 0));
        r.dm().Modified = 0;
        QFile::remove(lpg(QStringLiteral("Punto.zc4")));
        save(QStringLiteral("Punto"));
        r.events();
        r.prompts.clear();
        for (int a : retries)
            r.prompts.script(a);
        // IDOK answers the final box that says what the ECU holds.
        r.prompts.script(plat::IDOK);
        r.sim().ClearCalls();
        // The fault lets 17 writes pass and breaks the 18th, so exactly 18 write calls are
        // recorded.
        r.sim().AddFault({.op = protovyx::Op::AnyWrite, .skip = 17, .times = 1, .thenLoseLink = true});

        auto d = dialog(TFormFile::ModeOpen);
        d->EditName->setText(QStringLiteral("Punto"));
        d->ImageOkClick();

        const auto names = r.callNames();
        EXPECT_EQ(std::count_if(names.begin(), names.end(), isWrite), 18);
        // The transfer's retry question, once a try (a retry that cannot
        // reconnect says so), then what the ECU holds.
        const auto& shown = r.prompts.shown();
        ASSERT_EQ(shown.size(), retries.size() + 1) << r.prompts.texts().join(u'|').toStdString();
        for (std::size_t i = 0; i < retries.size(); ++i) {
            // The first says the link was lost.
            EXPECT_EQ(shown[i].text,
                      i == 0 ? rig::text(303) + u'\n' + rig::text(qz::files::kReasonLinkLost) + u'\n' + rig::text(47)
                             : rig::text(17) + u' ' + rig::text(47));
            EXPECT_EQ(shown[i].buttons, plat::PromptButtons::YesNo);
            EXPECT_EQ(shown[i].icon, plat::PromptIcon::Error);
        }
        EXPECT_EQ(shown.back().text, rig::text(780));
        EXPECT_EQ(shown.back().icon, plat::PromptIcon::Warning);
        // The image in memory is kept and counts as unsaved: no reconnect
        // replaces it.
        EXPECT_EQ(r.dm().Modified, 1);
        const auto codes = eventCodes();
        // No event with code 3 may follow the failed write.
        EXPECT_EQ(std::find(codes.begin(), codes.end(), 3), codes.end());
        EXPECT_EQ(d->result(), TFormFile::mrOk);
    }
}

// Each case pairs an answer to the save-first question with the result of the SaveChanges hook: 1
// succeeds, 0 fails, -1 means no hook. It then checks whether the file was loaded.
TEST_F(FormFileTest, SaveFirstQuestion)
{
    save(QStringLiteral("Punto"));
    // A name different from the file's shows whether the load replaced the image; each iteration
    // sets it again because a load overwrites it.
    ASSERT_TRUE(r.dm().SetNomeConfigurazione("in memoria"));
    struct Case {
        int answer;
        int saveResult; // -1: no save hook
        bool loads;
    };
    for (const Case& c : {Case{plat::IDCANCEL, 1, false}, Case{plat::IDNO, 1, true}, Case{plat::IDYES, 0, false},
                          Case{plat::IDYES, 1, true}, Case{plat::IDYES, -1, true}}) {
        ASSERT_TRUE(r.dm().SetNomeConfigurazione("in memoria"));
        r.dm().Modified = 1;
        r.prompts.clear();
        r.events();
        r.prompts.script(c.answer);
        int saves = 0;
        auto d = dialog(TFormFile::ModeOpen);
        if (c.saveResult >= 0)
            d->SaveChanges = [&] {
                ++saves;
                return c.saveResult == 1;
            };
        d->ImageOkClick();
        ASSERT_GE(r.prompts.shown().size(), 1u);
        EXPECT_EQ(r.prompts.shown()[0].text, rig::text(464));
        EXPECT_EQ(r.prompts.shown()[0].buttons, plat::PromptButtons::YesNoCancel);
        // The hook runs only after a Yes. Cancel and No never save.
        EXPECT_EQ(saves, c.answer == plat::IDYES && c.saveResult >= 0 ? 1 : 0);
        EXPECT_EQ(std::string(r.dm().GetNomeConfigurazione()), c.loads ? "Punto" : "in memoria")
            << c.answer << " " << c.saveResult;
        // A failed save or Cancel keeps the dialog open and the image unchanged. No loads without
        // saving, and so does Yes with no hook.
        EXPECT_EQ(d->result(), c.loads ? TFormFile::mrOk : 0);
        const auto codes = eventCodes();
        // Event code 4 is recorded after every Yes, whether or not the hook exists or succeeds.
        EXPECT_EQ(std::find(codes.begin(), codes.end(), 4) != codes.end(), c.answer == plat::IDYES);
    }
}

TEST_F(FormFileTest, MailSendsTheFileAndShowsTheResultText)
{
    save(QStringLiteral("Punto"));
    struct Case {
        int result;
        bool box;
    };
    // Mailer results 0 and 1 show no box. Results 2, 4 and 11 show the error text that
    // MailResultText gives for them.
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{4, true}, Case{11, true}}) {
        r.prompts.clear();
        mailer.sent.clear();
        mailer.result = c.result;
        auto d = dialog(TFormFile::ModeSave);
        d->EditName->setText(QStringLiteral("Punto"));
        d->ImageEmailClick();
        ASSERT_EQ(mailer.sent.size(), 1u);
        EXPECT_EQ(mailer.sent[0].subject, QStringLiteral("Punto.zc4"));
        EXPECT_EQ(QFileInfo(mailer.sent[0].attachment).canonicalFilePath(),
                  QFileInfo(lpg(QStringLiteral("Punto.zc4"))).canonicalFilePath());
        // The attachment is an absolute path to the saved file, not a name relative to the current
        // folder.
        EXPECT_TRUE(QFileInfo(mailer.sent[0].attachment).isAbsolute());
        ASSERT_EQ(r.prompts.shown().size(), c.box ? 1u : 0u) << c.result;
        if (c.box) {
            EXPECT_EQ(r.prompts.shown()[0].text, MailResultText(c.result));
            EXPECT_EQ(r.prompts.shown()[0].icon, plat::PromptIcon::Error);
        }
        // Mailing never closes the dialog, whatever the result.
        EXPECT_EQ(d->result(), 0); // stays open
    }

    r.prompts.clear();
    mailer.sent.clear();
    auto d = dialog(TFormFile::ModeSave);
    d->EditName->setText(QStringLiteral("Nessuno"));
    d->ImageEmailClick();
    // A name with no file behind it is refused with text 462 before the mailer is called.
    EXPECT_TRUE(mailer.sent.empty());
    ASSERT_EQ(r.prompts.shown().size(), 1u);
    EXPECT_EQ(r.prompts.shown()[0].text, rig::text(462));
}

TEST_F(FormFileTest, EscCancelsAndRestoresTheFolder)
{
    auto d = dialog(TFormFile::ModeOpen);
    // Key code 27 is Esc. The dialog reports it as handled and closes with mrCancel.
    EXPECT_TRUE(d->FormKeyPress(27));
    EXPECT_EQ(d->result(), TFormFile::mrCancel);
    // Cancelling also returns to the application folder, just as a completed save does.
    EXPECT_EQ(QDir::current().absolutePath(), QDir(app.path()).absolutePath());
}

} // namespace
