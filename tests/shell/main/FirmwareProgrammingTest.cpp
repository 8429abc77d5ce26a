// "Nuovo firmware" from the main window against the simulated ECU: the
// checks before the download, the attempts and their boxes, the reconnect and
// the configuration written back, with scripted prompts and file dialogs in
// virtual time.
#include "MainTestSupport.h"
#include "shell/main/MainQuorin.h"

#include "datamodule/files/EncryptedContainer.h"
#include "product/constants/BuildConstants.h"
#include "product/firmware/FirmwareMeta.h"
#include "shell/windows/Attesa.h"
#include "tests/support/rig/DataModuleRig.h"

#include "plat/PictureButton.h"
#include "plat/testing/DesktopFakes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace fw = qz::firmware;

namespace {

// Drives the main window's "Nuovo firmware" action against the simulated ECU through the
// Programming fixture. Each test builds a fixture from a profile string and often connects first,
// which pokes kPoked to 100 so a later write-back can be told from the ECU's defaults. It then
// writes an image file, enciphered by default, into a temporary directory, scripts the file dialog
// with its path and runs the action. Results are read from the prompt boxes, built with coded()
// and refused(), and from the simulator's call log, items and link state. ProgressWatch observes
// the wait panel's progress messages and can change the simulator at a chosen percent.
constexpr int kPoked = 0x36; // an item the image carries: default 255 in the simulated ECU

// Type 30, variants 0 to 4, version 31.2, for programs from 1.0 on.
fw::TImageSpec goodSpec(int type = 30)
{
    fw::TImageSpec spec;
    // The version packs the major number in the high byte and the minor in the low, so 0x1F02 is
    // 31.2, which the first test reads back as FirmwareMajor 0x1F and FirmwareMinor 2. 0x0100 is
    // likewise 1.0, and mask 0x1F sets bits 0 to 4.
    spec.meta = {.type = static_cast<std::uint8_t>(type), .variantMask = 0x1F, .version = 0x1F02,
                 .minProgramVersion = 0x0100, .salt = 0x41};
    // At 32 bytes per record, these 512 bytes make the 16 data records that goodImageLines counts.
    spec.dataBytes = 512;
    return spec;
}

// Sees the progress the wait panel receives while the image goes down.
class ProgressWatch : public QObject {
public:
    // Installed on the application object, the filter sees every event before its receiver does,
    // so it needs no access to the wait panel itself.
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    // Each recorded percent, in the order the messages arrived.
    std::vector<int> percents;
    // Sticky: once the poll timer is seen active at any progress message, it stays true.
    bool timerRanDuringDownload = false;
    // Called with each recorded percent, so a test can change the simulator at a given point of
    // the download, for example at 100.
    std::function<void(int)> onPercent;

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        // Only progress messages addressed to a wait panel count; the same message sent to any
        // other receiver is ignored.
        if (plat::MessageEvent::isMessage(e, plat::WM_WAITPROGRESS) && qobject_cast<TFormAttesa*>(receiver)) {
            const auto* m = static_cast<plat::MessageEvent*>(e);
            // Only messages with lParam 0 are taken as percentages, read from wParam.
            if (m->lParam() == 0) {
                percents.push_back(static_cast<int>(m->wParam()));
                timerRanDuringDownload = timerRanDuringDownload || StreamDati->TimerIO->isActive();
                if (onPercent)
                    onPercent(static_cast<int>(m->wParam()));
            }
        }
        // The filter never consumes the event, so the wait panel still gets every message and the
        // watch only observes.
        return false;
    }
};

// Holds one main window over a rig built from a profile string, such as "type=30;customer=3", and
// the helpers the tests use to make files, run the action and read the results.
class Programming {
public:
    explicit Programming(const std::string& profile) : rig({.profile = profile})
    {
        qz::InitBuildConstants();
        window = std::make_unique<TFormMain>();
        // Every call of the window's default-set loader answers true, whatever its argument.
        window->DefaultSetLoader = [](int) { return true; };
    }
    ~Programming()
    {
        // The window goes first and pending events run next, while the rig and the dialogs still
        // exist; the members are destroyed only after this body.
        window.reset();
        QApplication::processEvents();
    }

    // Connects as the user would, with one value of the ECU changed so that
    // the image in memory differs from the defaults programming leaves.
    void connect()
    {
        const std::int32_t v = 100;
        // The ECU's default for this item is 255, so after programming, 100 means the
        // configuration was written back and 255 means it was not.
        rig.sim().PokeItem(kPoked, std::span(&v, 1));
        window->ActionConnettiExecute();
        QApplication::processEvents();
        // A fatal assertion in this helper returns only from connect(), not from the calling test,
        // which then goes on.
        ASSERT_TRUE(rig.sim().LinkOpen());
        // Clearing here leaves only the programming's boxes and calls for the test to count.
        rig.prompts.clear();
        rig.sim().ClearCalls();
    }

