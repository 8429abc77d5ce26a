/*
 * Holds the stateless rules behind the map-K grid and its dialogs. ShapeOf, DataCellOf and
 * GridCellOf give the grid shape and convert between grid and data cells for each view. The file
 * also formats and strictly parses numbers, and applies the three variation modes (set, add,
 * percent) to map-K, OBD target and reduced-zone values, each within its own limits.
 * FirstNotIncreasing checks axis order, and FormatBlock and ParseBlock turn cell blocks into tab-
 * and line-separated text and back.
 */
#include "MapKRules.h"

#include "complib/numbers/NumberText.h"

#include "plat/KeyChar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace mapk {

namespace {

constexpr long long kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr long long kMax32 = std::numeric_limits<std::int32_t>::max();

// Clamps a long long to the int32 range instead of wrapping.
std::int32_t saturate(long long v)
{
    return static_cast<std::int32_t>(v < kMin32 ? kMin32 : (v > kMax32 ? kMax32 : v));
}

QString fromChars(const char* begin, const char* end) { return QString::fromLatin1(begin, end - begin); }

} // namespace

GridShape ShapeOf(View view, int numeroRighe, int numeroColonne)
{
    // The reduced view is a fixed 4 x 4 grid with no header row or column. The other views add one
    // row and one column for the axes, so 12 x 12 data gives a 13 x 13 grid.
    if (view == View::Reduced)
        return {4, 4, 0, 0};
    return {numeroRighe + 1, numeroColonne + 1, 1, 1};
}

// Outside the reduced view, row 0 and column 0 are axis headers and give no data cell; grid row 3,
// column 2 maps to data row 2, column 1.
std::optional<Cell> DataCellOf(View view, Cell grid)
{
    if (view == View::Reduced)
        return grid;
    if (grid.row < 1 || grid.col < 1)
        return std::nullopt;
    return Cell{grid.row - 1, grid.col - 1};
}

Cell GridCellOf(View view, Cell data)
{
    if (view == View::Reduced)
        return data;
    return {data.row + 1, data.col + 1};
}

QString FormatInt(long long value)
{
    // 24 characters hold any long long with its sign, so to_chars cannot run out of room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return fromChars(buf, r.ptr);
}

QString FormatCellValue(View view, std::int32_t value)
{
    // The extended view shows the raw 32 bits as unsigned, so -1 shows as 4294967295.
    if (view == View::Extended)
        return FormatInt(static_cast<std::uint32_t>(value));
    return FormatInt(value);
}

// The units digit is dropped toward zero: 1234 shows as 1230, and -15 as -10.
QString FormatRpmAxis(std::int32_t rpm) { return FormatInt(rpm / 10 * 10); }

QString FormatTimeAxis(long double ms, QChar decimalSeparator) { return complib::FormatFixed(static_cast<double>(ms), 3, 2, decimalSeparator); }

std::optional<double> ParseReal(QStringView text, QChar decimalSeparator)
{
    // Only the decimal separator, signs and ASCII digits are accepted. The separator becomes '.'
    // for from_chars, and a leading '+' is skipped because from_chars rejects it. With ',' as the
    // separator, "+1,5" becomes "1.5" and gives 1.5.
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    std::string ascii;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == decimalSeparator)
            ascii += '.';
        else if (ch == QLatin1Char('-') || ch == QLatin1Char('+') || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
            ascii += static_cast<char>(ch.unicode());
        else
            return std::nullopt;
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto r = std::from_chars(begin, end, value, std::chars_format::fixed);
    // The whole text must be consumed, so "1.5-" fails, and non-finite results are refused.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::int32_t TruncSaturated(long double x)
{
    // NaN gives 0, out-of-range values stick at the int32 limits, and everything else truncates
    // toward zero, so -2.7 gives -2.
    if (std::isnan(x))
        return 0;
    if (x <= static_cast<long double>(kMin32))
        return static_cast<std::int32_t>(kMin32);
    if (x >= static_cast<long double>(kMax32))
        return static_cast<std::int32_t>(kMax32);
    return static_cast<std::int32_t>(std::trunc(x));
}

namespace {

long long percentOf(long long old, long long v)
{
    // Scales old by (1 + v/100), truncates, and keeps the result within ±1e15 so it fits a long
    // long. For example, old 200 with v -25 gives 150.
    const long double r = std::trunc(static_cast<long double>(old) * (1 + v * 0.01L));
    return r < -1e15L ? -1000000000000000LL : (r > 1e15L ? 1000000000000000LL : static_cast<long long>(r));
}

long long varied(std::int32_t old, std::int32_t v, int mode, bool absoluteSet)
{
    switch (mode) {
    // With absoluteSet, the set value loses its sign, so -30 sets 30 before clamping. An unknown
    // mode keeps the old value.
    case ModeSet: return absoluteSet ? std::llabs(static_cast<long long>(v)) : v;
    case ModeAdd: return static_cast<long long>(old) + v;
    case ModePercent: return percentOf(old, v);
    default: return old;
    }
}

} // namespace

std::int32_t MapKValue(long long v) { return static_cast<std::int32_t>(std::clamp<long long>(v, kMapKMin, kMapKMax)); }

std::int32_t ExtendedCellValue(std::int32_t old, std::int32_t v, int mode)
{
    return MapKValue(varied(old, v, mode, true));
}

std::int32_t TargetObdCellValue(std::int32_t old, std::int32_t v, int mode)
{
    // OBD target cells keep the sign of a set value and clamp to kTargetObdMin..kTargetObdMax.
    return static_cast<std::int32_t>(std::clamp<long long>(varied(old, v, mode, false), kTargetObdMin, kTargetObdMax));
}

// Returns the shift to apply, not the new value, limited so old plus shift stays within -50..50.
// For example, old 40 with add 20 gives 10; old 10 with set -80 gives -60; old 30 with 50 percent
// gives 15.
std::int32_t ReducedZoneShift(std::int32_t old, std::int32_t v, int mode)
{
    long long d = 0;
    switch (mode) {
    case ModeSet: d = static_cast<long long>(v) - old; break;
    case ModeAdd: d = v; break;
    case ModePercent: d = TruncSaturated(static_cast<long double>(static_cast<long long>(old) * v) * 0.01L); break;
    default: return 0;
    }
    if (old + d < -50)
        d = -50 - static_cast<long long>(old);
    if (old + d > 50)
        d = 50 - static_cast<long long>(old);
    return saturate(d);
}

// Gives the index of the first point not strictly below the next one, e.g. 1 for {1, 2, 2}.
// Strictly increasing lists and lists under two points give -1.
int FirstNotIncreasing(const std::vector<double>& points)
{
    for (std::size_t k = 1; k < points.size(); ++k)
        if (!(points[k - 1] < points[k]))
            return static_cast<int>(k - 1);
    return -1;
}

// Cells are joined with tabs and rows with CRLF, with no trailing line break; ParseBlock reads
// this text back.
QString FormatBlock(const std::vector<std::vector<QString>>& rows)
{
    QString out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0)
            out += QLatin1String("\r\n");
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0)
                out += QLatin1Char('\t');
            out += rows[r][c];
        }
    }
    return out;
}

