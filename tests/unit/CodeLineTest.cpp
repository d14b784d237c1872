// The code-list model: reading and printing a line, the register words, and
// the line groups whose writer and recogniser share one definition.
#include <gtest/gtest.h>

#include "base/CodeLine.h"
#include "base/LineGroups.h"

using namespace velloc;

// Each case gives a text and what ParseLine must make of it. The tag text is at most the first
// three characters, and the fourth character is dropped unread, so "HEADER_END" gives "HEA" and
// "ER_END". A name outside the tag list, or one in another case, gets Tag::Unknown but keeps its
// tag text and operand. A text under three characters is all tag text with an empty operand.
TEST(CodeLine, ParseSplitsTagAndOperand) {
    struct Case {
        const char* text;
        Tag tag;
        const char* tagText;
        const char* operand;
    } cases[] = {
        {"exp:%cnt% 1 + ", Tag::exp, "exp", "%cnt% 1 + "}, // trailing blank kept
        {"cmd:system.mes:1", Tag::cmd, "cmd", "system.mes:1"},
        {"str:a:b, c", Tag::str, "str", "a:b, c"},
        {"arg", Tag::arg, "arg", ""},
        {"arg:", Tag::arg, "arg", ""},
        {"argX0", Tag::arg, "arg", "0"}, // the separator is not looked at
        {"ar", Tag::Unknown, "ar", ""},
        {"", Tag::Unknown, "", ""},
        {"HEADER_END", Tag::Unknown, "HEA", "ER_END"},
        {"EXP:1", Tag::Unknown, "EXP", "1"}, // tags are case-sensitive
        {"tgt:3:exp:1 ", Tag::Unknown, "tgt", "3:exp:1 "},
    };
    for (const Case& c : cases) {
        CodeLine l = ParseLine(c.text);
        EXPECT_EQ(l.tag, c.tag) << c.text;
        EXPECT_EQ(l.tagText, c.tagText) << c.text;
        EXPECT_EQ(l.operand, c.operand) << c.text;
    }
}

// Tag values are used as indexes into kTagNames, so the enum and the name table must stay in the
// same order. The operands cover the empty one, blanks at the end, colons, commas and non-ASCII
// bytes, and none of these may change the tag or the operand on the way back.
TEST(CodeLine, EveryTagPrintsAndParsesBack) {
    for (size_t i = 0; i < std::size(kTagNames); ++i) {
        Tag tag = static_cast<Tag>(i);
        for (const char* operand : {"", "0", "a b ", "\x95\x5c:x,y"}) {
            std::string text = PrintLine(tag, operand);
            EXPECT_EQ(text, std::string(kTagNames[i]) + ":" + operand);
            CodeLine l = ParseLine(text);
            EXPECT_EQ(l.tag, tag) << text;
            EXPECT_EQ(l.operand, operand) << text;
        }
    }
}

// Every register word is five characters and maps back to its register. FindRegister accepts only
// the exact word, so another case, a missing or extra character, or a prefix such as "#1:" gives
// Register::None.
TEST(CodeLine, RegisterWords) {
    for (Register r : {Register::Sys, Register::Obj, Register::Mct, Register::Cnt, Register::Lst,
                       Register::Prt, Register::Ary}) {
        std::string_view word = RegisterWord(r);
        EXPECT_EQ(word.size(), 5u);
        EXPECT_EQ(FindRegister(word), r) << word;
    }
    EXPECT_EQ(RegisterWord(Register::Sys), "%sys%");
    EXPECT_EQ(RegisterWord(Register::Ary), "%ary%");
    for (const char* word : {"%SYS%", "%sys", "%sys% ", "#1:%lst%", "%abc%", "", "sys"})
        EXPECT_EQ(FindRegister(word), Register::None) << word;
}

// Only the exact lower-case words are keywords; any other operand, numeric or not, reads as a push
// or a line jump. SplitFields keeps empty fields, including the one after a final comma, and an
// empty text is one empty field, so JoinFields restores the text exactly.
TEST(CodeLine, OperandWords) {
    EXPECT_EQ(ReadArgForm("0"), ArgForm::Push);
    EXPECT_EQ(ReadArgForm("anything"), ArgForm::Push);
    EXPECT_EQ(ReadArgForm("null"), ArgForm::Null);
    EXPECT_EQ(ReadArgForm("return"), ArgForm::Return);
    EXPECT_EQ(ReadArgForm("Return"), ArgForm::Push);
    EXPECT_EQ(ReadJumpForm("12"), JumpForm::Line);
    EXPECT_EQ(ReadJumpForm("x"), JumpForm::Line);
    EXPECT_EQ(ReadJumpForm("return"), JumpForm::Return);
    EXPECT_EQ(ReadJumpForm("mreturn"), JumpForm::MReturn);
    EXPECT_EQ(ReadJumpForm("close"), JumpForm::Close);
    EXPECT_EQ(SplitFields("pbc,constructor,create,0,"),
              (std::vector<std::string>{"pbc", "constructor", "create", "0", ""}));
    EXPECT_EQ(SplitFields(""), (std::vector<std::string>{""}));
    EXPECT_EQ(JoinFields(SplitFields("a,,b,")), "a,,b,");
}

