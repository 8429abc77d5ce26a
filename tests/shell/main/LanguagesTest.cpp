// The main window's language menus and texts, with a two-language library.
#include "MainTestSupport.h"
#include "shell/main/MainQuorin.h"

#include "complib/settings/VyxRegistryData.h"
#include "complib/language/LanguageLibrary.h"
#include "complib/translator/Translator.h"
#include "product/constants/BuildConstants.h"
#include "tests/support/rig/DataModuleRig.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace {

// Each language owns a block of kStrings ids: 0 to 999 are language 0 and 1000 to 1999 are
// language 1, so id 1003 reads "E3".
constexpr int kStrings = 1000;

// Language 0 reads "T<n>", language 1 "E<n>"; string 0 is the language name.
QString twoLanguageText(std::uint32_t id)
{
    // Integer division picks the block and the remainder the string. For example, id 1535 gives
    // language 1, number 535, "E535". Ids 0 and 1000 give the two names the language menus show.
    const int language = static_cast<int>(id) / kStrings;
    const int number = static_cast<int>(id) % kStrings;
    if (number == 0)
        return language == 0 ? QStringLiteral("Italiano") : QStringLiteral("English");
    return (language == 0 ? QStringLiteral("T") : QStringLiteral("E")) + QString::number(number);
}

// These exports are registered in SetUp under the language library's export names, and through
// them the translator sees two languages of kStrings strings each.
extern "C" std::int32_t twoLanguages(std::int8_t* count)
{
    *count = 2;
    return 1;
}
extern "C" std::int32_t thousandStrings(std::int32_t* count)
{
    *count = kStrings;
    return 1;
}
// Copies at most chars - 1 UTF-16 units, terminates after them and returns how many were copied.
// With chars 3, "E535" becomes "E5" and the result is 2. A buffer of fewer than one unit is left
// unwritten and 0 is returned.
extern "C" std::int32_t loadString(std::uint32_t id, char16_t* buffer, std::int32_t chars)
{
    if (chars < 1)
        return 0;
    const QString t = twoLanguageText(id);
    const int n = std::min<int>(static_cast<int>(t.size()), chars - 1);
    std::memcpy(buffer, t.utf16(), static_cast<std::size_t>(n) * sizeof(char16_t));
    buffer[n] = 0;
    return n;
}

// Each test gets a rig whose Languages.dll is built from the three functions above, a translator
// that has loaded it, and a fresh main window. FormShow is left to each test, so a stored language
// can be set first.
class LanguagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Build constants are set before the translator loads the library and before the window is
        // built.
        qz::InitBuildConstants();
        // The library has to be registered before LoadDll. If loading fails, ASSERT_TRUE ends
        // SetUp early and gtest then skips the test body.
        rig.libraries.add(QStringLiteral("Languages.dll"),
                          {{langlib::kMaxLanguagesExport, reinterpret_cast<void*>(&twoLanguages)},
                           {langlib::kMaxStringsExport, reinterpret_cast<void*>(&thousandStrings)},
                           {langlib::kLoadStringWExport, reinterpret_cast<void*>(&loadString)}});
        ASSERT_TRUE(StreamDati->Translator->LoadDll());
        window = std::make_unique<TFormMain>();
        // Both are set before any test calls FormShow, and the loader stub answers true for every
        // index.
        window->OfflineStart = true;
        window->DefaultSetLoader = [](int) { return true; };
    }
    void TearDown() override
    {
        // The window goes first, and its pending events are delivered while the rig, a member,
        // still exists. Members are destroyed only after TearDown returns.
        window.reset();
        QApplication::processEvents();
    }
    // Finds an action by object name and returns null when there is none, which the first test
    // checks before it dereferences the result.
    QAction* item(const char* name) { return window->findChild<QAction*>(QLatin1String(name)); }
    // Reads the language index back from the settings store that menu picks write to.
    int storedLanguage() const { return StreamDati->VyxRegistryData->GetInteger(QStringLiteral("Language")); }

    // languageLibrary is false, so the language exports come from the registration in SetUp.
    rig::DataModuleRig rig{{.profile = {}, .settings = true, .protocolLibrary = true, .languageLibrary = false}};
    std::unique_ptr<TFormMain> window;
};

