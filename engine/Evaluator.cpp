// The expression evaluator: one left-to-right pass over the decoded postfix
// items with one evaluation stack. Values are texts; an operator works on
// numbers when both operands read as numbers and on texts otherwise.
//
// Values parked by the calls of an expression (%sys%) and the subscripts of
// its element words are taken in source order: the evaluator lifts as many as
// the expression uses off their stacks before it starts and hands them out
// item by item, so "f(1) - g(2)" is f's result minus g's, and in
// "a[0] + b[1]" the element of a reads subscript 0.
#include <algorithm>
#include <cmath>

#include "engine/Operators.h"
#include "engine/TextHelpers.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

// "$" followed by up to eight hex digits reads as a 32-bit integer; anything
// else after the "$" reads as 0.
__attribute__((noinline)) Value HexText(const Value& v) {
    const std::string& s = v.str();
    uint32_t n = 0;
    size_t digits = s.size() - 1;
    bool ok = digits >= 1 && digits <= 8;
    for (size_t i = 1; ok && i < s.size(); ++i) {
        char c = s[i];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
        else
            ok = false, d = 0;
        n = n * 16 + d;
    }
    if (!ok) return Value("0");
    return Value::FromNumber(static_cast<int32_t>(n));
}

// A value as a word reads it: itself, unless it is a "$" text (HexText).
inline Value HexValue(const Value& v) {
    if (!v.startsWith('$')) return v;
    return HexText(v);
}

} // namespace

Value TZelmont::ReadElement(const Value& whole, ValueSpan subs, uint8_t* kind) {
    switch (subs.size) {
    case 0:
        return whole;
    case 1: {
        int64_t k;
        if (subs[0].subscript(k)) {
            if (kind) *kind = TVarNode::Array;
            return whole.readLine(k, !plain_);
        }
        if (kind) *kind = TVarNode::Hash;
        return whole.readKey(subs[0].str(), !plain_);
    }
    case 2: {
        int64_t r, c;
        if (!subs[1].subscript(c)) {
            // The row subscript stays pending.
            frame().subscripts.push(subs[0]);
            return Value();
        }
        if (!subs[0].subscript(r)) return Value();
        if (kind) *kind = TVarNode::Array;
        return whole.readCell(r, c);
    }
    default:
        return Value();
    }
}

const Value* TZelmont::FindConstant(const NameKey& key) const {
    for (const auto& [name, value] : constants_)
        if (name.hash == key.hash) return &value;
    return nullptr;
}

Value TZelmont::functionReference(std::string_view target) {
    if (commands_.Has(target) || userCommands_.FunctionLine(target) >= 0) return Value(target);
    ReportError(FormatMessage(SJIS("SystemError: ポインタの取得に失敗。`%s`"), {target}));
    return Value();
}

Value TZelmont::resolveName(std::string_view name, const NameKey* key, ValueSpan group) {
    NameKey local;
    if (!key) {
        local = Key(name);
        key = &local;
    }
    if (FindRegister(name) == Register::Sys) {
        Value temp = systemStack_.pop();
        return HexValue(ReadElement(temp, group, nullptr));
    }
    if (!name.empty() && name[0] == '@') return functionReference(name.substr(1));
    if (TVarNode* node = FindVisible(*key)) return HexValue(ReadElement(node->value, group, &node->kind));
    if (const Value* c = FindConstant(*key)) return HexValue(*c);
    return HexValue(Value(name));
}

Value TZelmont::resolveWord(const WordInfo& w, LiftedValues& parked, LiftedValues& subs) {
    auto group = [&]() { return subs.group(static_cast<size_t>(w.subscripts)); };
    switch (w.kind) {
    case WordInfo::SysPop:
        return parked.more() ? parked.take() : systemStack_.pop();
    case WordInfo::LoopLimit:
        return frame().loopLimit;
    case WordInfo::LoopCounter:
        return frame().loopCounter;
    case WordInfo::Constant:
        return w.constant;
    case WordInfo::LoopList:
        return ReadElement(frame().loopList, group(), nullptr);
    case WordInfo::SysName: {
        Value temp = parked.more() ? parked.take() : systemStack_.pop();
        return HexValue(ReadElement(temp, group(), nullptr));
    }
    case WordInfo::Member: {
        ValueSpan g = group();
        frame().result.clear();
        CallTarget(w.text);
        std::string name = frame().result.str();
        return resolveName(name, nullptr, g);
    }
    case WordInfo::FunctionRef:
        return functionReference(w.text);
    case WordInfo::Name: {
        // A name word is never "%sys%" or a function reference.
        if (TVarNode* node = frame().variables.findVisibleCached(w.key, w.cache)) {
            if (w.subscripts == 0 && !plain_)
                return HexValue(node->value); // a plain variable, the common case
            return HexValue(ReadElement(node->value, group(), &node->kind));
        }
        group(); // the subscripts of an undefined name are discarded
        if (const Value* c = FindConstant(w.key)) return HexValue(*c);
        return HexValue(Value(w.text));
    }
    }
    return Value();
}

