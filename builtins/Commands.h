// Declarations of the built-in command bodies, by family, and the helpers of
// the calling contract that every body follows: a body receives its call
// context (engine/CallContext.h); arguments come off the front of the calling
// frame's main stack, the last argument first; a "v" argument's value is on
// the main stack like any other and its reference is in the call context
// (CallContext::reference(), written back with TZelmont::WriteBack); the
// result is the frame's result text.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/CallContext.h"
#include "engine/Zelmont.h"

namespace velloc {

// Takes the next argument or reports the stack error with the display name.
bool TakeArg(TZelBase& frame, TZelSystem& system, Value& out, std::string_view displayName);
// The numeric argument check: reads a number, truncates toward zero and takes
// the low 32 bits. Reports "%sの引数には数値を指定してください。" otherwise.
bool TakeInt(TZelBase& frame, TZelSystem& system, int32_t& out, std::string_view displayName);
void SetResult(TZelBase& frame, Value v);
TZelmont& Interpreter(TZelSystem& system);
// The same, for a body's call context.
inline bool TakeArg(CallContext& c, Value& out, std::string_view displayName) {
    return TakeArg(c.frame, c.system, out, displayName);
}
inline bool TakeInt(CallContext& c, int32_t& out, std::string_view displayName) {
    return TakeInt(c.frame, c.system, out, displayName);
}
inline void SetResult(CallContext& c, Value v) {
    SetResult(c.frame, std::move(v));
}

// A family's table of bodies, by registration name ("inc:1").
struct FamilyBody {
    const char* name;
    CommandBody body;
};
std::span<const FamilyBody> ConsoleFamily(); // ConsoleCommands.cpp
std::span<const FamilyBody> MessageFamily(); // MessageCommands.cpp
std::span<const FamilyBody> StringFamily();  // StringCommands.cpp
std::span<const FamilyBody> ArrayFamily();   // ArrayCommands.cpp
std::span<const FamilyBody> FileFamily();    // FileCommands.cpp
std::span<const FamilyBody> RegexFamily();   // RegexCommands.cpp
// The additions to the language (see AddedCommands in Catalogue.h).
std::span<const FamilyBody> EnvironmentFamily(); // EnvironmentCommands.cpp
std::span<const FamilyBody> MathFamily();        // MathCommands.cpp
std::span<const FamilyBody> ListFamily();        // ListCommands.cpp
std::span<const FamilyBody> WebTextFamily();     // WebTextCommands.cpp
std::span<const FamilyBody> FolderFamily();      // FolderCommands.cpp

} // namespace velloc
