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

bool HeldOutsideLimits(double held, const TEditorLimits& limits)
{
    // Within half a step beyond a limit a value shows as that limit, as any
    // value shows as its nearest step; and a limit need not be a multiple of
    // the step (the top of a time item): what the ECU holds differs only
    // beyond that, and beyond the noise of the sums that made the limits.
    const double slack =
        std::fabs(limits.precision) / 2 + 1e-9 * std::max({1.0, std::fabs(limits.min), std::fabs(limits.max)});
    return limits.Active() && (held < limits.min - slack || held > limits.max + slack);
}

QString HeldValueHint(const QString& text, double held, double precision, const QString& unit)
{
    QString value = FormatGeneral(RoundToPrecision(held, precision));
    if (!unit.isEmpty())
        value += QLatin1Char(' ') + unit;
    // A text without its place for the value (none at all, or one of a
    // language library that lacks it) still names the value, after it.
    if (!text.contains(QLatin1String("%1")))
        return text.isEmpty() ? value : text + QLatin1Char(' ') + value;
    return QString(text).replace(QLatin1String("%1"), value);
}

} // namespace complib
