// A configuration file without one of its keys: the load puts the key's
// default in its place, in the form the file holds its item in (the
// pressure-difference coefficients in their 8- or 16-bit form, the level
// thresholds through the sensor type's inversion), and nothing else changes;
// the user is told how many values came from the defaults.
#include "TransferSupport.h"
#include "tests/support/DamagedFiles.h"

#include "datamodule/core/ItemCatalogue.h"

#include "datamodule/files/FailureReason.h"
#include "datamodule/files/SaveFile.h"
#include "datamodule/files/Scrambler.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace {

using tx::TransferRig;
using T = TStreamDati;

constexpr std::int32_t kRifSensore = 0x4125;

// The coefficients' defaults in their 8-bit form, and the level thresholds'
// as the window shows them.
constexpr std::int32_t kCoeffDefaults[15] = {114, 99, 88, 77, 66, 56, 46, 36, 27, 17, 8, 0, -10, -21, -31};
constexpr std::int32_t kLevelDefaults[4] = {199, 140, 93, 39};
// The same thresholds as an inverted sender's ECU holds them.
constexpr std::int32_t kLevelDefaultsInverted[4] = {56, 115, 162, 216};

// What a load leaves for the ECU: the image and the note.
struct Loaded {
    std::vector<std::int32_t> image;
    QByteArray note;
    bool operator==(const Loaded&) const = default;
};

Loaded loaded(TransferRig& r) { return {r.image(), QByteArray(r.dm().NoteConfig.data())}; }

int intOf(QByteArrayView text)
{
    int v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_EQ(res.ec, std::errc()) << text.toByteArray().constData();
    return v;
}

// The lines of a plain configuration text, and the key each holds (empty for
// a section line); the text without one of them.
struct Lines {
    explicit Lines(const QByteArray& plain)
    {
        QByteArray section;
        for (const QByteArray& line : plain.split('\n')) {
            lines.push_back(line);
            const QByteArray t = line.trimmed();
            if (t.startsWith('['))
                section = t.mid(1, t.size() - 2);
            const qsizetype eq = t.indexOf('=');
            keys.push_back(t.startsWith('[') || eq < 0 ? QByteArray() : section + '/' + t.left(eq));
        }
    }
    QByteArray without(std::size_t i) const
    {
        QByteArray out;
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (k != i)
                out += lines[k] + (k + 1 < lines.size() ? "\n" : "");
        return out;
    }
    std::vector<QByteArray> lines;
    std::vector<QByteArray> keys; // "section/key"
};

// The same configuration as a file holds it in the other forms: the
// coefficients in the 8-bit form (their values / 30, CoeffPressDiffByte=1),
// the level sender of a type that reads straight (2), its thresholds as the
// inverted one showed them (255 - raw).
QByteArray otherForms(const QByteArray& plain)
{
    Lines l(plain);
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const QByteArray& key = l.keys[i];
        if (key.isEmpty())
            continue;
        const QByteArray value = l.lines[i].trimmed().mid(l.lines[i].trimmed().indexOf('=') + 1);
        const QByteArray name = key.mid(key.indexOf('/') + 1);
        QByteArray turned;
        if (name == "CoeffPressDiffByte") {
            EXPECT_EQ(value, "0");
            turned = "1";
        } else if (name.startsWith("CoeffPressDiff")) {
            EXPECT_EQ(intOf(value) % 30, 0) << name.constData();
            turned = QByteArray::number(intOf(value) / 30);
        } else if (name == "TipoSensore") {
            EXPECT_NE(intOf(value) & 0x80, 0);
            turned = "2";
        } else if (name.startsWith("RifSensore")) {
            turned = QByteArray::number(255 - intOf(value));
        } else {
            continue;
        }
        l.lines[i] = name + '=' + turned + '\r';
    }
    return l.without(l.lines.size());
}

