/*
 * Provides the cell-variation dialog: an edit box for a value and three radio buttons for the mode
 * (absolute, linear, percent), with OK returning 1 and Annulla returning 2. EditInteger or
 * EditReal points the dialog at the caller's value and mode, fills the box, and runs the dialog
 * modally through runner_ when one is set, or through exec otherwise. Each close through done
 * calls FormClose, which writes the parsed text and the checked mode back through those pointers.
 * Key presses in the box pass through FilterDataKey, so only digits, backspace, one leading minus
 * and, for reals, one decimal separator get in.
 */
#include "FormModificaMappa.h"

#include "ModificaMappaPlacements.h"
#include "complib/numbers/NumberText.h"
#include "complib/translator/Translator.h"
#include "config/mapk_rules/MapKRules.h"
#include "datamodule/core/iodata.h"
#include "windowkit/WindowText.h"

#include "plat/Colors.h"
#include "plat/Placement.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kTextTitle = 183;    // "Modifica valore"
constexpr int kTextModes = 184;    // "Modalità"
constexpr int kTextAbsolute = 185; // "Assoluta"
constexpr int kTextPercent = 186;  // "Percentuale"
constexpr int kTextLinear = 187;   // "Lineare"
constexpr int kTextOk = 64;        // "OK"
constexpr int kTextCancel = 65;    // "Annulla"

// An empty locale separator falls back to a fixed character, so callers always get exactly one
// character.
QChar localeChar(const QString& s, QChar fallback) { return s.isEmpty() ? fallback : s.front(); }
QChar decimalSeparator() { return localeChar(QLocale().decimalPoint(), QLatin1Char('.')); }
QChar thousandsSeparator() { return localeChar(QLocale().groupSeparator(), QLatin1Char(',')); }

void place(QWidget* w, const char* name, QPoint offset = {})
{
    plat::Place(w, mapk::kModificaMappaPlacements, name, offset);
}

} // namespace

TFormModificaMappa::TFormModificaMappa(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormModificaMappa"));
    setWindowTitle(QStringLiteral("Variazione cella"));
    setFixedSize(288, 181);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, plat::FromTColor(plat::kSilver));
    pal.setColor(QPalette::WindowText, plat::FromTColor(plat::kBlack));
    setPalette(pal);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(16);
    setFont(f);

    EditData = new QLineEdit(QStringLiteral("0"), this);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->setMaxLength(10);
    place(EditData, "EditData");
    // The dialog itself filters EditData's key presses in eventFilter.
    EditData->installEventFilter(this);

    GroupModalita = new QGroupBox(QStringLiteral("Modalità"), this);
    GroupModalita->setObjectName(QStringLiteral("GroupModalita"));
    place(GroupModalita, "GroupModalita");
    const char* items[3] = {"A&ssoluto", "&Lineare", "&Percentuale"};
    for (int i = 0; i < 3; ++i) {
        ModeButtons[i] = new QRadioButton(QString::fromUtf8(items[i]), GroupModalita);
        // Each radio button takes the "ModeButton" placement, shifted down by kModeButtonStep for
        // each index.
        place(ModeButtons[i], "ModeButton", QPoint(0, i * mapk::kModeButtonStep));
    }
    ModeButtons[0]->setChecked(true);

    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    place(ButtonOK, "ButtonOK");
    ButtonOK->setDefault(true);
    // Both buttons go through the overridden done, so the box's value is written back on Annulla
    // as well.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(1); });
    ButtonAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    place(ButtonAnnulla, "ButtonAnnulla");
    connect(ButtonAnnulla, &QPushButton::clicked, this, [this] { done(2); });
}

