/*
 * Turns code-list lines to and from text. ParseLine cuts a line at fixed positions into views of
 * tag text and operand, then looks the tag up in kTagNames. PrintLine is the one writer: every
 * printer in namespace line builds its operand (a decimal number, a register word, a fixed word or
 * comma fields) and hands it to PrintLine. Register words are found by their index in a table kept
 * in the order of the Register enum.
 */
#include "base/CodeLine.h"

#include <array>

namespace velloc {

namespace {

// Indexed by the Register value, so the order must match the enum; None, the eighth value, has no
// entry.
constexpr std::array<std::string_view, 7> kRegisterWords = {"%sys%", "%obj%", "%mct%", "%cnt%",
                                                            "%lst%", "%prt%", "%ary%"};

std::string Decimal(int64_t v) {
    return std::to_string(v);
}

} // namespace

std::string_view RegisterWord(Register r) {
    // None is checked first because indexing the table with it would read past the end; it yields
    // an empty view.
    return r == Register::None ? std::string_view() : kRegisterWords[static_cast<size_t>(r)];
}

Register FindRegister(std::string_view word) {
    // Every register word has five characters and begins with '%', so other words are rejected
    // before the table is searched.
    if (word.size() != 5 || word[0] != '%') return Register::None;
    for (size_t i = 0; i < kRegisterWords.size(); ++i)
        if (word == kRegisterWords[i]) return static_cast<Register>(i);
    return Register::None;
}

ArgForm ReadArgForm(std::string_view op) {
    // Any text other than "null" or "return" reads as Push, not only "0".
    return op == operand::kNull ? ArgForm::Null : op == operand::kReturn ? ArgForm::Return : ArgForm::Push;
}

JumpForm ReadJumpForm(std::string_view op) {
    return op == operand::kReturn    ? JumpForm::Return
           : op == operand::kMReturn ? JumpForm::MReturn
           : op == operand::kClose   ? JumpForm::Close
                                     : JumpForm::Line;
}

// The fourth character is taken as the separator without being checked. For "jmp:12" the tag is
// jmp and the operand "12"; a four-character line has an empty operand. The views point into
// `text`, which must outlive the result.
CodeLine ParseLine(std::string_view text) {
    CodeLine l;
    l.tagText = text.substr(0, text.size() < 3 ? text.size() : 3);
    if (text.size() > 4) l.operand = text.substr(4);
    // Tags are three letters, so a shorter head stays Unknown without a search; the search follows
    // the list order and stops at the first match.
    if (l.tagText.size() == 3) {
        for (size_t i = 0; i < std::size(kTagNames); ++i) {
            if (l.tagText == kTagNames[i]) {
                l.tag = static_cast<Tag>(i);
                break;
            }
        }
    }
    return l;
}

Tag TagOf(std::string_view text) {
    return ParseLine(text).tag;
}

std::string PrintLine(Tag tag, std::string_view op) {
    std::string text;
    // Three tag letters and the colon make four characters. Unknown has no entry in kTagNames, so
    // it cannot be printed.
    text.reserve(4 + op.size());
    text.append(kTagNames[static_cast<size_t>(tag)]);
    text += ':';
    text.append(op);
    return text;
}

// "a,,b," gives four fields: "a", "", "b" and "". An empty operand gives one empty field, which
// JoinFields turns back into an empty text.
std::vector<std::string> SplitFields(std::string_view s) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        fields.emplace_back(
            s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return fields;
}

std::string JoinFields(const std::vector<std::string>& fields) {
    std::string s;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) s += ',';
        s += fields[i];
    }
    return s;
}

namespace line {

std::string Str(std::string_view text) {
    return PrintLine(Tag::str, text);
}
std::string Arg(ArgForm form) {
    switch (form) {
    case ArgForm::Null:
        return PrintLine(Tag::arg, operand::kNull);
    case ArgForm::Return:
        return PrintLine(Tag::arg, operand::kReturn);
    case ArgForm::Push:
        // Push falls out of the switch so the function has a return after it; it prints "arg:0".
        break;
    }
    return PrintLine(Tag::arg, operand::kPush);
}
std::string Cmd(std::string_view target) {
    return PrintLine(Tag::cmd, target);
}
std::string Cmd(std::string_view target, int argumentCount) {
    // The count follows a second colon, as in "start:1".
    return PrintLine(Tag::cmd, std::string(target) + ":" + Decimal(argumentCount));
}
std::string Clv(int level) {
    return PrintLine(Tag::clv, Decimal(level));
}
std::string Flv(int level) {
    return PrintLine(Tag::flv, Decimal(level));
}
std::string Gvr(std::string_view name) {
    return PrintLine(Tag::gvr, name);
}
std::string Gvr(Register r) {
    return PrintLine(Tag::gvr, RegisterWord(r));
}
std::string Lvr(std::string_view name) {
    return PrintLine(Tag::lvr, name);
}
std::string Lvr(Register r) {
    return PrintLine(Tag::lvr, RegisterWord(r));
}
std::string Exp(std::string_view postfix) {
    return PrintLine(Tag::exp, postfix);
}
std::string Var(std::string_view postfix) {
    return PrintLine(Tag::var, postfix);
}
std::string Jmp(int64_t bodyLine) {
    return PrintLine(Tag::jmp, Decimal(bodyLine));
}
std::string Jump(bool conditional, int64_t bodyLine) {
    return conditional ? Jmp(bodyLine) : Ujp(bodyLine);
}
std::string Ujp(int64_t bodyLine) {
    return PrintLine(Tag::ujp, Decimal(bodyLine));
}
// Only Return and MReturn have their own words. Close and Line both print "ujp:close"; a jump to a
// body line is printed by Ujp(int64_t).
std::string Ujp(JumpForm form) {
    switch (form) {
    case JumpForm::Return:
        return PrintLine(Tag::ujp, operand::kReturn);
    case JumpForm::MReturn:
        return PrintLine(Tag::ujp, operand::kMReturn);
    case JumpForm::Close:
    case JumpForm::Line:
        break;
    }
    return PrintLine(Tag::ujp, operand::kClose);
}
std::string Pos(int64_t bodyLine) {
    return PrintLine(Tag::pos, Decimal(bodyLine));
}
std::string Sys(std::string_view name) {
    return PrintLine(Tag::sys, name);
}
std::string Sys(const std::vector<std::string>& fields) {
    return PrintLine(Tag::sys, JoinFields(fields));
}
std::string Prm(std::string_view name, bool byReference) {
    return PrintLine(Tag::prm,
                     byReference ? std::string(operand::kReference) + std::string(name) : std::string(name));
}
std::string Hed(int64_t lineCount) {
    return PrintLine(Tag::hed, Decimal(lineCount));
}
std::string HedClose() {
    return PrintLine(Tag::hed, operand::kClose);
}
std::string Obj(std::string_view className) {
    return PrintLine(Tag::obj, className);
}
std::string Fld(const std::vector<std::string>& fields) {
    return PrintLine(Tag::fld, JoinFields(fields));
}
std::string Prp(const std::vector<std::string>& fields) {
    return PrintLine(Tag::prp, JoinFields(fields));
}
std::string PrpSet() {
    return PrintLine(Tag::prp, operand::kSet);
}
std::string Lod(std::string_view name) {
    return PrintLine(Tag::lod, name);
}
std::string PvrStart() {
    return PrintLine(Tag::pvr, operand::kStart);
}
std::string PvrEnd() {
    return PrintLine(Tag::pvr, operand::kEnd);
}

} // namespace line

} // namespace velloc
