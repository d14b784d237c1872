/*
 * Registers CMainForm as a CForm subclass whose objects all attach to the one main window.
 * MakeMainFormObject makes the interpreter's own instance, and create can make more around the
 * same window, while free only reports an error.
 */
#include "windowclasses/MainFormClass.h"

#include "classlib/ClassFramework.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"
#include "windowclasses/MainWindow.h"

namespace velloc {

namespace {

void Create(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, new TObj_CMainForm(c.owner), result);
}

void Free(CallContext& c, MemberResult&) {
    // Nothing is freed; the error report is the whole effect.
    c.interpreter.ReportError(
        SJIS("`MainForm`のFreeメソッドを呼び出しました。\r\nCMainForm.Freeの使用は禁止されています。"));
}

} // namespace

TObj_CMainForm::TObj_CMainForm(TZel_Object* descriptor) : TObj_CForm(descriptor) {
    attach(MainWindow(), false);
    AddAncestorPeers(this);
}

void MakeMainFormObject(TZelmont& interpreter) {
    // Does nothing when CMainForm is not among the interpreter's classes. Otherwise the constant
    // holds the object's number as text.
    TZel_Object* cls = interpreter.classes().findClass("CMainForm");
    if (!cls) return;
    auto* object = new TObj_CMainForm(cls);
    interpreter.SetMainFormObject(object);
    interpreter.AddConstant("mainform", Value(std::to_string(object->objectNumber())));
}

TZel_CMainForm::TZel_CMainForm() {
    className = "CMainForm";
    AddMember("create", "pbc", "constructor", 0, Create);
    AddMember("free", "pbc", "destructor", 0, Free);
}

LibraryClassEntry CMainFormClass() {
    return LibraryClassEntry{
        "CMainForm",
        "CForm",
        [] { return std::unique_ptr<TZel_Object>(std::make_unique<TZel_CMainForm>()); },
        [](TZel_Object* descriptor) -> TZel_ObjectBase* { return new TObj_CMainForm(descriptor); },
        {}};
}

} // namespace velloc
