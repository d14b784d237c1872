// CDate: the current local date and time, formatted on every call.
#pragma once

#include "classlib/CObject.h"

namespace velloc {

class TZel_CDate : public TZel_Object {
  public:
    TZel_CDate();
};

class TObj_CDate : public TObj_CObject {
  public:
    explicit TObj_CDate(TZel_Object* descriptor) : TObj_CObject(descriptor) {}
    bool addZero = false;
};

// The class as a runtime profile lists it.
LibraryClassEntry CDateClass();

} // namespace velloc