    // Writes the text to a file in the temporary directory, enciphered by EncryptContainer with
    // the argument 7 unless encrypted is false. A failed open is only reported, and the path is
    // returned either way.
    QString file(const std::string& name, const std::string& text, bool encrypted = true)
    {
        const QByteArray plain(text.data(), static_cast<qsizetype>(text.size()));
        const QString path = dir.filePath(QString::fromStdString(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(encrypted ? qz::files::EncryptContainer(plain, 7) : plain);
        return path;
    }
    QString image(const fw::TImageSpec& spec, const char* extension = nullptr)
    {
        // Without an extension the file gets the one for the spec's type; passing one lets a test
        // pair an image with the wrong name.
        const std::string ext = extension ? extension : qz::FirmwareFileExtension(spec.meta.type);
        return file("firmware." + ext, fw::WriteFirmwareImage(spec));
    }

    // Chooses the file in the dialog and runs the action.
    void program(const QString& path)
    {
        // The path must be scripted before the action, because the action opens the dialog itself.
        dialogs.script(path);
        window->ActionProgrammaExecute();
        // The action returns with events from the link still queued; this delivers them before the
        // test checks anything.
        QApplication::processEvents(); // the link's events
    }

    // Counts the simulator's recorded calls of that name since the last ClearCalls.
    int calls(const char* name) const { return static_cast<int>(rig.callsOf(name).size()); }
    std::int32_t item(int number)
    {
        std::vector<std::int32_t> v;
        // An item that cannot be read, or reads empty, gives -1, which the personalisation test
        // uses for "the ECU has none".
        if (!rig.sim().PeekItem(number, v) || v.empty())
            return -1;
        return v[0];
    }
    QStringList boxes() const { return rig.prompts.texts(); }
    // True while any top-level wait panel still exists; every test expects it gone once the action
    // has finished.
    bool waitPanelLeft() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormAttesa*>(w))
                return true;
        return false;
    }

    // Members are built in this order, so dialogs exists before desktopGuard installs it, and both
    // exist before the rig and the window.
    QTemporaryDir dir;
    plat::testing::FakeFileDialogs dialogs;
    plat::ScopedDesktop desktopGuard{{.fileDialogs = &dialogs}};
    rig::DataModuleRig rig;
    std::unique_ptr<TFormMain> window;
};

// For example, coded("T52", "P05") gives "T52\n(ERR.CODE: P05)".
QString coded(const QString& body, const QString& code) { return body + QStringLiteral("\n(ERR.CODE: ") + code + ")"; }
// A refusal's box: the text, the reason on a line of its own, the code.
QString refused(const QString& body, int reason, const QString& code)
{
    // For example, refused("T42", 850, "P02") gives "T42\nT850\n(ERR.CODE: P02)".
    return coded(body + QStringLiteral("\nT") + QString::number(reason), code);
}

