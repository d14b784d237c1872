// CButton: a push button on the main window, with its caption ("text"),
// font, and click and mouse events.
#pragma once

#include "windowclasses/ControlClass.h"

namespace velloc {

class TZel_CButton : public TZel_WindowClass {
  public:
    TZel_CButton();
};

class TObj_CButton : public TObj_CControl {
  public:
    explicit TObj_CButton(TZel_Object* descriptor) : TObj_CControl(descriptor) {}
};

LibraryClassEntry CButtonClass();

} // namespace velloc
