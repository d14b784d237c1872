// CMainForm: the runtime's own main window as a form. Every CMainForm
// object stands for that one window, which none of them frees; freeing one
// is refused. The interpreter's main-form object ("mainform") is made when
// the windowed interpreter is created and freed last when it ends.
#pragma once

#include "windowclasses/FormClass.h"

namespace velloc {

class TZelmont;

class TZel_CMainForm : public TZel_Object {
  public:
    TZel_CMainForm();
};

class TObj_CMainForm : public TObj_CForm {
  public:
    explicit TObj_CMainForm(TZel_Object* descriptor);
};

// Makes the interpreter's main-form object and its constant "mainform".
void MakeMainFormObject(TZelmont& interpreter);

LibraryClassEntry CMainFormClass();

} // namespace velloc
