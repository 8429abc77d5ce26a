// The main window's texts and its language menus.
#include "MainQuorin.h"
#include "windowkit/WindowText.h"

#include "MainRules.h"
#include "MainTexts.h"
#include "config/window/FormConfig.h"

#include "complib/connection/VyxConnection.h"
#include "complib/settings/VyxRegistryData.h"
#include "complib/translator/Translator.h"
#include "datamodule/core/iodata.h"

#include "plat/PictureButton.h"
#include "plat/ScreenCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QTranslator>

using namespace mainrules; // the window's texts

namespace {

TEcuProtocol* protocol() { return StreamDati->Protocol(); }

} // namespace

// An index outside 10..85 gives 0. Otherwise the code counts string numbers up from 587, stepping
// over the seven listed ones, until the counter reaches the index. For example, 10..19 give
// 587..596, 597 is stepped over, and 20 gives 598.
int TFormMain::ProtocolTextString(int index)
{
    // The adapter dialog's texts 10..85 are strings 587..669 in order, seven
    // numbers left out; 53 and 54 take their strings the other way round.
    if (index < 10 || index > 85)
        return 0;
    // Counting alone would give 53 the string 634 and 54 the string 635, since 630 is the last
    // skipped number below them; these two returns swap that pair.
    if (index == 53)
        return 635;
    if (index == 54)
        return 634;
    static constexpr int kSkipped[] = {597, 607, 617, 630, 643, 650, 659};
    int number = 587;
    // The loop has no end condition, and the range check above ensures a return is reached. The
    // counter i moves only on numbers that are not skipped, while number moves on every pass.
    for (int i = 10;; ++number) {
        bool skipped = false;
        for (int s : kSkipped)
            skipped = skipped || s == number;
        if (skipped)
            continue;
        if (i == index)
            return number;
        ++i;
    }
}

// Each menu gets one checkable entry per translator language, with the language index as its data,
// so both menus list the languages in the same order. Each menu has its own exclusive group.
// Reading each name selects that language, which leaves the translator on the last one until
// ClickStoredLanguage sets the stored language.
void TFormMain::BuildLanguageMenus()
{
    TTranslator* tr = StreamDati->Translator;
    const int count = tr->LanguageCount();
    auto fill = [&](QMenu* menu, const char* prefix, QActionGroup* group, void (TFormMain::*handler)(QAction*)) {
        for (int i = 0; i < count; ++i) {
            tr->SetLanguage(i);
            QAction* item = menu->addAction(tr->GetLanguageName(i));
            item->setObjectName(QLatin1String(prefix) + QString::number(i));
            item->setCheckable(true);
            item->setData(i);
            group->addAction(item);
            connect(item, &QAction::triggered, this, [this, item, handler] { (this->*handler)(item); });
        }
    };
    auto* popupGroup = new QActionGroup(FormPopupMenu);
    auto* menuGroup = new QActionGroup(MenuSelLingua);
    fill(FormPopupMenu, "MenuPopup", popupGroup, &TFormMain::FormPopupLinguaClick);
    fill(MenuSelLingua, "MenuLingua", menuGroup, &TFormMain::MenuSelLinguaClick);
}

void TFormMain::FormPopupLinguaClick(QAction* item) { languageClick(item); }
void TFormMain::MenuSelLinguaClick(QAction* item) { languageClick(item); }

// The index comes from the action's data, or 0 for a null action or a negative value. It is
// stored, the translator and Qt's translation are switched, and the entry at that index is checked
// in both menus. The popup entry is checked only when the main menu also has that index.
void TFormMain::languageClick(QAction* item)
{
    plat::SetScreenCursor(plat::ScreenCursor::Hourglass);
    int index = item ? item->data().toInt() : 0;
    if (index < 0)
        index = 0;
    StreamDati->VyxRegistryData->SetInteger(QStringLiteral("Language"), index);
    StreamDati->Translator->SetLanguage(index);
    UseQtTranslation();
    const QList<QAction*> menuItems = MenuSelLingua->actions();
    const QList<QAction*> popupItems = FormPopupMenu->actions();
    if (index < menuItems.size()) {
        menuItems[index]->setChecked(true);
        if (index < popupItems.size())
            popupItems[index]->setChecked(true);
    }
    ApplyLanguage();
    plat::SetScreenCursor(plat::ScreenCursor::Default);
}