std::string TZelmont::buildDynamicWord(const DynamicWord& word) {
    std::string text;
    for (const auto& piece : word.pieces) {
        if (piece.reference) {
            text += ResolveWordText(buildDynamicWord(*piece.reference)).str();
        } else {
            text += piece.literal;
        }
    }
    return text;
}

Value TZelmont::ResolveWordText(std::string_view text) {
    WordInfo w = ClassifyWord(text, &names_);
    LiftedValues parked, subs;
    if (w.subscripts > 0) subs.lift(frame().subscripts.items(), static_cast<size_t>(w.subscripts));
    return resolveWord(w, parked, subs);
}

void TZelmont::applyOperator(Op op, std::vector<Value>& st, size_t base, bool& stop) {
    auto pop = [&]() -> Value {
        if (st.size() <= base) return Value();
        Value v = std::move(st.back());
        st.pop_back();
        return v;
    };
    if (op == Op::Not) {
        Value v = pop();
        Number n;
        bool truth = v.number(n) ? v.isTrue() : ResolveWordText(v.str()).isTrue();
        st.push_back(TruthValue(!truth));
        return;
    }
    Value R = pop();
    Value L = pop();
    Value result = binaryOperator(op, std::move(L), std::move(R), stop);
    if (!stop) st.push_back(std::move(result));
}

Value TZelmont::binaryOperator(Op op, Value L, Value R, bool& stop) {
    OperatorFailure failure;
    Value result = ApplyOperator(op, std::move(L), std::move(R), failure);
    if (failure == OperatorFailure::None) return result;
    const std::string lastChar(1, OpText(op).back());
    switch (failure) {
    case OperatorFailure::None:
        break;
    case OperatorFailure::DivisionByZero:
        ReportError(FormatMessage(SJIS("SystemError: in ExpandStr[`%s`] 0による除算"), {lastChar}));
        stop = true;
        break;
    case OperatorFailure::NotForNumbers:
        ReportError(FormatMessage(SJIS("SystemError: in ExpandStr[`%s`]"), {lastChar}));
        break;
    case OperatorFailure::NotForTexts:
        ReportError(FormatMessage(SJIS("SystemError: in Exe_ExpandStr[`%s`]"), {lastChar}));
        break;
    }
    return result;
}

namespace {

void SetWhole(NumericResult& r, int64_t v) {
    r.whole = v;
    // Never leave an undefined extended number behind: copying one may trap
    // into the FPU's slow path.
    r.n = 0;
    r.isInt = true;
}

void SetTruth(NumericResult& r, bool b) {
    SetWhole(r, b ? 1 : 0);
}

// The result FromNumber would keep (as Value::NumberForm tells it, inline and
// with the decade of the operator's last result tried first); false when
// only its text can tell.
bool SetNumber(NumericResult& r, Number n, const quick::Decade*& guess) {
    Number whole = n;
    if (WholeResult(whole, r.whole)) {
        r.n = whole;
        r.isInt = true;
        return true;
    }
    r.isInt = false;
    return RoundToFifteenDigits(n, r.n, guess);
}

// The arithmetic and comparisons of binaryOperator on two numbers; false when
// the general path must answer (an error, or a result only a text can hold).
bool NumericOperator(const NumericStep& step, const NumericResult& L, const NumericResult& R,
                     NumericResult& out) {
    const Op op = step.op;
    int64_t x;
    if (L.isInt && R.isInt && WholeOperator(op, L.whole, R.whole, x)) return SetWhole(out, x), true;
    Number nl = L.isInt ? static_cast<Number>(L.whole) : L.n;
    Number nr = R.isInt ? static_cast<Number>(R.whole) : R.n;
    Number v;
    switch (ArithmeticOperator(op, nl, nr, v)) {
    case NumberOutcome::Number:
        return SetNumber(out, v, step.decade);
    case NumberOutcome::Truth:
        return SetTruth(out, v != 0), true;
    default:
        return false;
    }
}

bool ReadOperand(const Value& v, NumericResult& out) {
    return v.numberWithoutJoin(out.n, out.isInt, out.whole);
}

} // namespace

