// The decoder and one handler per instruction tag. A handler takes the
// interpreter and the decoded line; a handler that jumps sets the current line
// to the target minus one, since the run loop adds one after every line.
#include <algorithm>

#include "base/LineGroups.h"
#include "engine/CallContext.h"
#include "engine/Debug.h"
#include "engine/HostFailure.h"
#include "engine/TextHelpers.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

// Operand forms, per tag.
enum : uint8_t {
    ArgZero,
    ArgNull,
    ArgReturn,
    UjpLine,
    UjpReturn,
    UjpMReturn,
    UjpClose,
    UjpBad,
    TargetName,
    TargetSys,
    TargetObj,
    TargetMct,
    TargetCnt,
    TargetLst,
    TargetPrt,
    TargetAry,
    PrmEmpty,
    PrmValue,
    PrmReference,
    HedCount,
    HedClose,
    HedBad,
    PrpSet,
    PrpDeclare,
    PrpNone,
    PvrStart,
    PvrBad,
};

DecodedLine DecodeLine(const std::string& text, NameTable& names) {
    DecodedLine d;
    const CodeLine parsed = ParseLine(text);
    d.tag = parsed.tag;
    d.operand.assign(parsed.operand);
    d.isInteger = ReadInteger(d.operand, d.integer);
    const std::string& op = d.operand;
    switch (d.tag) {
    case Tag::arg: {
        const ArgForm form = ReadArgForm(op);
        d.form = form == ArgForm::Null ? ArgNull : form == ArgForm::Return ? ArgReturn : ArgZero;
        break;
    }
    case Tag::ujp:
        switch (ReadJumpForm(op)) {
        case JumpForm::Return:
            d.form = UjpReturn;
            break;
        case JumpForm::MReturn:
            d.form = UjpMReturn;
            break;
        case JumpForm::Close:
            d.form = UjpClose;
            break;
        case JumpForm::Line:
            d.form = d.isInteger ? UjpLine : UjpBad;
            break;
        }
        break;
    case Tag::gvr:
    case Tag::lvr:
        switch (FindRegister(op)) {
        case Register::Sys:
            d.form = TargetSys;
            break;
        case Register::Obj:
            d.form = TargetObj;
            break;
        case Register::Mct:
            d.form = TargetMct;
            break;
        case Register::Cnt:
            d.form = TargetCnt;
            break;
        case Register::Lst:
            d.form = TargetLst;
            break;
        case Register::Prt:
            d.form = TargetPrt;
            break;
        case Register::Ary:
            d.form = TargetAry;
            break;
        case Register::None:
            d.form = TargetName;
            d.name = names.Key(op);
            break;
        }
        break;
    case Tag::prm:
        if (op.empty()) {
            d.form = PrmEmpty;
        } else if (op.compare(0, operand::kReference.size(), operand::kReference) == 0) {
            d.form = PrmReference;
            d.name = names.Key(std::string_view(op).substr(operand::kReference.size()));
        } else {
            d.form = PrmValue;
            d.name = names.Key(op);
        }
        break;
    case Tag::hed:
        d.form = op == operand::kClose ? HedClose : d.isInteger ? HedCount : HedBad;
        break;
    case Tag::prp:
        d.fields = SplitFields(op);
        d.form = op == operand::kSet ? PrpSet : d.fields.size() == 5 ? PrpDeclare : PrpNone;
        break;
    case Tag::sys:
    case Tag::fld:
        d.fields = SplitFields(op);
        break;
    case Tag::exp:
    case Tag::var:
        d.postfix = DecodePostfix(op, &names);
        break;
    case Tag::pvr:
        d.form = op == operand::kStart ? PvrStart : PvrBad;
        break;
    default:
        break;
    }
    return d;
}

} // namespace

void TZelmont::decodeAll(size_t from) {
    decoded_.resize(from);
    for (size_t i = from; i < code_.size(); ++i) {
        decoded_.push_back(DecodeLine(code_[i], names_));
        DecodedLine& d = decoded_.back();
        if (plain_) {
            if (d.postfix) d.postfix->numeric.clear();
        } else if (d.tag == Tag::exp) {
            const Postfix& pf = *d.postfix;
            d.singleWord = pf.items.size() == 1 && pf.elementSubscripts == 0 && !pf.unclosedString &&
                           pf.items[0].type == PostfixItem::Word;
        }
    }
    fuseGroups(from);
}

namespace {

// The word of a single-word exp line, or null.
const WordInfo* SingleWordOf(const DecodedLine& d) {
    return d.tag == Tag::exp && d.singleWord ? &d.postfix->items[0].word : nullptr;
}

bool IsArgZero(const DecodedLine& d) {
    return d.tag == Tag::arg && d.form == ArgZero;
}

} // namespace