// The old Qt translator is removed first, so at most one is installed. None stays installed when
// the name maps to no locale, maps to English, or its qtbase file does not load.
void TFormMain::UseQtTranslation()
{
    TTranslator* tr = StreamDati->Translator;
    if (qtTranslation_)
        QCoreApplication::removeTranslator(qtTranslation_.get());
    qtTranslation_.reset();
    const std::optional<QLocale::Language> language =
        mainrules::LanguageOfName(tr->GetLanguageName(tr->LanguageIndex()));
    if (!language || *language == QLocale::English)
        return; // Qt's own texts are English
    auto translation = std::make_unique<QTranslator>();
    if (!translation->load(QLocale(*language), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    qtTranslation_ = std::move(translation);
    QCoreApplication::installTranslator(qtTranslation_.get());
}

void TFormMain::ActionLinguaExecute() { popUpAt(FormPopupMenu, ImageLingua); }

void TFormMain::ApplyLanguage()
{
    QLabel* const controls[8] = {LabelConfig, LabelTara,  LabelVisualizza, LabelLingua,
                                 LabelCarica, LabelSalva, LabelProgramma,  LabelSchemi};
    for (int i = 0; i < 8; ++i)
        controls[i]->setText(wkit::Text(kTextButtonCaptions[i]));
    MenuElectricalLPG->setText(wkit::Text(kTextElectricalLpg));
    MenuElectricalCNG->setText(wkit::Text(kTextElectricalCng));
    MenuPneumaticLGP->setText(wkit::Text(kTextPneumaticLpg));
    MenuPneumaticCNG->setText(wkit::Text(kTextPneumaticCng));

    configurationText_ = wkit::Text(kTextConfiguration);
    firmwareVersionText_ = wkit::Text(kTextFirmwareVersion);
    softwareVersionText_ = wkit::Text(kTextSoftwareVersion);
    checkLinkText_ = wkit::Text(kTextCheckLink);
    resetQuestionText_ = wkit::Text(kTextResetQuestion);
    resetFailedText_ = wkit::Text(kTextResetFailed);
    lpgText_ = wkit::Text(kTextLpg);
    cngText_ = wkit::Text(kTextCng);
    // This is joined into the single message OnFirstIdle shows when the first connection fails.
    noConnectionText_ = wkit::Text(kTextNotConnected) + QStringLiteral("\n\n- ") + wkit::Text(kTextChangesNotInEcu) +
                        QStringLiteral("\n- ") + wkit::Text(kTextConnectFirst);
    failedAttemptText_ = wkit::Text(kTextPreviousAttemptFailed) + QLatin1Char('\n') + wkit::Text(kTextRemoveBattery);

    StreamDati->LoadMessageTexts();

    if (TEcuProtocol* p = protocol()) {
        // The protocol library gets its message texts 10..85 in the new language, each mapped to a
        // string number by ProtocolTextString.
        for (int index = 10; index <= 85; ++index) {
            const QByteArray t = wkit::Text(ProtocolTextString(index)).toUtf8();
            p->SetMessageText(t.constData(), index);
        }
    }

    // The configuration window, once the program entry has made it.
    if (FormConfig)
        FormConfig->LoadTexts();

    // A space is the firmware separator here, while connection events use ': ' instead.
    SetStatusLabels(protocol()->IsConnected(), QStringLiteral(" "));
}

void TFormMain::ClickStoredLanguage()
{
    const int count = StreamDati->Translator->LanguageCount();
    const int stored = StreamDati->VyxRegistryData->GetInteger(QStringLiteral("Language"));
    // A stored value outside 0..count-1 falls back to the first language. Triggering the main menu
    // entry runs languageClick, which writes the setting back and applies the texts.
    const int index = stored >= 0 && stored < count ? stored : 0;
    const QList<QAction*> menuItems = MenuSelLingua->actions();
    if (index < menuItems.size())
        menuItems[index]->trigger();
    const QList<QAction*> popupItems = FormPopupMenu->actions();
    if (index < popupItems.size())
        popupItems[index]->setChecked(true);
}
