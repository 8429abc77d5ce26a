/*
 * The Adattività page. Build lays out the adaptation switch with its sign and range radio groups,
 * the sensitivity slider between minus and plus pictures, the OBD protocol combo and the live idle
 * and off-idle corrector readings. TabAdattaShow loads these controls from the data module while
 * LoadingControls is set, so the radio handlers it triggers write nothing. The handlers write
 * through cfgrules or the data module only when that guard is clear. The flag handler also shows
 * or hides the live bar's gas corrector, and the window's live tick fills the corrector readings
 * through ShowIdleCorrectors.
 */
#include "PageAdatta.h"

#include "SliderTrack.h"
#include "config/window/FormConfigParts.h"
#include "config/window/PanelBarra.h"
#include "datamodule/core/ItemCodes.h"

#include "complib/editors/KeyComboBox.h"
#include "config/rules/AdattaRules.h"
#include "datamodule/core/Scaling.h"
#include "datamodule/core/iodata.h"

#include "plat/KeyChar.h"
#include "plat/PictureButton.h"
#include "plat/Shape.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>

using namespace cfgwin;

namespace {

using plat::kEnter;
// The flag that the switch writes and that is read back to show or hide the corrector box and the
// bar's gas corrector.
constexpr int kFlagAdattativita = 25;
// The sensitivity buttons' pictures, released and pressed.
constexpr int kPicturePlus = 10035, kPicturePlusDown = 10036;
constexpr int kPictureMinus = 10037, kPictureMinusDown = 10038;
// The OBD protocols, by the ECU's index (item code 187).
const char* const kObdProtocols[] = {"Auto",
                                     "1: ISO9141-2",
                                     "2: KWP-2000 Fast Init",
                                     "3: KWP-2000 Slow Init",
                                     "6: CAN Standard 250 kbps",
                                     "7: CAN Extended 250 kbps",
                                     "8: CAN Standard 500 kbps",
                                     "9: CAN Extended 500 kbps"};

// Checks the radio of that Tag in the group, or none.
void checkTag(QButtonGroup* group, int tag)
{
    // In an exclusive group, checking the matching radio unchecks the others, so the first match
    // ends the search.
    for (QAbstractButton* b : group->buttons())
        if (b->property("Tag").toInt() == tag) {
            b->setChecked(true);
            return;
        }
    // An exclusive group won't leave every button unchecked, so exclusivity is lifted to clear
    // them all and then restored. For example, a tag of 5 in a group tagged 0 to 2 leaves no radio
    // checked.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

const TFormConfig::BindingTable& TPageAdatta::Rows()
{
    using F = TFormConfig;
    using Owner = TPageAdatta;
    // The table is built once and kept for the page's life. The combo is loaded by its item code
    // (kLoadByCode), and Enter on the check acts as a click (kEnterClicks).
    static const F::BindingTable rows = {
        {QZ_BOUND(CheckAdattativita), .caption = 564, .flags = kEnterClicks}, // "Attiva adattatività"
        {QZ_BOUND(RadioAdattaDiritti), .caption = 569},                       // "Diritti"
        {QZ_BOUND(RadioAdattaInvertiti), .caption = 570},                     // "Invertiti"
        {QZ_BOUND(RadioAdatta25), .caption = 566},                            // "max ±25% - ±50%"
        {QZ_BOUND(RadioAdatta50), .caption = 567},                            // "max ±50%"
        {QZ_BOUND(RadioAdatta100), .caption = 568},                           // "max ±100%"
        {QZ_BOUND(ComboTipoObd), .code = dm::kObdProtocolCode, .captionName = "LabelTipoObd", .flags = kLoadByCode},
    };
    return rows;
}

void TPageAdatta::Build()
{
    // Each braced block below fills one frame of the sheet's grid through the builder.
    TFormConfig::Builder b(&Form(), Sheet(), &Rows(), this);
    {
        auto f = b.FrameAt(0, 0);
        f.Row(&TPageAdatta::CheckAdattativita);
        PanelAdatta = b.Panel("PanelAdatta", f.Widget());
        f.Line(PanelAdatta);
        TFormConfig::Builder::Frame pf(&b, PanelAdatta);
        pf.Grid()->setContentsMargins(0, 0, 0, 0);
        pf.Title("LabelTipoCorrettori");
        // Sign and range are two settings: two groups of their own.
        auto sign = pf.InnerFrame();
        // The sign group belongs to PanelAdatta. Loop order gives Diritti tag 0 and Invertiti tag
        // 1, which is how SignTag and ChooseSign number the sign.
        auto* signGroup = new QButtonGroup(PanelAdatta);
        signGroup->setObjectName(QStringLiteral("GroupAdattaSegno"));
        int line = 0;
        for (auto [member, note] : {std::pair{&TPageAdatta::RadioAdattaDiritti, "LabelAdattaNota1"},
                                    std::pair{&TPageAdatta::RadioAdattaInvertiti, "LabelAdattaNota2"}}) {
            // Bound, not Row, because this frame places each radio and its note in two columns
            // itself.
            auto* radio = static_cast<QRadioButton*>(b.Bound(member, sign.Widget()).control);
            radio->setProperty("Tag", line);
            signGroup->addButton(radio);
            sign.Grid()->addWidget(radio, line, 0);
            sign.Grid()->addWidget(b.Note(note, sign.Widget()), line, 1);
            ++line;
            // Both radios share one handler. The clicked radio's Tag decides what is written.
            connect(radio, &QRadioButton::clicked, this, [this, radio] { RadioAdattaDirittiClick(radio); });
        }
        auto range = pf.InnerFrame();
        auto* rangeGroup = new QButtonGroup(PanelAdatta);
        rangeGroup->setObjectName(QStringLiteral("GroupAdattaRange"));
        int tag = 0;
        // The tags follow this order: 0 for ±25%, 1 for ±50%, 2 for ±100%, matching RangeTag and
        // ChooseRange.
        for (auto member : {&TPageAdatta::RadioAdatta25, &TPageAdatta::RadioAdatta50, &TPageAdatta::RadioAdatta100}) {
            auto* radio = static_cast<QRadioButton*>(range.Row(member).control);
            radio->setProperty("Tag", tag++);
            rangeGroup->addButton(radio);
            connect(radio, &QRadioButton::clicked, this, [this, radio] { RadioAdatta25Click(radio); });
        }
    }
    {
        auto f = b.FrameAt(1, 0);
        LabelSensAdatta = f.Title("LabelSensAdatta");
        ImageMinusAdatta = b.Picture("ImageMinusAdatta", f.Widget());
        ImagePlusAdatta = b.Picture("ImagePlusAdatta", f.Widget());
        ImageBarraAdatta = b.Shape("ImageBarraAdatta");
        ImagePallinoAdatta = b.Picture("ImagePallinoAdatta");
        // The track owns the bar and the ball, and showSensitivity finds the track as the ball's
        // parent.
        auto* track = new TSliderTrack(f.Widget(), ImageBarraAdatta, ImagePallinoAdatta);
        QGridLayout* g = f.Grid();
        g->setColumnStretch(0, 0);
        g->setColumnStretch(1, 1);
        // Minus goes in column 0, the stretching track in column 1 and plus in column 2, with the
        // percentage centred on the row below the track.
        const int at = f.NextRow();
        g->addWidget(ImageMinusAdatta, at, 0, Qt::AlignCenter);
        g->addWidget(track, at, 1);
        g->addWidget(ImagePlusAdatta, at, 2, Qt::AlignCenter);
        LabelValueAdatta = b.Label("LabelValueAdatta", f.Widget());
        g->addWidget(LabelValueAdatta, at + 1, 1, Qt::AlignHCenter);
    }
    {
        auto f = b.FrameAt(2, 0);
        f.Row(&TPageAdatta::ComboTipoObd);
        // Items are added in table order, so item index i is the value written for protocol i.
        for (const char* protocol : kObdProtocols)
            ComboTipoObd->addItem(QString::fromLatin1(protocol));
    }
    {
        // The slow OBD correctors, live.
        auto f = b.FrameAt(0, 1);
        LabelCorrettoriGas = f.Title("LabelCorrettoriGas");
        LabelCorrettoriGas->setWordWrap(false);
        LabelCorrMinimo = b.Label("LabelCorrMinimo", f.Widget());
        LabCorrMinimo = b.Label("LabCorrMinimo", f.Widget());
        f.Row(LabelCorrMinimo, LabCorrMinimo);
        LabelCorrFuoriMinimo = b.Label("LabelCorrFuoriMinimo", f.Widget());
        LabCorrFuoriMinimo = b.Label("LabCorrFuoriMinimo", f.Widget());
        f.Row(LabelCorrFuoriMinimo, LabCorrFuoriMinimo);
        // A dash shows until the first live reading arrives through ShowIdleCorrectors.
        for (QLabel* value : {LabCorrMinimo, LabCorrFuoriMinimo})
            value->setText(QStringLiteral("-"));
    }
    b.RemainingRows();
    b.Finish(3, 2);

    connect(CheckAdattativita, &QCheckBox::clicked, this, [this] { CheckAdattativitaClick(); });
    connect(ImageMinusAdatta, &plat::PictureButton::clicked, this, [this] { ImageMinusAdattaClick(); });
    connect(ImagePlusAdatta, &plat::PictureButton::clicked, this, [this] { ImagePlusAdattaClick(); });
    // The protocol is committed on Enter in the key handler, not when the selection changes.
    connect(ComboTipoObd, &TKeyComboBox::keyPressed, this, [this](QChar c) { ComboTipoObdKeyPress(c); });
}

void TPageAdatta::TabAdattaShow()
{
    // Runs first so the visibility of the box follows the module's flag before the radios load.
    ShowAdaptationBox();
    // The previous guard value is saved and restored rather than cleared, so a load started by an
    // outer caller stays guarded.
    const std::uint8_t wasLoading = LoadingControls;
    LoadingControls = 1;
    // One element holds both settings as bits. SignTag and RangeTag pick the radio tag out of it.
    const int bits = dm::TruncToInt(dm().GetElementByCode(cfgrules::kAdattaCode, cfgrules::kAdattaBits));
    checkTag(RadioAdattaDiritti->group(), cfgrules::SignTag(bits));
    checkTag(RadioAdatta25->group(), cfgrules::RangeTag(bits));
    LoadingControls = wasLoading;
    // Outside the guard, because showing the sensitivity writes nothing.
    showSensitivity(dm::TruncToInt(dm().GetElementByCode(cfgrules::kAdattaCode, cfgrules::kAdattaSensitivity)));
    // The protocol by its code.
    Form().LoadByCode(cfgwin::PageAdatta);
}

void TPageAdatta::showSensitivity(int sensitivity)
{
    // The slider is moved only if the ball still sits in a TSliderTrack. Otherwise only the label
    // changes.
    if (auto* track = dynamic_cast<TSliderTrack*>(ImagePallinoAdatta->parentWidget()))
        track->SetFraction(sensitivity - cfgrules::kSensitivityMin,
                           cfgrules::kSensitivityMax - cfgrules::kSensitivityMin);
    // For example, a sensitivity of 40 reads "40%".
    LabelValueAdatta->setText(QString::number(sensitivity) + QLatin1Char('%'));
}

void TPageAdatta::CheckAdattativitaClick()
{
    // The flag is written only on a user click. During a load, the handler only reads the flag and
    // shows it.
    if (!LoadingControls)
        dm().SetFlag(kFlagAdattativita, CheckAdattativita->isChecked());
    // The gas corrector of the live bar and the correctors' kind follow
    // the flag as the module holds it.
    const bool on = dm().GetFlag(kFlagAdattativita) != 0;
    // The bar's corrector and PanelAdatta follow the flag as the module holds it, not the check's
    // state.
    Form().PanelBarra->ShowGasCorrector(on);
    PanelAdatta->setVisible(on);
    // These sensitivity and corrector controls are made visible whatever the flag says. Only
    // PanelAdatta and the bar follow it.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ImageMinusAdatta, ImagePlusAdatta, ImagePallinoAdatta, ImageBarraAdatta, LabelValueAdatta, LabelSensAdatta,
             LabelCorrettoriGas, LabelCorrMinimo, LabCorrMinimo, LabelCorrFuoriMinimo, LabCorrFuoriMinimo})
        w->setVisible(true);
}

