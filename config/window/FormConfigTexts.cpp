// The window's texts by string number: the caption table and LoadTexts.
#include "FormConfigParts.h"
#include "config/window/pages/PageCommutazione.h"
#include "config/window/pages/PageConfigurazione.h"
#include "config/window/pages/PageEmissioni.h"
#include "config/window/pages/PagePressione.h"
#include "config/window/pages/PageSensori.h"
#include "config/window/pages/PageTemp.h"
#include "windowkit/WindowText.h"

#include "complib/editors/KeyComboBox.h"
#include "config/mapk/FormModificaMappa.h"
#include "config/rules/ConfigControls.h"
#include "config/rules/SwitchRules.h"
#include "datamodule/core/iodata.h"
#include "product/constants/BuildConstants.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QStringList>
#include <QTabWidget>

namespace cfgwin {

const std::vector<Caption>& Captions()
{
    static const std::vector<Caption> table = {
        {"TabConfigurazione", "TabConfigurazione", 70},
        {"TabCommutazione", "TabCommutazione", 71},
        {"TabConfigurazione", "LabelNoteConfig", 373},
        {"TabConfigurazione", "LabelNota", 262},
        {"TabConfigurazione", "LabelNota1", 263},
        {"TabConfigurazione", "LabelReset", 703},
        {"PanelBarra", "LabelDiagnosi", 495},
        {"PanelBarra", "LabelCutoff", 173},
        {"PanelBarra", "LabelAdattaGas", 549},
        {"PanelBarra", "LabelGiri", 166},
        {"PanelBarra", "LabelInj", 167},
        {"PanelBarra", "LabelTemp", 172},
        {"PanelBarra", "LabelTempMot", 171},
        {"PanelBarra", "LabelPress", 192},
        {"PanelBarra", "LabelPressColl", 326},
        {"PanelBarra", "LabelInjBenz", 170},
        {"PanelBarra", "LabelLedExtraInj", 169},
        {"TabCommutazione", "LabelNoteSpruzzata", 525},
        {"TabCommutazione", "LabelSequenzaBenzina", 378},
        {"TabCommutazione", "LabelMinimoBenzina", 368},
        {"TabCommutazione", "LabelAltiGiriBenzina", 369},
        {"TabSensori", "TabSensori", 72},
        {"TabSensori", "LabelNota2", 264},
        {"TabSensori", "LabelLivello", 143},
        {"TabSensori", "LabelRifSensore", 137},
        {"TabMappa", "TabMappa", 75},
        {"TabMappa", "LabelTarget1", 397},
        {"TabMappa", "LabelTarget2", 398},
        {"TabMappa", "LabelMsTarget1", 399},
        {"TabMappa", "LabelMsTarget2", 399},
        {"TabMappa", "LabelGiriMappa", 401},
        {"TabMappa", "LabelTempiMappa", 402},
        {"TabMappa", "LabelArricchimento", 356},
        {"TabMappa", "LabelExtraInj", 357},
        {"TabMappa", "LabelCorrettori0", 541},
        {"TabMappa", "LabelCorrettori1", 542},
        {"TabMappa", "LabelSlow0", 543},
        {"TabMappa", "LabelSlow1", 543},
        {"TabMappa", "LabelFast0", 544},
        {"TabMappa", "LabelFast1", 544},
        {"TabCorrezioni", "TabCorrezioni", 76},
        {"TabCorrezioni", "LabelRientroCutoff", 578},
        {"TabCorrezioni", "LabelGiriTempoCutoff", 671},
        {"TabCorrezioni", "LabelRiferimentiRid", 196},
        {"TabCorrezioni", "LabelCorrRid", 196},
        {"TabCorrezioni", "LabelRiferimentiGas", 197},
        {"TabCorrezioni", "LabelCorrGas", 197},
        {"TabCorrezioni", "LabelDeboleRid", 523},
        {"TabCorrezioni", "LabelForteRid", 524},
        {"TabCorrezioni", "LabelDeboleGas", 523},
        {"TabCorrezioni", "LabelForteGas", 524},
        {"TabCorrezioni", "LabelCorrezioniPressione", 199},
        {"TabCorrezioni", "LabelDelayGasTemp", 676},
        {"TabCorrezioni", "LabelPressPassaggio", 677},
        {"TabCorrezioni", "LabelCorrPressAbs", 760},
        {"TabAdatta", "TabAdatta", 548},
        {"TabAdatta", "LabelTipoCorrettori", 565},
        {"TabAdatta", "LabelAdattaNota1", 571},
        {"TabAdatta", "LabelAdattaNota2", 572},
        {"TabAdatta", "LabelSensAdatta", 573},
        {"TabAdatta", "LabelCorrettoriGas", 574},
        {"TabAdatta", "LabelCorrMinimo", 575},
        {"TabAdatta", "LabelCorrFuoriMinimo", 576},
        {"TabEmissioni", "TabEmissioni", 74},
        {"TabEmissioni", "LabelNotaEmiss", 292},
        {"TabEmissioni", "LabelLivelloAnteriore", 385},
        {"TabEmissioni", "LabelLivelloPosteriore", 386},
        {"TabEmissioni", "LabelGiriEmissioni", 401},
        {"TabEmissioni", "LabelOxigen0", 545},
        {"TabEmissioni", "LabelOxigen1", 546},
        {"TabVariatore", "TabVariatore", 533},
        {"TabVariatore", "LabelVariatore", 532},
        {"TabPressione", "TabPressione", 73},
        {"TabPressione", "LabelMisuratorePressione", 206},
        {"TabPressione", "LabelTipoMap", 207},
        {"TabPressione", "LabelParametri", 210},
        {"TabPressione", "ButtonRicercaParametri", 213},
        {"TabTemp", "TabTemp", 194},
        {"TabTemp", "LabelParametriTemp", 231},
        {"TabTemp", "LabelCaratteristicaTemp", 232},
        {"TabTemp", "LabelInstr", 233},
        {"TabTemp", "ButtonNuoviParametri", 238},
        {"TabIniezione", "TabIniezione", 77},
        {"TabTaratura", "TabTaratura", 79},
        {"TabEsci", "TabEsci", 80},
        {"PopupMenuGrid", "MenuCopia", 83},
        {"PopupMenuGrid", "MenuIncolla", 84},
        {"TabFiltroBenzina", "TabFiltroBenzina", 293},
        {"TabSequenza", "CheckTempoMaxCorrente", 154},
        {"TabSequenza", "CheckIniezioneContinua", 316},
        {"TabSequenza", "LabelScartoMinFuoriMin", 159},
        {"TabTest", "LabelCorrezioniPressioneColl", 327},
        // The live bar's fuel label (the same number as a message string).
        {"PanelBarra", "LabelBenzina", 174},
    };
    return table;
}

} // namespace cfgwin

