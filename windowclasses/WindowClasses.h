// The window classes as the windowed runtime's profile lists them: each
// takes the place of the member-less entry of the same name in the
// windowed profile.
#pragma once

#include "engine/RuntimeProfile.h"

namespace velloc {

// CControl, CButton, CForm, CMainForm, CFont, CMemo, CMenu, CMenuItem,
// CImageList, CPopupMenu, CToolButton, CToolBar and CImage with their
// members.
void AddWindowClasses(RuntimeProfile& profile);

} // namespace velloc