bool TZelmont::evalPlan(const Postfix& pf, NumericResult& out, size_t first, size_t end) {
    auto& sys = systemStack_.items();
    size_t parked = static_cast<size_t>(pf.parkedValues);
    if (sys.size() < parked) return false;
    size_t parkedFrom = sys.size() - parked;
    TVarList& variables = frame().variables;
    // Element words read their subscripts, in source order, from the top of
    // the frame's subscript stack; the values read are kept here meanwhile.
    size_t subscripts = static_cast<size_t>(pf.elementSubscripts);
    std::vector<Value>* pending = nullptr;
    size_t subscriptsFrom = 0;
    if (subscripts) {
        pending = &frame().subscripts.items();
        if (pending->size() < subscripts) return false;
        subscriptsFrom = pending->size() - subscripts;
    }
    Value* elements = numericElements_;
    auto operand = [&](const NumericStep& step) -> const Value* {
        switch (step.kind) {
        case NumericStep::Constant:
        case NumericStep::WholeConstant:
            return &pf.items[step.item].word.constant;
        case NumericStep::Name: {
            const WordInfo& w = pf.items[step.item].word;
            TVarNode* node = variables.findVisibleCached(w.key, w.cache);
            return node ? &node->value : nullptr;
        }
        case NumericStep::Element: {
            const WordInfo& w = pf.items[step.item].word;
            TVarNode* node = variables.findVisibleCached(w.key, w.cache);
            if (!node) return nullptr;
            Value& v = elements[step.parked];
            v = ReadElement(node->value, ValueSpan(&(*pending)[subscriptsFrom + step.parked], 1),
                            &node->kind);
            return &v;
        }
        case NumericStep::Parked:
            return &sys[parkedFrom + step.parked];
        case NumericStep::LoopLimit:
            return &frame().loopLimit;
        case NumericStep::LoopCounter:
            return &frame().loopCounter;
        case NumericStep::Operator:
            break;
        }
        return nullptr;
    };
    // On success the parked values and subscripts read are taken.
    auto taken = [&]() {
        if (parked) sys.resize(parkedFrom);
        if (subscripts) releaseElements(*pending, subscriptsFrom);
        return true;
    };
    auto done = [&](int64_t whole) {
        out.whole = whole;
        out.n = 0;
        out.isInt = true;
        return taken();
    };
    // An element is read where it stands, as ReadElement would find it (0:
    // found and read, 1: a number that is not whole, -1: no number); a line
    // stored as a number is read without a text.
    auto wholeElement = [&](const NumericStep& step, int64_t& out) -> int {
        const WordInfo& w = pf.items[step.item].word;
        TVarNode* node = variables.findVisibleCached(w.key, w.cache);
        if (!node) return -1;
        const Value& subscript = (*pending)[subscriptsFrom + step.parked];
        int64_t k;
        Number n;
        bool isInt;
        if (subscript.subscript(k)) {
            node->kind = TVarNode::Array;
            const LineItem* line = node->value.lineAt(k);
            if (line && line->whole(out)) return 0;
            if (!line || !line->number(n, isInt, out)) return -1;
        } else {
            node->kind = TVarNode::Hash;
            const LineItem* line = node->value.lineOfKey(subscript.str());
            if (!line || !line->keyNumber(n, isInt, out)) return -1;
        }
        return isInt ? 0 : 1;
    };
    auto wholeStep = [&](const NumericStep& step, int64_t& out, bool& number) {
        if (step.kind == NumericStep::WholeConstant) {
            out = step.whole;
            number = true;
            return true;
        }
        if (step.kind == NumericStep::Element) {
            int read = wholeElement(step, out);
            number = read >= 0;
            return read == 0;
        }
        const Value* v = operand(step);
        if (!v) {
            number = false;
            return false;
        }
        return v->wholeWithoutJoin(out, number);
    };
    // "a b op" over two whole numbers, the most frequent case. An operand
    // read here (an element, a text not yet read as a number) is read again
    // only when the general pass is needed.
    const size_t steps = std::min(end, pf.numeric.size());
    if (first == 0 && steps == 3) {
        int64_t l, r, x;
        bool number;
        if (wholeStep(pf.numeric[0], l, number) && wholeStep(pf.numeric[1], r, number) &&
            WholeOperator(pf.numeric[2].op, l, r, x))
            return done(x);
        if (!number) return false; // some operand is no number (or no name found): the general way
    }
    // Whole numbers first, in 64 bits, while every operand and result is one.
    // Where that ends (an operand or a result that is no whole number) the
    // extended pass takes over with the whole numbers computed so far, which
    // are what it would have computed for them itself.
    int64_t wholes[Postfix::kNumericDepth];
    int top = 0;
    const Value* resume = nullptr; // the operand read where the pass stopped
    size_t k = first;
    for (; k < steps; ++k) {
        const NumericStep& step = pf.numeric[k];
        if (step.kind == NumericStep::WholeConstant) {
            wholes[top++] = step.whole;
            continue;
        }
        if (step.kind != NumericStep::Operator) {
            const Value* v = operand(step);
            if (!v) return false;
            // A number that is not whole goes on in extended precision,
            // anything else the general way.
            bool number;
            if (!v->wholeWithoutJoin(wholes[top], number)) {
                if (!number) return false;
                resume = v;
                break;
            }
            ++top;
            continue;
        }
        int64_t x;
        if (!WholeOperator(step.op, wholes[top - 2], wholes[top - 1], x)) break;
        wholes[--top - 1] = x;
    }
    if (k == steps) return done(wholes[0]);
    // The rest in extended precision, as the general path would.
    NumericResult stack[Postfix::kNumericDepth];
    for (int j = 0; j < top; ++j) SetWhole(stack[j], wholes[j]);
    if (resume) {
        if (!ReadOperand(*resume, stack[top++])) return false;
        ++k;
    }
    for (; k < steps; ++k) {
        const NumericStep& step = pf.numeric[k];
        if (step.kind == NumericStep::WholeConstant) {
            SetWhole(stack[top++], step.whole);
            continue;
        }
        if (step.kind != NumericStep::Operator) {
            const Value* v = operand(step);
            if (!v || !ReadOperand(*v, stack[top++])) return false;
            continue;
        }
        --top;
        // The last operator's result goes to out at once: copying the
        // record after its number was just stored would wait for the store.
        NumericResult& into = k + 1 == steps ? out : stack[top - 1];
        if (!NumericOperator(step, stack[top - 1], stack[top], into)) return false;
    }
    if (pf.numeric[steps - 1].kind != NumericStep::Operator) out = stack[0]; // a range of one operand
    return taken();
}