namespace {

constexpr int kTextIniettori = 77; // " Iniettori "
constexpr int kTextDiagnosi = 492; // "Diagnosi"

// The message strings the handlers show later.
constexpr int kMessageNumbers[] = {85,  86,  87,  89,  90,  91,  174, 175, 177, 180, 181, 193, 258, 259, 260,
                                   344, 345, 31,  364, 388, 389, 390, 391, 392, 393};

} // namespace

void cfgwin::SetList(TKeyComboBox* combo, const QStringList& items)
{
    if (!combo)
        return;
    const int index = combo->currentIndex();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

QStringList cfgwin::TextList(std::initializer_list<int> numbers)
{
    QStringList l;
    for (int n : numbers)
        l << wkit::Text(n);
    return l;
}

QString TFormConfig::Message(int number) const
{
    const auto it = messages_.find(number);
    return it == messages_.end() ? QString() : it->second;
}

void TFormConfig::LoadTexts()
{
    // Tab captions.
    for (const auto& c : cfgwin::Captions()) {
        if (qstrcmp(c.owner, c.name) != 0)
            continue;
        for (const cfgwin::PageRow& row : pageTable_->rows)
            if (qstrcmp(row.name, c.name) == 0)
                PageControl->setTabText(row.page, wkit::Text(c.number));
    }
    PageControl->setTabText(cfgwin::PageSequenza, wkit::Text(kTextIniettori) + QLatin1Char('+'));
    PageControl->setTabText(cfgwin::PageDiagnosi, QLatin1Char(' ') + wkit::Text(kTextDiagnosi) + QLatin1Char(' '));
    TabEsciTag = 0;

    // Message strings, the pop-up menu and the captions.
    for (int n : kMessageNumbers)
        messages_[n] = wkit::Text(n);
    for (const auto& c : cfgwin::Captions()) {
        if (qstrcmp(c.owner, c.name) == 0)
            continue;
        const QString name = QString::fromLatin1(c.name);
        if (auto* action = findChild<QAction*>(name)) {
            action->setText(wkit::Text(c.number));
        } else if (auto* label = qobject_cast<QLabel*>(Control(name))) {
            label->setText(wkit::Text(c.number));
        } else if (auto* button = qobject_cast<QAbstractButton*>(Control(name))) {
            button->setText(wkit::Text(c.number));
        }
    }
    // The bound controls' captions and units.
    for (const cfgwin::PageRow& page : pageTable_->rows) {
        for (const Binding& row : pageTable_->Bindings(page.page)) {
            QWidget* control = Control(QString::fromLatin1(row.name));
            const int caption = row.CaptionText();
            const int unit = row.UnitText();
            if (caption && row.captionName) {
                if (auto* l = qobject_cast<QLabel*>(Control(QString::fromLatin1(row.captionName))))
                    l->setText(wkit::Text(caption));
            } else if (caption) {
                if (auto* button = qobject_cast<QAbstractButton*>(control))
                    button->setText(wkit::Text(caption));
            }
            if (unit && row.unitName)
                if (auto* l = qobject_cast<QLabel*>(Control(QString::fromLatin1(row.unitName))))
                    l->setText(wkit::Text(unit));
        }
    }
    Page<TPageEmissioni>().ShowOverlapCaption(DataModule().GetFlag(cfgrules::kGasOnlyOption) != 0);

    // The lists.
    Page<TPageConfigurazione>().LoadListTexts();
    Page<TPageCommutazione>().LoadListTexts();
    Page<TPageSensori>().LoadListTexts();
    Page<TPagePressione>().LoadListTexts();
    Page<TPageTemp>().LoadListTexts();

    // The cell-variation dialog.
    FormModificaMappa->LoadTexts();

    PageControl->tabBar()->update();
}