void TZelmont::fuseGroups(size_t from) {
    if (Debug::Enabled(Debug::Trace) || plain_) return; // every line runs (and is traced) on its own
    for (size_t i = from; i + 1 < decoded_.size(); ++i) {
        DecodedLine& d = decoded_[i];
        if (d.tag == Tag::arg && d.form == ArgZero &&
            (decoded_[i + 1].tag == Tag::gvr || decoded_[i + 1].tag == Tag::lvr))
            d.fuse = DecodedLine::FuseAssign;
        if (d.tag == Tag::exp && decoded_[i + 1].tag == Tag::arg && decoded_[i + 1].form == ArgReturn)
            d.fuse = DecodedLine::FuseReturn;
        if (d.tag != Tag::exp || decoded_[i + 1].tag != Tag::arg || decoded_[i + 1].form != ArgZero) continue;
        d.fuse = DecodedLine::FuseArg;
        if (i + 2 < decoded_.size()) {
            Tag third = decoded_[i + 2].tag;
            if (third == Tag::gvr || third == Tag::lvr) {
                d.fuse = DecodedLine::FuseAssign;
                if (i + 3 < decoded_.size()) {
                    const DecodedLine& after = decoded_[i + 3];
                    d.jumpsAfter = after.tag == Tag::ujp && after.form == UjpLine && after.integer >= 0;
                }
                const DecodedLine& target = decoded_[i + 2];
                const auto& items = d.postfix->items;
                bool chain = target.form == TargetName && items.size() >= 3 && items.size() % 2 == 1 &&
                             !d.postfix->unclosedString && items[0].type == PostfixItem::Word &&
                             items[0].word.kind == WordInfo::Name && items[0].word.subscripts == 0 &&
                             items[0].word.key.folded == target.name.folded;
                // "i = i + 1" adds: leave it to the number path.
                if (chain) {
                    Number ignored;
                    const WordInfo& first = items[1].word;
                    if (first.kind == WordInfo::Constant && first.constant.number(ignored)) chain = false;
                }
                for (size_t k = 1; chain && k < items.size(); k += 2) {
                    const PostfixItem& w = items[k];
                    const PostfixItem& op = items[k + 1];
                    chain = w.type == PostfixItem::Word &&
                            (w.word.kind == WordInfo::Constant ||
                             (w.word.kind == WordInfo::Name && w.word.subscripts == 0 &&
                              w.word.key.folded != target.name.folded)) &&
                            op.type == PostfixItem::Operator && op.op == Op::Add;
                }
                d.appendsToTarget = chain;
            }
            if (third == Tag::jmp) {
                d.fuse = DecodedLine::FuseJump;
                d.foreachHead = IsForeachHead(code_, i);
            }
        }
    }
    for (size_t i = from; i < decoded_.size(); ++i) fuseParkedArguments(i);
    // A call's result parked and taken back for its assignment:
    // arg:0 gvr:%sys% exp:%sys% arg:0 gvr/lvr.
    for (size_t i = from; i + 4 < decoded_.size(); ++i) {
        DecodedLine& d = decoded_[i];
        const DecodedLine& park = decoded_[i + 1];
        const WordInfo* back = SingleWordOf(decoded_[i + 2]);
        const Tag target = decoded_[i + 4].tag;
        d.reparks = d.fuse == DecodedLine::FuseAssign && IsArgZero(d) &&
                    (park.tag == Tag::gvr || park.tag == Tag::lvr) && park.form == TargetSys && back &&
                    back->kind == WordInfo::SysPop && IsArgZero(decoded_[i + 3]) &&
                    (target == Tag::gvr || target == Tag::lvr);
    }
}

namespace {

// An argument line the fused run can read: one word, or an expression with
// a numeric plan that takes nothing off the stacks (no parked value, no
// element subscript, which lines between the arguments would provide).
bool ReadableArgument(const DecodedLine& d) {
    if (const WordInfo* w = SingleWordOf(d)) return w->kind != WordInfo::SysPop;
    return d.tag == Tag::exp && d.postfix && !d.postfix->numeric.empty() && d.postfix->parkedValues == 0 &&
           d.postfix->elementSubscripts == 0;
}

} // namespace

void TZelmont::fuseParkedArguments(size_t i) {
    // n times exp:<word> arg:0 gvr:%sys%, then n times exp:%sys% arg:0, where
    // each <word> is one word or an expression over numbers (see
    // ReadableArgument). A word that is itself a parked value would change
    // what the later ones take, so it ends the run.
    constexpr size_t kMost = DecodedLine::kParkedMost;
    size_t n = 0;
    for (; n < kMost; ++n) {
        size_t at = i + 3 * n;
        if (at + 2 >= decoded_.size()) break;
        const DecodedLine& park = decoded_[at + 2];
        if (!ReadableArgument(decoded_[at]) || !IsArgZero(decoded_[at + 1]) ||
            (park.tag != Tag::gvr && park.tag != Tag::lvr) || park.form != TargetSys)
            break;
    }
    if (n == 0) return;
    size_t back = i + 3 * n;
    if (back + 2 * n > decoded_.size()) return;
    for (size_t k = 0; k < n; ++k) {
        const WordInfo* w = SingleWordOf(decoded_[back + 2 * k]);
        if (!w || w->kind != WordInfo::SysPop || !IsArgZero(decoded_[back + 2 * k + 1])) return;
    }
    decoded_[i].fuse = DecodedLine::FuseParked;
    decoded_[i].parkedCount = static_cast<uint8_t>(n);
}

int64_t TZelmont::findReturnTarget(int64_t from) {
    for (size_t i = static_cast<size_t>(from) + 1; i < decoded_.size(); ++i) {
        const DecodedLine& d = decoded_[i];
        if (d.tag == Tag::ujp && (d.form == UjpReturn || d.form == UjpMReturn || d.form == UjpClose))
            return static_cast<int64_t>(i);
    }
    return static_cast<int64_t>(decoded_.size());
}

