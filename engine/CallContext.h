// What a native command or member body is given for one call: the
// interpreter, the calling frame (arguments on its main stack, the result in
// its result text), the name the call was made by, and for a member body the
// receiver, the descriptor that owns the member and the class name the member
// was reached through. Bodies read these instead of shared "current" fields of
// the interpreter, so none has anything to put back on an early exit.
#pragma once

#include <string_view>

namespace velloc {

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
};

} // namespace velloc