// The data module loading configuration texts from memory, each scrambled
// as a file holds it.
class MissingKeyRig : public TransferRig {
public:
    explicit MissingKeyRig(int type) : TransferRig({.profile = "type=" + std::to_string(type)})
    {
        dm().SetConfigurationFileSource([this](const QString&) { return fromMemory(); });
    }
    // A configuration file the program saved from the simulated ECU, plain.
    QByteArray saved()
    {
        const QString file = path(QStringLiteral("saved.zc4"));
        tx::savedConfiguration(*this, file);
        return *plainOf(file);
    }
    // Loads the plain text as a configuration file; true when the load ended
    // well without a question (a refused file is not tried again).
    bool load(const QByteArray& plain)
    {
        bytes_ = qz::files::ScrambleBytes(plain, dm().FileKey());
        prompts.clear();
        prompts.script(plat::IDNO);
        return transfer(T::TRANSFER_LOAD, QStringLiteral("without.zc4")) && prompts.shown().empty();
    }

private:
    qz::files::TReadResult fromMemory() const
    {
        qz::files::TReadResult r;
        r.data = bytes_;
        return r;
    }
    QByteArray bytes_;
};

// The keys whose absence is not counted: the mark of an official file (a
// file without it is one), two that are only written, and the form of the
// coefficients (a file without it holds the 8-bit form).
bool absenceAllowed(QByteArrayView name)
{
    return name == "Ufficiale" || name == "NomeConfigurazione" || name == "VersioneFile" ||
           name == "CoeffPressDiffByte";
}

// Every key of the files the program saves from three ECU types, in the
// forms the program saves (coefficients in the 16-bit form, an inverted level
// sender) and in the other forms, dropped in turn: the file loads with that
// one value counted as missing; the image and the note equal those of the
// whole file but for the key's own element, which holds the key's default.
// The coefficients and the level thresholds stand for the same correction and
// the same thresholds whatever the form (the simulated ECU holds them at their
// defaults, so the whole file does too). The one key a file cannot lack is
// Flag1: without it the file is no configuration of this system.
TEST(MissingKeys, EachGetsItsDefaultInTheFilesForm)
{
    for (const int type : {30, 55, 79}) {
        SCOPED_TRACE(type);
        MissingKeyRig r(type);
        const QByteArray saved = r.saved();
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(turned ? "other forms" : "as saved");
            const Lines file(turned ? otherForms(saved) : saved);
            const std::size_t none = file.lines.size();
            // The defaults: a file of nothing but its Flag1.
            const auto flag1 = std::find(file.keys.begin(), file.keys.end(), QByteArray("Generale/Flag1"));
            ASSERT_NE(flag1, file.keys.end());
            ASSERT_TRUE(
                r.load("[Generale]\r\n" + file.lines[static_cast<std::size_t>(flag1 - file.keys.begin())] + "\n"));
            const Loaded defaults = loaded(r);
            ASSERT_TRUE(r.load(file.without(none)));
            ASSERT_EQ(r.dm().MissingValueCount(), 0);
            ASSERT_EQ(r.dm().DamagedValueCount(), 0);
            const Loaded whole = loaded(r);
            ASSERT_EQ(r.dm().GetTipoSensoreBit7(), !turned);

            int keys = 0;
            for (std::size_t i = 0; i < none; ++i) {
                const QByteArray& key = file.keys[i];
                if (key.isEmpty())
                    continue;
                ++keys;
                SCOPED_TRACE(key.constData());
                const QByteArray name = key.mid(key.indexOf('/') + 1);
                if (name == "Flag1") {
                    EXPECT_FALSE(r.load(file.without(i)));
                    ASSERT_EQ(r.prompts.shown().size(), 1u);
                    EXPECT_EQ(r.prompts.shown()[0].text, rig::text(301) + u'\n' +
                                                             rig::text(qz::files::kReasonFileNoOptions) + u'\n' +
                                                             rig::text(47));
                    continue;
                }
                ASSERT_TRUE(r.load(file.without(i)));
                EXPECT_EQ(r.dm().MissingValueCount(), absenceAllowed(name) ? 0 : 1);
                // A file of the 16-bit form without its form: its coefficients
                // read as bytes, and all but the 0 cannot be.
                EXPECT_EQ(r.dm().DamagedValueCount(), name == "CoeffPressDiffByte" && !turned ? 14 : 0);

                const Loaded got = loaded(r);
                int changed = 0;
                for (std::size_t k = 0; k < got.image.size(); ++k) {
                    if (got.image[k] == whole.image[k])
                        continue;
                    ++changed;
                    EXPECT_EQ(got.image[k], defaults.image[k]) << "element " << k << " of the image";
                }
                // (The configuration name is a text of 28 elements; the
                // injector type fills both elements of its pair.)
                EXPECT_LE(changed, name == "DescrizAuto" ? 28 : (name == "TipoIniettoreSoftware" ? 2 : 1));
                if (got.note != whole.note) {
                    EXPECT_EQ(name, "NoteConfig");
                    EXPECT_EQ(got.note, defaults.note);
                }

                int index = -1;
                if (name.startsWith("CoeffPressDiff") && name != "CoeffPressDiffByte") {
                    index = intOf(name.mid(14));
                    // The image holds the 16-bit form after every load.
                    EXPECT_EQ(r.dm().Item(dm::kCoeffPressDiffWord)[index], kCoeffDefaults[index] * 30);
                } else if (name.startsWith("RifSensore")) {
                    index = intOf(name.mid(10));
                    EXPECT_EQ(r.dm().GetRifSensore(index), kLevelDefaults[index]);
                    EXPECT_EQ(r.dm().Item(kRifSensore)[index],
                              turned ? kLevelDefaults[index] : kLevelDefaultsInverted[index]);
                }
            }
            EXPECT_EQ(keys, 1026);
        }
    }
}