bool TZelmont::accumulate(const Postfix& pf, TVarNode& target) {
    // What the plan would read first, what it would compute after it, and
    // the last operator over the two, as the plan runs them; nothing is
    // parked or subscripted, so nothing is taken, and x is written only
    // once every step has answered.
    NumericResult left, right, result;
    if (!target.value.numberWithoutJoin(left.n, left.isInt, left.whole)) return false;
    if (!evalPlan(pf, right, 1, pf.numeric.size() - 1)) return false;
    if (!NumericOperator(pf.numeric.back(), left, right, result)) return false;
    pf.lastFraction = !result.isInt;
    if (result.isInt) {
        target.value.setInteger(result.whole);
    } else {
        target.value.setRounded(result.n);
    }
    return true;
}

void TZelmont::releaseElements(std::vector<Value>& pending, size_t from) {
    pending.resize(from);
    for (Value& v : numericElements_) v.clear();
}

Value TZelmont::numericValue(const NumericResult& r) {
    if (r.isInt) return Value::FromInteger(r.whole);
    return Value::FromRounded(r.n);
}

bool TZelmont::readSingleWord(const WordInfo& w, Value& out) {
    switch (w.kind) {
    case WordInfo::Name:
        if (TVarNode* node = frame().variables.findVisibleCached(w.key, w.cache)) {
            out = HexValue(node->value);
            return true;
        }
        return false;
    case WordInfo::Constant:
        out = w.constant;
        return true;
    case WordInfo::SysPop:
        out = systemStack_.pop();
        return true;
    case WordInfo::LoopLimit:
        out = frame().loopLimit;
        return true;
    case WordInfo::LoopCounter:
        out = frame().loopCounter;
        return true;
    default:
        return false;
    }
}

