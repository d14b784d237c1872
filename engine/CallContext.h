// What a native command or member body is given for one call: the
// interpreter, the calling frame (arguments on its main stack, the result in
// its result text), the name the call was made by, the by-reference arguments
// already taken, and for a member body the receiver, the descriptor that owns
// the member and the class name the member was reached through. Bodies read
// these instead of shared "current" fields of the interpreter, so none has
// anything to put back on an early exit.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Value.h"

namespace velloc {

// A by-reference ("v") argument. The `var` line that produced it left the
// variable's value on the main stack (the body takes it there like any
// argument) and the reference on the interpreter's reference stack, with the
// pending subscripts copied beside it; the dispatcher takes the reference and
// the element's subscripts off those stacks before the body runs and
// releases them when the body has returned, whichever way it returns.
struct ReferenceArgument {
    // The reference as the `var` line wrote it: "name", or "#N:name" for an
    // element with N subscripts.
    Value text;
    size_t nameStart = 0;
    // N of "#N:" (0 for a whole variable).
    size_t declaredSubscripts = 0;
    // The element's subscripts, outermost first (at most N).
    std::vector<Value> subscripts;

    std::string_view written() const { return text.str(); }
    // The variable's name, without the element prefix.
    std::string_view name() const { return written().substr(nameStart); }
};

class TZelmont;
struct TZelBase;
struct TZelSystem;
class TZel_Object;
class TZel_ObjectBase;

struct CallContext {
    CallContext(TZelmont& interpreter, TZelBase& frame, TZelSystem& system, std::string_view name,
                TZel_ObjectBase* receiver = nullptr, TZel_Object* owner = nullptr,
                std::string_view memberClass = {})
        : interpreter(interpreter), frame(frame), system(system), name(name), receiver(receiver),
          owner(owner), memberClass(memberClass) {}

    TZelmont& interpreter;
    TZelBase& frame;
    TZelSystem& system;
    // The command as the call line names it (an indirect call's "\\name").
    std::string_view name;
    // Member bodies: the instance called (for "super", the library part), or
    // null for a call through the class; the member's descriptor; the class
    // name the member was reached through, as the member call leaves it.
    TZel_ObjectBase* receiver;
    TZel_Object* owner;
    std::string_view memberClass;
    // The by-reference arguments, in the order the signature lists them.
    std::span<ReferenceArgument> references;
    // The first (for every built-in command, the only) by-reference argument.
    // Only for a command whose signature has a "v".
    ReferenceArgument& reference() { return references.front(); }
};

} // namespace velloc
