#include "classlib/ClassFramework.h"

#include "classlib/CDate.h"
#include "classlib/CObject.h"
#include "classlib/CProcess.h"
#include "classlib/CStruct.h"
#include "engine/TextHelpers.h"

namespace velloc {

namespace {
// A class whose members arrive with a later part of the library: its
// descriptor exists so that scripts can name it and derive from it.
TZel_Object* PlainDescriptor(const char* name) {
    static std::vector<std::unique_ptr<TZel_Object>> plain;
    for (auto& d : plain)
        if (d->className == name) return d.get();
    auto d = std::make_unique<TZel_Object>();
    d->className = name;
    if (std::string_view(name) != "CFont") d->parent = CObjectDescriptor();
    plain.push_back(std::move(d));
    return plain.back().get();
}
} // namespace

TZel_Object* LibraryDescriptor(std::string_view name) {
    std::string folded = LowerText(name);
    if (folded == "cobject") return CObjectDescriptor();
    if (folded == "cstruct") return CStructDescriptor();
    if (folded == "cdate") return CDateDescriptor();
    if (folded == "cprocess") return CProcessDescriptor();
    static const char* const kOthers[] = {"CControl", "CButton",    "CForm",     "CMainForm", "CFont",
                                          "CMemo",    "CMenu",      "CMenuItem", "CImage",    "CToolButton",
                                          "CToolBar", "CImageList", "CPopupMenu"};
    for (const char* other : kOthers)
        if (LowerText(other) == folded) return PlainDescriptor(other);
    return nullptr;
}

TZel_ObjectBase* NewPeerInstance(std::string_view parentName, bool) {
    std::string folded = LowerText(parentName);
    if (folded == "cobject") return new TObj_CObject(CObjectDescriptor());
    if (folded == "cstruct") return NewWithObjectPeer<TObj_CStruct>(CStructDescriptor());
    if (folded == "cdate") return NewWithObjectPeer<TObj_CDate>(CDateDescriptor());
    if (folded == "cprocess") return NewWithObjectPeer<TObj_CProcess>(CProcessDescriptor());
    return nullptr;
}

void EnterInstance(TZelSystem& system, TZel_ObjectBase* instance, MemberResult& result, bool freeIfUnused) {
    system.instances[instance->objectNumber()] = instance;
    result.code = MemberResult::ObjectMade;
    result.object = instance;
    result.freeIfUnused = freeIfUnused;
}

void StandardFree(TZel_Object*, TZelBase&, TZelSystem&, MemberResult& result) { result.code = MemberResult::FreeReceiver; }

bool BelongsTo(const TZel_ObjectBase* object, std::string_view className) {
    std::string folded = LowerText(className);
    for (const TZel_ObjectBase* o = object; o; o = o->peer())
        if (o->descriptor() && LowerText(o->descriptor()->className) == folded) return true;
    return false;
}

TZel_ObjectBase* FindClassPart(TZel_ObjectBase* receiver, std::string_view className) {
    for (TZel_ObjectBase* o = receiver; o; o = o->peer())
        if (o->descriptor() && o->descriptor()->className == className) return o;
    return nullptr;
}

} // namespace velloc
