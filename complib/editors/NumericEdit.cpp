/*
 * Implements a line edit that takes only numbers within its limits and precision, commits on Enter
 * and walks a focus chain. keyPressEvent filters typed characters through acceptCharacter, commits
 * through commitEnter and hands caret, Delete and clipboard keys to QLineEdit. lastValue_ is the
 * committed value shared by the getters, the setters, Esc and leave. inside_ spans from
 * focusInEvent to leave, so focus going to another window or a popup does not count as leaving.
 * Each signal emission is followed by a QPointer check, as a handler may destroy the box.
 */
#include "NumericEdit.h"

#include "complib/numbers/NumberText.h"

#include "plat/KeyChar.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>

#include <climits>
#include <cmath>

namespace {

// LastValue or a limit as an int, truncated toward zero; values beyond the
// int range stop at its ends.
int truncToInt(double v)
{
    // NaN fails both comparisons below, so it is caught first; converting it to int would be
    // undefined.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(std::trunc(v));
}

bool isEditingShortcut(const QKeyEvent* e)
{
    for (auto k : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::SelectAll,
                   QKeySequence::Undo, QKeySequence::Redo})
        if (e->matches(k))
            return true;
    return false;
}

} // namespace

TNumericEdit::TNumericEdit(QWidget* parent) : TDecoratedEditor(parent, Qt::AlignLeft | Qt::AlignTop)
{
    setText(QStringLiteral("0"));
}

TNumericEdit::~TNumericEdit() = default;

double TNumericEdit::GetLimit(int index) const
{
    switch (index) {
    case 1:
        return max_;
    case 2:
        return min_;
    default:
        return 0;
    }
}

void TNumericEdit::SetLimit(int index, double value)
{
    // A limit is taken only while min stays at or below max: with both at 0, SetLimit(2, 5)
    // changes nothing, so a positive MinValue needs MaxValue set first.
    if (index == 1 && value >= min_)
        max_ = value;
    else if (index == 2 && value <= max_)
        min_ = value;
}

QWidget* TNumericEdit::FindNextControl() const
{
    return complib::FindChainControl(this, true);
}

QWidget* TNumericEdit::FindPrevControl() const
{
    return complib::FindChainControl(this, false);
}

complib::TEditorLimits TNumericEdit::Limits() const
{
    return {.min = min_, .max = max_, .precision = precision_, .disabled = disableLimit_, .readOnly = isReadOnly()};
}

bool TNumericEdit::limitsActive() const { return Limits().Active(); }

void TNumericEdit::showText(const QString& t)
{
    // Setting the same text again would lose the selection.
    if (text() != t)
        setText(t);
}

double TNumericEdit::GetAsFloat() const
{
    double v = 0;
    // Text that does not parse, such as an empty box or pasted letters, returns lastValue_ as it
    // is, neither clamped nor rounded.
    if (!complib::ParseNumber(text(), &v))
        return lastValue_;
    if (limitsActive()) {
        if (v > max_)
            v = max_;
        else if (v < min_)
            v = min_;
    }
    return complib::RoundToPrecision(v, precision_);
}

void TNumericEdit::SetAsFloat(double x)
{
    // Nothing in the box may stand for a number that is not one.
    if (!std::isfinite(x))
        return;
    const double shown = complib::ShownValue(x, Limits());
    showText(complib::FormatGeneral(shown));
    lastValue_ = shown;
}

int TNumericEdit::GetAsInteger()
{
    int n = 0;
    if (!complib::ParseInteger(text(), &n))
        n = truncToInt(lastValue_);
    // Unlike limitsActive, the correction needs both limits non-zero: with min 0 and max 100 a
    // typed 150 is returned and stays shown.
    if (!disableLimit_ && !isReadOnly() && min_ != 0 && max_ != 0) {
        if (n > max_)
            SetAsInteger(truncToInt(max_));
        else if (n < min_)
            SetAsInteger(truncToInt(min_));
    }
    return n;
}

void TNumericEdit::SetAsInteger(int n)
{
    if (limitsActive() && (n < min_ || n > max_)) {
        // The limit may have a fraction, so it is shown in general format: min 0.5 and n 0 show
        // 0.5 and make it lastValue_.
        const double limit = n < min_ ? min_ : max_;
        showText(complib::FormatGeneral(limit));
        lastValue_ = limit;
        return;
    }
    showText(complib::FormatInteger(n));
    lastValue_ = n;
}