bool TZelmont::appendInPlace(DecodedLine& l, DecodedLine& assign) {
    // "x = x + a + b ...": each "+" either appends to x's own text (in place)
    // or, when both sides read as numbers, adds. The words after x never name
    // x, so reading them sees x as the expression would.
    const auto& items = l.postfix->items;
    const WordInfo& target = items[0].word;
    TVarNode* node;
    if (assign.tag == Tag::lvr) {
        const TVarList* holder = nullptr;
        node = frame().variables.findVisible(target.key, &holder);
        if (node && (holder != &frame().variables || !frame().openBlocks.empty())) return false;
    } else {
        node = frame().variables.findVisibleCached(target.key, target.cache);
    }
    // Only an ordinary variable that the assignment would write is grown.
    if (!node || node->isReference) return false;
    if (node->value.startsWith('$')) return false; // reads as a hexadecimal number
    for (size_t k = 1; k < items.size(); k += 2) {
        // A literal is its own value; other words are resolved.
        const WordInfo& word = items[k].word;
        Value resolved;
        if (word.kind != WordInfo::Constant) {
            LiftedValues none;
            resolved = resolveWord(word, none, none);
        }
        const Value& r = word.kind == WordInfo::Constant ? word.constant : resolved;
        Number a, b;
        if (!r.knownNoNumber() && r.number(b) && node->value.number(a)) {
            size_t base = evalStack_.size();
            evalStack_.push_back(std::move(node->value));
            evalStack_.push_back(std::move(r));
            bool stop = false;
            applyOperator(Op::Add, evalStack_, base, stop);
            node->value = std::move(evalStack_.back());
            evalStack_.resize(base);
        } else {
            node->value.appendText(r);
        }
    }
    return true;
}

struct Handlers {
    static bool take(TZelmont& z, Value& v) { return z.TakeArgument(v); }

    static void Exe_Str(TZelmont& z, DecodedLine& l) { z.frame().result.append(l.operand); }

    // arg:return: leave the blocks of the running body, then continue at the
    // line that closes it, so that the call ends at once.
    static void returnValue(TZelmont& z, DecodedLine& l) {
        int64_t here = z.frame().currentLine;
        for (;;) {
            TZelBase* c = z.system_.current();
            if (c) z.CloseOpenBlocks(*c);
            if (!c || !c->caller || c->isCall || c->isBoundary) break;
            z.PopFrame();
        }
        // The body's closing line, found once per return line (every time
        // when plain).
        int64_t target = l.returnTarget;
        if (z.plain_) {
            target = z.findReturnTarget(here);
        } else if (target <= here || target >= static_cast<int64_t>(z.decoded_.size()) ||
                   z.decoded_[static_cast<size_t>(target)].tag != Tag::ujp) {
            target = z.findReturnTarget(here);
            l.returnTarget = target;
        }
        z.frame().currentLine = target - 1;
    }

    static void Exe_Arg(TZelmont& z, DecodedLine& l) {
        TZelBase& f = z.frame();
        switch (l.form) {
        case ArgNull: {
            Value v = f.objects.pop();
            f.mainStack.append(v);
            f.result = std::move(v);
            return;
        }
        case ArgReturn:
            returnValue(z, l);
            return;
        default:
            if (l.fuse == DecodedLine::FuseAssign && f.mainStack.empty() &&
                static_cast<size_t>(f.currentLine) + 1 < z.decoded_.size()) {
                // arg:0 + gvr/lvr: the value taken is the one just appended.
                Value v = std::move(f.result);
                f.result.clear();
                if (l.reparks) {
                    // Parked on %sys% and taken back at once: the value
                    // goes to the assignment after the four lines.
                    f.currentLine += 4;
                    DecodedLine& t = z.decoded_[static_cast<size_t>(f.currentLine)];
                    assignValue(z, t, t.tag == Tag::gvr, std::move(v));
                    return;
                }
                f.currentLine += 1;
                assignValue(z, z.decoded_[static_cast<size_t>(f.currentLine)],
                            z.decoded_[static_cast<size_t>(f.currentLine)].tag == Tag::gvr, std::move(v));
                return;
            }
            f.mainStack.append(std::move(f.result));
            f.result.clear();
            return;
        }
    }

    static void Exe_Cmd(TZelmont& z, DecodedLine& l) {
        TZelBase& f = z.frame();
        f.result.clear();
        z.system_.currentCommand = l.operand;
        if (z.plain_) { // no cached target, no member site: resolved anew every time
            z.CallTarget(l.operand);
            return;
        }
        // Plain names resolve through the tables; remember the answer until
        // a table changes.
        if (l.cacheStamp != z.tableStamp_) {
            l.cachedCommand = RegisteredCommand{};
            l.cachedFunctionLine = -1;
            const std::string& t = l.operand;
            if (!t.empty() && t[0] != '\\' && std::string_view(t) != "super") {
                l.cachedCommand = z.commands_.Find(t);
                if (!l.cachedCommand) l.cachedFunctionLine = z.userCommands_.FunctionLine(t);
            }
            l.cacheStamp = z.tableStamp_;
        }
        if (l.cachedCommand) {
            z.RunCommand(l.cachedCommand, l.operand);
            return;
        }
        if (l.cachedFunctionLine >= 0) {
            z.callFunction(l.cachedFunctionLine);
            bindParameters(z);
            return;
        }
        // "receiver.member" that names no command or function: a member call.
        if (l.memberSite) {
            memberCall(z, l);
            return;
        }
        const std::string& t = l.operand;
        size_t dot = t.find('.');
        if (dot != std::string::npos && dot > 0 && t[0] != '\\' && std::string_view(t) != "super") {
            if (!l.memberSite) {
                l.memberSite = std::make_unique<MemberSite>();
                MemberSite& site = *l.memberSite;
                site.receiver = t.substr(0, dot);
                site.member = t.substr(dot + 1);
                site.receiverFolded = LowerText(site.receiver);
                site.word = ReceiverWordOf(site.receiverFolded);
                site.receiverKey = z.Key(site.receiver);
            }
            memberCall(z, l);
            return;
        }
        z.CallTarget(l.operand);
    }

    // A member call through the line's site; a script method's prm lines
    // are bound at once, as a function's are.
    static void memberCall(TZelmont& z, DecodedLine& l) {
        const TZelBase* caller = z.system_.current();
        z.callMember(l.memberSite->receiver, l.memberSite->member, nullptr, l.memberSite.get());
        const TZelBase* now = z.system_.current();
        if (now && now != caller && now->isCall && !z.aborted_) bindParameters(z);
    }