// The lines of the good image, without their line ends: three S0 records,
// 16 data records (lines 4 to 19), the count and the end record.
std::vector<std::string> goodImageLines()
{
    std::vector<std::string> lines;
    const std::string text = fw::WriteFirmwareImage(goodSpec());
    // The text is split at each CR LF. After the final line end, pos equals the text size and the
    // loop stops without adding an empty entry.
    for (std::size_t pos = 0; pos < text.size();) {
        const auto end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

} // namespace

TEST(FirmwareProgramming, DownloadsReconnectsAndWritesTheConfigurationBack)
{
    // The ECU starts on firmware 30.4, personalised with customer 3, which item 0x33 must show
    // again after the write-back.
    Programming p("type=30;fw=30.4;customer=3");
    p.connect();
    ProgressWatch progress;
    p.program(p.image(goodSpec()));

    // A clean run shows no box at all; on failure, the joined texts are printed.
    EXPECT_TRUE(p.boxes().isEmpty()) << p.boxes().join(" | ").toStdString();
    EXPECT_EQ(p.calls("ProgramFirmwareImage"), 1);
    // The simulator saw no breach of its protocol rules during the whole sequence.
    EXPECT_TRUE(p.rig.sim().Violations().empty());

    // The bar moved while the library reported to the wait panel, with the
    // poll timer off.
    ASSERT_GE(progress.percents.size(), 3u);
    // At least three progress steps, never going down, ending at 100, and the poll timer off at
    // every one of them.
    EXPECT_EQ(progress.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_FALSE(progress.timerRanDuringDownload);

    // The ECU runs the new firmware, and has the configuration of memory back.
    EXPECT_TRUE(p.rig.sim().LinkOpen());
    // Both values come from goodSpec's version 0x1F02.
    EXPECT_EQ(StreamDati->EcuInfo.FirmwareMajor, 0x1F);
    EXPECT_EQ(StreamDati->EcuInfo.FirmwareMinor, 2);
    // 100 is the value connect() poked before programming; without the write-back it would read
    // 255.
    EXPECT_EQ(p.item(kPoked), 100);
    EXPECT_EQ(p.item(0x33), 3);  // personalisation restored
    EXPECT_EQ(p.item(0x40), 5);  // the model byte of the boot identity
    // More than ten row writes: the configuration held in memory went back to the ECU.
    EXPECT_GT(p.calls("WriteRow"), 10);

    // The main window is the notify target again and shows the link.
    EXPECT_EQ(p.window->ImageConnected->currentId(), 10001);
    EXPECT_TRUE(StreamDati->TimerIO->isActive());
    EXPECT_FALSE(p.waitPanelLeft());
    p.rig.sim().LoseLink();
    QApplication::processEvents();
    EXPECT_EQ(p.window->ImageConnected->currentId(), 10002);
}

TEST(FirmwareProgramming, ChecksBeforeTheDownloadStopWithTheirCode)
{
    struct Case {
        const char* name;
        const char* profile;
        std::function<QString(Programming&)> file;
        QString box;
        QString logged; // the start of the reason the log gives for the file
    };
    // The extensions of types 30 and 31, spliced into the expected log text of the extension
    // cases.
    const QString zp4 = QLatin1String(qz::FirmwareFileExtension(30));
    const QString zp8 = QLatin1String(qz::FirmwareFileExtension(31));
    const QString t42 = QStringLiteral("T42");
    const QString t347 = QStringLiteral("T347");
    // Copies goodSpec and applies one change, so each case differs from the good image in a single
    // field.
    auto spec = [](auto change) {
        fw::TImageSpec s = goodSpec();
        change(s);
        return s;
    };
    // None of these cases connects first. The first eight expect box body T42 with codes P01 to
    // P04, and the rest expect T347 with P13 sub-codes. Boot ids pack type and model byte, so type
    // 30 with model 5 is 0x1E05 and model=4 gives 0x1E04. Versions are read as major.minor: 0x1DFF
    // is 29.255 and 0x6300 is 99.0. The "program too old" log is compared only up to "this is ".
    // The upper-case "ZP4" case is refused like any other extension.
    const Case cases[] = {
        {"no ECU answers", "present=0", [](Programming& p) { return p.image(goodSpec()); }, refused(t42, 832, "P01"),
         "the ECU gave no boot identity (status 0x1: no answer on the link)"},
        {"boot identity call refused", "fail=DetectEcu:-1:status16", [](Programming& p) { return p.image(goodSpec()); },
         refused(t42, 832, "P01"), "the ECU gave no boot identity (status 0x10)"},
        {"file of another type", "", [](Programming& p) { return p.image(goodSpec(), qz::FirmwareFileExtension(31)); },
         refused(t42, 850, "P02"),
         "the extension \"." + zp8 + "\" does not fit ECU type 30 (boot id 0x1E05), whose files end in \"." + zp4 +
             "\""},
        {"model byte 4", "model=4", [](Programming& p) { return p.image(goodSpec()); }, refused(t42, 854, "P02"),
         "boot id 0x1E04: model byte 4 takes no firmware of this program"},
        {"extension in other case", "", [](Programming& p) { return p.image(goodSpec(), "ZP4"); },
         refused(t42, 850, "P02"), "the extension \".ZP4\" does not fit ECU type 30"},
        {"missing file", "", [](Programming& p) { return p.dir.filePath(QStringLiteral("none.zp4")); },
         refused(t42, 813, "P03"), "cannot open it: No such file or directory"},
        {"plain S-records", "",
         [](Programming& p) { return p.file("plain.zp4", fw::WriteFirmwareImage(goodSpec()), false); },
         refused(t42, 840, "P04"), "no encrypted container: the file does not start with ENCRYPTED_FILE_V_01.01"},
        {"truncated container", "",
         [](Programming& p) {
             // The resize to 100 bytes keeps the container's start but cuts off its body; the open
             // result is not checked.
             const QString path = p.image(goodSpec());
             QFile f(path);
             f.open(QIODevice::ReadWrite);
             f.resize(100);
             return path;
         },
         refused(t42, 841, "P04"), "the encrypted container is cut short or damaged"},
        {"broken consistency", "",
         [&](Programming& p) { return p.image(spec([](auto& s) { s.breakConsistency = true; })); },
         refused(t347, 849, "P13/1"), "the metadata of the second S0 record are broken: the check byte does not fit"},
        {"image for type 31", "",
         [&](Programming& p) { return p.image(spec([](auto& s) { s.meta.type = 31; }), "zp4"); },
         refused(t347, 850, "P13/2"), "the image is for ECU type 31, the ECU is type 30"},
        {"variant not supported", "hw=5",
         [&](Programming& p) { return p.image(spec([](auto& s) { s.meta.variantMask = 0x1F; })); },
         refused(t347, 851, "P13/3"), "the image does not support hardware variant 5 of the ECU (variant mask 31)"},
        {"version too old for a personalised ECU", "customer=3",
         [&](Programming& p) { return p.image(spec([](auto& s) { s.meta.version = 0x1DFF; })); },
         refused(t347, 852, "P13/4"),
         "image version 29.255 is below 30.0, the least a personalised ECU of type 30 takes"},
        {"program too old", "",
         [&](Programming& p) { return p.image(spec([](auto& s) { s.meta.minProgramVersion = 0x6300; })); },
         refused(t347, 853, "P13/5"), "the image needs program version 99.0, this is "},
        {"two S0 records", "", [&](Programming& p) { return p.image(spec([](auto& s) { s.s0Records = 2; })); },
         refused(t347, 849, "P13/7"), "2 S0 records, where an image has three"},
        {"four S0 records in boot mode", "type=3;boottype=30",
         [&](Programming& p) { return p.image(spec([](auto& s) { s.s0Records = 4; })); }, refused(t347, 849, "P13/6"),
         "4 S0 records, where an image has three"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Programming p(k.profile);
        // The file is made first, so everything the fixture does while building it comes before
        // the snapshot and the clears below.
        const QString path = k.file(p);
        // The item before the action, compared afterwards to prove that nothing was written to the
        // ECU.
        std::vector<std::int32_t> before;
        p.rig.sim().PeekItem(kPoked, before);
        p.rig.prompts.clear();
        p.rig.sim().ClearCalls();
        plat::testing::FakeLog log;
        // The log sink is installed only for the action, so the one expected line is the refusal.
        plat::ScopedServices logged({.log = &log});
        p.program(path);
        EXPECT_EQ(p.boxes(), QStringList{k.box});
        // Every refusal logs the file and what is wrong, once.
        ASSERT_EQ(log.lines.size(), 1) << log.lines.join(u'|').toStdString();
        EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("firmware file \"%1\" refused: ").arg(path) + k.logged))
            << log.lines[0].toStdString();
        ASSERT_FALSE(p.rig.prompts.shown().empty());
        // The refusal box is the first prompt shown, and it carries the error icon.
        EXPECT_EQ(p.rig.prompts.shown()[0].icon, plat::PromptIcon::Error);
        EXPECT_EQ(p.calls("ProgramFirmwareImage"), 0);
        EXPECT_EQ(p.calls("Prepare"), 0);
        std::vector<std::int32_t> after;
        p.rig.sim().PeekItem(kPoked, after);
        EXPECT_EQ(after, before);
        EXPECT_FALSE(p.waitPanelLeft());
        // Not connected before the choice, not connected after it, and the
        // poll timer runs again.
        EXPECT_FALSE(p.rig.sim().LinkOpen());
        // 10002 is the unlinked id, and the poll timer is running again after the refusal.
        EXPECT_EQ(p.window->ImageConnected->currentId(), 10002);
        EXPECT_TRUE(StreamDati->TimerIO->isActive());
    }
}

TEST(FirmwareProgramming, ARefusedFileLeavesAConnectedEcuConnected)
{
    Programming p("type=30");
    p.connect();
    // A type 31 extension offered to a connected type 30 ECU: refused with P02 before anything
    // touches the link.
    p.program(p.image(goodSpec(), qz::FirmwareFileExtension(31)));
    EXPECT_EQ(p.boxes(), QStringList{refused(QStringLiteral("T42"), 850, QStringLiteral("P02"))});
    EXPECT_TRUE(p.rig.sim().LinkOpen());
    // No Disconnect call, and the linked id 10001 stays.
    EXPECT_EQ(p.calls("Disconnect"), 0);
    EXPECT_EQ(p.window->ImageConnected->currentId(), 10001);
}

TEST(FirmwareProgramming, AWrongFileForAnEcuInBootModeLeavesItAsItWasAndTheRightOneProgramsIt)
{
    // The connect finds no application and offers the firmware; the user
    // chooses a file of another type first.
    Programming p("type=3;boottype=30");
    // Scripted before the connect, because the connect itself offers programming and opens the
    // file dialog.
    p.dialogs.script(p.image(goodSpec(31)));
    p.window->ActionConnettiExecute();
    QApplication::processEvents();
    // Two boxes: the connect's C05 box, then the P02 refusal of the type 31 file.
    ASSERT_EQ(p.boxes().size(), 2) << p.boxes().join(" | ").toStdString();
    EXPECT_TRUE(p.boxes()[0].endsWith(QStringLiteral("(ERR.CODE: C05)")));
    EXPECT_EQ(p.boxes()[1], refused(QStringLiteral("T42"), 850, QStringLiteral("P02")));

    // Offline with the ECU in boot mode: no link, no version it did not
    // read, and the poll step asks the ECU nothing.
    EXPECT_FALSE(p.rig.sim().LinkOpen());
    EXPECT_EQ(p.window->ImageConnected->currentId(), 10002);
    // No version was read from the ECU, so the label ends in " n.d.".
    EXPECT_TRUE(p.window->LabelVersioneFw->text().endsWith(QStringLiteral(" n.d.")))
        << p.window->LabelVersioneFw->text().toStdString();
    p.rig.prompts.clear();
    p.rig.sim().ClearCalls();
    // Three poll ticks called directly; while offline in boot mode they must ask nothing and show
    // nothing.
    for (int i = 0; i < 3; ++i)
        StreamDati->TimerIOTimer();
    QApplication::processEvents();
    EXPECT_TRUE(p.boxes().isEmpty()) << p.boxes().join(" | ").toStdString();
    EXPECT_EQ(p.calls("ReadItem"), 0);

    // "Nuovo firmware" again, the right file.
    p.program(p.image(goodSpec()));
    EXPECT_TRUE(p.boxes().isEmpty()) << p.boxes().join(" | ").toStdString();
    EXPECT_EQ(p.calls("ProgramFirmwareImage"), 1);
    EXPECT_TRUE(p.rig.sim().LinkOpen());
    EXPECT_EQ(StreamDati->EcuInfo.FirmwareMajor, 0x1F);
}

TEST(FirmwareProgramming, ADamagedImageIsNeverSent)
{
    const std::string text = fw::WriteFirmwareImage(goodSpec());
    // The lines of the image and where one starts.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    const std::size_t middle = starts[3 + (starts.size() - 5) / 2]; // a data record
    const std::size_t countRecord = starts[starts.size() - 2];      // the S5 record
    // The '\n' that ends the middle record; lineEnd - 1 is its CR and lineEnd - 2 its last
    // checksum digit.
    const std::size_t lineEnd = text.find('\n', middle);
    // One bit of the container flipped: the same bit of the text (a stream
    // cipher), or one digit of the text changed before it was enciphered.
    struct Case {
        const char* name;
        std::size_t at;
        int bit;        // flipped in the container; -1: the digit is changed instead
        int reason;     // what the box says
    };
    // Damage to what a record says gives 843, and damage to its form gives 842. Flipping bit 0x01
    // of the count record's kind turns '5' (0x35) into '4' (0x34). Flipping it in the line end
    // turns '\n' (0x0A) into 0x0B. A digit changed before enciphering leaves the container whole,
    // but the record's checksum no longer fits.
    const Case cases[] = {
        {"a data digit, flipped bit", middle + 12, 0x01, 843},
        {"a data digit changed", middle + 14, -1, 843},
        {"the checksum", lineEnd - 2, 0x04, 843},
        {"the title record", 6, 0x02, 843},
        {"a line end", lineEnd, 0x01, 842},
        {"the count record's kind", countRecord + 1, 0x01, 842},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Programming p("");
        p.connect();
        std::string edited = text;
        if (c.bit < 0)
            edited[c.at] = edited[c.at] == '0' ? '1' : '0';
        const QString path = p.file("firmware.zp4", edited);
        if (c.bit >= 0) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // The container's body starts at kContainerBodyOffset, so the byte at the text
            // position c.at sits at that offset plus c.at.
            const qsizetype k = qz::files::kContainerBodyOffset + static_cast<qsizetype>(c.at);
            bytes[k] = static_cast<char>(bytes[k] ^ c.bit);
            // Writing the same number of bytes from the start replaces the file's content in
            // place.
            ASSERT_TRUE(f.seek(0));
            f.write(bytes);
        }
        p.program(path);
        EXPECT_EQ(p.boxes(), QStringList{refused(QStringLiteral("T42"), c.reason, "P04")});
        EXPECT_EQ(p.calls("ProgramFirmwareImage"), 0);
        EXPECT_EQ(p.calls("Prepare"), 0);
        // The ECU still holds the poked value: nothing was prepared, sent or written.
        EXPECT_EQ(p.item(kPoked), 100);
    }
}