void TPageAdatta::RadioAdattaDirittiClick(QRadioButton* radio)
{
    // Nothing is written during a load. Otherwise the tag, 0 or 1, chooses the sign.
    if (!LoadingControls)
        cfgrules::ChooseSign(dm(), radio->property("Tag").toInt());
}

void TPageAdatta::RadioAdatta25Click(QRadioButton* radio)
{
    // Nothing is written during a load. Otherwise the tag, 0 to 2, chooses the range.
    if (!LoadingControls)
        cfgrules::ChooseRange(dm(), radio->property("Tag").toInt());
}

// StepSensitivity moves the module's value one step down and returns the value it holds, which is
// what gets shown.
void TPageAdatta::ImageMinusAdattaClick() { showSensitivity(cfgrules::StepSensitivity(dm(), false)); }

// This is the same as the minus button, one step up.
void TPageAdatta::ImagePlusAdattaClick() { showSensitivity(cfgrules::StepSensitivity(dm(), true)); }

void TPageAdatta::ComboTipoObdKeyPress(QChar key)
{
    // Only Enter with the list closed commits. Any other key, or Enter while the list is open,
    // does nothing here.
    if (key.unicode() != kEnter || ComboTipoObd->IsDroppedDown())
        return;
    // No selection, no write.
    const int index = ComboTipoObd->currentIndex();
    if (index < 0)
        return;
    // The combo index is the stored protocol value.
    dm().SetValueByCode(dm::kObdProtocolCode, index);
    // The combo shows what the module holds after the write. A held value outside the items, such
    // as 9 with 8 items, shows no selection.
    const int held = static_cast<int>(dm().GetValueByCode(dm::kObdProtocolCode));
    ComboTipoObd->setCurrentIndex(held >= 0 && held < ComboTipoObd->count() ? held : -1);
}

// ---------------------------------------------------------------------------
// What the window asks of the page

void TPageAdatta::LoadPictures()
{
    // Each button gets its released picture and its pressed picture.
    ImagePlusAdatta->setPictures(kPicturePlus, kPicturePlusDown);
    ImageMinusAdatta->setPictures(kPictureMinus, kPictureMinusDown);
}

void TPageAdatta::ShowAdaptationBox()
{
    const std::uint8_t wasLoading = LoadingControls;
    LoadingControls = 1;
    // setChecked doesn't emit clicked, so the handler is called directly next to apply the flag's
    // visibility.
    CheckAdattativita->setChecked(dm().GetFlag(kFlagAdattativita) != 0);
    CheckAdattativitaClick();
    LoadingControls = wasLoading;
}

void TPageAdatta::ShowIdleCorrectors(const cfglive::ObdIdleView& view)
{
    // Written only when they change: an unchanged reading repaints nothing.
    if (LabCorrMinimo->text() != view.idle)
        LabCorrMinimo->setText(view.idle);
    // Same rule for the off-idle reading: an equal text is left as it is.
    if (LabCorrFuoriMinimo->text() != view.offIdle)
        LabCorrFuoriMinimo->setText(view.offIdle);
}
