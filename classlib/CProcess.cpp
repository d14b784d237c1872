/*
 * Starts an external program and waits for it. Each start member builds a fresh instance instead
 * of using the receiver, tries TProcess::Start, keeps the launcher only on success, marks the
 * instance as a wrapper and enters it as the call's result. processid and the waitforexit forms
 * work on the receiver's launcher, which holds a default TProcess when nothing was started. The
 * two overload pairs are named in the class entry so both argument counts are told apart.
 */
#include "classlib/CProcess.h"

#include "classlib/CStruct.h"
#include "classlib/ClassFramework.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

TObj_CProcess* Self(CallContext& c) {
    auto* p = ClassPart<TObj_CProcess>(c, "CProcess");
    if (!p) c.interpreter.ReportError(FormatMessage(SJIS("プロパティ呼び出しに失敗。`%s`"), {"CProcess"}));
    return p;
}

TObj_CProcess* NewInstance(TZel_Object* owner) { return NewWithObjectPeer<TObj_CProcess>(owner); }

void Create(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, NewInstance(c.owner), result);
}

// The new object is a wrapper entry whose result may go unused: a `start`
// written as a statement frees the object at once and the program runs on.
void StartWith(TZel_Object* owner, TZelSystem& system, MemberResult& result, const Value& command,
               const Value& arguments) {
    // A new instance per call; the receiver's own launcher is left as it is.
    TObj_CProcess* p = NewInstance(owner);
    // When Start gives nothing, the default launcher stays, so the instance still has a launcher
    // object.
    if (auto started = TProcess::Start(command.str(), arguments.str())) p->launcher = std::move(started);
    p->wrapper = true;
    EnterInstance(system, p, result, true);
}

void Start1(CallContext& c, MemberResult& result) {
    Value command;
    if (!c.interpreter.TakeArgument(command)) return;
    StartWith(c.owner, c.system, result, command, Value());
}

void Start2(CallContext& c, MemberResult& result) {
    Value arguments, command;
    // The arguments value is taken before the command, the reverse of how StartWith receives them.
    if (!c.interpreter.TakeArgument(arguments) || !c.interpreter.TakeArgument(command)) return;
    StartWith(c.owner, c.system, result, command, arguments);
}

void ProcessId(CallContext& c, MemberResult&) {
    // Assignment is reported as an error after propertySet is cleared; reading appends the
    // launcher's id as decimal text.
    if (c.frame.propertySet) {
        c.frame.propertySet = false;
        c.interpreter.ReportError(SJIS("CProcess.ProcessIDは読み取り専用プロパティです。"));
        return;
    }
    TObj_CProcess* p = Self(c);
    if (!p) return;
    c.frame.result.append(std::to_string(p->launcher->id()));
}

void WaitForExit0(CallContext& c, MemberResult&) {
    if (TObj_CProcess* p = Self(c)) p->launcher->WaitForExit();
}

void WaitForExit1(CallContext& c, MemberResult&) {
    TZelmont& z = c.interpreter;
    Value time;
    if (!z.TakeArgument(time)) return;
    int32_t milliseconds;
    // Read as text through ReadIntegerText, so "$10" or "0x10" wait 16 milliseconds; text that is
    // no integer is reported and nothing waits.
    if (!ReadIntegerText(time.str(), milliseconds)) {
        z.ReportError(FormatMessage(
            SJIS("CProcess.WaitForExit(Time)--Timeには整数値を指定してください。`%s`"), {time.str()}));
        return;
    }
    // The receiver is checked only after the argument is taken and parsed.
    if (TObj_CProcess* p = Self(c)) p->launcher->WaitForExit(milliseconds);
}

} // namespace

TZel_CProcess::TZel_CProcess() {
    className = "CProcess";
    AddMember("create", "pbc", "constructor", 0, Create);
    AddMember("start:1", "pbc", "function", 1, Start1, 1);
    AddMember("start:2", "pbc", "function", 2, Start2, 1);
    AddMember("processid", "pbc", "property", 0, ProcessId);
    AddMember("waitforexit:0", "pbc", "function", 0, WaitForExit0);
    AddMember("waitforexit:1", "pbc", "function", 1, WaitForExit1);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
}

LibraryClassEntry CProcessClass() {
    return ObjectClassEntry<TZel_CProcess, TObj_CProcess>(
        "CProcess", {"start:1", "start:2", "waitforexit:0", "waitforexit:1"});
}

} // namespace velloc