    static bool levelOperand(TZelmont& z, DecodedLine& l) {
        if (l.isInteger) return true;
        z.ReportError(FormatMessage(SJIS("レベルに整数値以外が渡されました。`%s`"), {l.operand}));
        return false;
    }

    static void Exe_Clv(TZelmont& z, DecodedLine& l) {
        if (!levelOperand(z, l)) return;
        if (!z.plain_) {
            z.EnterBlock(l.integer);
            return;
        }
        int64_t line = z.frame().currentLine;
        TZelBase* block = z.PushFrame(l.integer);
        block->currentLine = line;
    }

    static void Exe_Flv(TZelmont& z, DecodedLine& l) {
        if (!levelOperand(z, l)) return;
        if (!z.frame().openBlocks.empty()) {
            z.LeaveBlock();
            return;
        }
        int64_t line = z.frame().currentLine;
        z.PopFrame();
        if (TZelBase* below = z.system_.current()) below->currentLine = line;
    }

    static void assign(TZelmont& z, DecodedLine& l, bool global) {
        Value v;
        if (!take(z, v)) return;
        assignValue(z, l, global, std::move(v));
    }

    static void assignValue(TZelmont& z, DecodedLine& l, bool global, Value v) {
        TZelBase& f = z.frame();
        switch (l.form) {
        case TargetSys:
            z.systemStack_.push(std::move(v));
            return;
        case TargetObj: {
            const std::string& s = v.str();
            size_t b = 0, e = s.size();
            while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
            while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
            f.objects.push(b == 0 && e == s.size() ? v : Value(std::string_view(s).substr(b, e - b)));
            return;
        }
        case TargetMct:
            f.loopLimit = std::move(v);
            return;
        case TargetCnt:
            f.loopCounter = std::move(v);
            return;
        case TargetLst:
            f.loopList = std::move(v);
            return;
        case TargetPrt:
            z.setPeer(f.objects.pop(), v);
            return;
        case TargetAry:
            f.subscripts.push(std::move(v));
            return;
        default:
            break;
        }
        // Every pending subscript of the frame belongs to this assignment.
        auto& subs = f.subscripts.items();
        if (global) {
            z.AssignGlobal(l.name, std::move(v), subs, &l.nameCache);
        } else {
            z.AssignLocal(l.name, std::move(v), subs);
        }
        subs.clear();
    }
    static void Exe_Gvr(TZelmont& z, DecodedLine& l) { assign(z, l, true); }
    static void Exe_Lvr(TZelmont& z, DecodedLine& l) { assign(z, l, false); }

    // A foreach round's start (see IsForeachHead); false when the counter or
    // the limit is no whole number, and the lines then run one by one.
    static bool foreachRound(TZelmont& z) {
        TZelBase& f = z.frame();
        size_t at = static_cast<size_t>(f.currentLine);
        if (!f.mainStack.empty()) return false;
        int64_t counter, limit;
        bool number;
        if (!f.loopCounter.wholeWithoutJoin(counter, number) || !f.loopLimit.wholeWithoutJoin(limit, number))
            return false;
        f.result.clear();
        if (!(counter < limit)) {
            f.currentLine += 2;
            jumpTo(z, z.decoded_[at + 2], "SystemError: in Exe_Jmp[`%s`]");
            return true;
        }
        // The counter as the subscript of the loop list's line.
        Value line;
        int64_t k;
        // A counter this round made (a whole number not written out) is its
        // own subscript while it fits in 32 bits, as subscript() would read it.
        if (f.loopCounter.computedWhole(k) ? k >= INT32_MIN && k <= INT32_MAX : f.loopCounter.subscript(k)) {
            line = f.loopList.readLine(k);
        } else {
            line = z.ReadElement(f.loopList, ValueSpan(&f.loopCounter, 1), nullptr);
        }
        f.currentLine += 8;
        DecodedLine& target = z.decoded_[at + 8];
        assignValue(z, target, target.tag == Tag::gvr, std::move(line));
        if (z.aborted_ || &z.frame() != &f) return true;
        const int64_t kPlain = 1000000000000000LL;
        f.loopCounter = counter + 1 < kPlain ? Value::FromInteger(counter + 1)
                                             : Value::FromNumber(static_cast<Number>(counter) + 1);
        f.currentLine += 3;
        return true;
    }

    // One word straight to the main stack, or to the assignment after it.
    static bool singleWordGroup(TZelmont& z, DecodedLine& l) {
        Value v;
        if (!z.readSingleWord(l.postfix->items[0].word, v)) return false;
        passOn(z, l, z.frame(), std::move(v));
        return true;
    }

    // After a FuseAssign group headed at line at: when the next line is the
    // jump back of a loop (DecodedLine::jumpsAfter), it is taken here as the
    // ujp line would take it, if the assignment left the frame where it was.
    __attribute__((always_inline)) static void jumpAfterAssign(TZelmont& z, const DecodedLine& l, TZelBase& f,
                                                               size_t at) {
        if (l.jumpsAfter && !z.aborted_ && z.system_.current() == &f &&
            f.currentLine == static_cast<int64_t>(at) + 2)
            f.currentLine = z.decoded_[at + 3].integer - 1;
    }

    // An exp line's value, where its group takes it: the assignment or the
    // jump after an arg line when the main stack is empty, else the main stack.
    __attribute__((always_inline)) static void passOn(TZelmont& z, DecodedLine& l, TZelBase& f, Value v) {
        size_t at = static_cast<size_t>(f.currentLine);
        if (f.mainStack.empty() && at + 2 < z.decoded_.size()) {
            DecodedLine& third = z.decoded_[at + 2];
            if (l.fuse == DecodedLine::FuseAssign) {
                f.result.clear();
                f.currentLine += 2;
                assignValue(z, third, third.tag == Tag::gvr, std::move(v));
                jumpAfterAssign(z, l, f, at);
                return;
            }
            if (l.fuse == DecodedLine::FuseJump) {
                f.result.clear();
                f.currentLine += 2;
                if (v.isZeroText()) jumpTo(z, third, "SystemError: in Exe_Jmp[`%s`]");
                return;
            }
        }
        f.mainStack.append(std::move(v));
        f.result.clear();
        f.currentLine += 1;
    }

