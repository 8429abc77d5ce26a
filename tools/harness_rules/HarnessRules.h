#pragma once
// The harness's plain rules: the script of user actions, the answers to the
// message boxes, the lines it writes for each box and each call to the
// protocol library. No widget here; the harness drives the windows with them.
#include "plat/Prompts.h"
#include "protovyx/Simulator.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// One token of --keys.
struct Action {
    enum class Kind {
        Key,         // a key name or combination ("Right", "Ctrl+A"): `text`
        Click,       // click:NAME[@X,Y]
        DoubleClick, // dclick:NAME[@X,Y]
        Hover,       // hover:NAME[@X,Y]: the mouse rests there, its tool tip shows
        Type,        // type:TEXT, decoded: `text`
        Wait,        // wait:MS: `ms`
        Menu,        // menu:TEXT, decoded: `text`; menu:#N: `place` N
        State,       // state:NAME: whether the widget is enabled and shown, said on stderr
    };
    Kind kind = Kind::Key;
    QString text;             // the key name, or the decoded text to type
    QString name;             // the widget's object name
    std::optional<QPoint> at; // inside the widget; its centre when empty
    int ms = 0;
    int place = 0; // menu:#N: the N-th entry, from 1
};

struct ParsedAction {
    std::optional<Action> action;
    QString error; // set when the token is not one the harness knows
};

// "click:ImageOk", "dclick:GridEmissioni@30,12", "hover:EditTempGas",
// "type:12.5", "wait:2000", "menu:Schemi%20elettrici%20CNG", "menu:#3",
// "state:ImageStop", or a key name. Whether a key name is a real key is the
// caller's to check.
ParsedAction ParseAction(const QString& token);

// The blanks of the --keys list separate tokens; inside type: a blank is
// written %20 and a percent sign %25. Every other character stands for
// itself, "%" followed by anything else included.
QString DecodeTyped(const QString& encoded);

// The entry of the open pop-up menu that a menu: action names, among the
// texts of the menu's entries in their order (separators left out): by its
// text, the "&" of a shortcut letter not counted, or by its place. The
// entry's index, or why there is none.
struct MenuChoice {
    int index = -1;
    QString error;
};
MenuChoice ChooseMenuEntry(const QStringList& entries, const Action& action);

// The buttons a box of the program can have, by the names --answers takes.
enum class Button { Ok, Yes, No, Cancel };

std::optional<Button> ButtonOfName(const QString& name);
QString NameOfButton(Button button);
// The buttons a box shows, in their order on the box.
std::vector<Button> ButtonsOf(plat::PromptButtons buttons);
// The answer number the program compares (IDOK, IDYES, ...).
int AnswerOf(Button button);
Button ButtonOfAnswer(int answer);

struct ParsedAnswers {
    std::vector<Button> buttons;
    QString error;
};
// "Yes,No,Ok" (commas or blanks between them; names in any letter case).
ParsedAnswers ParseAnswers(const QString& list);

// box<TAB>title<TAB>text<TAB>button, line breaks written \n, tabs \t and
// backslashes \\, so that one box is one line.
QString BoxLine(const plat::PromptRequest& request, Button answer);
// tooltip<TAB>widget<TAB>text (escaped as a box's text; "(none)" when no tip
// shows).
QString ToolTipLine(const QString& widget, const QString& text);
// state<TAB>widget<TAB>enabled|disabled<TAB>shown|hidden, then <TAB>text
// (escaped as a box's text) for a widget that shows one (a label, a button).
QString StateLine(const QString& widget, bool enabled, bool shown, const std::optional<QString>& text);

// The files of --open and --save: comma-separated.
QStringList SplitFiles(const QString& list);

// One line of the call log, without its line end:
// index, time ms, call, code, row or element, column, values, result,
// last status; tab-separated. Empty fields where a call has no row or
// column. See CallLogColumns().
std::string CallLine(const protovyx::CallRecord& call);
// The columns, for --help.
const char* CallLogColumns();

} // namespace harness