// Language 1 is stored before FormShow, so the window has to read it when shown. Each menu gets
// one action per language, named by its index and titled with string 0 of that language.
TEST_F(LanguagesTest, ShowBuildsBothMenusAndAppliesTheStoredLanguage)
{
    StreamDati->VyxRegistryData->SetInteger(QStringLiteral("Language"), 1);
    window->FormShow();
    ASSERT_EQ(window->MenuSelLingua->actions().size(), 2);
    ASSERT_EQ(window->FormPopupMenu->actions().size(), 2);
    for (const char* name : {"MenuLingua0", "MenuLingua1", "MenuPopup0", "MenuPopup1"})
        ASSERT_NE(item(name), nullptr) << name;
    EXPECT_EQ(item("MenuLingua0")->text(), QStringLiteral("Italiano"));
    EXPECT_EQ(item("MenuPopup1")->text(), QStringLiteral("English"));
    EXPECT_TRUE(item("MenuLingua1")->isChecked());
    EXPECT_TRUE(item("MenuPopup1")->isChecked());
    EXPECT_FALSE(item("MenuLingua0")->isChecked());
    // The translator's own index follows the stored choice, not just the check marks.
    EXPECT_EQ(StreamDati->Translator->LanguageIndex(), 1);

    // Every text of the window in English.
    const std::pair<QLabel*, const char*> labels[] = {
        {window->LabelConfig, "E3"}, {window->LabelTara, "E4"}, {window->LabelVisualizza, "E5"},
        {window->LabelLingua, "E6"}, {window->LabelCarica, "E7"}, {window->LabelSalva, "E8"},
        {window->LabelProgramma, "E9"}, {window->LabelSchemi, "E535"},
    };
    // Each label shows string number n of the active language, so in English it reads "E" followed
    // by n.
    for (const auto& [label, expected] : labels)
        EXPECT_EQ(label->text(), QLatin1String(expected));
    EXPECT_EQ(window->MenuElectricalLPG->text(), QStringLiteral("E536"));
    EXPECT_EQ(window->MenuPneumaticCNG->text(), QStringLiteral("E539"));
    // Version and configuration labels begin with their caption string and a blank. What follows
    // depends on the connection, so only the prefix is checked.
    EXPECT_TRUE(window->LabelVersioneSw->text().startsWith(QStringLiteral("E14 ")));
    EXPECT_TRUE(window->LabelVersioneFw->text().startsWith(QStringLiteral("E13 ")));
    EXPECT_TRUE(window->LabelConfigurazione->text().startsWith(QStringLiteral("E12 ")));
    // Composite texts join several strings: 20 as a heading, then 21 and 22 as bulleted lines.
    EXPECT_EQ(window->NoConnectionText(), QStringLiteral("E20\n\n- E21\n- E22"));
    EXPECT_EQ(window->FailedAttemptText(), QStringLiteral("E45\nE46"));

    // The data module's texts and the protocol library's.
    EXPECT_EQ(StreamDati->MessageTexts[0].left(1), QStringLiteral("E"));
    // The first six protocol messages must be English too. Indexes from 10 on follow
    // ProtocolTextString, for example 53 and 54 take 635 and 634.
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(rig.sim().MessageText(i).substr(0, 1), "E") << i;
    EXPECT_EQ(rig.sim().MessageText(10), "E587");
    EXPECT_EQ(rig.sim().MessageText(53), "E635");
    EXPECT_EQ(rig.sim().MessageText(54), "E634");
    EXPECT_EQ(rig.sim().MessageText(85), "E669");
}

// Language 0 is the start when nothing is stored. Triggering an action in either menu changes the
// language, and both menus follow.
TEST_F(LanguagesTest, PickingALanguageStoresItAndRetextsTheWindow)
{
    window->FormShow();
    EXPECT_EQ(window->LabelConfig->text(), QStringLiteral("T3"));
    EXPECT_TRUE(item("MenuLingua0")->isChecked());

    item("MenuPopup1")->trigger();
    EXPECT_EQ(storedLanguage(), 1);
    EXPECT_EQ(window->LabelConfig->text(), QStringLiteral("E3"));
    EXPECT_TRUE(item("MenuLingua1")->isChecked());
    EXPECT_TRUE(item("MenuPopup1")->isChecked());
    EXPECT_FALSE(item("MenuPopup0")->isChecked());
    EXPECT_EQ(rig.sim().MessageText(53), "E635");

    // The other menu, and the same language twice: stored again, same texts.
    item("MenuLingua0")->trigger();
    EXPECT_EQ(storedLanguage(), 0);
    EXPECT_TRUE(item("MenuPopup0")->isChecked());
    // The stored value is overwritten with 7 and the active language is picked again. This shows
    // the choice is written even when it does not change.
    StreamDati->VyxRegistryData->SetInteger(QStringLiteral("Language"), 7);
    item("MenuLingua0")->trigger();
    EXPECT_EQ(storedLanguage(), 0);
    EXPECT_EQ(window->LabelConfig->text(), QStringLiteral("T3"));
    EXPECT_TRUE(item("MenuLingua0")->isChecked());
}