TEST(FirmwareProgramming, AnImageThatIsNotWholeIsRefusedBeforeAnyByteIsSent)
{
    const std::vector<std::string> lines = goodImageLines();
    auto join = [](const std::vector<std::string>& l, const char* eol) {
        std::string out;
        for (const auto& one : l)
            out += one + eol;
        return out;
    };
    std::vector<std::string> moved = lines;
    const std::vector<std::uint8_t> data(32, 0x5A);
    moved[8] = fw::FormatSRecord('2', 0x3FE0, data);
    const std::vector<std::string> half(lines.begin(), lines.begin() + 11);
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
        int shown; // the reason the box gives
    };
    const Case cases[] = {
        {"a data record below 0x4000", join(moved, "\r\n"),
         "line 9 (record 9): data from 0x3FE0 to 0x3FFF outside 0x4000-0x3FFFF", 847},
        {"half the records", join(half, "\r\n"), "no end record, up to line 11 (the file ends there)", 846},
        {"CR-only line ends", join(lines, "\r"), "line 1 ends in a CR without LF", 842},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Programming p("type=30");
        p.connect();
        const QString path = p.file("firmware.zp4", c.text);
        // Here the log is checked as it reaches stderr: the line ends in '\n' and names the path
        // with native separators.
        testing::internal::CaptureStderr();
        p.program(path);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p.boxes(), QStringList{refused(QStringLiteral("T42"), c.shown, "P04")});
        EXPECT_EQ(p.calls("ProgramFirmwareImage"), 0);
        EXPECT_EQ(p.calls("Prepare"), 0);
        // The ECU still runs its application, so the refusal came before anything switched it.
        EXPECT_TRUE(p.rig.sim().IsApplicationRunning());
        EXPECT_EQ(p.item(kPoked), 100);
        EXPECT_FALSE(p.waitPanelLeft());
        EXPECT_NE(log.find("firmware file \"" + QDir::toNativeSeparators(path).toStdString() +
                           "\" refused: " + c.reason + "\n"),
                  std::string::npos)
            << log;
    }
}

