// The instruction set, listed once. Each entry is the tag, its handler in the
// engine, the grammar of its operand and a one-line statement of its effect.
// The order is the order in which a line's tag is matched; the line parser,
// the printer, the engine's dispatch table and the documentation all come from
// this list, so no other file spells a tag.
#pragma once

#include <cstdint>

#define VELLOC_INSTRUCTIONS(X)                                                                               \
    X(str, Exe_Str, Text, "append the operand to the result text")                                           \
    X(arg, Exe_Arg, ArgForm,                                                                                 \
      "0: result text to the back of the main stack; null: pop %obj%; return: leave blocks")                 \
    X(cmd, Exe_Cmd, CallTarget, "call a command, user function or member")                                   \
    X(clv, Exe_Clv, Level, "push a block frame of the given level")                                          \
    X(flv, Exe_Flv, Level, "pop the block frame")                                                            \
    X(gvr, Exe_Gvr, AssignTarget, "assign, following references, creating a global if unseen")               \
    X(lvr, Exe_Lvr, AssignTarget, "assign in the current frame")                                             \
    X(exp, Exe_Exp, Expression, "evaluate the postfix expression into the result text")                      \
    X(jmp, Exe_Jmp, LineNumber, "pop a value; jump when it is exactly 0")                                    \
    X(pos, Exe_Pos, LineNumber, "first body line of the function or member declared next")                   \
    X(sys, Exe_Sys, Declaration, "declare a user function, or a method inside a class declaration")          \
    X(prm, Exe_Prm, Parameter, "bind the next argument to a parameter")                                      \
    X(hed, Exe_Hed, HeaderEnd, "N: end of the header; close: end of a class declaration")                    \
    X(ujp, Exe_Ujp, JumpWord, "jump; return from a function or method; close the program")                   \
    X(obj, Exe_Obj, Name, "begin a class declaration")                                                       \
    X(fld, Exe_Fld, Fields, "declare a field")                                                               \
    X(prp, Exe_Prp, Property, "declare a property; set: enter property-set mode")                            \
    X(lod, Exe_Lod, Name, "import a function of a shared library")                                           \
    X(var, Exe_Var, Expression, "by-reference argument: evaluate and push the reference")                    \
    X(pvr, Exe_Pvr, Block, "capture the lines up to the matching pvr:end as a code block")

namespace velloc {

enum class Tag : unsigned char {
#define VELLOC_TAG_ENUM(tag, handler, grammar, doc) tag,
    VELLOC_INSTRUCTIONS(VELLOC_TAG_ENUM)
#undef VELLOC_TAG_ENUM
        Unknown
};

inline constexpr const char* kTagNames[] = {
#define VELLOC_TAG_NAME(tag, handler, grammar, doc) #tag,
    VELLOC_INSTRUCTIONS(VELLOC_TAG_NAME)
#undef VELLOC_TAG_NAME
};

// What an operand holds:
//   Text          any text, taken as it is
//   ArgForm       "0" (any other text), "null" or "return"
//   CallTarget    a command, function or "receiver.member", with an optional ":count"
//   Level         a frame level (integer)
//   AssignTarget  a register word ("%sys%", ...) or a variable name
//   Expression    postfix text: items separated and followed by one blank
//   LineNumber    a body line (integer); pos also takes -1
//   Declaration   a function name, or five comma fields (visibility, kind, name, count, flags)
//   Parameter     a name, "var " and a name, or empty
//   HeaderEnd     the header's line count, or "close"
//   JumpWord      a body line, "return", "mreturn" or "close"
//   Name          a class or function name
//   Fields        three comma fields (visibility, name, flags)
//   Property      five comma fields (visibility, name, getter, setter, flags), or "set"
//   Block         "stt" (and the closing "end" line the capture looks for)
enum class Grammar : uint8_t {
    Text,
    ArgForm,
    CallTarget,
    Level,
    AssignTarget,
    Expression,
    LineNumber,
    Declaration,
    Parameter,
    HeaderEnd,
    JumpWord,
    Name,
    Fields,
    Property,
    Block
};

inline constexpr Grammar kTagGrammar[] = {
#define VELLOC_TAG_GRAMMAR(tag, handler, grammar, doc) Grammar::grammar,
    VELLOC_INSTRUCTIONS(VELLOC_TAG_GRAMMAR)
#undef VELLOC_TAG_GRAMMAR
};

} // namespace velloc
