// CMemo: a multi-line text box on the main window: its whole text (lines
// separated by CR LF), font, scroll bars, and click, mouse, change and key
// events. With a horizontal scroll bar long lines stay whole and scroll;
// otherwise they wrap at the box's width.
#pragma once

#include "windowclasses/ControlClass.h"

namespace velloc {

class TZel_CMemo : public TZel_WindowClass {
  public:
    TZel_CMemo();
};

class TObj_CMemo : public TObj_CControl {
  public:
    explicit TObj_CMemo(TZel_Object* descriptor) : TObj_CControl(descriptor) {}
};

LibraryClassEntry CMemoClass();

} // namespace velloc
