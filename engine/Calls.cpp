// Call targets of `cmd` lines: built-in commands, user functions, indirect
// calls through a variable, and member accesses; returns from calls; the
// class declaration lines' last step.
#include <algorithm>
#include <bit>
#include <iterator>

#include "engine/CallContext.h"
#include "engine/Numbers.h"
#include "engine/TextHelpers.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"

namespace velloc {

// Leaves the innermost call. Frames that are neither calls nor boundaries are closed and popped
// first; this stops at a call frame, a boundary or a frame with no caller. Outside any call, the
// current frame's line is moved past the last line. Otherwise a member call's class and call-class
// name are put back, the frame is popped, and the self stack is popped for a member (or when
// method asks for it). The caller is then set to line - 1; since returnLine is the call line + 1,
// that is the calling line itself.
void TZelmont::returnFromCall(bool method) {
    // Blocks still open (a body that does not leave them first) end with it.
    for (;;) {
        TZelBase* c = system_.current();
        if (c) CloseOpenBlocks(*c);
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
    bool member = f->isMember || method;
    if (f->isMember) {
        system_.currentClass = f->callerClass;
        // Moved, not copied, because the frame is about to be popped.
        system_.callClassName = std::move(f->callerCallClassName);
    }
    PopFrame();
    // An empty self stack is left alone. Otherwise currentObject becomes the new top, or null once
    // the stack is empty.
    if (member && !system_.selfStack.empty()) {
        system_.selfStack.pop_back();
        system_.currentObject = system_.selfStack.empty() ? nullptr : system_.selfStack.back();
    }
    if (TZelBase* c = system_.current()) c->currentLine = line - 1;
}

// Resolves a call name in a fixed order. First "super", then an indirect "\name" (the variable's
// value becomes the name and the loop runs again), then a built-in command, then a user function.
// Last comes "receiver.member", split at the first dot, so "a.b.c" calls member "b.c" on "a". At
// most 64 steps are taken, so a variable whose value names itself ends in the error below with the
// last name.
void TZelmont::CallTarget(std::string_view target) {
    std::string name(target);
    for (int depth = 0; depth < 64; ++depth) {
        if (name == "super") {
            callSuper();
            return;
        }
        if (!name.empty() && name[0] == '\\') {
            TVarNode* node = FindVisible(std::string_view(name).substr(1));
            if (!node) {
                ReportError(FormatMessage(SJIS("SystemError: in Exe_Cmd[`%s`]"), {name}));
                return;
            }
            name = node->value.str();
            continue;
        }
        if (RegisteredCommand command = commands_.Find(name)) {
            RunCommand(command, name);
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

// RealizeBlocks runs before the body whether or not the command takes references. The reference
// mask has one bit per by-reference argument, so its popcount is the number to take, e.g. 0b101
// gives 2.
void TZelmont::RunCommand(const RegisteredCommand& command, std::string_view name) {
    RealizeBlocks();
    TZelBase& f = frame();
    CallContext call{*this, f, system_, name};
    if (!command.references) {
        command.body(call);
        return;
    }
    // Built-in commands take at most one variable; more need a list.
    const size_t count = static_cast<size_t>(std::popcount(command.references));
    // one and several live until this method returns, so the span stays valid for the whole body
    // and the taken values are released when it ends.
    ReferenceArgument one;
    std::vector<ReferenceArgument> several(count > 1 ? count : 0);
    std::span<ReferenceArgument> taken = count > 1 ? std::span(several) : std::span(&one, 1);
    // The references were pushed as their `var` lines ran, the last argument
    // first: the first argument's is on top.
    for (ReferenceArgument& reference : taken) takeReference(f, reference);
    call.references = taken;
    command.body(call);
}

// Pops the top reference and splits off its "#N:" prefix: "#2:arr" gives 2 declared subscripts and
// nameStart 3, so name() is "arr". A text without a colon is all name. A count that is not a
// positive integer leaves 0 but still skips the prefix.
void TZelmont::takeReference(TZelBase& frame, ReferenceArgument& out) {
    out.text = system_.referenceStack.pop();
    std::string_view text = out.text.str();
    if (!text.empty() && text[0] == '#') {
        size_t colon = text.find(':');
        if (colon != std::string_view::npos) {
            int64_t n = 0;
            if (ReadInteger(text.substr(1, colon - 1), n) && n > 0)
                out.declaredSubscripts = static_cast<size_t>(n);
            out.nameStart = colon + 1;
        }
    }
    // The element's subscripts are the last min(N, pending) entries, kept in order. With pending
    // [a, b, c] and N = 2, the reference takes [b, c] and pending is left as [a].
    auto& pending = frame.referenceSubscripts.items();
    const size_t take = std::min(out.declaredSubscripts, pending.size());
    out.subscripts.assign(std::make_move_iterator(pending.end() - static_cast<std::ptrdiff_t>(take)),
                          std::make_move_iterator(pending.end()));
    pending.resize(pending.size() - take);
}

// Calls the running method's namesake in the parent class. The name must exist in the current
// class, and callMember is given that class; its "super" receiver then moves the lookup to the
// parent.
void TZelmont::callSuper() {
    if (!system_.currentClass) {
        ReportError(SJIS("SystemError: in [`Call Method`]"));
        return;
    }
    // An open block of a method's frame names no method, as the block's own
    // frame would not.
    std::string method = frame().openBlocks.empty() ? frame().methodName : std::string();
    if (!system_.currentClass->findMember(method)) {
        ReportError(FormatMessage(
            SJIS("SystemError: スーパークラスのメソッド`%s`の呼び出しに失敗。メソッドが存在しません。"),
            {method}));
        return;
    }
    callMember("super", method, system_.currentClass);
}

// Gives null when the text is not an integer or when no instance has that number.
TZel_ObjectBase* TZelmont::instanceOf(const Value& objectNumber) const {
    int64_t number;
    if (!objectNumber.integerText(number)) return nullptr;
    auto it = system_.instances.find(number);
    return it == system_.instances.end() ? nullptr : it->second;
}

// True when the line after the current one is exactly the argument-push line, i.e. the call's
// result will be pushed as an argument. A current frame must exist.
bool TZelmont::resultUsed() const {
    TZelBase* f = system_.current();
    size_t next = static_cast<size_t>(f->currentLine) + 1;
    static const std::string push = line::Arg();
    return next < code_.size() && code_[next] == push;
}

// Expects lower-cased text, e.g. "Self" must arrive as "self"; any word not matched is Other.
ReceiverWord ReceiverWordOf(std::string_view folded) {
    if (folded == "system") return ReceiverWord::System;
    if (folded == "self") return ReceiverWord::Self;
    if (FindRegister(folded) == Register::Obj) return ReceiverWord::Objects;
    if (folded == "super") return ReceiverWord::Super;
    if (folded == "mainform") return ReceiverWord::MainForm;
    return ReceiverWord::Other;
}

void TZelmont::callMember(std::string_view receiver, std::string_view memberName, TZel_Object* given,
                          MemberSite* site) {
    std::string folded;
    // With a site, the folded receiver and its word come from the site, so no lowering is done per
    // call.
    if (!site) folded = LowerText(receiver);
    const std::string& r = site ? site->receiverFolded : folded;
    const ReceiverWord word = site ? site->word : ReceiverWordOf(folded);
    const bool isSelf = word == ReceiverWord::Self, isSuper = word == ReceiverWord::Super;
    // "system.name" is simply a call of name, e.g. "system.foo" runs CallTarget("foo").
    if (word == ReceiverWord::System) {
        CallTarget(memberName);
        return;
    }
    // "self.field" that found this field the last time, with the same
    // class, argument count and property mode: every check the general way
    // makes passes again, so the field is read or written at once.
    if (site && site->field && isSelf) {
        TZel_ObjectBase* self = system_.currentObject;
        TZelBase& f = frame();
        // classes_.changes differs from the site's count when the class table has changed since
        // the site was filled. A read (no propertySet) takes this way only with no arguments on
        // the stack.
        if (self && self->descriptor() == site->cls && site->changes == classes_.changes &&
            site->arguments == f.mainStack.size() && site->propertySet == f.propertySet &&
            (f.propertySet || site->arguments == 0)) {
            if (site->below) system_.memberClassName = site->below->className;
            accessField(f, self, site->found);
            return;
        }
    }
    auto notFound = [&](std::string_view m) {
        ReportError(
            FormatMessage(SJIS("SystemError: メソッド`%s`は存在しません。`%s.%s`"), {m, receiver, m}));
    };
    auto noObject = [&]() {
        ReportError(FormatMessage(SJIS("SystemError: オブジェクト`%s`は存在しません。"), {receiver}));
    };
    // 1. The receiver.
    TZel_Object* cls = given;
    TZel_ObjectBase* instance = nullptr;
    TZel_ObjectBase* popped = nullptr;
    bool staticAccess = false;
    // A given class, as callSuper passes, names the class with no instance.
    if (cls) {
        system_.memberClassName = cls->className;
    } else if (isSelf) {
        // self with no current object falls back to the class named by callClassName, i.e. a call
        // made through the class.
        instance = system_.currentObject;
        if (!instance) {
            cls = classes_.findClass(system_.callClassName);
            if (!cls) {
                noObject();
                return;
            }
            system_.memberClassName = cls->className;
        }
    } else if (word == ReceiverWord::Objects) {
        // The object register pops its number from the frame's objects stack. popped is kept so
        // that a destructor can free that same instance.
        instance = popped = instanceOf(frame().objects.pop());
        if (!instance) {
            noObject();
            return;
        }
    } else if (isSuper) {
        instance = system_.currentObject;
        if (!instance) {
            noObject();
            return;
        }
    } else if (word == ReceiverWord::MainForm && mainFormObject_) {
        instance = mainFormObject_;
    } else if (!r.empty() && r[0] == '#') {
        instance = instanceOf(ResolveWordText(receiver));
        if (!instance) {
            noObject();
            return;
        }
    } else if (TVarNode* node =
                   site ? frame().variables.findVisibleCached(site->receiverKey, site->receiverCache)
                        : FindVisible(receiver);
               !node && classes_.findClass(receiver)) {
        cls = classes_.findClass(receiver);
        staticAccess = true;
        system_.memberClassName = cls->className;
    } else {
        int64_t number;
        if (!node || !node->value.integerText(number)) {
            // A variable that holds no object number can still be run: "Call" in any letter case
            // runs its text as code.
            if (LowerText(memberName) == "call") {
                runVariableCode(receiver);
                return;
            }
            noObject();
            return;
        }
        auto found = system_.instances.find(number);
        instance = found == system_.instances.end() ? nullptr : found->second;
        if (!instance) {
            noObject();
            return;
        }
    }
    if (instance) {
        // An instance with no class, such as the shared freed object FreeInstance puts in place of
        // a deleted one, counts as missing.
        if (!instance->descriptor()) {
            noObject();
            return;
        }
        if (!cls) cls = instance->descriptor();
    }
    // 2. "super" looks in the parent of the class that holds the running method.
    if (isSuper) {
        // The search starts above the class that holds the running method, not above the
        // instance's class, so super in an inherited method does not lead back to the same member.
        TZel_Object* holder = system_.currentClass ? system_.currentClass : cls;
        cls = holder ? holder->parent : nullptr;
        if (!cls) {
            notFound(memberName);
            return;
        }
    }
    // 3. The member, in the class or an ancestor; a count suffix that finds
    // nothing is tried without it.
    std::string m;
    TZel_MethodInfo* member = nullptr;
    TZel_Object* holder = nullptr;
    bool triedCount = false;
    std::string plain;
    // The site's member is reused only when the class, class-table count, argument count and
    // property mode all still match.
    bool cached = site && site->found && site->cls == cls && site->changes == classes_.changes &&
                  site->arguments == frame().mainStack.size() && site->propertySet == frame().propertySet;
    // The member's name as found: the site's copy when it answers.
    const std::string* name = &m;
    if (cached) {
        member = site->found;
        holder = site->holder;
        if (site->below) system_.memberClassName = site->below->className;
        name = &site->name;
    } else {
        m.assign(memberName);
    }
    for (; !cached;) {
        TZel_Object* below = nullptr;
        // below trails c by one class, so when the member is found in an ancestor, memberClassName
        // names the class just under it.
        for (TZel_Object* c = cls; c; below = c, c = c->parent) {
            if ((member = c->findMember(m))) {
                holder = c;
                if (below) system_.memberClassName = below->className;
                break;
            }
        }
        if (member) break;
        // For example, "Add" with 2 arguments that is not found is tried as "Add:2", then reported
        // as "Add". A counted "Add:3" that is not found is stripped to "Add", which then goes the
        // same way. A property write never adds a count.
        size_t colon = m.find(':');
        if (colon == std::string::npos) {
            // A name written without its count (the compiler adds counts
            // only outside classes) finds the overload for the arguments given.
            if (!triedCount && !frame().propertySet) {
                triedCount = true;
                plain = m;
                m.push_back(':');
                m.append(std::to_string(frame().mainStack.size()));
                continue;
            }
            notFound(plain.empty() ? m : plain);
            return;
        }
        if (triedCount) { // the counted name was tried last
            notFound(plain);
            return;
        }
        m.erase(colon);
    }
    if (site && !cached) {
        site->found = member;
        site->holder = holder;
        site->below = nullptr;
        // The last class visited before holder is the one just below it; below stays null when the
        // member is in cls itself.
        for (TZel_Object* c = cls; c && c != holder; c = c->parent) site->below = c;
        site->cls = cls;
        site->changes = classes_.changes;
        site->arguments = frame().mainStack.size();
        site->propertySet = frame().propertySet;
        site->name = m;
        // A plain field has no script lines, no native body, storage of its own, and is not a
        // property. Only such a member gives the self.field shortcut above.
        site->field = member->startLine == -1 && !member->body && member->hasStorage &&
                      std::string_view(member->kind) != "prp";
    }
    TZelBase& f = frame();
    // Private members are reached only through self.
    if (!isSelf && std::string_view(member->visibility) == "prv") {
        notFound(*name);
        return;
    }
    if (std::string_view(member->kind) != "prp") {
        size_t given = f.mainStack.size();
        // The argument count must match exactly, except that a write (propertySet) may carry more,
        // because its value is on the stack too.
        if (given > static_cast<size_t>(member->argumentCount) && !f.propertySet) {
            ReportError(FormatMessage(SJIS("SystemError: 引数が多すぎます。`%s.%s`"), {receiver, *name}));
            return;
        }
        if (given < static_cast<size_t>(member->argumentCount)) {
            ReportError(FormatMessage(SJIS("SystemError: 引数が少なすぎます。`%s.%s`"), {receiver, *name}));
            return;
        }
    }
    // Through a class name, only static members and constructors may be used.
    if (staticAccess && !member->isStatic() && std::string_view(member->kind) != "constructor") {
        ReportError(
            FormatMessage(SJIS("SystemError: `%s.%s`はstatic宣言されていません。"), {receiver, *name}));
        return;
    }
    if (std::string_view(member->kind) == "prp") {
        // A property hands over to its setter or getter, looked up in the holding class only.
        // propertySet is cleared so that the accessor runs as a plain call taking the stack's
        // values.
        const std::string& accessor = f.propertySet ? member->setter : member->getter;
        TZel_MethodInfo* target = accessor.empty() ? nullptr : holder->findMember(accessor);
        if (!target) {
            ReportError(FormatMessage(f.propertySet ? SJIS("SystemError: セッターが存在しません。`%s.%s`")
                                                    : SJIS("SystemError: ゲッターが存在しません。`%s.%s`"),
                                      {receiver, *name}));
            return;
        }
        f.propertySet = false;
        member = target;
        m = target->name;
        name = &m;
    }
    // A script member: its body runs in a frame of its own.
    if (member->startLine != -1) {
        bool constructor = std::string_view(member->kind) == "constructor";
        TZel_ObjectBase* created = nullptr;
        // A constructor called without an instance makes one of the holding class, with a peer
        // from the parent's makePeer when the parent has one. Its number goes onto the frame's
        // objects stack and into the instance table before the body runs.
        if (constructor && !instance) {
            created = new TZel_ObjectBase(holder);
            TZel_Object* base = holder->parent;
            TZel_ObjectBase* peer = base && base->makePeer ? base->makePeer(base) : nullptr;
            if (peer) created->setPeer(peer);
            f.objects.push(Value(std::to_string(created->objectNumber())));
            system_.instances[created->objectNumber()] = created;
        }
        int64_t callLine = f.currentLine;
        // The body frame keeps where to return and the caller's class and call-class name.
        // returnFromCall restores these and pops the self-stack entry pushed here.
        TZelBase* body = PushFrame(1, constructor);
        body->isCall = true;
        body->isMember = true;
        body->methodName = *name;
        body->returnLine = callLine + 1;
        body->currentLine = member->startLine - 1;
        body->callerClass = system_.currentClass;
        body->callerCallClassName = std::move(system_.callClassName);
        system_.currentClass = holder;
        system_.currentObject = instance ? instance : created;
        system_.selfStack.push_back(system_.currentObject);
        system_.callClassName = holder->className;
        return;
    }
    // A native member.
    if (member->body || !member->hasStorage) {
        // A member with neither a body nor storage has nothing to run or read.
        if (!member->body) {
            notFound(*name);
            return;
        }
        RealizeBlocks();
        // Checked before the body runs, for an object result that nothing takes.
        bool used = resultUsed();
        MemberResult result;
        // For super, the native receiver is the instance's peer rather than the instance.
        CallContext call{*this,
                         frame(),
                         system_,
                         *name,
                         (isSuper && instance) ? instance->peer() : instance,
                         member->owner,
                         system_.memberClassName};
        member->body(call, result);
        switch (result.code) {
        case MemberResult::ObjectMade:
            if (result.object) {
                // When the body allows it, a made object whose result is not pushed is freed at
                // once. Otherwise its number is appended to the frame's result.
                if (result.freeIfUnused && !used) {
                    system_.instances.erase(result.object->objectNumber());
                    FreeInstance(result.object);
                } else {
                    frame().result.append(std::to_string(result.object->objectNumber()));
                }
            }
            break;
        case MemberResult::FreeReceiver:
            // A destructor result: the receiver itself is freed, if it may be.
            freeReceiver(receiver, popped);
            break;
        case MemberResult::ReadOnly:
            ReportError(
                FormatMessage(SJIS("SystemError: 読み込み専用プロパティに書き込むことは出来ません。`%s.%s`"),
                              {receiver, *name}));
            break;
        case MemberResult::WriteOnly:
            ReportError(
                FormatMessage(SJIS("SystemError: 書き込み専用プロパティを読み込むことはできません。`%s.%s`"),
                              {receiver, *name}));
            break;
        default:
            break;
        }
        return;
    }
    accessField(f, instance, member);
}

// A field: its value lives with the instance (or, used through the class,
// with the member), with pending subscripts.
void TZelmont::accessField(TZelBase& f, TZel_ObjectBase* instance, TZel_MethodInfo* member) {
    // A write takes its value from the arguments; without one, nothing changes. A field reached
    // through the class stores in the member's classValue and marks it as set.
    if (f.propertySet) {
        Value v;
        if (!TakeArgument(v)) return;
        f.propertySet = false;
        Value& slot = instance ? instance->fieldForWrite(member) : member->classValue;
        if (!instance) member->hasClassValue = true;
        if (f.subscripts.empty()) {
            slot = std::move(v);
            return;
        }
        // With subscripts, the slot's value is moved into a scratch node, the element is stored
        // there, and the whole value is moved back.
        TVarNode temp;
        temp.value = std::move(slot);
        std::vector<Value> subs = TakeAllSubscripts();
        StoreElement(temp, std::move(v), ValueSpan(subs));
        slot = std::move(temp.value);
        return;
    }
    const Value* stored = instance                ? instance->field(member)
                          : member->hasClassValue ? &member->classValue
                                                  : nullptr;
    // A class-wide field never written reads as nothing, and the result is left as it was.
    if (!stored) return;
    // Reading into an empty result shares the value (and the number known of it).
    if (f.result.empty()) {
        f.result = *stored;
    } else {
        f.result.append(stored->str());
    }
}

void TZelmont::freeReceiver(std::string_view receiver, TZel_ObjectBase* popped) {
    // Picks the instance to free. It is the popped object for the object register, the object
    // number held in a visible variable for a named receiver, and none for super.
    std::string r = LowerText(receiver);
    TZel_ObjectBase* target = nullptr;
    if (FindRegister(r) == Register::Obj) {
        target = popped;
    } else if (std::string_view(r) != "super") {
        if (TVarNode* node = FindVisible(receiver)) target = instanceOf(node->value);
    }
    if (!target) {
        ReportError(SJIS("SystemError: デストラクタの呼び出しに失敗。"));
        return;
    }
    // The control whose event handler is running stays until the handler
    // has returned: the window system is still delivering its event.
    for (TZel_ObjectBase* part = target; eventSender_ && part; part = part->peer()) {
        if (part != eventSender_) continue;
        std::string className = target->descriptor() ? target->descriptor()->className : std::string();
        ReportError(FormatMessage(
            SJIS("SystemError: イベント実行中にインスタンスの解放が要求されました。%sクラス `%s`"),
            {"\r\n", className}));
        return;
    }
    system_.instances.erase(target->objectNumber());
    FreeInstance(target);
}

void TZelmont::FreeInstance(TZel_ObjectBase* instance) {
    // Before delete, every pointer to the instance or one of its peers in the self stack, the
    // saved objects, currentObject and eventSender_ is swapped for this one classless object.
    // Later lookups then meet an object with no class instead of deleted memory.
    static TZel_ObjectBase freed(nullptr); // stands for any freed receiver: it has no class
    for (TZel_ObjectBase* part = instance; part; part = part->peer()) {
        for (auto& s : system_.selfStack)
            if (s == part) s = &freed;
        for (auto& s : savedObjects_)
            if (s == part) s = &freed;
        if (system_.currentObject == part) system_.currentObject = &freed;
        if (eventSender_ == part) eventSender_ = &freed;
    }
    delete instance;
}

void TZelmont::runVariableCode(std::string_view name) {
    // Only a visible variable qualifies; its resolved text is run as a captured block.
    if (!FindVisible(name)) {
        ReportError(FormatMessage(SJIS("SystemError: 変数`%s`は手続きではありません。"), {name}));
        return;
    }
    Value code = ResolveWordText(name);
    runCapturedBlock(code.str());
}

void TZelmont::setPeer(const Value& objectNumber, const Value& peerNumber) {
    int64_t owner, peer;
    // Both numbers must be integers naming two different registered instances; otherwise nothing
    // happens.
    if (!ReadInteger(objectNumber.str(), owner) || !ReadInteger(peerNumber.str(), peer)) return;
    auto ownerIt = system_.instances.find(owner);
    auto peerIt = system_.instances.find(peer);
    if (ownerIt == system_.instances.end() || peerIt == system_.instances.end() || owner == peer) return;
    TZel_ObjectBase* peerInstance = peerIt->second;
    system_.instances.erase(peerIt); // owned by its owner from now on
    ownerIt->second->setPeer(peerInstance);
}

// Finishes the class being declared. The pending class is taken and a fresh empty one put in its
// place; the taken class is then named, linked to its parent and added. The class is added even
// when its parent is not found: parent is left null and the error is reported after.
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
