// Object-valued arguments of library members ("addmenu", "add", and the
// object-valued properties): the value must be the object number of a live
// instance of a given library class.
#pragma once

#include <string>
#include <string_view>

#include "classlib/ClassFramework.h"
#include "engine/Zelmont.h"

namespace velloc {

// Takes the next argument off the main stack. It is checked as a number
// (the argument error with displayName), then looked up among the live
// instances and put to the class test of className; an object that fails
// reports classMessage. Gives the object's part of that class, or null after
// a report.
TZel_ObjectBase* TakeObjectArgument(CallContext& c, std::string_view displayName, std::string_view className,
                                    const std::string& classMessage);

template <typename T>
T* TakeObjectArgument(CallContext& c, std::string_view displayName, std::string_view className,
                      const std::string& classMessage) {
    TZel_ObjectBase* part = TakeObjectArgument(c, displayName, className, classMessage);
    T* typed = dynamic_cast<T*>(part);
    if (part && !typed) c.interpreter.ReportError(classMessage);
    return typed;
}

// "プロパティ呼び出しに失敗。`CMenu`": the receiver has no part of the class
// (NativePart, WindowClass.h, reports through it).
void ReportNoClassPart(CallContext& c, std::string_view className);

} // namespace velloc