Value TZelmont::ExpandStr(const Postfix& pf) {
    if (plain_) return expandGeneral(pf);
    if (pf.items.size() == 1 && pf.elementSubscripts == 0 && !pf.unclosedString &&
        pf.items[0].type == PostfixItem::Word) {
        // One word: a variable, a literal or a parked value, read directly.
        const WordInfo& w = pf.items[0].word;
        Value v;
        if (readSingleWord(w, v)) return v;
        if (pf.parkedValues == 0) {
            LiftedValues none;
            return resolveWord(w, none, none);
        }
    }
    if (pf.items.size() == 1 && pf.elementSubscripts == 1 && pf.parkedValues == 0 && !pf.unclosedString &&
        pf.items[0].type == PostfixItem::Word && !frame().subscripts.empty()) {
        // One element ("a[i]", a loop list's line): its subscript is the top
        // of the frame's subscripts.
        const WordInfo& w = pf.items[0].word;
        auto& pending = frame().subscripts.items();
        if (w.kind == WordInfo::LoopList) {
            Value sub = std::move(pending.back());
            pending.pop_back();
            return ReadElement(frame().loopList, ValueSpan(&sub, 1), nullptr);
        }
        if (w.kind == WordInfo::Name) {
            if (TVarNode* node = frame().variables.findVisibleCached(w.key, w.cache)) {
                Value sub = std::move(pending.back());
                pending.pop_back();
                return HexValue(ReadElement(node->value, ValueSpan(&sub, 1), &node->kind));
            }
        }
    }
    if (!pf.numeric.empty()) {
        NumericResult r;
        if (evalNumeric(pf, r)) return numericValue(r);
    }
    return expandGeneral(pf);
}

Value TZelmont::expandGeneral(const Postfix& pf) {
    // Parked values missing from the system stack read as empty after the
    // ones present; missing subscripts as empty before them.
    LiftedValues parked, subs;
    if (pf.parkedValues > 0) parked.lift(systemStack_.items(), static_cast<size_t>(pf.parkedValues), true);
    if (pf.elementSubscripts > 0)
        subs.lift(frame().subscripts.items(), static_cast<size_t>(pf.elementSubscripts));
    const auto& items = pf.items;
    // The most frequent shapes, a single word and "a b op", without the stack.
    if (!pf.unclosedString && !plain_) {
        if (items.size() == 1 && items[0].type == PostfixItem::Word)
            return resolveWord(items[0].word, parked, subs);
        if (items.size() == 3 && items[0].type == PostfixItem::Word && items[1].type == PostfixItem::Word &&
            items[2].type == PostfixItem::Operator && items[2].op != Op::Not) {
            Value l = resolveWord(items[0].word, parked, subs);
            Value r = resolveWord(items[1].word, parked, subs);
            bool stop = false;
            Value result = binaryOperator(items[2].op, std::move(l), std::move(r), stop);
            return stop ? Value() : result;
        }
    }
    size_t base = evalStack_.size();
    bool stop = false;
    for (const PostfixItem& item : pf.items) {
        switch (item.type) {
        case PostfixItem::Word: {
            Value v = resolveWord(item.word, parked, subs);
            evalStack_.push_back(std::move(v));
            break;
        }
        case PostfixItem::Dynamic: {
            Value v = ResolveWordText(buildDynamicWord(*item.dynamic));
            evalStack_.push_back(std::move(v));
            break;
        }
        case PostfixItem::Operator:
            applyOperator(item.op, evalStack_, base, stop);
            break;
        }
        if (stop) {
            evalStack_.resize(base);
            return Value();
        }
    }
    if (pf.unclosedString) ReportError(SJIS("SystemError: in GetString[`' or \"`]"));
    Value result = evalStack_.size() > base ? std::move(evalStack_.back()) : Value();
    evalStack_.resize(base);
    return result;
}

} // namespace velloc