// Every form of a damaged firmware file is refused with P04 before anything
// is sent: the box says what is wrong as the user reads it, the log names the
// file and says what is wrong where.
TEST(FirmwareProgramming, EveryRefusedFormIsLoggedWithItsReason)
{
    const std::vector<std::string> lines = goodImageLines();
    // line is 1-based. The result is the good image with that one line edited and every line ended
    // in CR LF.
    const auto edited = [&](std::size_t line, const std::function<void(std::string&)>& edit) {
        std::vector<std::string> l = lines;
        edit(l[line - 1]);
        std::string out;
        for (const auto& one : l)
            out += one + "\r\n";
        return out;
    };
    struct Case {
        const char* name;
        std::function<QString(Programming&)> file;
        std::string reason;
        int shown = 0; // the reason the box gives
    };
    const Case cases[] = {
        {"a wrong checksum",
         [&](Programming& p) {
             return p.file("firmware.zp4", edited(6, [](std::string& l) { l.back() = l.back() == '0' ? '1' : '0'; }));
         },
         "line 6: the record has a wrong checksum", 843},
        {"a record cut short",
         [&](Programming& p) {
             // Dropping the last two hex digits removes one byte, so the record's byte count no
             // longer fits its length.
             return p.file("firmware.zp4", edited(7, [](std::string& l) { l.resize(l.size() - 2); }));
         },
         "line 7: the record has a byte count that does not fit its length", 842},
        {"a NUL byte",
         [&](Programming& p) { return p.file("firmware.zp4", edited(8, [](std::string& l) { l[20] = '\0'; })); },
         "line 8: the record holds characters that are no hexadecimal digits, or an odd number of them", 842},
        {"no record at all", [&](Programming& p) { return p.file("firmware.zp4", "\r\n\r\n"); },
         "the image holds no S-record", 844},
        {"a file of 52 MB",
         [](Programming& p) {
             const QString path = p.image(goodSpec());
             QFile f(path);
             f.open(QIODevice::ReadWrite);
             // 52 * 1024 * 1024 = 54525952 bytes, above the 16777216 (16 MiB) limit the log names,
             // and it yields box reason 816.
             f.resize(52 * 1024 * 1024); // sparse
             return path;
         },
         "the file is 54525952 bytes, more than the 16777216 a firmware file can be", 816},
        {"data below the application",
         [&](Programming& p) {
             return p.file("firmware.zp4", edited(9, [](std::string& l) {
                               l = fw::FormatSRecord('2', 0x3FE0, std::vector<std::uint8_t>(32, 0x5A));
                           }));
         },
         "line 9 (record 9): data from 0x3FE0 to 0x3FFF outside 0x4000-0x3FFFF", 847},
        {"no end record",
         [&](Programming& p) { return p.file("firmware.zp4", edited(21, [](std::string& l) { l.clear(); })); },
         "no end record, up to line 21 (the file ends there)", 846},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Programming p("type=30");
        p.connect();
        const QString path = c.file(p);
        plat::testing::FakeLog log;
        plat::ScopedServices logged({.log = &log});
        p.program(path);
        EXPECT_EQ(p.boxes(), QStringList{refused(QStringLiteral("T42"), c.shown, "P04")});
        EXPECT_EQ(p.calls("ProgramFirmwareImage"), 0);
        EXPECT_EQ(p.calls("Prepare"), 0);
        EXPECT_EQ(p.item(kPoked), 100);
        // Exactly one log line, with the path in native separators and the reason in full.
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("firmware file \"%1\" refused: %2")
                                             .arg(QDir::toNativeSeparators(path), QString::fromStdString(c.reason))});
    }
}