// Through to the ECU, as the configuration-file dialog goes on after Yes: a
// type-30 file without CoeffPressDiff3 (16-bit form), and one without
// RifSensore0 (an inverted sender, and one that reads straight), write
// what the whole file writes.
TEST(MissingKeys, WriteTheirDefaultsInTheFilesFormIntoTheEcu)
{
    MissingKeyRig r(30);
    const QByteArray saved = r.saved();
    // The writes of the load-and-write, and the values of one item's write.
    struct Writes {
        std::vector<std::string> calls;
        std::map<std::int32_t, std::vector<std::int32_t>> items;
    };
    const auto writes = [&](const QByteArray& plain) {
        Writes w;
        r.connectEcu();
        EXPECT_TRUE(r.load(plain));
        EXPECT_EQ(r.dm().MissingValueCount(), plain == saved || plain == otherForms(saved) ? 0 : 1);
        r.sim().ClearCalls();
        EXPECT_TRUE(r.transfer(T::TRANSFER_CHECK_INJECTOR | T::TRANSFER_WRITE_ECU));
        for (const protovyx::CallRecord& c : r.sim().Calls()) {
            if (!c.name.starts_with("Write"))
                continue;
            std::string line =
                c.name + " " + std::to_string(c.code) + " " + std::to_string(c.row) + " " + std::to_string(c.column);
            for (const std::int32_t v : c.in)
                line += " " + std::to_string(v);
            w.calls.push_back(line);
            if (c.name == "WriteItem")
                w.items[c.code] = c.in;
        }
        r.sim().Disconnect();
        return w;
    };

    const Writes whole = writes(saved);
    ASSERT_GT(whole.calls.size(), 100u);
    const Writes noCoeff = writes(rig::WithValue(saved, "PressioneDifferenziale", "CoeffPressDiff3", std::nullopt));
    ASSERT_EQ(noCoeff.items.count(dm::kCoeffPressDiffWord), 1u);
    EXPECT_EQ(noCoeff.items.at(dm::kCoeffPressDiffWord)[3], 2310);
    EXPECT_EQ(noCoeff.calls, whole.calls);

    const Writes noLevel = writes(rig::WithValue(saved, "SensoreDiLivello", "RifSensore0", std::nullopt));
    ASSERT_EQ(noLevel.items.count(kRifSensore), 1u);
    EXPECT_EQ(noLevel.items.at(kRifSensore)[0], 56);
    EXPECT_EQ(noLevel.calls, whole.calls);

    const QByteArray straight = otherForms(saved);
    const Writes straightWhole = writes(straight);
    const Writes straightNoLevel = writes(rig::WithValue(straight, "SensoreDiLivello", "RifSensore0", std::nullopt));
    ASSERT_EQ(straightNoLevel.items.count(kRifSensore), 1u);
    EXPECT_EQ(straightNoLevel.items.at(kRifSensore)[0], 199);
    EXPECT_EQ(straightNoLevel.calls, straightWhole.calls);
}

} // namespace