// Only two languages exist, so stored index 5 falls back to language 0, as the text "T3" shows.
TEST_F(LanguagesTest, AStoredLanguageOutOfRangeFallsBackToTheFirst)
{
    StreamDati->VyxRegistryData->SetInteger(QStringLiteral("Language"), 5);
    window->FormShow();
    EXPECT_TRUE(item("MenuLingua0")->isChecked());
    EXPECT_TRUE(item("MenuPopup0")->isChecked());
    EXPECT_EQ(window->LabelConfig->text(), QStringLiteral("T3"));
}

// While connected, the firmware label's caption is followed by ": ". After a language change it is
// followed by a blank instead, which the prefix "E13 " checks.
TEST_F(LanguagesTest, ChangingLanguageWhileConnectedShowsTheBlankVariantOfTheFirmwareLabel)
{
    window->FormShow();
    rig.connectEcu();
    // Lets the connection reach the window before the label is read.
    QApplication::processEvents();
    ASSERT_TRUE(window->LabelVersioneFw->text().startsWith(QStringLiteral("T13: ")));
    item("MenuLingua1")->trigger();
    EXPECT_TRUE(window->LabelVersioneFw->text().startsWith(QStringLiteral("E13 ")))
        << window->LabelVersioneFw->text().toStdString();
}

// After FormShow with language 0, whose name is "Italiano", Qt's translate returns Italian for
// these contexts. It follows each later pick.
TEST_F(LanguagesTest, QtsOwnTextsFollowTheChosenLanguage)
{
    // The buttons of a message box, the print and file dialogs: Qt's
    // translation of the language the user chose, at start and at every
    // change.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const auto print = [] { return QCoreApplication::translate("QPrintDialog", "&Print"); };
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    window->FormShow();
    EXPECT_EQ(yes(), QStringLiteral("&S\u00ec"));
    EXPECT_EQ(cancel(), QStringLiteral("Annulla"));
    EXPECT_EQ(print(), QStringLiteral("Stam&pa"));
    EXPECT_EQ(lookIn(), QStringLiteral("Cerca in:"));

    item("MenuPopup1")->trigger();
    EXPECT_EQ(yes(), QStringLiteral("&Yes"));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    EXPECT_EQ(print(), QStringLiteral("&Print"));

    item("MenuLingua0")->trigger();
    EXPECT_EQ(yes(), QStringLiteral("&S\u00ec"));
    // The window gone, Qt speaks English again.
    window.reset();
    EXPECT_EQ(yes(), QStringLiteral("&Yes"));
}

// ProtocolTextString maps protocol indexes 10 to 85 onto string numbers and gives 0 outside that
// range, as 9 and 86 show.
TEST(ProtocolTexts, IndexesTakeTheirStringsWithFiftyThreeAndFiftyFourSwapped)
{
    const std::pair<int, int> pairs[] = {
        {10, 587}, {19, 596}, {20, 598}, {28, 606}, {29, 608}, {37, 616}, {38, 618}, {49, 629},
        {50, 631}, {52, 633}, {53, 635}, {54, 634}, {55, 636}, {61, 642}, {62, 644}, {67, 649},
        {68, 651}, {75, 658}, {76, 660}, {85, 669}, {9, 0}, {86, 0},
    };
    for (const auto& [index, number] : pairs)
        EXPECT_EQ(TFormMain::ProtocolTextString(index), number) << index;
    // The 76 indexes give 76 distinct numbers between 587 and 669. That span holds 83 numbers, and
    // the seven listed below are the ones left out.
    std::set<int> numbers;
    for (int i = 10; i <= 85; ++i)
        numbers.insert(TFormMain::ProtocolTextString(i));
    EXPECT_EQ(numbers.size(), 76u);
    for (int skipped : {597, 607, 617, 630, 643, 650, 659})
        EXPECT_EQ(numbers.count(skipped), 0u) << skipped;
}

} // namespace