TEST(FirmwareProgramming, FailedAttemptsAreReportedAndTheLastEndsDisconnected)
{
    struct Case {
        std::vector<int> results;
        QStringList boxes;
        int attempts;
    };
    const QString t52 = QStringLiteral("T52");
    const QString retry = QStringLiteral("T45\nT46");
    const QString t42 = QStringLiteral("T42");
    auto same = [](int n, const QString& s) {
        QStringList l;
        for (int i = 0; i < n; ++i)
            l << s;
        return l;
    };
    // Five results for five attempts. Each of the first four failures shows a box, and the last
    // shows T42 with the code of the final result, so a last result of -1002 gives P1002 after
    // four P05 boxes.
    std::vector<Case> cases = {
        {{1, 1, 1, 1, 1}, same(4, coded(t52, "P05")) << coded(t42, "P05"), 5},
        {{1, 1, 1, 1, -1002}, same(4, coded(t52, "P05")) << coded(t42, "P1002"), 5},
    };
    // Result 1 shows T52 and every other failing result shows T45 with T46. Results -1 to -5 have
    // codes P07 to P11, while -1002 and -1999 show as P1002 and P1999.
    const std::pair<int, const char*> codes[] = {{2, "P06"},  {-1, "P07"}, {-2, "P08"},    {-3, "P09"},
                                                 {-4, "P10"}, {-5, "P11"}, {-1999, "P1999"}, {3, "P12"}};
    for (const auto& [r, code] : codes)
        cases.push_back({{r, r, r, r, r}, same(4, coded(retry, code)) << coded(t42, code), 5});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.boxes.last().toStdString());
        Programming p("type=30");
        p.connect();
        p.rig.sim().SetProgramResults(k.results);
        p.program(p.image(goodSpec()));
        EXPECT_EQ(p.boxes(), k.boxes);
        EXPECT_EQ(p.calls("ProgramFirmwareImage"), k.attempts);
        // After the last failure the link is closed, nothing is written back, the poll timer runs
        // and the unlinked id is shown.
        EXPECT_FALSE(p.rig.sim().LinkOpen());
        EXPECT_EQ(p.calls("WriteRow"), 0);
        EXPECT_FALSE(p.waitPanelLeft());
        EXPECT_TRUE(StreamDati->TimerIO->isActive());
        EXPECT_EQ(p.window->ImageConnected->currentId(), 10002);
    }
}

