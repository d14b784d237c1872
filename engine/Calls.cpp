// Call targets of `cmd` lines: built-in commands, user functions, indirect
// calls through a variable, and member accesses; returns from calls; the
// class declaration lines' last step.
#include "engine/TextHelpers.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"

namespace velloc {

void TZelmont::callFunction(int64_t firstLine) {
    TZelBase* caller = system_.current();
    int64_t callLine = caller->currentLine;
    TZelBase* f = PushFrame(1);
    f->isCall = true;
    f->returnLine = callLine + 1;
    f->currentLine = firstLine - 1;
}

void TZelmont::returnFromCall(bool method) {
    // Blocks still open (a body that does not leave them first) end with it.
    for (;;) {
        TZelBase* c = system_.current();
        if (!c || !c->caller || c->isCall || c->isBoundary) break;
        PopFrame();
    }
    TZelBase* f = system_.current();
    if (!f) return;
    if (!f->isCall) {
        // Not inside a call: the run ends here.
        f->currentLine = static_cast<int64_t>(code_.size());
        return;
    }
    int64_t line = f->returnLine;
    PopFrame();
    if (method && !system_.selfStack.empty()) {
        system_.selfStack.pop_back();
        system_.currentObject = system_.selfStack.empty() ? nullptr : system_.selfStack.back();
    }
    if (TZelBase* c = system_.current()) c->currentLine = line - 1;
}

void TZelmont::CallTarget(std::string_view target) {
    std::string name(target);
    for (int depth = 0; depth < 64; ++depth) {
        if (name == "super") {
            callSuper();
            return;
        }
        if (!name.empty() && name[0] == '\\') {
            TVarNode* node = FindVisible(NameKey(std::string_view(name).substr(1)));
            if (!node) {
                ReportError(FormatMessage(SJIS("SystemError: in Exe_Cmd[`%s`]"), {name}));
                return;
            }
            name = node->value.str();
            continue;
        }
        if (CommandBody body = commands_.Find(name)) {
            body(frame(), system_);
            return;
        }
        int64_t line = userCommands_.FunctionLine(name);
        if (line >= 0) {
            callFunction(line);
            return;
        }
        size_t dot = name.find('.');
        if (dot != std::string::npos) {
            if (dot == 0) {
                ReportError(FormatMessage(SJIS("SystemError: 突然の`.`です。 in Exe_Cmd[`%s`]"), {name}));
                return;
            }
            callMember(std::string_view(name).substr(0, dot), std::string_view(name).substr(dot + 1));
            return;
        }
        break;
    }
    ReportError(FormatMessage(SJIS("SystemError: in Exe_Cmd[`%s`]"), {name}));
}

void TZelmont::callSuper() {
    if (!system_.currentClass) {
        ReportError(SJIS("SystemError: in [`Call Method`]"));
        return;
    }
    const std::string& method = frame().methodName;
    if (!system_.currentClass->findMember(method)) {
        ReportError(FormatMessage(SJIS("SystemError: スーパークラスのメソッド`%s`の呼び出しに失敗。メソッドが存在しません。"),
                                  {method}));
        return;
    }
    callMember("super", method);
}

void TZelmont::callMember(std::string_view receiver, std::string_view member) {
    std::string r = LowerText(receiver);
    if (r == "system") {
        CallTarget(member);
        return;
    }
    // Instances come from constructors; a receiver that names none is reported.
    ReportError(FormatMessage(SJIS("SystemError: オブジェクト`%s`は存在しません。"), {receiver}));
}

void TZelmont::setPeer(const Value& objectNumber, const Value& peerNumber) {
    int64_t owner, peer;
    if (!ReadInteger(objectNumber.str(), owner) || !ReadInteger(peerNumber.str(), peer)) return;
    auto ownerIt = system_.instances.find(owner);
    auto peerIt = system_.instances.find(peer);
    if (ownerIt == system_.instances.end() || peerIt == system_.instances.end() || owner == peer) return;
    TZel_ObjectBase* peerInstance = peerIt->second;
    system_.instances.erase(peerIt); // owned by its owner from now on
    ownerIt->second->setPeer(peerInstance);
}

void TZelmont::closeClassDeclaration() {
    classes_.inDeclaration = false;
    std::unique_ptr<TZel_Object> cls = std::move(classes_.pendingClass);
    classes_.pendingClass = std::make_unique<TZel_Object>();
    cls->className = classes_.pendingClassName;
    TZel_Object* parent = classes_.findClass(classes_.pendingParentName);
    cls->parent = parent;
    classes_.addClass(std::move(cls));
    if (!parent) {
        ReportError(FormatMessage(SJIS("SystemError: 未定義のクラス`%s`"), {classes_.pendingParentName}));
    }
}

} // namespace velloc
