/*
 * Builds the line groups for calls, parked results and loops out of the printers in CodeLine. Each
 * group moves a result through registers: "arg:0" puts the result text on the main stack, and a
 * gvr or lvr line stores it. The foreach-round template comes from a single function, which both
 * writes it and is rebuilt line for line by IsForeachHead.
 */
#include "base/LineGroups.h"

namespace velloc {

namespace {

// Each word is followed by one blank, as the Expression grammar needs: {"%cnt%", "1", "+"} gives
// "%cnt% 1 + ".
std::string RegisterPostfix(std::initializer_list<std::string_view> words) {
    std::string s;
    for (std::string_view w : words) {
        s.append(w);
        s += ' ';
    }
    return s;
}

// The template of a foreach round's start after its jump; the variable line
// is printed with the variable's name.
Lines ForeachItemLines(std::string_view variable) {
    const std::string_view cnt = RegisterWord(Register::Cnt);
    Lines l;
    l.push_back(line::Exp(RegisterPostfix({cnt})));
    l.push_back(line::Arg());
    l.push_back(line::Gvr(Register::Ary));
    l.push_back(line::Exp(RegisterPostfix({"#1:" + std::string(RegisterWord(Register::Lst))})));
    l.push_back(line::Arg());
    l.push_back(line::Lvr(variable));
    l.push_back(line::Exp(RegisterPostfix({cnt, "1", "+"})));
    l.push_back(line::Arg());
    l.push_back(line::Gvr(Register::Cnt));
    return l;
}

Lines LoopTestLines() {
    return {line::Exp(RegisterPostfix({RegisterWord(Register::Cnt), RegisterWord(Register::Mct), "<"})),
            line::Arg()};
}

void Append(Lines& out, Lines&& more) {
    for (std::string& l : more) out.push_back(std::move(l));
}

} // namespace

void EmitCall(Lines& out, std::string_view target, bool hasArguments) {
    if (hasArguments) out.push_back(line::Arg());
    out.push_back(line::Cmd(target));
}

void EmitParkResult(Lines& out) {
    out.push_back(line::Arg());
    out.push_back(ParkLine());
}

void EmitHoldObject(Lines& out) {
    out.push_back(line::Arg());
    out.push_back(line::Gvr(Register::Obj));
}

void EmitMemberStep(Lines& out, std::string_view target) {
    out.push_back(line::Cmd(target));
    EmitHoldObject(out);
}

void EmitPushSubscript(Lines& out) {
    out.push_back(line::Arg());
    out.push_back(line::Gvr(Register::Ary));
}

void EmitCallValue(Lines& out, std::string_view target) {
    out.push_back(line::Cmd(target));
    EmitParkResult(out);
    // No trailing blank here, so this line is not the one in ParkedReadLine and IsParkedRead does
    // not match it.
    out.push_back(line::Exp(RegisterWord(Register::Sys)));
}

// For count 3: arg:0, gvr:%sys%, then exp:%sys% three times, with arg:0 before the second and
// third. A count of zero or less writes only the two parking lines.
void EmitArgumentReload(Lines& out, int count) {
    EmitParkResult(out);
    for (int i = 0; i < count; ++i) {
        if (i > 0) out.push_back(line::Arg());
        out.push_back(ParkedReadLine());
    }
}

const std::string& ParkLine() {
    // A function-local static is built once, on first use, so the returned reference stays valid
    // and every comparison uses the same text.
    static const std::string text = line::Gvr(Register::Sys);
    return text;
}

const std::string& ParkedReadLine() {
    static const std::string text = line::Exp(RegisterPostfix({RegisterWord(Register::Sys)}));
    return text;
}

void EmitLoopStart(Lines& out) {
    out.push_back(line::Str("0"));
    out.push_back(line::Arg());
    out.push_back(line::Gvr(Register::Cnt));
}

void EmitLoopLimit(Lines& out) {
    out.push_back(line::Arg());
    out.push_back(line::Gvr(Register::Mct));
}

void EmitForeachList(Lines& out) {
    // The list is stored, then read back and passed as the argument of count, whose result becomes
    // the limit.
    out.push_back(line::Arg());
    out.push_back(line::Gvr(Register::Lst));
    out.push_back(line::Exp(RegisterPostfix({RegisterWord(Register::Lst)})));
    out.push_back(line::Arg());
    out.push_back(line::Cmd("count"));
    EmitLoopLimit(out);
}

void EmitLoopTest(Lines& out) {
    Append(out, LoopTestLines());
}

void EmitForeachItem(Lines& out, std::string_view variable) {
    Append(out, ForeachItemLines(variable));
}

void EmitLoopCount(Lines& out) {
    const std::string_view cnt = RegisterWord(Register::Cnt);
    out.push_back(line::Exp(RegisterPostfix({cnt, "1", "+"})));
    out.push_back(line::Arg());
    out.push_back(line::Gvr(Register::Cnt));
    out.push_back(line::Exp(cnt));
    out.push_back(line::Arg());
    // The counter, already increased, is copied into the global "num".
    out.push_back(line::Gvr("num"));
}

bool IsForeachHead(const Lines& lines, size_t i) {
    // Checked first so none of the twelve lines is read past the end.
    if (i + kForeachHeadLines > lines.size()) return false;
    static const Lines test = LoopTestLines();
    // The jmp line's target is not compared, so a round matches whatever line it jumps to.
    if (lines[i] != test[0] || lines[i + 1] != test[1] || TagOf(lines[i + 2]) != Tag::jmp) return false;
    const CodeLine variable = ParseLine(lines[i + 8]);
    // A register as the target would be written by ForeachItemLines as a register word. It is
    // rejected so that only a variable name is accepted.
    if (variable.tag != Tag::lvr || variable.operand.empty() ||
        FindRegister(variable.operand) != Register::None)
        return false;
    // The template is rebuilt with the name it found and compared in full, the lvr line included.
    const Lines item = ForeachItemLines(variable.operand);
    for (size_t k = 0; k < item.size(); ++k)
        if (lines[i + 3 + k] != item[k]) return false;
    return true;
}

} // namespace velloc