TEST(FirmwareProgramming, ALaterAttemptThatSucceedsEndsTheRetries)
{
    Programming p("type=30");
    p.connect();
    // Two failures, then success at the third attempt: two boxes, and no further attempt is made.
    p.rig.sim().SetProgramResults({1, 2, 0});
    p.program(p.image(goodSpec()));
    EXPECT_EQ(p.boxes(), (QStringList{coded("T52", "P05"), coded("T45\nT46", "P06")}));
    EXPECT_EQ(p.calls("ProgramFirmwareImage"), 3);
    EXPECT_TRUE(p.rig.sim().LinkOpen());
    EXPECT_EQ(p.item(kPoked), 100);
}

TEST(FirmwareProgramming, AnEcuThatDoesNotComeBackCanBeAskedAgainOrGivenUp)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "give up");
        Programming p("type=30");
        p.connect();
        // The value held in memory for the poked item, compared at the end to show that giving up
        // leaves it untouched.
        const long double inMemory = StreamDati->GetValueByCode(kPoked);
        ProgressWatch progress;
        // Once the download reports 100, the ECU stops answering, so the reconnect after
        // programming fails.
        progress.onPercent = [&](int percent) {
            if (percent == 100)
                p.rig.sim().SetPresent(false);
        };
        int asked = 0;
        // Runs at each C01 question. The second one makes the ECU present again, so answering Yes
        // twice reconnects on the second try.
        p.rig.prompts.onAsk([&](const plat::PromptRequest& r) {
            if (r.text.endsWith(QStringLiteral("(ERR.CODE: C01)")) && ++asked == 2)
                p.rig.sim().SetPresent(true);
        });
        // Retry answers Yes to both C01 questions; give up answers No to the first, so only one
        // box is shown.
        p.rig.prompts.script(retry ? std::initializer_list<int>{plat::IDYES, plat::IDYES}
                                   : std::initializer_list<int>{plat::IDNO});
        p.program(p.image(goodSpec()));

        const QString c01 = coded("T242", "C01");
        EXPECT_EQ(p.boxes(), retry ? (QStringList{c01, c01}) : QStringList{c01});
        EXPECT_EQ(p.rig.prompts.shown()[0].buttons, plat::PromptButtons::YesNo);
        EXPECT_EQ(p.rig.sim().LinkOpen(), retry);
        // Given up: nothing written, the image still in memory.
        EXPECT_EQ(p.item(kPoked), retry ? 100 : 255);
        EXPECT_EQ(StreamDati->GetValueByCode(kPoked), inMemory);
        EXPECT_FALSE(p.waitPanelLeft());
    }
}

TEST(FirmwareProgramming, AnUnreadableIdentityAfterTheDownloadIsC02)
{
    Programming p("type=30");
    p.connect();
    ProgressWatch progress;
    // At 100 a fault on GetEcuInfo is installed, so the identity read after the download fails and
    // gives C02.
    progress.onPercent = [&](int percent) {
        if (percent == 100)
            p.rig.sim().AddFault({.op = protovyx::Op::GetEcuInfo, .times = -1});
    };
    p.program(p.image(goodSpec()));
    EXPECT_EQ(p.boxes(), QStringList{coded("T18", "C02")});
    EXPECT_FALSE(p.rig.sim().LinkOpen());
    // Without an identity there is no write-back, and the link ends closed.
    EXPECT_EQ(p.calls("WriteRow"), 0);
    EXPECT_FALSE(p.waitPanelLeft());
}

