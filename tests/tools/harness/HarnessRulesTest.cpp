/*
 * Tests the harness rules by calling them directly with fixed inputs and comparing against literal
 * expected values. The rules covered are action tokens parsed into actions or refused with a
 * reason, menu entries chosen by text or place, answer names mapped to buttons and answer codes,
 * and records formatted as single tab-separated lines. No state passes between tests. The one
 * helper, call, builds call records whose sequence and time are fixed, so each expected call line
 * starts the same way.
 */
#include "tools/harness_rules/HarnessRules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using harness::Action;
using Kind = harness::Action::Kind;

// One token and the action it must parse into; which fields matter depends on kind.
struct TokenCase {
    const char* token;
    Kind kind;
    const char* name; // widget name, or the key / text
    // x of -1 means the token carries no "@x,y", and the parsed action must then have no position.
    int x = -1, y = -1;
    // Holds the wait's milliseconds, or the place N of "menu:#N"; 0 for a menu case means it names
    // its entry by text.
    int ms = 0;
};

// Lets gtest print just the token in failure messages instead of the struct's raw bytes; found by
// argument-dependent lookup since it shares TokenCase's namespace.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.token; }

class Tokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokens, ParseIntoTheirAction)
{
    const TokenCase& c = GetParam();
    const harness::ParsedAction parsed = harness::ParseAction(QString::fromUtf8(c.token));
    ASSERT_TRUE(parsed.action) << qPrintable(parsed.error);
    const Action& a = *parsed.action;
    EXPECT_EQ(a.kind, c.kind);
    // Named kinds check name and optional position, wait checks ms, a menu by place checks place,
    // and the rest (type, key, menu by text) check text.
    if (c.kind == Kind::Click || c.kind == Kind::DoubleClick || c.kind == Kind::Hover || c.kind == Kind::State) {
        EXPECT_EQ(a.name, QString::fromUtf8(c.name));
        // A position is expected exactly when the case's x is at least 0, so "click:DrawGridK@0,0"
        // expects (0,0), showing that 0 is a valid coordinate.
        EXPECT_EQ(a.at.has_value(), c.x >= 0);
        if (a.at) {
            EXPECT_EQ(*a.at, QPoint(c.x, c.y));
        }
    } else if (c.kind == Kind::Wait) {
        EXPECT_EQ(a.ms, c.ms);
    } else if (c.kind == Kind::Menu && c.ms > 0) {
        EXPECT_EQ(a.place, c.ms);
    } else {
        EXPECT_EQ(a.text, QString::fromUtf8(c.name));
    }
}

