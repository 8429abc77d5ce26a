/*
 * Turns the text given to the harness into checked actions and button answers, and formats the
 * tab-separated lines it logs. ParseAction reads a token such as click:NAME@X,Y into an Action,
 * using parseTarget, wholeNumber and DecodeTyped, and ChooseMenuEntry later matches a menu Action
 * against the entries shown. The kButtons table links each Button to its --answers name and
 * platform answer number, and the button lookups read it. BoxLine, ToolTipLine and StateLine
 * escape free text into log lines, and CallLine writes a recorded call in the column order that
 * CallLogColumns describes.
 */
#include "HarnessRules.h"

#include <QRegularExpression>
#include <charconv>

namespace harness {

namespace {

// Parses the whole text as a decimal int or gives nullopt: the text must be non-empty, every
// character must be consumed and the value must fit in int. A leading '-' is accepted, so "-5"
// gives -5 and callers reject negatives themselves; "+5", " 5" and "5px" all fail.
std::optional<int> wholeNumber(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    int value = 0;
    const char* end = latin.constData() + latin.size();
    const auto [ptr, ec] = std::from_chars(latin.constData(), end, value);
    if (latin.isEmpty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// NAME or NAME@X,Y.
bool parseTarget(const QString& spec, Action& action, QString& error)
{
    // Only the first '@' splits, so "a@b@1,2" gives the name "a" and the point text "b@1,2", which
    // then fails as a point.
    const qsizetype at = spec.indexOf(QLatin1Char('@'));
    action.name = at < 0 ? spec : spec.left(at);
    if (action.name.isEmpty()) {
        error = QStringLiteral("no widget name");
        return false;
    }
    if (at < 0)
        return true;
    // Exactly two comma parts are required: "ok@10,20" sets the point (10,20), while "ok@10",
    // "ok@" and "ok@1,2,3" all report the point error.
    const QStringList xy = spec.mid(at + 1).split(QLatin1Char(','));
    const std::optional<int> x = xy.size() == 2 ? wholeNumber(xy[0]) : std::nullopt;
    const std::optional<int> y = xy.size() == 2 ? wholeNumber(xy[1]) : std::nullopt;
    if (!x || !y || *x < 0 || *y < 0) {
        error = QStringLiteral("the point is not X,Y in whole pixels");
        return false;
    }
    action.at = QPoint(*x, *y);
    return true;
}

// Newline, CR and tab become \n, \r and \t, so free text never splits a tab-separated line.
// Backslash is doubled, so a literal backslash followed by n stays distinct from an escaped
// newline.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else
            out += c;
    }
    return out;
}

void appendDecimal(std::string& out, const std::vector<std::int32_t>& values)
{
    // 16 characters cover the longest int32, "-2147483648" at 11, so to_chars always has room.
    char buffer[16];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, values[i]);
        out.append(buffer, r.ptr);
    }
}

// Keeps only the low 8 bits of each value and writes two lowercase hex digits, space-separated:
// {255, -1, 0x1A3} gives "ff ff a3".
void appendBytes(std::string& out, const std::vector<std::int32_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ' ';
        const auto b = static_cast<unsigned>(bytes[i]) & 0xFFu;
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
}

void appendNumber(std::string& out, std::int64_t value, int base = 10)
{
    // 24 characters hold any int64 in decimal (at most 20) or its hex magnitude (at most 16
    // digits).
    char buffer[24];
    // Hex is written as sign, then "0x", then the magnitude, so -26 gives "-0x1a"; decimal leaves
    // the sign to to_chars.
    if (base == 16) {
        if (value < 0) {
            out += '-';
            value = -value;
        }
        out += "0x";
    }
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    out.append(buffer, r.ptr);
}

bool isWrite(protovyx::Op op)
{
    using protovyx::Op;
    return op == Op::WriteItem || op == Op::WriteValue || op == Op::WriteElement || op == Op::WriteCell ||
           op == Op::WriteRow;
}

} // namespace

