/*
 * Defines the root library class. create makes a bare CObject instance, classname gives the
 * calling member's class name and refuses assignment, and gc is a flag kept on the class
 * descriptor. CObjectClass lists the class with an empty parent name.
 */
#include "classlib/CObject.h"

#include "classlib/ClassFramework.h"
#include "engine/Zelmont.h"

namespace velloc {

namespace {

void Create(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, new TObj_CObject(c.owner), result);
}

void ClassName(CallContext& c, MemberResult& result) {
    // Assignment is refused with ReadOnly after propertySet is cleared.
    if (c.frame.propertySet) {
        c.frame.propertySet = false;
        result.code = MemberResult::ReadOnly;
        return;
    }
    c.frame.result.append(c.memberClass);
}

void Gc(CallContext& c, MemberResult& result) {
    // The flag lives on the descriptor (c.owner), so all instances of the class share one value.
    auto* cls = static_cast<TZel_CObject*>(c.owner);
    if (c.frame.propertySet) {
        Value v;
        if (!c.interpreter.TakeArgument(v, "CObject.gc")) return;
        c.frame.propertySet = false;
        // Any text other than exactly "0" turns it on, so "" and "00" both give 1.
        cls->gcSwitch = !(v.str() == "0");
        result.code = MemberResult::PropertyAssigned;
        return;
    }
    c.frame.result.append(cls->gcSwitch ? "1" : "0");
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