TEST(FirmwareProgramming, PersonalisationIsGivenBackAsTheEcuHadIt)
{
    struct Case {
        const char* profile;
        // The profile's customer value gives the expected item: 3 stays 3, 0 reads back as 1, and
        // absent gives -1.
        std::int32_t after; // item 0x233 after the write-back; -1: the ECU has none
    };
    for (const Case& k : {Case{"customer=3", 3}, Case{"customer=0", 1}, Case{"customer=absent", -1}}) {
        SCOPED_TRACE(k.profile);
        Programming p(std::string("type=30;") + k.profile);
        p.connect();
        p.program(p.image(goodSpec()));
        EXPECT_TRUE(p.boxes().isEmpty()) << p.boxes().join(" | ").toStdString();
        EXPECT_EQ(p.item(0x33), k.after);
        // Only when the ECU has no such item must no WriteValue touch it. Just the low byte of
        // each code is compared, so 0x233 counts as 0x33.
        for (const auto& c : p.rig.callsOf("WriteValue"))
            EXPECT_TRUE(k.after >= 0 || (c.code & 0xFF) != 0x33);
    }
}

TEST(FirmwareProgramming, TheFileDialogOffersTheFilesOfTheEcu)
{
    Programming p("type=30");
    const QString ext30 = QString::fromLatin1(qz::FirmwareFileExtension(30));
    auto e = [](int t) { return QString::fromLatin1(qz::FirmwareFileExtension(static_cast<unsigned>(t))); };
    struct Case {
        int type;
        bool connected;
        QString filter;
        int index;
    };
    // The filter lists label and patterns in turn, separated by '|'. Offline, both groups are
    // offered, and filterIndex picks the group holding the ECU's type: 1 for type 30 and 2 for
    // type 53.
    const QString offline = "T243|*." + e(30) + ";*." + e(54) + ";*." + e(55) + "|T244|*." + e(31) + ";*." + e(53) +
                            ";*." + e(56);
    // Connected, only the ECU's own extension is offered under its group. Type 37 gets type 30's
    // extension under T243.
    const Case cases[] = {
        {31, true, "T244|*." + e(31), 1}, {56, true, "T244|*." + e(56), 1}, {55, true, "T243|*." + e(55), 1},
        {79, true, "T243|*." + e(79), 1}, {37, true, "T243|*." + e(30), 1}, {30, false, offline, 1},
        {53, false, offline, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        // The request is built from the ECU type held in StreamDati, so setting it here is enough
        // to switch cases.
        StreamDati->EcuInfo.EcuType = static_cast<std::uint8_t>(k.type);
        const plat::FileDialogRequest r = p.window->FirmwareDialogRequest(k.connected);
        EXPECT_EQ(r.filter, k.filter);
        EXPECT_EQ(r.filterIndex, k.index);
        EXPECT_TRUE(r.defaultExt.isEmpty());
        // The dialog starts in "Firmware" under the current directory; both sides are cleaned so
        // separators and "." parts do not matter.
        EXPECT_EQ(QDir::cleanPath(r.initialDir), QDir::cleanPath(QDir::current().filePath("Firmware")));
    }
    // Cancelled: nothing asked of the ECU.
    p.rig.sim().ClearCalls();
    // No path is scripted, so the dialog shown once ends cancelled; no ECU call and no box may
    // follow.
    p.window->ActionProgrammaExecute();
    EXPECT_EQ(p.dialogs.shown.size(), 1u);
    EXPECT_EQ(p.calls("DetectEcu"), 0);
    EXPECT_TRUE(p.boxes().isEmpty());
}

TEST(FirmwareProgramming, AnEcuWithoutApplicationIsOfferedProgrammingByTheConnect)
{
    Programming p("type=3;boottype=30");
    // The connect finds no application and offers programming; the scripted good file is taken at
    // that offer.
    p.dialogs.script(p.image(goodSpec()));
    p.window->ActionConnettiExecute();
    QApplication::processEvents();
    ASSERT_FALSE(p.boxes().isEmpty());
    EXPECT_TRUE(p.boxes()[0].endsWith(QStringLiteral("(ERR.CODE: C05)")));
    // Only the connect's C05 box is shown; the download and the reconnect after it show none.
    EXPECT_EQ(p.boxes().size(), 1) << p.boxes().join(" | ").toStdString();
    EXPECT_EQ(p.calls("ProgramFirmwareImage"), 1);
    // The ECU runs its application again and has the image of memory.
    EXPECT_TRUE(p.rig.sim().LinkOpen());
    EXPECT_EQ(StreamDati->EcuInfo.FirmwareMajor, 0x1F);
    // The row writes show that the configuration in memory went back after the ECU started its
    // application.
    EXPECT_GT(p.calls("WriteRow"), 10);
}
