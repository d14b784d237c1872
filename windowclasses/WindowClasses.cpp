#include "windowclasses/WindowClasses.h"

#include "windowclasses/ImageListClass.h"
#include "windowclasses/MenuClasses.h"
#include "windowclasses/PopupMenuClass.h"

namespace velloc {

void AddWindowClasses(RuntimeProfile& profile) {
    profile.setClass(CMenuClass());
    profile.setClass(CMenuItemClass());
    profile.setClass(CImageListClass());
    profile.setClass(CPopupMenuClass());
}

} // namespace velloc
