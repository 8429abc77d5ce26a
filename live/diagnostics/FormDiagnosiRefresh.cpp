// TFormDiagnosi: the poll tick and the refresh of the error rows and the
// injector pictures, the error reset and the changes to the exclusion
// panel.
#include "FormDiagnosi.h"

#include "datamodule/core/iodata.h"
#include "windowkit/LiveTick.h"

#include "plat/PictureButton.h"
#include "plat/Services.h"

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>

namespace {

// Item codes passed to readInjectorMask: bit 0 of word 0 reads the gas one, bit 1 the petrol one.
constexpr std::int32_t kPetrolFaults = 0x21;
constexpr std::int32_t kGasFaults = 0x20;
constexpr int kEcuTypeHighMasks = 53;    // the ECU type whose masks have a high byte
// Each ListDiagnosi row keeps its error index in column 0 under this role, and findRow searches
// for it.
constexpr int kRowIndexRole = Qt::UserRole;
// After the first failed connect, retries run every 500 ms for about 4000 ms, about eight retries.
constexpr std::uint32_t kReconnectMs = 4000;
constexpr std::uint32_t kRetryMs = 500;

} // namespace

// ---------------------------------------------------------------------------
// Poll tick and refresh

void TFormDiagnosi::TimerTimer()
{
    wkit::RunPollStep(dm(), this, Timer, wkit::TimerRestart::AfterRead);

    TEcuProtocol* ecu = dm().Protocol();
    // Only a connected protocol goes through the reconnect cycle and the refresh.
    if (!ecu->IsConnected())
        return;
    // BeginReconnect and EndReconnect always pair up, whether or not the connect succeeds.
    ecu->BeginReconnect();
    bool connected = ecu->Connect();
    if (!connected) {
        const std::uint32_t start = plat::CurrentClock().tickCount();
        // The tick difference is unsigned, so the wait ends right even if the tick count wraps.
        while (plat::CurrentClock().tickCount() - start < kReconnectMs) {
            plat::CurrentClock().sleep(kRetryMs);
            if ((connected = dm().Protocol()->Connect()))
                break;
        }
    }
    dm().Protocol()->EndReconnect();
    if (connected)
        RefreshDiagnostics();
}

int TFormDiagnosi::findRow(int index) const
{
    // A linear search; the position found also holds in ListCode, because rows go into and out of
    // both lists at the same position.
    for (int i = 0; i < ListDiagnosi->topLevelItemCount(); ++i)
        if (ListDiagnosi->topLevelItem(i)->data(0, kRowIndexRole).toInt() == index)
            return i;
    // -1 means no row shows the index.
    return -1;
}

void TFormDiagnosi::removeRow(int position)
{
    // Both lists lose the row at the same position, so they stay parallel; takeTopLevelItem hands
    // the item over, so it is deleted here.
    delete ListCode->takeTopLevelItem(position);
    delete ListDiagnosi->takeTopLevelItem(position);
}

void TFormDiagnosi::insertRow(int index, const QString& description)
{
    // New rows go to the top of both lists, so callers take position 0 as the row just inserted.
    ListCode->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{diagnosi::ErrorCode(index)}));
    auto* row = new QTreeWidgetItem(QStringList{description, statusText_, QString()});
    row->setData(0, kRowIndexRole, index);
    ListDiagnosi->insertTopLevelItem(0, row);
}

void TFormDiagnosi::setDescription(int position, const QString& description)
{
    ListDiagnosi->topLevelItem(position)->setText(0, description);
}

QString TFormDiagnosi::description(int index) const
{
    // An index outside descriptions_ gives an empty text.
    return index >= 0 && index < descriptions_.size() ? descriptions_[index] : QString();
}

std::uint32_t TFormDiagnosi::readInjectorMask(std::int32_t item)
{
    TEcuProtocol* ecu = dm().Protocol();
    std::int32_t low = 0;
    ecu->ReadItem(item, &low);
    std::uint32_t mask = static_cast<std::uint32_t>(low);
    // Only with ECU type 53 the mask has a second byte, read at item + 2: low 0x05 and high 0x01
    // give 0x105, 261.
    if (dm().EcuInfo.EcuType == kEcuTypeHighMasks) {
        std::int32_t high = 0;
        ecu->ReadItem(item + 2, &high);
        mask += static_cast<std::uint32_t>(high) * 256u;
    }
    return mask;
}

QString TFormDiagnosi::injectorLetters(std::int32_t item)
{
    // The mask is mapped to the cylinder count and then turned into the letters appended to a
    // row's text.
    return diagnosi::InjectorLettersText(diagnosi::MapCylinderMask(readInjectorMask(item), cylinders()));
}

