#include "classlib/CObject.h"

#include "classlib/ClassFramework.h"
#include "engine/Zelmont.h"

namespace velloc {

namespace {

void Create(TZel_Object* owner, TZelBase&, TZelSystem& system, MemberResult& result) {
    EnterInstance(system, new TObj_CObject(owner), result);
}

void ClassName(TZel_Object*, TZelBase& frame, TZelSystem& system, MemberResult& result) {
    if (frame.propertySet) {
        frame.propertySet = false;
        result.code = MemberResult::ReadOnly;
        return;
    }
    frame.result.append(system.memberClassName);
}

void Gc(TZel_Object* owner, TZelBase& frame, TZelSystem& system, MemberResult& result) {
    auto* cls = static_cast<TZel_CObject*>(owner);
    if (frame.propertySet) {
        Value v;
        if (!system.interpreter->TakeArgument(v, "CObject.gc")) return;
        frame.propertySet = false;
        cls->gcSwitch = !(v.str() == "0");
        result.code = MemberResult::PropertyAssigned;
        return;
    }
    frame.result.append(cls->gcSwitch ? "1" : "0");
}

} // namespace

TZel_CObject::TZel_CObject() {
    className = "CObject";
    AddMember("create", "pbc", "constructor", 0, Create);
    AddMember("classname", "pbc", "function", 0, ClassName, 1);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("gc", "pbc", "property", 0, Gc);
}

LibraryClassEntry CObjectClass() {
    return LibraryClassEntry{
        "CObject",
        "",
        [] { return std::unique_ptr<TZel_Object>(std::make_unique<TZel_CObject>()); },
        [](TZel_Object* descriptor) -> TZel_ObjectBase* { return new TObj_CObject(descriptor); },
        {}};
}

} // namespace velloc
