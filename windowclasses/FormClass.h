// CForm, a top-level window of its own (no owner, no parent), 500 x 350 and
// hidden when made, with a caption, a font, a menu (FormMenu.h), a border
// style, click and mouse events and a close query ("onclose" with the script's "canclose"). Every
// form shares the CForm event table, the main window's included.
#pragma once

#include "windowclasses/ControlClass.h"

namespace velloc {

class TZel_CForm : public TZel_WindowClass {
  public:
    TZel_CForm();
};

class TObj_CForm : public TObj_CControl {
  public:
    explicit TObj_CForm(TZel_Object* descriptor) : TObj_CControl(descriptor) {}
};

// A new hidden top-level window as a form makes it.
QWidget* NewFormWindow();

LibraryClassEntry CFormClass();

} // namespace velloc