// The exact bytes the golden files hold.
TEST(CodeLine, NamedPrinters) {
    // The boolean of Jump chooses jmp or ujp, the one of Prm puts "var " before the name, and Arg
    // without an argument prints the push form.
    struct Case {
        std::string printed;
        const char* expected;
    } cases[] = {
        {line::Arg(), "arg:0"},
        {line::Arg(ArgForm::Null), "arg:null"},
        {line::Arg(ArgForm::Return), "arg:return"},
        {line::Cmd("f"), "cmd:f"},
        {line::Cmd("createmenu", 2), "cmd:createmenu:2"},
        {line::Clv(3), "clv:3"},
        {line::Flv(0), "flv:0"},
        {line::Gvr(Register::Sys), "gvr:%sys%"},
        {line::Lvr("x"), "lvr:x"},
        {line::Exp("1 2 + "), "exp:1 2 + "},
        {line::Var("a"), "var:a"},
        {line::Jump(true, 7), "jmp:7"},
        {line::Jump(false, 0), "ujp:0"},
        {line::Ujp(JumpForm::Return), "ujp:return"},
        {line::Ujp(JumpForm::MReturn), "ujp:mreturn"},
        {line::Ujp(JumpForm::Close), "ujp:close"},
        {line::Pos(-1), "pos:-1"},
        {line::Sys({"pbc", "constructor", "create", "0", ""}), "sys:pbc,constructor,create,0,"},
        {line::Prm("a"), "prm:a"},
        {line::Prm("a", true), "prm:var a"},
        {line::Hed(12), "hed:12"},
        {line::HedClose(), "hed:close"},
        {line::Fld({"pbc", "x", "s"}), "fld:pbc,x,s"},
        {line::PrpSet(), "prp:set"},
        {line::PvrStart(), "pvr:stt"},
        {line::PvrEnd(), "pvr:end"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.printed, c.expected);
}

// EmitCall with true puts "arg:0" before the command. EmitArgumentReload(out, 3) writes two lines
// storing into %sys%, then three blank-ended reads separated by "arg:0", 7 lines in all.
// IsParkedRead needs that closing blank, which the final read of EmitCallValue lacks.
TEST(LineGroups, CallsAndArguments) {
    Lines out;
    EmitCall(out, "mes", true);
    EmitCall(out, "gc", false);
    EXPECT_EQ(out, (Lines{"arg:0", "cmd:mes", "cmd:gc"}));
    out.clear();
    EmitArgumentReload(out, 3);
    EXPECT_EQ(out, (Lines{"arg:0", "gvr:%sys%", "exp:%sys% ", "arg:0", "exp:%sys% ", "arg:0", "exp:%sys% "}));
    EXPECT_TRUE(IsParkedRead(out[2]));
    EXPECT_FALSE(IsParkedRead("exp:%sys%"));
    out.clear();
    EmitCallValue(out, "self.size");
    EXPECT_EQ(out, (Lines{"cmd:self.size", "arg:0", "gvr:%sys%", "exp:%sys%"}));
    out.clear();
    EmitMemberStep(out, "a.b");
    EmitPushSubscript(out);
    EXPECT_EQ(out, (Lines{"cmd:a.b", "arg:0", "gvr:%obj%", "arg:0", "gvr:%ary%"}));
}

Lines ForeachRound(std::string_view variable) {
    Lines out;
    EmitLoopTest(out);
    out.push_back(line::Jmp(40));
    EmitForeachItem(out, variable);
    return out;
}

TEST(LineGroups, ForeachHeadIsRecognisedAsWritten) {
    Lines round = ForeachRound("item");
    // ASSERT rather than EXPECT, because the indexed variants below would go out of range on a
    // shorter group.
    ASSERT_EQ(round.size(), kForeachHeadLines);
    EXPECT_EQ(round, (Lines{"exp:%cnt% %mct% < ", "arg:0", "jmp:40", "exp:%cnt% ", "arg:0", "gvr:%ary%",
                            "exp:#1:%lst% ", "arg:0", "lvr:item", "exp:%cnt% 1 + ", "arg:0", "gvr:%cnt%"}));
    EXPECT_TRUE(IsForeachHead(round, 0));
    Lines shifted = round;
    shifted.insert(shifted.begin(), "clv:1");
    // IsForeachHead looks for the group at the given index, so one line in front moves the match
    // from 0 to 1.
    EXPECT_TRUE(IsForeachHead(shifted, 1));
    EXPECT_FALSE(IsForeachHead(shifted, 0));

    // Anything else is not the group: each variant changes one line.
    struct Variant {
        size_t index;
        const char* text;
    } variants[] = {
        {0, "exp:%cnt% %mct% <"}, {1, "arg:null"},   {2, "ujp:40"},    {5, "lvr:%ary%"},
        {6, "exp:#2:%lst% "},     {8, "gvr:item"},   {8, "lvr:%cnt%"}, {8, "lvr:"},
        {9, "exp:%cnt% 2 + "},    {11, "gvr:%mct%"},
    };
    // Each variant breaks one detail: the closing blank of the test, the argument form, jmp
    // against ujp, the store register, the list position, the item store and its variable name,
    // the step of 1, or the counter register.
    for (const Variant& v : variants) {
        Lines changed = round;
        changed[v.index] = v.text;
        EXPECT_FALSE(IsForeachHead(changed, 0)) << v.index << " " << v.text;
    }
    // Eleven lines, one short of kForeachHeadLines.
    round.pop_back();
    EXPECT_FALSE(IsForeachHead(round, 0)); // too short
}

// The three emitters are checked as one list, so a change in the length or order of any of them
// shows here.
TEST(LineGroups, LoopLines) {
    Lines out;
    EmitLoopStart(out);
    EmitForeachList(out);
    EmitLoopCount(out);
    EXPECT_EQ(out, (Lines{"str:0", "arg:0", "gvr:%cnt%", "arg:0", "gvr:%lst%", "exp:%lst% ", "arg:0",
                          "cmd:count", "arg:0", "gvr:%mct%", "exp:%cnt% 1 + ", "arg:0", "gvr:%cnt%",
                          "exp:%cnt%", "arg:0", "gvr:num"}));
}
