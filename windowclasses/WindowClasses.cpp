/*
 * Hands the windowed runtime's profile the full set of window classes, each built by its own entry
 * function in its class's header.
 */
#include "windowclasses/WindowClasses.h"

#include "windowclasses/ButtonClass.h"
#include "windowclasses/FontClass.h"
#include "windowclasses/ImageClass.h"
#include "windowclasses/ImageListClass.h"
#include "windowclasses/MainFormClass.h"
#include "windowclasses/MemoClass.h"
#include "windowclasses/MenuClasses.h"
#include "windowclasses/PopupMenuClass.h"
#include "windowclasses/ToolBarClasses.h"

namespace velloc {

void AddWindowClasses(RuntimeProfile& profile) {
    // Each setClass call registers one class entry, thirteen in all, from CControl through CImage.
    profile.setClass(CControlClass());
    profile.setClass(CButtonClass());
    profile.setClass(CFormClass());
    profile.setClass(CMainFormClass());
    profile.setClass(CFontClass());
    profile.setClass(CMemoClass());
    profile.setClass(CMenuClass());
    profile.setClass(CMenuItemClass());
    profile.setClass(CImageListClass());
    profile.setClass(CPopupMenuClass());
    profile.setClass(CToolButtonClass());
    profile.setClass(CToolBarClass());
    profile.setClass(CImageClass());
}

} // namespace velloc
