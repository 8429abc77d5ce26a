/*
 * Support for the transfer tests: a rig that runs the data module's TransferData against the
 * simulated ECU, and helpers that write configuration files, scrambled with the module's key, into
 * the rig's scratch folder and read them back as plain text or as INI documents.
 */
#include "TransferSupport.h"

#include "datamodule/files/SaveFile.h"
#include "datamodule/files/Scrambler.h"

#include <QDir>

namespace tx {

TransferRig::TransferRig(const rig::Options& options) : rig::DataModuleRig(options)
{
    dm().LoadMessageTexts();
}

void TransferRig::writeConfig(const QString& file, const QByteArray& plain)
{
    // WithFlag1 runs before scrambling, so a test text never needs its own Flag1 line; ASSERT_TRUE
    // works here only because the function returns void.
    ASSERT_TRUE(qz::files::SaveFileAtomically(file, qz::files::ScrambleBytes(WithFlag1(plain), dm().FileKey())));
}

QByteArray savedConfiguration(TransferRig& r, const QString& file)
{
    r.connectEcu();
    EXPECT_TRUE(r.transfer(TStreamDati::TRANSFER_READ_ECU | TStreamDati::TRANSFER_SAVE, file));
    r.sim().Disconnect();
    // The returned bytes are the file as saved, still scrambled; use plainOf for the text.
    return qz::files::ReadWholeFile(file).data;
}

QByteArray WithFlag1(const QByteArray& plain)
{
    const qz::files::TIniDocument doc = qz::files::TIniDocument::Parse(plain);
    // Example: "[Lambda]\r\nRifLambda=40\r\n" has no Generale section, so it becomes
    // "[Generale]\r\nFlag1=1044\r\n[Lambda]...". A Generale section without Flag1 gets the line
    // right after its header.
    if (doc.Contains("Generale", "Flag1"))
        return plain;
    const QByteArray section = "[Generale]\r\n";
    const qsizetype at = plain.indexOf(section);
    if (at >= 0)
        return QByteArray(plain).insert(at + section.size(), "Flag1=1044\r\n");
    return section + "Flag1=1044\r\n" + plain;
}

std::optional<QByteArray> TransferRig::plainOf(const QString& file) const
{
    const qz::files::TReadResult r = qz::files::ReadWholeFile(file);
    if (!r.Ok())
        return std::nullopt;
    // dm() is not const, hence the const_cast.
    return qz::files::DescrambleBytes(r.data, const_cast<TransferRig*>(this)->dm().FileKey(),
                                      qz::files::TScrambledSource::File);
}

qz::files::TIniDocument TransferRig::readConfig(const QString& file) const
{
    const auto plain = plainOf(file);
    return qz::files::TIniDocument::Parse(plain ? *plain : QByteArray());
}

bool TransferRig::transfer(std::uint32_t flags, const QString& file, int resource, std::int32_t mask, bool progress)
{
    // The last argument is the pause slept after each block; 0 means no pause.
    return dm().TransferData(flags, file, resource, mask, progress ? 1 : 0, 0);
}

std::vector<std::int32_t> TransferRig::image() const
{
    // The image is copied, so a later pass does not change what a test kept.
    const auto all = const_cast<TransferRig*>(this)->dm().Image.All();
    return {all.begin(), all.end()};
}

QStringList TransferRig::scratchFiles() const
{
    // Hidden files are listed too, so a leftover dot-file made by a pass is also counted.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

std::vector<std::int32_t> ecuItem(const protovyx::Simulator& sim, int item)
{
    std::vector<std::int32_t> v;
    sim.PeekItem(item, v);
    return v;
}

} // namespace tx
