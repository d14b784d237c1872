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

} // namespace velloc