// Escapes are decoded once: "type:%2520" expects "%20" and "type:100%25" expects "100%", while
// "type:50%" and "type:%41%2" expect their text unchanged. A token with no prefix, such as
// "Ctrl+A", parses as a key.
INSTANTIATE_TEST_SUITE_P(
    Harness, Tokens,
    ::testing::Values(TokenCase{"click:ImageProgramma", Kind::Click, "ImageProgramma"},
                      TokenCase{"click:DrawGridK@0,0", Kind::Click, "DrawGridK", 0, 0},
                      TokenCase{"dclick:DrawGridEmissioni@10,40", Kind::DoubleClick, "DrawGridEmissioni", 10, 40},
                      TokenCase{"dclick:LabelTitle", Kind::DoubleClick, "LabelTitle"},
                      TokenCase{"hover:EditTempRiduttore", Kind::Hover, "EditTempRiduttore"},
                      TokenCase{"hover:DrawGridK@5,7", Kind::Hover, "DrawGridK", 5, 7},
                      TokenCase{"state:ShapeAcquisisciOn", Kind::State, "ShapeAcquisisciOn"},
                      TokenCase{"type:MappaK0_0", Kind::Type, "MappaK0_0"}, TokenCase{"type:12.5", Kind::Type, "12.5"},
                      TokenCase{"type:Golf%201.6", Kind::Type, "Golf 1.6"},
                      TokenCase{"type:100%25", Kind::Type, "100%"}, TokenCase{"type:%2520", Kind::Type, "%20"},
                      TokenCase{"type:50%", Kind::Type, "50%"}, TokenCase{"type:%41%2", Kind::Type, "%41%2"},
                      TokenCase{"wait:2000", Kind::Wait, "", -1, -1, 2000},
                      TokenCase{"wait:0", Kind::Wait, "", -1, -1, 0},
                      TokenCase{"menu:Schemi%20elettrici%20CNG", Kind::Menu, "Schemi elettrici CNG"},
                      TokenCase{"menu:#3", Kind::Menu, "", -1, -1, 3}, TokenCase{"Ctrl+A", Kind::Key, "Ctrl+A"},
                      TokenCase{"Return", Kind::Key, "Return"}),
    [](const ::testing::TestParamInfo<TokenCase>& info) {
        // Turns each non-alphanumeric character into '_' and appends the index so names stay
        // unique, as gtest requires; "type:12.5", the ninth case, becomes "type_12_5_8".
        std::string name;
        for (const char* p = info.param.token; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name + "_" + std::to_string(info.index);
    });

TEST(HarnessTokens, MalformedOnesSayWhy)
{
    // Covers empty names, one or three coordinates, non-numeric or negative coordinates, a
    // position on state, a negative or suffixed wait, menu places of 0, negative or non-numeric,
    // and the empty token.
    for (const char* token : {"click:", "click:@1,2", "click:Grid@1", "click:Grid@x,2", "click:Grid@-1,2",
                              "dclick:Grid@1,2,3", "hover:", "hover:Grid@1", "state:", "state:Grid@1,2",
                              "type:", "wait:", "wait:-5", "wait:1s", "menu:", "menu:#0", "menu:#-1", "menu:#a", ""}) {
        const harness::ParsedAction parsed = harness::ParseAction(QString::fromUtf8(token));
        EXPECT_FALSE(parsed.action) << token;
        // A refusal must both withhold the action and give a non-empty reason.
        EXPECT_FALSE(parsed.error.isEmpty()) << token;
    }
}

TEST(HarnessMenu, AnEntryByItsTextOrItsPlace)
{
    // Holds a mnemonic "&", a literal "&&" and a duplicated "Twice", so matching must handle each.
    const QStringList entries{QStringLiteral("&Electrical CNG"), QStringLiteral("Electrical LPG"),
                              QStringLiteral("Save && quit"), QStringLiteral("Twice"), QStringLiteral("Twice")};
    struct Case {
        const char* token;
        int index;              // -1: refused
        const char* error = ""; // within a refusal's error
    } cases[] = {
        {"menu:Electrical%20CNG", 0},
        {"menu:Electrical%20LPG", 1},
        {"menu:Save%20&%20quit", 2},
        {"menu:#1", 0},
        {"menu:#5", 4},
        {"menu:#6", -1, "no entry #6"},
        {"menu:electrical%20cng", -1, "no entry reads"},
        {"menu:Twice", -1, "more than one entry"},
        {"menu:Electrical", -1, "no entry reads"},
    };
    // "Electrical%20CNG" picks "&Electrical CNG", so the mnemonic marker is ignored, and
    // "Save%20&%20quit" picks "Save && quit". "#1" gives index 0, so places count from 1, and "#6"
    // is past the five entries. Matching is case-sensitive and on the whole text, so "Electrical"
    // alone is refused.
    for (const Case& c : cases) {
        const harness::ParsedAction parsed = harness::ParseAction(QString::fromUtf8(c.token));
        // ASSERT stops the whole test at the first token that fails to parse, since the choice
        // below needs an action.
        ASSERT_TRUE(parsed.action) << c.token;
        const harness::MenuChoice choice = harness::ChooseMenuEntry(entries, *parsed.action);
        EXPECT_EQ(choice.index, c.index) << c.token;
        if (c.index >= 0) {
            // A choice that succeeds reports no error.
            EXPECT_TRUE(choice.error.isEmpty()) << c.token << ": " << qPrintable(choice.error);
        } else {
            EXPECT_TRUE(choice.error.contains(QString::fromUtf8(c.error)))
                << c.token << ": " << qPrintable(choice.error);
            // A refusal names the entries there are.
            EXPECT_TRUE(choice.error.contains(QStringLiteral("Electrical LPG"))) << c.token;
        }
    }
}

TEST(HarnessAnswers, NamesInAnyCaseAndTheirAnswerNumbers)
{
    // Names match in any case and may be separated by commas or by runs of spaces.
    const harness::ParsedAnswers parsed = harness::ParseAnswers(QStringLiteral("yes,No  CANCEL,ok"));
    ASSERT_TRUE(parsed.error.isEmpty());
    const std::vector<harness::Button> expected{harness::Button::Yes, harness::Button::No, harness::Button::Cancel,
                                                harness::Button::Ok};
    EXPECT_EQ(parsed.buttons, expected);
    EXPECT_EQ(harness::AnswerOf(harness::Button::Yes), plat::IDYES);
    EXPECT_EQ(harness::AnswerOf(harness::Button::No), plat::IDNO);
    EXPECT_EQ(harness::AnswerOf(harness::Button::Cancel), plat::IDCANCEL);
    EXPECT_EQ(harness::AnswerOf(harness::Button::Ok), plat::IDOK);
    // Every button must round-trip through its answer code.
    for (harness::Button b : expected)
        EXPECT_EQ(harness::ButtonOfAnswer(harness::AnswerOf(b)), b);

    // One unknown name rejects the whole list rather than dropping just that name.
    const harness::ParsedAnswers bad = harness::ParseAnswers(QStringLiteral("Yes,Maybe"));
    EXPECT_TRUE(bad.buttons.empty());
    EXPECT_TRUE(bad.error.contains(QLatin1String("Maybe")));
    // An empty string yields no buttons; its error is not checked here.
    EXPECT_TRUE(harness::ParseAnswers(QString()).buttons.empty());
}

TEST(HarnessAnswers, ABoxOffersOnlyItsOwnButtons)
{
    using B = harness::Button;
    // Buttons come in Yes, No, Cancel order, one list per kind of box.
    EXPECT_EQ(harness::ButtonsOf(plat::PromptButtons::Ok), std::vector<B>{B::Ok});
    EXPECT_EQ(harness::ButtonsOf(plat::PromptButtons::YesNo), (std::vector<B>{B::Yes, B::No}));
    EXPECT_EQ(harness::ButtonsOf(plat::PromptButtons::YesNoCancel), (std::vector<B>{B::Yes, B::No, B::Cancel}));
}

TEST(HarnessBoxLine, OneLinePerBoxWhateverItsText)
{
    const plat::PromptRequest box{QStringLiteral("Quorin Zelkon"),
                                  QStringLiteral("Impossibile connettersi.\nControllare\til\\collegamento.\r\n"),
                                  plat::PromptIcon::Error, plat::PromptButtons::Ok};
    // Fields are "box", title, text and chosen button; newline, tab, carriage return and backslash
    // in the text become "\n", "\t", "\r" and "\\", so the record stays one line with tabs only
    // between fields.
    EXPECT_EQ(harness::BoxLine(box, harness::Button::Ok),
              QStringLiteral("box\tQuorin Zelkon\tImpossibile connettersi.\\nControllare\\til\\\\collegamento.\\r\\n\tOk"));
}

TEST(HarnessToolTipLine, OneLinePerTipAndNoneSaid)
{
    EXPECT_EQ(harness::ToolTipLine(QStringLiteral("EditTempRiduttore"), QStringLiteral("Holds 0 \u00b0C.\nEnter")),
              QStringLiteral("tooltip\tEditTempRiduttore\tHolds 0 \u00b0C.\\nEnter"));
    // A null tip prints "(none)" in place of the text.
    EXPECT_EQ(harness::ToolTipLine(QStringLiteral("EditRitMin"), QString()),
              QStringLiteral("tooltip\tEditRitMin\t(none)"));
}

TEST(HarnessStateLine, EnabledShownAndTheTextShown)
{
    // With no text (nullopt) the fifth field is left out entirely, not written empty.
    EXPECT_EQ(harness::StateLine(QStringLiteral("ImageStop"), false, true, std::nullopt),
              QStringLiteral("state\tImageStop\tdisabled\tshown"));
    EXPECT_EQ(harness::StateLine(QStringLiteral("LabelRunStop"), true, false, QStringLiteral("RUN\n")),
              QStringLiteral("state\tLabelRunStop\tenabled\thidden\tRUN\\n"));
}

TEST(HarnessFiles, CommaSeparatedWithoutEmptyEntries)
{
    // Splits on commas, trims the spaces around each name but keeps inner ones ("b dir/c.zp4"),
    // and drops empty entries.
    EXPECT_EQ(harness::SplitFiles(QStringLiteral("a.zc4, b dir/c.zp4,,")),
              (QStringList{QStringLiteral("a.zc4"), QStringLiteral("b dir/c.zp4")}));
    EXPECT_TRUE(harness::SplitFiles(QString()).isEmpty());
}

protovyx::CallRecord call(protovyx::Op op, const char* name, std::int32_t code, std::int32_t row,
                          std::int32_t column, std::vector<std::int32_t> in, std::vector<std::int32_t> out,
                          bool result = true, std::int32_t status = 0)
{
    // Fixed sequence 12 and time 3456 make each expected line begin "12\t3456".
    protovyx::CallRecord r;
    r.seq = 12;
    r.timeMs = 3456;
    r.op = op;
    r.name = name;
    r.code = code;
    r.row = row;
    r.column = column;
    r.in = std::move(in);
    r.out = std::move(out);
    r.result = result;
    r.status = status;
    return r;
}

TEST(HarnessCallLine, TheValuesOfEachKindOfCall)
{
    using protovyx::Op;
    struct Case {
        protovyx::CallRecord record;
        const char* line;
    };
    // Fields: sequence, time, name, code, row, column (empty when -1), values, ok or fail, status.
    // Codes show in hexadecimal for reads, writes and byte calls ("0x1" unpadded), but in decimal
    // for Program, Other and GetEcuInfo.
    const Case cases[] = {
        // Reads show what came back, writes what was sent.
        {call(Op::ReadItem, "ReadItem", 0x2303, -1, -1, {}, {1044, 1}), "12\t3456\tReadItem\t0x2303\t\t\t1044,1\tok\t0"},
        {call(Op::WriteElement, "WriteElement", 0x678, 4, -1, {-108}, {}),
         "12\t3456\tWriteElement\t0x678\t4\t\t-108\tok\t0"},
        {call(Op::WriteCell, "WriteCell", 0xc154, 3, 7, {200}, {}, false, 16),
         "12\t3456\tWriteCell\t0xc154\t3\t7\t200\tfail\t16"},
        {call(Op::WriteRow, "WriteRow", 0xc154, 0, -1, {1, 2, 3}, {}), "12\t3456\tWriteRow\t0xc154\t0\t\t1,2,3\tok\t0"},
        // A failed read has nothing to show.
        {call(Op::ReadRow, "ReadRow", 0xc154, 2, -1, {}, {}, false, 1), "12\t3456\tReadRow\t0xc154\t2\t\t\tfail\t1"},
        // Byte buffers in hexadecimal: the bytes sent, then the reply.
        {call(Op::SendCommand, "SendCommand", 0x14, 1, 8, {0}, {0x0c, 0xff, 0x7}),
         "12\t3456\tSendCommand\t0x14\t1\t8\t00 / 0c ff 07\tok\t0"},
        {call(Op::ReadBlock, "ReadBlock", 1, 3, -1, {}, {0xae, 0x06, 0x18}),
         "12\t3456\tReadBlock\t0x1\t3\t\tae 06 18\tok\t0"},
        // A firmware download: the image's size and the result code.
        {call(Op::Program, "ProgramFirmwareImage", 10100, -1, -1, {2, 0, 1}, {-4}, false, 1),
         "12\t3456\tProgramFirmwareImage\t10100\t\t\t-4\tfail\t1"},
        // The other calls' numbers are ports, times and indexes.
        {call(Op::Other, "SetTimeout", 1200, -1, -1, {}, {}), "12\t3456\tSetTimeout\t1200\t\t\t\tok\t0"},
        {call(Op::GetEcuInfo, "GetEcuInfo", 0, -1, -1, {}, {5, 30, 4, 30, 0}),
         "12\t3456\tGetEcuInfo\t0\t\t\t5,30,4,30,0\tok\t0"},
    };
    // Streaming the name makes a failure say which call's line differed.
    for (const Case& c : cases)
        EXPECT_EQ(harness::CallLine(c.record), c.line) << c.record.name;
}

} // namespace
