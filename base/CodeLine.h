// The code-list line: one parser and one printer, the register words and the
// fixed operand words. Every line the compiler and the optimizer write comes
// from PrintLine (through the named printers below or base/LineGroups.h); the
// optimizer and the engine read lines with ParseLine.
//
// A line is a three-letter tag, a separator and the operand: the tag is the
// first three characters, the operand everything after the fourth. Tags are
// listed once, in base/Instructions.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Instructions.h"

namespace velloc {

// ---- register words ----

// The words that name a register instead of a variable: as the operand of
// gvr/lvr (an assignment target) and as a word of a postfix expression.
enum class Register : uint8_t {
    Sys, // "%sys%": the system stack (values moved between frames)
    Obj, // "%obj%": the object stack
    Mct, // "%mct%": the loop limit
    Cnt, // "%cnt%": the loop counter
    Lst, // "%lst%": the loop list
    Prt, // "%prt%": an instance's peer (assignment only)
    Ary, // "%ary%": the subscript stack (assignment only)
    None
};

std::string_view RegisterWord(Register r);
// The register a word names exactly, or None.
Register FindRegister(std::string_view word);

// ---- fixed operand words ----

namespace operand {
inline constexpr std::string_view kPush = "0";          // arg: the result text to the main stack
inline constexpr std::string_view kNull = "null";       // arg: pop the object stack
inline constexpr std::string_view kReturn = "return";   // arg: leave blocks; ujp: return from a function
inline constexpr std::string_view kMReturn = "mreturn"; // ujp: return from a method
inline constexpr std::string_view kClose = "close";     // ujp: end the program; hed: end a class
inline constexpr std::string_view kSet = "set";         // prp: property-set mode
inline constexpr std::string_view kStart = "stt";       // pvr: a code block starts
inline constexpr std::string_view kEnd = "end";         // pvr: the code block ends
inline constexpr std::string_view kReference = "var ";  // prm: a by-reference parameter
inline constexpr std::string_view kImported = "-1";     // pos: an imported function has no body
} // namespace operand

// Operand forms of arg and ujp lines.
enum class ArgForm : uint8_t { Push, Null, Return };
ArgForm ReadArgForm(std::string_view operand);
enum class JumpForm : uint8_t { Line, Return, MReturn, Close }; // Line: whatever is no word
JumpForm ReadJumpForm(std::string_view operand);

// ---- one line ----

struct CodeLine {
    Tag tag = Tag::Unknown;   // Unknown when the first three characters are no tag
    std::string_view tagText; // the first three characters (fewer for a short line)
    std::string_view operand; // everything after the fourth character
};

// Reads a line; the views point into `text`.
CodeLine ParseLine(std::string_view text);
// The tag of a line, or Unknown.
Tag TagOf(std::string_view text);
// The line "tag:operand".
std::string PrintLine(Tag tag, std::string_view operand);
// Fields of a comma-separated operand (sys, fld, prp); an empty trailing
// field counts.
std::vector<std::string> SplitFields(std::string_view operand);
std::string JoinFields(const std::vector<std::string>& fields);

// ---- named printers ----

namespace line {
std::string Str(std::string_view text);
std::string Arg(ArgForm form = ArgForm::Push);
std::string Cmd(std::string_view target);
// A call target with an argument-count suffix ("start:1").
std::string Cmd(std::string_view target, int argumentCount);
std::string Clv(int level);
std::string Flv(int level);
std::string Gvr(std::string_view name);
std::string Gvr(Register r);
std::string Lvr(std::string_view name);
std::string Lvr(Register r);
std::string Exp(std::string_view postfix);
std::string Var(std::string_view postfix);
std::string Jmp(int64_t bodyLine);
std::string Jump(bool conditional, int64_t bodyLine); // jmp or ujp
std::string Ujp(int64_t bodyLine);
std::string Ujp(JumpForm form); // return, mreturn or close
std::string Pos(int64_t bodyLine);
std::string Sys(std::string_view name);
std::string Sys(const std::vector<std::string>& fields);
std::string Prm(std::string_view name, bool byReference = false);
std::string Hed(int64_t lineCount);
std::string HedClose();
std::string Obj(std::string_view className);
std::string Fld(const std::vector<std::string>& fields);
std::string Prp(const std::vector<std::string>& fields);
std::string PrpSet();
std::string Lod(std::string_view name);
std::string PvrStart();
std::string PvrEnd();
} // namespace line

} // namespace velloc