    // A call's one-word arguments (see FuseParked): each word is read as its
    // exp line would read it (an expression over numbers through its plan),
    // and the values go to the main stack in the order the exp:%sys% lines
    // would take them off the system stack. Reading a word or running a plan
    // changes nothing, so an argument that does not read this way leaves the
    // lines to run one by one.
    static bool parkedArguments(TZelmont& z, DecodedLine& l) {
        TZelBase& f = z.frame();
        const size_t n = l.parkedCount;
        size_t at = static_cast<size_t>(f.currentLine);
        if (!f.mainStack.empty() || at + 5 * n > z.decoded_.size()) return false;
        Value v[DecodedLine::kParkedMost];
        for (size_t k = 0; k < n; ++k) {
            const DecodedLine& d = z.decoded_[at + 3 * k];
            if (d.singleWord) {
                if (!z.readSingleWord(d.postfix->items[0].word, v[k])) return false;
            } else {
                NumericResult r;
                if (!z.evalNumeric(*d.postfix, r)) return false;
                v[k] = TZelmont::numericValue(r);
            }
        }
        f.result.clear();
        // A call of a user function the line has found already (as Exe_Cmd
        // would go on): the arguments go to the new frame's places at once.
        const size_t callAt = at + 5 * n;
        if (callAt < z.decoded_.size()) {
            const DecodedLine& call = z.decoded_[callAt];
            if (call.cachedFunctionLine >= 0 && call.tag == Tag::cmd && call.cacheStamp == z.tableStamp_ &&
                !call.cachedCommand) {
                callWithParked(z, f, callAt, v, n);
                return true;
            }
        }
        for (size_t k = n; k-- > 0;) f.mainStack.append(std::move(v[k]));
        f.currentLine += static_cast<int64_t>(5 * n - 1);
        return true;
    }

    // The call line at callAt, run as Exe_Cmd runs a call of a function it
    // has found, with its arguments parked[0..count) (last first).
    __attribute__((noinline)) static void callWithParked(TZelmont& z, TZelBase& f, size_t callAt,
                                                         Value* parked, size_t count) {
        const DecodedLine& call = z.decoded_[callAt];
        f.currentLine = static_cast<int64_t>(callAt);
        z.system_.currentCommand = call.operand;
        z.callFunction(call.cachedFunctionLine);
        bindParked(z, parked, count);
    }

    // The frequent shapes first, each in a helper of its own, so that this
    // entry stays small; everything else goes the general way.
    static void Exe_Exp(TZelmont& z, DecodedLine& l) {
        if (l.singleWord) {
            if ((l.fuse == DecodedLine::FuseAssign || l.fuse == DecodedLine::FuseArg) &&
                singleWordGroup(z, l))
                return;
            if (l.fuse == DecodedLine::FuseParked && parkedArguments(z, l)) return;
        } else if (l.foreachHead) {
            if (foreachRound(z)) return;
        } else if (l.fuse == DecodedLine::FuseParked) {
            if (parkedArguments(z, l)) return;
        }
        if ((l.fuse == DecodedLine::FuseAssign || l.fuse == DecodedLine::FuseJump ||
             (l.fuse == DecodedLine::FuseArg && l.postfix->items.size() > 1)) &&
            !l.postfix->numeric.empty() && numericGroup(z, l))
            return;
        expGeneral(z, l);
    }

    __attribute__((noinline)) static void expGeneral(TZelmont& z, DecodedLine& l) {
        if (l.appendsToTarget) {
            TZelBase& f = z.frame();
            size_t at = static_cast<size_t>(f.currentLine);
            if (f.mainStack.empty() && f.subscripts.empty() && at + 2 < z.decoded_.size() &&
                z.appendInPlace(l, z.decoded_[at + 2])) {
                f.result.clear();
                f.currentLine += 2;
                jumpAfterAssign(z, l, f, at);
                return;
            }
        }
        TZelBase* before = z.system_.current();
        Value v = z.ExpandStr(*l.postfix);
        TZelBase& f = z.frame();
        if (l.fuse == DecodedLine::FuseNone || z.aborted_ || &f != before) {
            f.result = std::move(v);
            return;
        }
        if (l.fuse == DecodedLine::FuseReturn) {
            // The value, then arg:return, then the closing ujp line it leads to.
            f.result = std::move(v);
            f.currentLine += 1;
            returnValue(z, z.decoded_[static_cast<size_t>(f.currentLine)]);
            TZelBase& g = z.frame();
            size_t closing = static_cast<size_t>(g.currentLine + 1);
            if (closing < z.decoded_.size()) {
                g.currentLine += 1;
                Exe_Ujp(z, z.decoded_[closing]);
            }
            return;
        }
        passOn(z, l, f, std::move(v));
    }

