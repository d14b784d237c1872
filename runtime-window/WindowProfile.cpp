/*
 * Builds the windowed runtime's profile in a fixed order. The command families come first, then
 * the non-visual library classes, then the window-class descriptors made by WindowClass, and last
 * the standard constants. Each descriptor carries only a name, a parent, an overload list that is
 * passed through as given, and a knownToCompiler flag.
 */
#include "runtime-window/WindowProfile.h"

#include "builtins/Catalogue.h"
#include "classlib/LibraryClasses.h"

namespace velloc {

namespace {

LibraryClassEntry WindowClass(const char* name, std::vector<std::string> overloads = {},
                              bool knownToCompiler = true) {
    LibraryClassEntry entry;
    entry.name = name;
    // CFont is the one name given an empty parent; every other window class gets CObject.
    entry.parent = std::string_view(name) == "CFont" ? "" : "CObject";
    entry.overloads = std::move(overloads);
    entry.knownToCompiler = knownToCompiler;
    return entry;
}

} // namespace

RuntimeProfile WindowProfile() {
    RuntimeProfile profile(true);
    profile.addCommands(SharedCommands());
    profile.addCommands(WindowedCommands());
    profile.addCommands(AddedCommands(), true);
    AddNonVisualClasses(profile);
    for (const char* name : {"CControl", "CButton", "CForm", "CMainForm", "CFont", "CMemo"})
        profile.addClass(WindowClass(name));
    profile.addClass(WindowClass("CMenu", {"createmenu:0", "createmenu:1"}));
    profile.addClass(WindowClass("CMenuItem", {"createmenu:0", "createmenu:1"}));
    for (const char* name : {"CImage", "CToolButton", "CToolBar"}) profile.addClass(WindowClass(name));
    // CImageList and CPopupMenu are the only classes added with knownToCompiler set to false.
    profile.addClass(WindowClass("CImageList", {}, false));
    profile.addClass(
        WindowClass("CPopupMenu", {"createmenu:0", "createmenu:1", "popup:0", "popup:2"}, false));
    AddStandardConstants(profile);
    return profile;
}

} // namespace velloc
