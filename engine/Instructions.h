// The instruction set, listed once. Each entry is the tag, its handler and a
// one-line statement of its effect. The order is the order in which a line's
// tag is matched; the decoder, the dispatch table and the text form all come
// from this list.
#pragma once

// Each expansion passes a macro X taking (tag, handler, doc) and gets one X call per entry, in
// list order. A new instruction added here therefore reaches the enum, the name table and every
// other expansion at once. Every line but the last must end with a backslash.
#define VELLOC_INSTRUCTIONS(X)                                                                               \
    X(str, Exe_Str, "append the operand to the result text")                                                 \
    X(arg, Exe_Arg, "0: result text to the back of the main stack; null: pop %obj%; return: leave blocks")   \
    X(cmd, Exe_Cmd, "call a command, user function or member")                                               \
    X(clv, Exe_Clv, "push a block frame of the given level")                                                 \
    X(flv, Exe_Flv, "pop the block frame")                                                                   \
    X(gvr, Exe_Gvr, "assign, following references, creating a global if unseen")                            \
    X(lvr, Exe_Lvr, "assign in the current frame")                                                           \
    X(exp, Exe_Exp, "evaluate the postfix expression into the result text")                                  \
    X(jmp, Exe_Jmp, "pop a value; jump when it is exactly 0")                                                \
    X(pos, Exe_Pos, "first body line of the function or member declared next")                               \
    X(sys, Exe_Sys, "declare a user function, or a method inside a class declaration")                       \
    X(prm, Exe_Prm, "bind the next argument to a parameter")                                                 \
    X(hed, Exe_Hed, "N: end of the header; close: end of a class declaration")                               \
    X(ujp, Exe_Ujp, "jump; return from a function or method; close the program")                             \
    X(obj, Exe_Obj, "begin a class declaration")                                                             \
    X(fld, Exe_Fld, "declare a field")                                                                       \
    X(prp, Exe_Prp, "declare a property; set: enter property-set mode")                                      \
    X(lod, Exe_Lod, "import a function of a shared library")                                                 \
    X(var, Exe_Var, "by-reference argument: evaluate and push the reference")                                \
    X(pvr, Exe_Pvr, "capture the lines up to the matching pvr:end as a code block")

namespace velloc {

// The enumerators follow the list order, from str as 0 to pvr as 19. Unknown comes after the last
// entry, as 20, so it never collides with a listed tag.
enum class Tag : unsigned char {
// Keeps only the tag of each entry, followed by a comma; the handler and the doc text are dropped.
#define VELLOC_TAG_ENUM(tag, handler, doc) tag,
    VELLOC_INSTRUCTIONS(VELLOC_TAG_ENUM)
#undef VELLOC_TAG_ENUM
        Unknown
};

// Holds the stringized tags in the same order as Tag, so the underlying value of a tag indexes its
// own name. There are 20 entries and none for Unknown, so only the listed tags index this table.
inline constexpr const char* kTagNames[] = {
#define VELLOC_TAG_NAME(tag, handler, doc) #tag,
    VELLOC_INSTRUCTIONS(VELLOC_TAG_NAME)
#undef VELLOC_TAG_NAME
};

} // namespace velloc