    // exp+arg+gvr/lvr, exp+arg+jmp and exp+arg over numbers: the result goes
    // to the variable (in place when the variable alone holds its value),
    // decides the jump without becoming a value first, or goes to the main
    // stack.
    __attribute__((always_inline)) static bool numericGroup(TZelmont& z, DecodedLine& l) {
        TZelBase& f = z.frame();
        if (l.fuse == DecodedLine::FuseArg) {
            // An argument (a call's, as "n - 1"): the number goes to the back
            // of the main stack, as the general way's value would.
            NumericResult r;
            if (!z.evalNumeric(*l.postfix, r)) return false;
            f.mainStack.append(TZelmont::numericValue(r));
            f.result.clear();
            f.currentLine += 1;
            return true;
        }
        size_t at = static_cast<size_t>(f.currentLine);
        if (!f.mainStack.empty() || at + 2 >= z.decoded_.size()) return false;
        DecodedLine& third = z.decoded_[at + 2];
        const Postfix& pf = *l.postfix;
        NumericResult r;
        if (pf.pairOfWords && z.evalPair(pf, r)) {
            // r holds the whole number
        } else if (pf.lastFraction && accumulateInto(z, l, f, third)) {
            return true;
        } else if (!z.evalPlan(pf, r)) {
            return false;
        } else if (pf.accumulates) {
            // Next time x = x op e goes into x in place, when x is left with
            // no whole number and is the target.
            pf.lastFraction = !r.isInt && accumulatesInto(pf, third);
        }
        f.result.clear();
        f.currentLine += 2;
        if (l.fuse == DecodedLine::FuseJump) {
            if (r.isInt && r.whole == 0) jumpTo(z, third, "SystemError: in Exe_Jmp[`%s`]");
            return true;
        }
        bool global = third.tag == Tag::gvr;
        TVarNode* node = nullptr;
        if (third.form == TargetName && f.subscripts.empty() && (global || f.openBlocks.empty()))
            node = global ? f.variables.findVisibleCached(third.name, third.nameCache)
                          : f.variables.add(third.name);
        if (!node || node->isReference) {
            assignValue(z, third, global, TZelmont::numericValue(r));
        } else if (r.isInt) {
            node->value.setInteger(r.whole);
        } else {
            node->value.setRounded(r.n);
        }
        jumpAfterAssign(z, l, f, at);
        return true;
    }

    // Whether the accumulating plan's x is the global name target assigns.
    static bool accumulatesInto(const Postfix& pf, const DecodedLine& target) {
        return target.tag == Tag::gvr && target.form == TargetName &&
               target.name.hash == pf.items[pf.numeric[0].item].word.key.hash;
    }

    // "x = x op e" over numbers where x is a global target found as it
    // stands (not a reference) and holds no whole number: x's number, the
    // plan of e and the operator go into x in place (TZelmont::accumulate),
    // as the plan and the assignment would one after the other.
    __attribute__((noinline)) static bool accumulateInto(TZelmont& z, DecodedLine& l, TZelBase& f,
                                                         DecodedLine& third) {
        const Postfix& pf = *l.postfix;
        if (!accumulatesInto(pf, third) || !f.subscripts.empty()) return false;
        TVarNode* node = f.variables.findVisibleCached(third.name, third.nameCache);
        int64_t whole;
        if (!node || node->isReference || node->value.cachedWhole(whole) || !z.accumulate(pf, *node))
            return false;
        size_t at = static_cast<size_t>(f.currentLine);
        f.result.clear();
        f.currentLine += 2;
        jumpAfterAssign(z, l, f, at);
        return true;
    }

    static void Exe_Var(TZelmont& z, DecodedLine& l) {
        TZelBase& f = z.frame();
        f.referenceSubscripts.items() = f.subscripts.items();
        Value v = z.ExpandStr(*l.postfix);
        z.frame().result = std::move(v);
        z.system_.referenceStack.push(Value(l.operand));
    }

    static void jumpTo(TZelmont& z, DecodedLine& l, const char* format) {
        if (!l.isInteger) {
            z.ReportError(FormatMessage(Utf8ToCp932(format), {l.operand}));
            return;
        }
        if (l.integer < 0) // no line of any code list: the list itself is broken
            throw HostFailure(FormatMessage(SJIS("ジャンプ先の行`%s`はありません。"), {l.operand}));
        z.frame().currentLine = l.integer - 1;
    }

    static void Exe_Jmp(TZelmont& z, DecodedLine& l) {
        Value v;
        if (!take(z, v)) return;
        if (v.isZeroText()) jumpTo(z, l, "SystemError: in Exe_Jmp[`%s`]");
    }

    static void Exe_Pos(TZelmont& z, DecodedLine& l) {
        if (!l.isInteger) {
            z.ReportError(FormatMessage(SJIS("SystemError: in Exe_Pos[`%s`]"), {l.operand}));
            return;
        }
        if (z.classes_.inDeclaration) {
            z.classes_.pendingStartLine = l.integer;
        } else {
            z.pendingFunctionStart_ = l.integer;
            z.hasPendingFunctionStart_ = true;
        }
    }

    static void Exe_Sys(TZelmont& z, DecodedLine& l) {
        if (z.classes_.inDeclaration && l.fields.size() == 5) {
            auto m = std::make_unique<TZel_MethodInfo>();
            m->visibility = l.fields[0];
            m->kind = l.fields[1];
            m->name = l.fields[2];
            int64_t count = 0;
            ReadInteger(l.fields[3], count);
            m->argumentCount = count;
            m->flags = ParseMemberFlags(l.fields[4]);
            m->startLine = z.classes_.pendingStartLine;
            m->owner = z.classes_.pendingClass.get();
            z.classes_.pendingClass->addMember(std::move(m));
            z.classes_.pendingStartLine = -1;
            return;
        }
        if (z.hasPendingFunctionStart_ && z.pendingFunctionStart_ == -1) {
            z.registerImport(l.operand);
        } else {
            z.userCommands_.AddFunction(l.operand, z.hasPendingFunctionStart_ ? z.pendingFunctionStart_ : -1);
            // The script's own function hides an addition to the language of
            // the same name ("sort:2" is a variant of "sort").
            std::string_view base = std::string_view(l.operand).substr(0, l.operand.find(':'));
            if (z.profile_.hideable(base)) z.commands_.Remove(base);
        }
        z.touchTables();
    }