ParsedAction ParseAction(const QString& token)
{
    Action action;
    QString error;
    const auto body = [&](QLatin1String prefix) { return token.mid(prefix.size()); };
    if (token.isEmpty())
        return {std::nullopt, QStringLiteral("empty token")};
    if (token.startsWith(QLatin1String("click:"))) {
        action.kind = Action::Kind::Click;
        if (!parseTarget(body(QLatin1String("click:")), action, error))
            return {std::nullopt, error};
    } else if (token.startsWith(QLatin1String("dclick:"))) {
        action.kind = Action::Kind::DoubleClick;
        if (!parseTarget(body(QLatin1String("dclick:")), action, error))
            return {std::nullopt, error};
    } else if (token.startsWith(QLatin1String("hover:"))) {
        action.kind = Action::Kind::Hover;
        if (!parseTarget(body(QLatin1String("hover:")), action, error))
            return {std::nullopt, error};
    } else if (token.startsWith(QLatin1String("state:"))) {
        // A state target names a widget only, so a name with an '@' point is rejected rather than
        // kept whole.
        action.kind = Action::Kind::State;
        action.name = body(QLatin1String("state:"));
        if (action.name.isEmpty() || action.name.contains(QLatin1Char('@')))
            return {std::nullopt, QStringLiteral("no widget name")};
    } else if (token.startsWith(QLatin1String("type:"))) {
        action.kind = Action::Kind::Type;
        // Typed text may use %20 for a space and %25 for a percent sign; an empty result after
        // decoding is an error.
        action.text = DecodeTyped(body(QLatin1String("type:")));
        if (action.text.isEmpty())
            return {std::nullopt, QStringLiteral("nothing to type")};
    } else if (token.startsWith(QLatin1String("wait:"))) {
        action.kind = Action::Kind::Wait;
        const std::optional<int> ms = wholeNumber(body(QLatin1String("wait:")));
        if (!ms || *ms < 0)
            return {std::nullopt, QStringLiteral("the wait is not a whole number of milliseconds")};
        action.ms = *ms;
    } else if (token.startsWith(QLatin1String("menu:"))) {
        action.kind = Action::Kind::Menu;
        const QString entry = body(QLatin1String("menu:"));
        // "menu:#2" picks the second entry by place (1-based, so "#0" is an error); any other text
        // is matched against the entry labels.
        if (entry.startsWith(QLatin1Char('#'))) {
            const std::optional<int> n = wholeNumber(entry.mid(1));
            if (!n || *n < 1)
                return {std::nullopt, QStringLiteral("the entry's place is not #1, #2 ...")};
            action.place = *n;
        } else {
            action.text = DecodeTyped(entry);
            if (action.text.isEmpty())
                return {std::nullopt, QStringLiteral("no menu entry")};
        }
    } else {
        // A token with no known prefix is taken as a key, with the whole token as its text and no
        // checks here.
        action.kind = Action::Kind::Key;
        action.text = token;
    }
    return {action, {}};
}

MenuChoice ChooseMenuEntry(const QStringList& entries, const Action& action)
{
    // Every error lists the raw entries, ampersands included, to show what was there.
    const QString list = QStringLiteral(" (entries: ") + entries.join(QStringLiteral(", ")) + QLatin1Char(')');
    // A place wins over text: place 2 among three entries gives index 1, while place 4 gives an
    // error.
    if (action.place > 0) {
        if (action.place > entries.size())
            return {-1, QStringLiteral("the menu has no entry #%1").arg(action.place) + list};
        return {action.place - 1, {}};
    }
    // Strips shortcut markers before comparing, so "Save &As" reads "Save As" and "R&&D" reads
    // "R&D"; U+E000 holds each "&&" while single '&' are removed.
    auto plain = [](QString text) {
        // "&&" is an ampersand; a single "&" marks the shortcut letter.
        text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
        text.remove(QLatin1Char('&'));
        return text.replace(QChar(0xE000), QLatin1Char('&'));
    };
    int found = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (plain(entries[i]) != action.text)
            continue;
        // A label that matches twice is an error rather than a silent first pick.
        if (found >= 0)
            return {-1, QStringLiteral("more than one entry reads \"%1\"").arg(action.text) + list};
        found = i;
    }
    if (found < 0)
        return {-1, QStringLiteral("no entry reads \"%1\"").arg(action.text) + list};
    return {found, {}};
}

QString DecodeTyped(const QString& encoded)
{
    QString out;
    out.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        // The bound ensures both code characters exist, so a trailing "%" or "%2" is copied as is.
        // Only 20 and 25 are decoded, in one pass: "a%20b" gives "a b", "%41" stays, and "%2520"
        // gives "%20".
        if (encoded[i] == QLatin1Char('%') && i + 2 < encoded.size()) {
            const QStringView code = QStringView(encoded).mid(i + 1, 2);
            if (code == QLatin1String("20")) {
                out += QLatin1Char(' ');
                i += 2;
                continue;
            }
            if (code == QLatin1String("25")) {
                out += QLatin1Char('%');
                i += 2;
                continue;
            }
        }
        out += encoded[i];
    }
    return out;
}

namespace {

// Each button: its name in --answers and the answer number it gives.
struct ButtonRow {
    Button button;
    const char* name;
    int answer;
};
// Each lookup below scans this table in order, so it alone ties a Button to its name and answer
// number.
constexpr ButtonRow kButtons[] = {
    {Button::Ok, "Ok", plat::IDOK},
    {Button::Yes, "Yes", plat::IDYES},
    {Button::No, "No", plat::IDNO},
    {Button::Cancel, "Cancel", plat::IDCANCEL},
};

// A button missing from the table falls back to the Ok row.
const ButtonRow& rowOf(Button button)
{
    for (const ButtonRow& row : kButtons)
        if (row.button == button)
            return row;
    return kButtons[0];
}

} // namespace

// Matches case-insensitively, so "yes" and "YES" both give Yes.
std::optional<Button> ButtonOfName(const QString& name)
{
    for (const ButtonRow& row : kButtons)
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.button;
    return std::nullopt;
}

QString NameOfButton(Button button) { return QLatin1String(rowOf(button).name); }

