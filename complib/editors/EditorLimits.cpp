#include "EditorLimits.h"

#include "complib/numbers/NumberText.h"

#include <algorithm>
#include <cmath>

namespace complib {

double RoundToPrecision(double v, double p)
{
    if (p == 0)
        return v;
    const double lower = p * std::floor(v / p);
    const double upper = p * std::ceil(v / p);
    // Half-way goes to the upper multiple. Decimal halves such as 0.35 are not
    // exact in binary, so distances that differ by less than a billionth of
    // the step count as equal.
    const double tolerance = std::fabs(p) * 1e-9;
    if (v - lower < (upper - v) - tolerance)
        return lower;
    return upper;
}

double ShownValue(double x, const TEditorLimits& limits)
{
    if (limits.Active() && x < limits.min)
        return limits.min;
    if (limits.Active() && x > limits.max)
        return limits.max;
    return RoundToPrecision(x, limits.precision);
}

THeldView ViewOfHeld(double held, const TEditorLimits& limits)
{
    // A value within half a step of a limit shows as that limit, as any value
    // shows as its nearest step; what the ECU holds differs only beyond that
    // (and beyond the noise of the sums that made the limits).
    const double rounded = RoundToPrecision(held, limits.precision);
    const double slack = 1e-9 * std::max({1.0, std::fabs(limits.min), std::fabs(limits.max)});
    const bool outside = rounded < limits.min - slack || rounded > limits.max + slack;
    return {ShownValue(held, limits), limits.Active() && outside};
}

QString HeldValueHint(const QString& text, double held, double precision, const QString& unit)
{
    QString value = FormatGeneral(RoundToPrecision(held, precision));
    if (!unit.isEmpty())
        value += QLatin1Char(' ') + unit;
    // Without a text of its own the hint is the value alone.
    return text.isEmpty() ? value : QString(text).replace(QLatin1String("%1"), value);
}

} // namespace complib