void TFormDiagnosi::RefreshDiagnostics()
{
    for (int w = 0; w < 5; ++w) {
        // All five words shift before any row changes, so each word is compared with its value
        // from the refresh before.
        previous_[static_cast<std::size_t>(w)] = current_[static_cast<std::size_t>(w)];
        current_[static_cast<std::size_t>(w)] = dm().GetDiagnosi(w, 1);
    }

    // The rows of the words that changed.
    for (int w = 0; w < 5; ++w) {
        const std::int32_t word = current_[static_cast<std::size_t>(w)];
        // An unchanged word keeps its rows, unless a full refresh is due.
        if (!refreshAll_ && word == previous_[static_cast<std::size_t>(w)])
            continue;
        for (int b = 0; b < 8; ++b) {
            const int index = diagnosi::ErrorIndex(w, b);
            // Bit b of word w says whether error ErrorIndex(w, b) is active: a clear bit removes
            // its row, a set bit adds a missing one.
            const bool set = (word & (1 << b)) != 0;
            int row = findRow(index);
            if (row >= 0 && !set) {
                removeRow(row);
                continue;
            }
            if (row < 0 && set) {
                insertRow(index, description(index));
                row = 0;
            }
            // The first two errors of word 0 get the injector letters after their text, from the
            // gas mask for bit 0 and the petrol mask for bit 1.
            if (set && w == 0 && (b == 0 || b == 1))
                setDescription(row, description(index) + injectorLetters(b == 0 ? kGasFaults : kPetrolFaults));
        }
    }

    TEcuProtocol* ecu = dm().Protocol();
    const int n = cylinders();
    if (ecu->IsConnected()) {
        // The petrol injector row follows the fault mask.
        const std::uint32_t m = readInjectorMask(kPetrolFaults);
        // Row 1 follows the petrol mask itself: it appears with the letters while the mask is
        // nonzero and goes when it is zero.
        int row = findRow(1);
        if (m != 0) {
            if (row < 0) {
                insertRow(1, description(1));
                row = 0;
            }
            setDescription(row, description(1) + diagnosi::InjectorLettersText(diagnosi::MapCylinderMask(m, n)));
        } else if (row >= 0) {
            removeRow(row);
        }
        // Test pictures.
        const std::uint32_t faults = diagnosi::FaultPictureMask(m, n);
        for (auto& c : Letters) {
            const bool shown = !c.LabelInj->isHidden();
            c.ImageKo->setVisible(shown && (faults & c.letter.bit) != 0);
            // Which of the pair shows depends on the pair itself: ImageKo is set first, and
            // ImageOk shows exactly where the label shows and ImageKo does not.
            c.ImageOk->setVisible(shown && c.ImageKo->isHidden());
        }
        // Exclusion pictures.
        std::int32_t e = 0;
        // A failed read counts as no exclusions, so every shown letter shows ImageOn.
        if (!ecu->ReadItem(kExclusionCode, &e))
            e = 0;
        for (auto& c : Letters) {
            const bool shown = !c.Label->isHidden();
            c.ImageOff->setVisible(shown && (static_cast<std::uint32_t>(e) & c.letter.bit) != 0);
            c.ImageOn->setVisible(shown && c.ImageOff->isHidden());
        }
    } else {
        // With no link, every shown letter shows as OK and not excluded.
        for (auto& c : Letters) {
            c.ImageOk->setVisible(!c.LabelInj->isHidden());
            c.ImageKo->hide();
            c.ImageOn->setVisible(!c.Label->isHidden());
            c.ImageOff->hide();
        }
    }

    // A full refresh covers a single pass only.
    refreshAll_ = false;

    refreshCounters();
}

// ---------------------------------------------------------------------------
// Resets and the exclusion panel

void TFormDiagnosi::ImageResetClick()
{
    for (int w = 0; w < 5; ++w) {
        // All five words are zeroed and read back as the new state.
        dm().SetDiagnosi(w, 1, 0);
        current_[static_cast<std::size_t>(w)] = dm().GetDiagnosi(w, 1);
        previous_[static_cast<std::size_t>(w)] = 255;
    }
    const std::int32_t zero[2] = {0, 0};
    // The reset item gets two zero words.
    dm().Protocol()->WriteItem(kResetCode, zero);
    // The lists are emptied and refreshAll_ set, so the refresh below rebuilds every row from the
    // cleared words.
    ListDiagnosi->clear();
    ListCode->clear();
    refreshAll_ = true;
    RefreshDiagnostics();
}

bool TFormDiagnosi::exclusionAllowed() const
{
    // Changes are allowed only when connected, with GetItem15 at least 2 and GetModificaSequenza
    // false.
    return dm().Protocol()->IsConnected() && dm().GetItem15() >= 2 && !dm().GetModificaSequenza();
}

void TFormDiagnosi::ImageOffClick(plat::PictureButton* picture) { changeExclusion(picture, true); }

void TFormDiagnosi::ImageOnClick(plat::PictureButton* picture) { changeExclusion(picture, false); }

void TFormDiagnosi::changeExclusion(plat::PictureButton* picture, bool exclude)
{
    if (!picture || !exclusionAllowed())
        return;
    std::int32_t e = 0;
    dm().Protocol()->ReadItem(kExclusionCode, &e);
    // The picture's tag holds the letter's bit: with e = 0b0101, excluding tag 0b0010 gives
    // 0b0111, and including tag 0b0100 gives 0b0001.
    e = exclude ? (e | picture->tag()) : (e & ~picture->tag());
    dm().Protocol()->WriteValue(kExclusionCode, e);
    // The refresh reads the item again, so the pictures show what the ECU now reports.
    RefreshDiagnostics();
    QApplication::beep();
}
