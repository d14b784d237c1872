// CObject, the root of the library classes: create, classname, free, gc.
#pragma once

#include "engine/ObjectModel.h"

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

TZel_CObject* CObjectDescriptor();

// A new library instance whose peer is a CObject instance, as every class
// directly below CObject carries.
template <typename T> T* NewWithObjectPeer(TZel_Object* descriptor) {
    T* instance = new T(descriptor);
    instance->setPeer(new TObj_CObject(CObjectDescriptor()));
    return instance;
}

} // namespace velloc
