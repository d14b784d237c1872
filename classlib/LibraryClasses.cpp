#include "classlib/LibraryClasses.h"

#include "classlib/ClassFramework.h"

namespace velloc {

void RegisterLibraryClasses(TZel_ObjectList& classes, bool windowed) {
    static const char* const kConsole[] = {"CObject", "CProcess", "CStruct", "CDate"};
    static const char* const kWindowed[] = {"CObject", "CProcess",  "CStruct",     "CControl", "CButton",  "CForm",
                                            "CMainForm", "CFont",  "CMemo",       "CMenu",    "CMenuItem", "CImage",
                                            "CToolButton", "CToolBar", "CImageList", "CPopupMenu", "CDate"};
    auto add = [&](const char* name) { classes.addLibraryClass(LibraryDescriptor(name)); };
    if (windowed) {
        for (const char* name : kWindowed) add(name);
    } else {
        for (const char* name : kConsole) add(name);
    }
}

} // namespace velloc
