/*
 * Adds the four non-visual library classes to a profile, with CObject first so a parent is listed
 * before the classes derived from it.
 */
#include "classlib/LibraryClasses.h"

#include "classlib/CDate.h"
#include "classlib/CObject.h"
#include "classlib/CProcess.h"
#include "classlib/CStruct.h"

namespace velloc {

void AddNonVisualClasses(RuntimeProfile& profile) {
    profile.addClass(CObjectClass());
    profile.addClass(CProcessClass());
    profile.addClass(CStructClass());
    profile.addClass(CDateClass());
}

} // namespace velloc