std::optional<std::int32_t> ParseInt(QStringView text)
{
    // Only ASCII is accepted, and a digit must follow the optional sign, so "-", "+-5" and " 5"
    // all fail. Values beyond int32 fail instead of saturating, while "-2147483648" passes because
    // the magnitude is parsed as a long long.
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    char buf[24] = {};
    int n = 0;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u > 0x7f)
            return std::nullopt;
        buf[n++] = static_cast<char>(u);
    }
    const char* begin = buf;
    const char* end = buf + n;
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end || *begin < '0' || *begin > '9')
        return std::nullopt;
    long long magnitude = 0;
    const auto r = std::from_chars(begin, end, magnitude);
    if (r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    const long long value = negative ? -magnitude : magnitude;
    if (value < kMin32 || value > kMax32)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

namespace {

std::vector<QStringView> splitLines(QStringView text)
{
    std::vector<QStringView> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            lines.push_back(text.mid(start, i - start));
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.push_back(text.mid(start));
    return lines;
}

} // namespace

std::optional<PasteBlock> ParseBlock(QStringView text)
{
    const auto lines = splitLines(text);
    if (lines.empty())
        return std::nullopt;
    PasteBlock block;
    block.rows = static_cast<int>(lines.size());
    // The first line's tabs set the column count. On a shorter line, columns without a tab stay
    // empty and the leftover text goes to the last column, so with three columns "5\t6" gives 5,
    // empty, 6. Extra fields join the last cell, which then fails to parse.
    block.cols = 1 + static_cast<int>(lines.front().count(QLatin1Char('\t')));
    for (int j = 0; j < block.rows; ++j) {
        QStringView rest = lines[static_cast<std::size_t>(j)];
        std::vector<std::optional<std::int32_t>> row(static_cast<std::size_t>(block.cols));
        for (int k = 0; k < block.cols; ++k) {
            QStringView cellText;
            if (k < block.cols - 1) {
                const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
                if (tab >= 0) {
                    cellText = rest.left(tab);
                    rest = rest.mid(tab + 1);
                }
            } else {
                cellText = rest;
            }
            row[static_cast<std::size_t>(k)] = ParseInt(cellText);
        }
        block.cells.push_back(std::move(row));
    }
    return block;
}

std::optional<QChar> FilterDataKey(QChar key, const QString& text, int selStart, const QString& selected, bool real,
                                   QChar decimalSeparator, QChar thousandsSeparator)
{
    // Only ASCII digits pass; backspace always passes.
    if (key.isDigit() && key.unicode() < 128)
        return key;
    if (key == QChar(plat::kBackspace))
        return key;
    if (key == QLatin1Char('-')) {
        // A minus is allowed only at position 0, and only when the text has none or the selection
        // replaces the existing one.
        if (selStart == 0 && (!text.contains(key) || selected.contains(key)))
            return key;
        return std::nullopt;
    }
    // On a locale with ',' as the decimal separator and '.' as the group separator, a typed '.'
    // becomes ','.
    if (key == thousandsSeparator)
        key = decimalSeparator;
    if (key == decimalSeparator) {
        // The decimal separator passes only for reals, and only once in the text.
        if (real && (!text.contains(key) || selected.contains(key)))
            return key;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace mapk