bool TNumericEdit::ShowHeld(double held, bool whole, const QString& hintText, const QString& unit)
{
    // A whole editor holds the integer part: that is what is judged and named.
    if (whole) {
        // Truncating held itself makes the limits check and the hint use the integer part too:
        // 12.9 is judged and named as 12.
        held = std::trunc(held);
        SetAsInteger(truncToInt(held));
    } else {
        SetAsFloat(held);
    }
    const bool differs = complib::HeldOutsideLimits(held, Limits());
    SetDifferingHint(differs ? complib::HeldValueHint(hintText, held, precision_, unit) : QString());
    return differs;
}

bool TNumericEdit::acceptCharacter(QChar c) const
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    const QString selected = selectedText();
    if (c == complib::DecimalSeparator()) {
        // The separator is allowed when Precision is 0 (no rounding) or fractional such as 0.01; a
        // whole precision such as 1 forbids it.
        const bool fractional = precision_ == 0 || precision_ != std::trunc(precision_);
        // A second separator is refused unless the selection holds the existing one, which the
        // typed character replaces.
        return fractional && (!text().contains(c) || selected.contains(c));
    }
    if (c == QLatin1Char('-')) {
        const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
        // Negatives are allowed with limits disabled, a negative minimum, or both limits 0, as
        // when none are set.
        const bool negativeAllowed = disableLimit_ || min_ < 0 || (min_ == 0 && max_ == 0);
        return caret == 0 && negativeAllowed && (!text().contains(c) || selected.contains(c));
    }
    return false;
}

void TNumericEdit::commitEnter()
{
    const double v = GetAsFloat();
    showText(complib::FormatGeneral(v));
    lastValue_ = v;
    QPointer<TNumericEdit> self(this);
    emit keyPressed(QChar(plat::kEnter));
    if (!self)
        return;
    if (QWidget* next = FindNextControl())
        next->setFocus(Qt::OtherFocusReason);
    else
        selectAll();
}

void TNumericEdit::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        SetAsFloat(lastValue_);
        selectAll();
        e->ignore(); // the key goes on to the window
        return;
    case Qt::Key_Up:
        if (QWidget* prev = FindPrevControl())
            prev->setFocus(Qt::OtherFocusReason);
        e->accept();
        return;
    case Qt::Key_Down:
        if (QWidget* next = FindNextControl())
            next->setFocus(Qt::OtherFocusReason);
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        commitEnter();
        return;
    case Qt::Key_Backspace: {
        QPointer<TNumericEdit> self(this);
        emit keyPressed(QChar(plat::kBackspace));
        if (self)
            QLineEdit::keyPressEvent(e);
        return;
    }
    default:
        break;
    }

    const QString t = e->text();
    if (t.isEmpty() || isEditingShortcut(e) || e->key() == Qt::Key_Delete) {
        // Not a character: caret movement, Delete, the clipboard keys.
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
    // The key stays accepted even when nothing is inserted, so a refused character does not reach
    // the window.
    if (t.size() != 1 || !t.at(0).isPrint())
        return;
    QChar c = t.at(0);
    // Either separator key enters the decimal separator.
    if (c == complib::ThousandSeparator())
        c = complib::DecimalSeparator();
    if (!acceptCharacter(c))
        return;
    QPointer<TNumericEdit> self(this);
    emit keyPressed(c);
    if (self && !isReadOnly())
        insert(QString(c));
}

void TNumericEdit::focusInEvent(QFocusEvent* e)
{
    if (inside_) {
        // Back from another window or a popup: the user never left the box.
        QLineEdit::focusInEvent(e);
        return;
    }
    inside_ = true;
    double v = 0;
    // The text as it stands becomes lastValue_ when it parses; SetAsFloat then reshows it as the
    // limits and precision allow.
    if (complib::ParseNumber(text(), &v))
        lastValue_ = v;
    SetAsFloat(lastValue_);
    QLineEdit::focusInEvent(e);
    // Chain moves use OtherFocusReason, and entering that way selects all so that typing replaces
    // the value.
    if (e->reason() == Qt::OtherFocusReason)
        selectAll();
    emit entered();
}

void TNumericEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Another window becoming active, or a popup opening, is not leaving.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    leave();
}

void TNumericEdit::leave()
{
    if (!inside_)
        return;
    inside_ = false;
    // With Validation on, leaving without Enter discards the typing and reshows lastValue_; with
    // it off the text is committed as GetAsFloat reads it.
    if (validation_) {
        SetAsFloat(lastValue_);
    } else {
        lastValue_ = GetAsFloat();
        showText(complib::FormatGeneral(lastValue_));
    }
    emit exited();
}
