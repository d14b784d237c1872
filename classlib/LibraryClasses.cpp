#include "classlib/LibraryClasses.h"

namespace velloc {

void RegisterLibraryClasses(TZel_ObjectList& classes, bool windowed) {
    static const char* const kConsole[] = {"CObject", "CProcess", "CStruct", "CDate"};
    static const char* const kWindowed[] = {"CObject", "CProcess",  "CStruct",     "CControl", "CButton",  "CForm",
                                            "CMainForm", "CFont",  "CMemo",       "CMenu",    "CMenuItem", "CImage",
                                            "CToolButton", "CToolBar", "CImageList", "CPopupMenu", "CDate"};
    auto add = [&](const char* name) {
        auto cls = std::make_unique<TZel_Object>();
        cls->className = name;
        std::string_view n(name);
        // Every library class but CObject and CFont descends from CObject.
        if (n != "CObject" && n != "CFont") cls->parent = classes.findClass("CObject");
        classes.addClass(std::move(cls));
    };
    if (windowed) {
        for (const char* name : kWindowed) add(name);
    } else {
        for (const char* name : kConsole) add(name);
    }
}

} // namespace velloc
