/*
 * Lamps are shown and hidden only by toggling widget visibility. The current_ flag gates what
 * shows: while it is false the level lamps are hidden, the diagnosis on-lamp stays dark and the
 * frame pictures are greyed. The rule's last answer is kept in diagnosisLit_, so it can be shown
 * again when the readings turn current.
 */
#include "StatusLamps.h"

#include "datamodule/core/LiveLamps.h"
#include "datamodule/core/iodata.h"
#include "plat/PictureButton.h"
#include "plat/Shape.h"

#include <utility>

namespace wkit {
namespace {

void setShown(QWidget* w, bool shown)
{
    // Touches the widget only when its hidden state differs from the wanted one; a null widget,
    // such as an absent off lamp, is skipped.
    if (w && w->isHidden() == shown)
        w->setVisible(shown);
}

} // namespace

void StatusLamps::MakeLevelLamps(const std::function<plat::Shape*(const char* name, bool reserve)>& make)
{
    for (std::size_t i = 0; i < level_.size(); ++i) {
        // Only index 0, the reserve lamp, is made with reserve set.
        level_[i] = make(kLevelNames[i], i == 0);
        level_[i]->hide();
    }
}

void StatusLamps::SetDiagnosisLamp(QWidget* on, QWidget* off, DiagnosisRule rule)
{
    diagnosisOn_ = on;
    diagnosisOff_ = off;
    rule_ = std::move(rule);
}

void StatusLamps::ShowLevel(const TStreamDati& data, std::int32_t statusFlags, std::int32_t level)
{
    ShowLevelLamps(dm::LevelLamps(statusFlags, level, dm::StoredLevelThresholds(data), data.GetTipoSensoreBit7()));
}

void StatusLamps::ShowLevelLamps(const std::array<bool, 5>& lamps)
{
    for (std::size_t i = 0; i < lamps.size(); ++i)
        setShown(level_[i], lamps[i]);
}

bool StatusLamps::ShowDiagnosis(TStreamDati& data)
{
    // With no rule set, the diagnosis counts as dark.
    diagnosisLit_ = rule_ && rule_(data);
    showDiagnosisLamp();
    return diagnosisLit_;
}

void StatusLamps::showDiagnosisLamp()
{
    const bool on = diagnosisLit_ && current_;
    setShown(diagnosisOn_, on);
    setShown(diagnosisOff_, !on);
}

void StatusLamps::AddFramePicture(plat::PictureButton* picture)
{
    framePictures_.push_back(picture);
    picture->setGreyed(!current_);
}

void StatusLamps::ShowCurrent(bool current)
{
    // A repeated state returns early, so the pictures are not re-greyed on every tick.
    if (current_ == current)
        return;
    current_ = current;
    // An empty array is all false, so every level lamp is hidden; they stay hidden until the next
    // ShowLevel.
    if (!current)
        ShowLevelLamps({});
    for (plat::PictureButton* p : framePictures_)
        p->setGreyed(!current);
    showDiagnosisLamp();
}

} // namespace wkit
