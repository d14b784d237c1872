// CStruct: a byte buffer holding a record of fixed-width little-endian fields
// at byte offsets, whose raw bytes a script reads and replaces as text.
#pragma once

#include <string>

#include "classlib/CObject.h"

namespace velloc {

class TZel_CStruct : public TZel_Object {
  public:
    TZel_CStruct();
};

class TObj_CStruct : public TZel_ObjectBase {
  public:
    explicit TObj_CStruct(TZel_Object* descriptor) : TZel_ObjectBase(descriptor) {}
    std::string buffer;
};

// The class as a runtime profile lists it.
LibraryClassEntry CStructClass();

// The integer text of library members: optional leading blanks, then a decimal
// integer with optional sign (signed 32-bit range) or a hexadecimal one after
// "$", "x", "X", "0x" or "0X" (all 32 bits), nothing after it.
bool ReadIntegerText(std::string_view text, int32_t& out);

} // namespace velloc