    // The parameter lines that open a body just called, run at once: the
    // new frame's list gets the parameters' names in one step and each
    // argument goes to its place, as the lines one by one would bind them.
    // Too few arguments, a frame that is not new and a body with very many
    // parameters leave the lines to run one by one (an error then names the
    // right line).
    static void bindParameters(TZelmont& z) {
        TZelBase& f = z.frame();
        if (const ParameterLayout* layout = layoutToBind(z, f)) {
            const size_t count = layout->bindings.size();
            if (f.mainStack.size() >= count) {
                bindAtOnce(z, f, *layout, [&](size_t k) -> Value& { return f.mainStack.front(k); });
                f.mainStack.dropFront(count);
                return;
            }
        }
        bindLines(z, f);
    }

    // The same for a call whose arguments are not on the main stack yet:
    // parked[0..count) holds them last first, as the main stack would.
    static void bindParked(TZelmont& z, Value* parked, size_t count) {
        TZelBase& f = z.frame();
        if (const ParameterLayout* layout = layoutToBind(z, f)) {
            if (layout->bindings.size() == count && f.mainStack.empty()) {
                bindAtOnce(z, f, *layout, [&](size_t k) -> Value& { return parked[count - 1 - k]; });
                return;
            }
        }
        for (size_t k = count; k-- > 0;) f.mainStack.append(std::move(parked[k]));
        bindLines(z, f);
    }

    // The layout of the prm lines after f's current line when a new frame
    // can take them at once, else null.
    static const ParameterLayout* layoutToBind(TZelmont& z, TZelBase& f) {
        const size_t first = static_cast<size_t>(f.currentLine + 1);
        if (z.tracing_ || z.plain_ || first >= z.decoded_.size() || z.decoded_[first].tag != Tag::prm ||
            f.variables.size() != 0 || !f.openBlocks.empty())
            return nullptr;
        const ParameterLayout* kept = z.decoded_[first].parameters.get();
        const ParameterLayout& layout =
            kept && kept->epoch == z.linesEpoch_ ? *kept : makeParameterLayout(z, first);
        return layout.fits ? &layout : nullptr;
    }

    template <typename Argument>
    static void bindAtOnce(TZelmont& z, TZelBase& f, const ParameterLayout& layout, Argument argument) {
        TVarList& list = f.variables;
        list.addFresh(layout.names.data(), layout.names.size());
        const size_t count = layout.bindings.size();
        for (size_t k = 0; k < count; ++k) {
            const ParameterLayout::Binding b = layout.bindings[k];
            TVarNode& node = list.at(b.place);
            node.value = std::move(argument(k));
            if (b.reference) {
                node.isReference = true;
                node.referencedName = z.system_.referenceStack.pop().str();
            }
        }
        f.currentLine += layout.lines;
    }

    // The prm lines one by one (none while tracing or plain: the run loop
    // runs them).
    static void bindLines(TZelmont& z, TZelBase& f) {
        if (z.tracing_ || z.plain_) return;
        for (;;) {
            size_t next = static_cast<size_t>(f.currentLine + 1);
            if (next >= z.decoded_.size() || z.decoded_[next].tag != Tag::prm) return;
            f.currentLine += 1;
            Exe_Prm(z, z.decoded_[next]);
            if (z.aborted_) return;
        }
    }

    // The layout of the prm lines from first on, made when the body is
    // first called and again after appended lines were removed.
    __attribute__((noinline)) static const ParameterLayout& makeParameterLayout(TZelmont& z, size_t first) {
        std::unique_ptr<ParameterLayout>& kept = z.decoded_[first].parameters;
        if (!kept) kept = std::make_unique<ParameterLayout>();
        ParameterLayout& layout = *kept;
        layout = ParameterLayout{};
        layout.epoch = z.linesEpoch_;
        size_t end = first;
        for (; end < z.decoded_.size() && z.decoded_[end].tag == Tag::prm; ++end) {
            const DecodedLine& l = z.decoded_[end];
            if (l.form == PrmEmpty) continue;
            const auto known = std::find(layout.names.begin(), layout.names.end(), l.name.hash);
            const size_t place = static_cast<size_t>(known - layout.names.begin());
            if (known == layout.names.end()) layout.names.push_back(l.name.hash);
            layout.bindings.push_back(
                {static_cast<uint8_t>(std::min<size_t>(place, UINT8_MAX)), l.form == PrmReference});
        }
        layout.lines = static_cast<uint32_t>(end - first);
        // Lines appended later could lengthen a run that reaches the last line.
        layout.fits = layout.names.size() <= TVarList::kFewNames && end < z.decoded_.size();
        return layout;
    }

    static void Exe_Prm(TZelmont& z, DecodedLine& l) {
        if (l.form == PrmEmpty) return;
        Value v;
        if (!take(z, v)) return;
        z.RealizeBlocks();
        TVarNode* node = z.frame().variables.add(l.name);
        node->value = std::move(v);
        if (l.form == PrmReference) {
            node->isReference = true;
            node->referencedName = z.system_.referenceStack.pop().str();
        }
    }

    static void Exe_Hed(TZelmont& z, DecodedLine& l) {
        if (l.form == HedClose) {
            z.closeClassDeclaration();
            return;
        }
        TZelBase& f = z.frame();
        if (l.form == HedBad || l.integer <= f.currentLine ||
            l.integer > static_cast<int64_t>(z.code_.size())) {
            z.ReportError(FormatMessage(SJIS("SystemError: in Exe_Hed[`%s`]"), {l.operand}));
            return;
        }
        // The line itself is among those removed: keep what is needed of it.
        const int64_t count = l.integer;
        size_t n = static_cast<size_t>(count);
        if (!z.nestedRuns_.empty() && !z.nestedRuns_.back().copied) {
            z.nestedRuns_.back().removedCopy = z.code_;
            z.nestedRuns_.back().copied = true;
        }
        z.code_.erase(z.code_.begin(), z.code_.begin() + static_cast<std::ptrdiff_t>(n));
        z.decoded_.eraseFront(n);
        z.system_.headerLineCount = count;
        z.system_.bodyLineCount = static_cast<int64_t>(z.code_.size());
        // The header's own frame now runs the body from its first line.
        z.frame().currentLine = -1;
    }