// Lists the buttons a prompt shows, in order; a value outside the three cases gives Ok alone.
std::vector<Button> ButtonsOf(plat::PromptButtons buttons)
{
    switch (buttons) {
    case plat::PromptButtons::Ok:
        return {Button::Ok};
    case plat::PromptButtons::YesNo:
        return {Button::Yes, Button::No};
    case plat::PromptButtons::YesNoCancel:
        return {Button::Yes, Button::No, Button::Cancel};
    }
    return {Button::Ok};
}

int AnswerOf(Button button) { return rowOf(button).answer; }

// Any other answer number is the OK button's.
Button ButtonOfAnswer(int answer)
{
    for (const ButtonRow& row : kButtons)
        if (row.answer == answer)
            return row.button;
    return Button::Ok;
}

ParsedAnswers ParseAnswers(const QString& list)
{
    ParsedAnswers parsed;
    // Commas and whitespace in any mix separate names, so "Yes, no  Cancel" gives Yes, No, Cancel;
    // an empty list gives no buttons and no error.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString& name : list.split(separators, Qt::SkipEmptyParts)) {
        const std::optional<Button> b = ButtonOfName(name);
        // One unknown name empties the list, so a caller gets either every answer or an error,
        // never part of the list.
        if (!b) {
            parsed.error = QStringLiteral("unknown button \"%1\" (Ok, Yes, No, Cancel)").arg(name);
            parsed.buttons.clear();
            return parsed;
        }
        parsed.buttons.push_back(*b);
    }
    return parsed;
}

QString BoxLine(const plat::PromptRequest& request, Button answer)
{
    return QStringLiteral("box\t") + escaped(request.caption) + QLatin1Char('\t') + escaped(request.text) +
           QLatin1Char('\t') + NameOfButton(answer);
}

QString ToolTipLine(const QString& widget, const QString& text)
{
    // An empty tooltip is logged as "(none)" so the field is never blank; the widget name is
    // written unescaped.
    return QStringLiteral("tooltip\t") + widget + QLatin1Char('\t') +
           (text.isEmpty() ? QStringLiteral("(none)") : escaped(text));
}

QString StateLine(const QString& widget, bool enabled, bool shown, const std::optional<QString>& text)
{
    QString line = QStringLiteral("state\t") + widget +
                   (enabled ? QStringLiteral("\tenabled") : QStringLiteral("\tdisabled")) +
                   (shown ? QStringLiteral("\tshown") : QStringLiteral("\thidden"));
    // The text field is added only when given, so a state line has four or five fields.
    if (text)
        line += QLatin1Char('\t') + escaped(*text);
    return line;
}

QStringList SplitFiles(const QString& list)
{
    QStringList files;
    // " a.txt , ,b " gives "a.txt" and "b": parts are trimmed and blank ones dropped.
    for (const QString& f : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            files << f.trimmed();
    return files;
}

std::string CallLine(const protovyx::CallRecord& call)
{
    using protovyx::Op;
    std::string line;
    appendNumber(line, static_cast<std::int64_t>(call.seq));
    line += '\t';
    appendNumber(line, call.timeMs);
    line += '\t';
    line += call.name;
    line += '\t';
    // Item codes, commands and blocks in hexadecimal; the size of a firmware
    // image and the numbers of the other calls (port, time-out) in decimal.
    const bool hexCode = call.op != Op::Program && call.op != Op::Other && call.op != Op::Connect &&
                         call.op != Op::DetectEcu && call.op != Op::GetEcuInfo;
    appendNumber(line, call.code, hexCode ? 16 : 10);
    line += '\t';
    // A negative row or column leaves its field empty, but the tab is still written so later
    // columns stay in place.
    if (call.row >= 0)
        appendNumber(line, call.row);
    line += '\t';
    if (call.column >= 0)
        appendNumber(line, call.column);
    line += '\t';
    // For a firmware download only the first output value, its result code, is written.
    if (call.op == Op::Program) {
        if (!call.out.empty())
            appendNumber(line, call.out.front());
    } else if (call.op == Op::SendCommand) {
        appendBytes(line, call.in);
        line += " / ";
        appendBytes(line, call.out);
    } else if (call.op == Op::ReadBlock) {
        appendBytes(line, call.out);
    } else if (isWrite(call.op)) {
        appendDecimal(line, call.in);
    } else {
        // Other calls show the values read, or their input values when they produced none.
        appendDecimal(line, call.out.empty() ? call.in : call.out);
    }
    line += '\t';
    line += call.result ? "ok" : "fail";
    line += '\t';
    appendNumber(line, call.status);
    return line;
}

// Describes the columns CallLine writes, in the same order; a change to either needs the other.
const char* CallLogColumns()
{
    return "index, time ms, call, code (item code, command or block in hex; for\n"
           "a firmware download the image size in bytes), row or element, column,\n"
           "values (written values for writes, values read for reads, decimal and\n"
           "comma-separated; SendCommand: the bytes sent / the reply, ReadBlock:\n"
           "the bytes read, in hex; a firmware download: its result code), result\n"
           "(ok/fail), last status; tab-separated, empty where a call has none";
}

} // namespace harness
