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
        {"TabConfigurazione", "LabelNoteConfig", 373}, // "NOTE"
        {"TabConfigurazione", "LabelNota", 262},       // "DISINSERIRE SOTTOCHIAVE PER MODIFICARE"
        {"TabConfigurazione", "LabelNota1", 263},      // "I PARAMETRI IN BLU "
        {"TabConfigurazione", "LabelReset", 703},      // "Reset dei dati della centralina"
        {"PanelBarra", "LabelDiagnosi", 495},          // "DIAGNOSI"
        {"PanelBarra", "LabelCutoff", 173},            // "CUT-OFF"
        {"PanelBarra", "LabelAdattaGas", 549},         // "Corr. gas"
        {"PanelBarra", "LabelGiri", 166},              // "GIRI"
        {"PanelBarra", "LabelInj", 167},               // "Tempo GAS"
        {"PanelBarra", "LabelTemp", 172},              // "T. RID."
        {"PanelBarra", "LabelTempMot", 171},           // "T. GAS."
        {"PanelBarra", "LabelPress", 192},             // "P. GAS"
        {"PanelBarra", "LabelPressColl", 326},         // "MAP"
        {"PanelBarra", "LabelInjBenz", 170},           // "Tempo BENZ"
        {"PanelBarra", "LabelLedExtraInj", 169},       // "EXTRAINIETTATE"
        // "Cambiare questa impostazione esclusivamente a vettura spenta"
        {"TabCommutazione", "LabelNoteSpruzzata", 525},
        {"TabCommutazione", "LabelSequenzaBenzina", 378}, // "Disabilita strategie benzina nel funzionamento a gas"
        {"TabCommutazione", "LabelMinimoBenzina", 368},   // "Funzionamento al minimo"
        {"TabCommutazione", "LabelAltiGiriBenzina", 369}, // "Funzionamento ad alti giri"
        {"TabSensori", "LabelNota2", 264},                // "DISINSERIRE SOTTOCHIAVE PER MODIFICARE I PARAMETRI IN BLU"
        {"TabSensori", "LabelLivello", 143},              // "Livello"
        {"TabSensori", "LabelRifSensore", 137},           // "Riferimenti per indicatore non standard"
        {"TabMappa", "LabelTarget1", 397},                // "TARGET bancata 1"
        {"TabMappa", "LabelTarget2", 398},                // "TARGET bancata 2"
        {"TabMappa", "LabelMsTarget1", 399},              // "ms"
        {"TabMappa", "LabelMsTarget2", 399},              // "ms"
        {"TabMappa", "LabelGiriMappa", 401},              // "Giri"
        {"TabMappa", "LabelTempiMappa", 402},             // "Tempi"
        {"TabMappa", "LabelArricchimento", 356},          // "Arricchimento in accelerazione"
        {"TabMappa", "LabelExtraInj", 357},               // "Sensibilità extrainiettate"
        {"TabMappa", "LabelCorrettori0", 541},            // "Correttori bancata 1"
        {"TabMappa", "LabelCorrettori1", 542},            // "Correttori bancata 2"
        {"TabMappa", "LabelSlow0", 543},                  // "Lento"
        {"TabMappa", "LabelSlow1", 543},                  // "Lento"
        {"TabMappa", "LabelFast0", 544},                  // "Veloce"
        {"TabMappa", "LabelFast1", 544},                  // "Veloce"
        {"TabCorrezioni", "LabelRientroCutoff", 578},     // "Rientro da cutoff"
        {"TabCorrezioni", "LabelGiriTempoCutoff", 671},   // "Iniettate gas in cutoff"
        {"TabCorrezioni", "LabelRiferimentiRid", 196},    // "Correzione temperatura riduttore"
        {"TabCorrezioni", "LabelCorrRid", 196},           // "Correzione temperatura riduttore"
        {"TabCorrezioni", "LabelRiferimentiGas", 197},    // "Correzione temperatura GAS"
        {"TabCorrezioni", "LabelCorrGas", 197},           // "Correzione temperatura GAS"
        {"TabCorrezioni", "LabelDeboleRid", 523},         // "DEBOLE"
        {"TabCorrezioni", "LabelForteRid", 524},          // "FORTE"
        {"TabCorrezioni", "LabelDeboleGas", 523},         // "DEBOLE"
        {"TabCorrezioni", "LabelForteGas", 524},          // "FORTE"
        {"TabCorrezioni", "LabelCorrezioniPressione", 199}, // "Correzione pressione differenziale"
        {"TabCorrezioni", "LabelDelayGasTemp", 676},        // "Ritardo commutazione con temperatura gas"
        {"TabCorrezioni", "LabelPressPassaggio", 677},      // "Pressioni per il retropassaggio benzina"
        {"TabCorrezioni", "LabelCorrPressAbs", 760},        // "Correzione pressione assoluta"
        {"TabAdatta", "LabelTipoCorrettori", 565},          // "Tipo correttori BENZINA"
        {"TabAdatta", "LabelAdattaNota1", 571},             // "Carburazione magra con correttori positivi"
        {"TabAdatta", "LabelAdattaNota2", 572},             // "Carburazione magra con correttori negativi"
        {"TabAdatta", "LabelSensAdatta", 573},              // "Sensibilità adattività"
        {"TabAdatta", "LabelCorrettoriGas", 574},           // "Correttori GAS (lenti)"
        {"TabAdatta", "LabelCorrMinimo", 575},              // "MINIMO"
        {"TabAdatta", "LabelCorrFuoriMinimo", 576},         // "FUORI MINIMO"
        // "Nota: se ''ritardo per attivazione emulazione'' è zero l'emulazione è disattivata"
        {"TabEmissioni", "LabelNotaEmiss", 292},
        {"TabEmissioni", "LabelLivelloAnteriore", 385},    // "Anteriore"
        {"TabEmissioni", "LabelLivelloPosteriore", 386},   // "Posteriore"
        {"TabEmissioni", "LabelGiriEmissioni", 401},       // "Giri"
        {"TabEmissioni", "LabelOxigen0", 545},             // "Lambda post. bancata 1"
        {"TabEmissioni", "LabelOxigen1", 546},             // "Lambda post. bancata 2"
        {"TabVariatore", "LabelVariatore", 532},           // "Mappa per il variatore d'anticipo"
        {"TabPressione", "LabelMisuratorePressione", 206}, // "Misuratore pressione gas"
        {"TabPressione", "LabelTipoMap", 207},             // "Tipo di MAP:"
        {"TabPressione", "LabelParametri", 210},           // "Parametri per il MAP esterno:"
        {"TabPressione", "ButtonRicercaParametri", 213},   // "Avvia ricerca guidata parametri map esterno"
        {"TabTemp", "LabelParametriTemp", 231},            // "Parametri per il sensore di temperatura del motore"
        {"TabTemp", "LabelCaratteristicaTemp", 232},       // "Caratteristica sensore di temperatura del motore"
        {"TabTemp", "LabelInstr", 233},                    // "INVIO: inserimento valore SPAZIO: apprendimento valore "
        {"TabTemp", "ButtonNuoviParametri", 238},          // "Modifica parametri sensore temperatura"
        {"PopupMenuGrid", "MenuCopia", 83},                // "Copia"
        {"PopupMenuGrid", "MenuIncolla", 84},              // "Incolla"
        {"TabSequenza", "CheckTempoMaxCorrente", 154},  // "Correzione corrente di mantenimento con tensione iniettori"
        {"TabSequenza", "CheckIniezioneContinua", 316}, // "Abilitazione retropassaggio benzina per iniezione continua"
        {"TabSequenza", "LabelScartoMinFuoriMin", 159}, // "Tolleranza t. inj. benzina"
        {"TabTest", "LabelCorrezioniPressioneColl", 327}, // "Correzioni pressione collettore"
        // The live bar's fuel label (the same number as a message string).
        {"PanelBarra", "LabelBenzina", 174}, // "BENZINA"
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
    for (std::size_t tab = 0; tab < pageTable_->rows.size(); ++tab)
        if (const int caption = pageTable_->rows[tab].caption)
            PageControl->setTabText(static_cast<int>(tab), wkit::Text(caption));
    if (const int tab = TabIndex(cfgwin::PageSequenza); tab >= 0)
        PageControl->setTabText(tab, wkit::Text(kTextIniettori) + QLatin1Char('+'));
    if (const int tab = TabIndex(cfgwin::PageDiagnosi); tab >= 0)
        PageControl->setTabText(tab, QLatin1Char(' ') + wkit::Text(kTextDiagnosi) + QLatin1Char(' '));
    TabEsciTag = 0;

    // Message strings, the pop-up menu and the captions.
    for (int n : kMessageNumbers)
        messages_[n] = wkit::Text(n);
    for (const auto& c : cfgwin::Captions()) {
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