    static void Exe_Ujp(TZelmont& z, DecodedLine& l) {
        switch (l.form) {
        case UjpLine:
            jumpTo(z, l, "SystemError: in Exe_Ujp[`%s`]");
            return;
        case UjpReturn:
        case UjpMReturn:
            z.returnFromCall(l.form == UjpMReturn);
            return;
        case UjpClose:
            z.frame().currentLine = static_cast<int64_t>(z.code_.size()) - 1;
            return;
        default:
            z.ReportError(FormatMessage(SJIS("SystemError: in Exe_Ujp[`%s`]"), {l.operand}));
            return;
        }
    }

    static void Exe_Obj(TZelmont& z, DecodedLine& l) {
        Value parent;
        if (!take(z, parent)) return;
        z.classes_.inDeclaration = true;
        z.classes_.pendingClassName = l.operand;
        z.classes_.pendingParentName = parent.str();
        z.classes_.pendingStartLine = -1;
    }

    static void Exe_Fld(TZelmont& z, DecodedLine& l) {
        if (l.fields.size() != 3) return;
        auto m = std::make_unique<TZel_MethodInfo>();
        m->visibility = l.fields[0];
        m->name = l.fields[1];
        m->flags = ParseMemberFlags(l.fields[2]);
        m->kind = "fld";
        m->hasStorage = true;
        m->owner = z.classes_.pendingClass.get();
        z.classes_.pendingClass->addMember(std::move(m));
    }

    static void Exe_Prp(TZelmont& z, DecodedLine& l) {
        if (l.form == PrpSet) {
            TZelBase& f = z.frame();
            f.propertySet = true;
            f.result.clear();
            return;
        }
        if (l.form != PrpDeclare) return;
        auto m = std::make_unique<TZel_MethodInfo>();
        m->visibility = l.fields[0];
        m->name = l.fields[1];
        m->getter = l.fields[2];
        m->setter = l.fields[3];
        m->flags = ParseMemberFlags(l.fields[4]);
        m->kind = "prp";
        m->argumentCount = 1;
        m->isProperty = true;
        m->owner = z.classes_.pendingClass.get();
        z.classes_.pendingClass->addMember(std::move(m));
    }

    static void Exe_Lod(TZelmont& z, DecodedLine& l) {
        Value signature, library;
        if (!take(z, signature) || !take(z, library)) return;
        z.importFunction(l.operand, library.str(), signature.str());
    }

    static void Exe_Pvr(TZelmont& z, DecodedLine& l) {
        if (l.form != PvrStart) {
            z.ReportError(FormatMessage(SJIS("SystemError: in Exe_Pvr[`%s`]"), {l.operand}));
            return;
        }
        TZelBase& f = z.frame();
        static const std::string start = line::PvrStart(), end = line::PvrEnd();
        std::string captured;
        int depth = 1;
        size_t i = static_cast<size_t>(f.currentLine) + 1;
        for (; i < z.code_.size(); ++i) {
            const std::string& line = z.code_[i];
            if (line == start) {
                ++depth;
            } else if (line == end && --depth == 0) {
                break;
            }
            captured += line;
            captured += "\r\n";
        }
        if (i >= z.code_.size()) {
            z.ReportError(FormatMessage(SJIS("SystemError: in Exe_Pvr[`%s`]"), {l.operand}));
            return;
        }
        f.result = Value(std::move(captured));
        f.currentLine = static_cast<int64_t>(i);
    }

    static void Exe_Unknown(TZelmont& z, DecodedLine&) {
        TZelBase& f = z.frame();
        const std::string& line = z.code_[static_cast<size_t>(f.currentLine)];
        z.ReportError(FormatMessage(SJIS("Undefined Command `%s`"), {ParseLine(line).tagText}));
    }
};

// The run loop sits beside the handlers and switches on the tag itself, so
// that no call stands between a line and its handler. It runs the current
// frame's lines until no frame or line is left or an error ends the run.
void TZelmont::runLines(bool trace) {
    for (;;) {
        TZelBase* f = system_.current();
        if (!f) break;
        int64_t at = f->currentLine;
        if (at < 0 || at >= static_cast<int64_t>(code_.size())) break;
        if (trace) Debug::TraceLine(at + system_.headerLineCount, code_[static_cast<size_t>(at)]);
        DecodedLine& line = decoded_[static_cast<size_t>(at)];
        switch (line.tag) {
#define VELLOC_RUN_DISPATCH(tag, handler, grammar, doc)                                                      \
    case Tag::tag:                                                                                           \
        Handlers::handler(*this, line);                                                                      \
        break;
            VELLOC_INSTRUCTIONS(VELLOC_RUN_DISPATCH)
#undef VELLOC_RUN_DISPATCH
        case Tag::Unknown:
            Handlers::Exe_Unknown(*this, line);
            break;
        }
        if (aborted_) break;
        if (stepLimit_ != 0 && ++steps_ >= stepLimit_) {
            aborted_ = true; // leaves appended runs and the outer run alike
            break;
        }
        TZelBase* g = system_.current();
        if (!g) break;
        ++g->currentLine;
    }
}

void TZelmont::Run() {
    aborted_ = false;
    runLines(tracing_);
    firstRun_ = false;
    finished_ = true;
}

} // namespace velloc