// Index 1 is Linear and index 2 is Percent, which is the order that ItemIndex reports and
// SetItemIndex expects.
void TFormModificaMappa::LoadTexts()
{
    setWindowTitle(wkit::Text(kTextTitle));
    GroupModalita->setTitle(wkit::Text(kTextModes));
    ModeButtons[0]->setText(wkit::Text(kTextAbsolute));
    ModeButtons[1]->setText(wkit::Text(kTextLinear));
    ModeButtons[2]->setText(wkit::Text(kTextPercent));
    ButtonOK->setText(wkit::Text(kTextOk));
    ButtonAnnulla->setText(wkit::Text(kTextCancel));
}

// Returns -1 when no button is checked, which is the state SetItemIndex leaves for an index
// outside 0..2.
int TFormModificaMappa::ItemIndex() const
{
    for (int i = 0; i < 3; ++i)
        if (ModeButtons[i]->isChecked())
            return i;
    return -1;
}

void TFormModificaMappa::SetItemIndex(int index)
{
    if (index >= 0 && index < 3) {
        ModeButtons[index]->setChecked(true);
        return;
    }
    // Auto-exclusive buttons cannot be unchecked directly, so exclusivity is switched off around
    // each uncheck.
    for (auto* b : ModeButtons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void TFormModificaMappa::EditInteger(int* value, int* mode)
{
    realMode_ = false;
    intValue_ = value;
    realValue_ = nullptr;
    // *value and *mode are read here, and the pointers are kept until the dialog closes, so both
    // must stay valid for the whole modal run.
    open(mapk::FormatInt(*value), mode);
}

void TFormModificaMappa::EditReal(double* value, int* mode)
{
    realMode_ = true;
    realValue_ = value;
    intValue_ = nullptr;
    // The text uses the locale's decimal separator, which ParseReal reads back in FormClose.
    open(complib::FormatFixed(*value, 5, 3, decimalSeparator()), mode);
}

void TFormModificaMappa::open(const QString& valueText, int* mode)
{
    EditData->setText(valueText);
    EditData->selectAll();
    SetItemIndex(*mode);
    mode_ = mode;
    // done sets modalResult_ while the dialog closes; after that, the return value of runner_ or
    // exec overwrites it.
    modalResult_ = 0;
    modalResult_ = runner_ ? runner_(*this) : exec();
}

void TFormModificaMappa::done(int result)
{
    FormClose();
    QDialog::done(result);
    modalResult_ = result;
}

void TFormModificaMappa::FormClose()
{
    const QString t = EditData->text();
    // Text that does not parse writes 0; for example, an emptied box gives 0 in either mode.
    if (realMode_ && realValue_)
        *realValue_ = mapk::ParseReal(t, decimalSeparator()).value_or(0.0);
    else if (!realMode_ && intValue_)
        *intValue_ = mapk::ParseInt(t).value_or(0);
    if (mode_)
        *mode_ = ItemIndex();
    EditData->setFocus();
}

bool TFormModificaMappa::EditDataKeyPress(QChar& key)
{
    // With a selection, the filter gets the selection's start instead of the cursor, so a minus
    // typed over a selected leading minus at position 0 is accepted.
    const int selStart = EditData->hasSelectedText() ? EditData->selectionStart() : EditData->cursorPosition();
    const auto out = mapk::FilterDataKey(key, EditData->text(), selStart, EditData->selectedText(), realMode_,
                                         decimalSeparator(), thousandsSeparator());
    if (!out)
        return false;
    key = *out;
    return true;
}

bool TFormModificaMappa::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditData && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const QString t = ke->text();
        // Multi-character texts and control characters other than backspace (8) are not filtered.
        if (t.size() != 1 || (t[0].unicode() < 32 && t[0].unicode() != 8))
            return false; // Enter, Esc, Tab, arrows keep their usual meaning
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        QChar key = t[0];
        // Returning true swallows a refused key.
        if (!EditDataKeyPress(key))
            return true;
        // A translated key (a thousands separator turned into the decimal separator) is inserted
        // here and the original is swallowed. An unchanged key falls through and reaches QLineEdit
        // as typed.
        if (key != t[0]) {
            EditData->insert(QString(key));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
