#include "classlib/LibraryClasses.h"

#include "classlib/ClassFramework.h"

namespace velloc {

std::span<const char* const> LibraryClassNames(bool windowed) {
    static const char* const kConsole[] = {"CObject", "CProcess", "CStruct", "CDate"};
    static const char* const kWindowed[] = {"CObject", "CProcess",  "CStruct",     "CControl", "CButton",  "CForm",
                                            "CMainForm", "CFont",  "CMemo",       "CMenu",    "CMenuItem", "CImage",
                                            "CToolButton", "CToolBar", "CImageList", "CPopupMenu", "CDate"};
    if (windowed) return kWindowed;
    return kConsole;
}

void RegisterLibraryClasses(TZel_ObjectList& classes, bool windowed) {
    for (const char* name : LibraryClassNames(windowed)) classes.addLibraryClass(LibraryDescriptor(name));
}

} // namespace velloc
