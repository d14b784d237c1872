// CObject, the root of the library classes: create, classname, free, gc.
#pragma once

#include "engine/ObjectModel.h"
#include "engine/RuntimeProfile.h"

namespace velloc {

class TZel_CObject : public TZel_Object {
  public:
    TZel_CObject();
    bool gcSwitch = false; // class-wide, stored and read back only
};

class TObj_CObject : public TZel_ObjectBase {
  public:
    explicit TObj_CObject(TZel_Object* descriptor) : TZel_ObjectBase(descriptor) {}
};

// The class as a runtime profile lists it.
LibraryClassEntry CObjectClass();

// A new library instance whose peer is a CObject instance, as every class
// directly below CObject carries (the descriptor's parent is CObject's).
template <typename T> T* NewWithObjectPeer(TZel_Object* descriptor) {
    T* instance = new T(descriptor);
    instance->setPeer(new TObj_CObject(descriptor->parent));
    return instance;
}

// The profile entry of a class directly below CObject: its descriptor class,
// and instances of its instance class with a CObject peer.
template <typename Descriptor, typename Instance>
LibraryClassEntry ObjectClassEntry(const char* name, std::vector<std::string> overloads = {}) {
    return LibraryClassEntry{
        name, "CObject", [] { return std::unique_ptr<TZel_Object>(std::make_unique<Descriptor>()); },
        [](TZel_Object* descriptor) -> TZel_ObjectBase* { return NewWithObjectPeer<Instance>(descriptor); },
        std::move(overloads)};
}

} // namespace velloc
