#pragma once
// The limits of a numeric editor and what it shows of a value: the one rule
// by which TNumericEdit clamps and rounds, and by which the windows show a
// value the ECU holds. Plain functions (QtCore only), so that they are tried
// without a window.
#include <QString>

namespace complib {

// An editor's limits as TNumericEdit keeps them.
struct TEditorLimits {
    double min = 0;
    double max = 0;
    double precision = 0;  // 0: no rounding
    bool disabled = false; // DisableLimit
    bool readOnly = false; // an editor that only shows its value
    // The limits hold: not turned off, not both 0, and the editor takes
    // typing (a read-only editor shows whatever it is given).
    bool Active() const { return !disabled && !readOnly && !(min == 0 && max == 0); }
};

// v rounded to a multiple of p (0: unchanged); half-way goes to the upper
// multiple, also for negative values.
double RoundToPrecision(double v, double p);

// What the editor shows for x: the violated limit, unrounded, when x lies
// outside active limits; otherwise x rounded to the precision.
double ShownValue(double x, const TEditorLimits& limits);

// Whether an editor cannot show a value the ECU holds: it lies outside the
// active limits by more than half a step, and the editor shows the nearest
// value it can hold instead (ShownValue).
bool HeldOutsideLimits(double held, const TEditorLimits& limits);

// The hint of an editor that cannot show the value the ECU holds: text with
// %1 replaced by the value (rounded to the precision, in the user's format)
// and, when there is one, a blank and its unit; a text without %1 gets the
// value after it.
QString HeldValueHint(const QString& text, double held, double precision, const QString& unit);

// The hint's texts by number: an editor that Enter writes, and one of a
// dialog that OK writes (the cell-centre dialogs).
// "La centralina contiene %1, un valore fuori dai limiti di questo campo: ... INVIO lo scrive ..."
inline constexpr int kTextHeldOutsideLimitsEnter = 710;
// "La centralina contiene %1, un valore fuori dai limiti di questo campo: ... OK lo scrive ..."
inline constexpr int kTextHeldOutsideLimitsOk = 711;

} // namespace complib
