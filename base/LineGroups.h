// The groups of lines the compiler writes again and again, each defined once:
// the code that writes a group and the code that recognises it (in the
// optimizer and the engine) are built from the same definition here, so the
// two cannot drift apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/CodeLine.h"

namespace velloc {

using Lines = std::vector<std::string>;

// ---- calls and arguments ----

// A call: "arg:0" (the last argument's value to the main stack) when there
// are arguments, then "cmd:<target>".
void EmitCall(Lines& out, std::string_view target, bool hasArguments);
// The result just computed parked on the system stack: "arg:0", "gvr:%sys%".
void EmitParkResult(Lines& out);
// The result just computed held as the receiver of what follows:
// "arg:0", "gvr:%obj%".
void EmitHoldObject(Lines& out);
// One step of a member chain: "cmd:<target>" and the result held as the next receiver.
void EmitMemberStep(Lines& out, std::string_view target);
// The result just computed pushed as one subscript: "arg:0", "gvr:%ary%".
void EmitPushSubscript(Lines& out);
// A call whose result is the value of an expression of its own:
// the call, its result parked, and "exp:%sys%" reading it back.
void EmitCallValue(Lines& out, std::string_view target);
// The argument list of a call with `count` (two or more) arguments put in
// order: the last value is parked, then every parked value is read back in
// turn ("exp:%sys% ", with "arg:0" between them).
void EmitArgumentReload(Lines& out, int count);

// The line that parks a result ("gvr:%sys%").
const std::string& ParkLine();
// The line that reads a parked value back as an argument ("exp:%sys% "),
// written by EmitArgumentReload and by an expression that is one call.
const std::string& ParkedReadLine();
// "exp:%sys% " two lines away from a parked read marks an argument reload.
inline bool IsParkedRead(std::string_view text) {
    return text == ParkedReadLine();
}

// ---- loops ----

// Counter set to 0 at the start of loop and foreach: "str:0", "arg:0", "gvr:%cnt%".
void EmitLoopStart(Lines& out);
// The result just computed becomes the loop limit: "arg:0", "gvr:%mct%".
void EmitLoopLimit(Lines& out);
// The list of a foreach: the result just computed becomes the loop list and
// its line count the loop limit.
void EmitForeachList(Lines& out);
// The test of each round, followed by the conditional jump out of the loop:
// "exp:%cnt% %mct% < ", "arg:0".
void EmitLoopTest(Lines& out);
// What follows the jump in a foreach round: the counter's line of the list
// into `variable` (an lvr), then the counter counted on.
void EmitForeachItem(Lines& out, std::string_view variable);
// What follows the jump in a loop round: the counter counted on and copied to "num".
void EmitLoopCount(Lines& out);

// The lines of a foreach round's start from lines[i]: the loop test, a jmp
// line, then the item lines with any variable name (no register). The engine
// runs such a group in one step.
inline constexpr size_t kForeachHeadLines = 12;
bool IsForeachHead(const Lines& lines, size_t i);

} // namespace velloc
