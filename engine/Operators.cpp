/*
 * Applies an expression's two-operand operators to values, trying the cheapest rule first. When
 * both sides already hold whole numbers, exact 64-bit arithmetic answers. Otherwise, if both read
 * as numbers, extended-precision arithmetic is used, followed by the bit and logical operators on
 * truncated integers. If either side is not a number, the text rules apply: joining, byte-wise
 * comparison, negation of an empty text and repetition. ConstantWordValue decodes a lone word to
 * learn whether it is a constant.
 */
#include "engine/Operators.h"

#include "engine/TextHelpers.h"

namespace velloc {

namespace {

// Example: 300 & 0xFF = 44 gives 44, while 200 gives -56.
int64_t ShiftCount(int64_t r) {
    // R modulo 256 as a signed 8-bit number.
    return static_cast<int8_t>(static_cast<uint8_t>(r & 0xFF));
}

bool IsComparison(Op op) {
    return op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge;
}

} // namespace

const Value& TruthValue(bool b) {
    // Per thread: a value's count of holders is not shared between threads.
    thread_local const Value one("1"), zero("0");
    return b ? one : zero;
}

Value ApplyOperator(Op op, Value L, Value R, OperatorFailure& failure) {
    failure = OperatorFailure::None;
    Number nl = 0, nr = 0;
    int64_t il, ir;
    // Whole numbers, the most frequent case: known ones answer without parsing.
    bool whole = (R.cachedWhole(ir) || R.wholeNumber(ir)) && (L.cachedWhole(il) || L.wholeNumber(il));
    bool NR = whole || R.number(nr);
    // L is read only when R is a number, so NL being true means both sides are numbers.
    bool NL = NR && (whole || L.number(nl));
    if (whole) {
        nl = static_cast<Number>(il);
        nr = static_cast<Number>(ir);
    }
    auto logical = [&](Op o) {
        bool a = L.isTrue(), b = R.isTrue();
        bool r = o == Op::And ? (a && b) : o == Op::Or ? (a || b) : (a != b);
        return TruthValue(r);
    };
    auto bytewise = [&](Op o) {
        int c = L.str().compare(R.str());
        bool r = false;
        switch (o) {
        case Op::Eq:
            r = c == 0;
            break;
        case Op::Ne:
            r = c != 0;
            break;
        case Op::Lt:
            r = c < 0;
            break;
        case Op::Le:
            r = c <= 0;
            break;
        case Op::Gt:
            r = c > 0;
            break;
        case Op::Ge:
            r = c >= 0;
            break;
        default:
            break;
        }
        return TruthValue(r);
    };
    if (whole) {
        int64_t x;
        // When WholeOperator declines, for example for a sum reaching 10^15 or for a division, the
        // same operands go on to the extended-precision path below.
        if (WholeOperator(op, il, ir, x))
            return IsComparison(op) ? TruthValue(x != 0) : Value::FromInteger(x);
    }
    if (NL) {
        Number v;
        switch (ArithmeticOperator(op, nl, nr, v)) {
        case NumberOutcome::Number:
            return Value::FromNumber(v);
        case NumberOutcome::Truth:
            return TruthValue(v != 0);
        case NumberOutcome::DivisionByZero:
            failure = OperatorFailure::DivisionByZero;
            return Value();
        case NumberOutcome::NotArithmetic:
            break;
        }
        switch (op) {
        case Op::Shl:
        case Op::Shr: {
            // The count lies in -128..127: 64 or more gives 0, and a negative count uses its low
            // five bits, so 1 << -1 shifts by 31 and gives 2147483648.
            uint64_t a = static_cast<uint64_t>(NumberToInt64(nl));
            int64_t c = ShiftCount(NumberToInt64(nr));
            uint64_t r;
            if (c >= 64) {
                r = 0;
            } else {
                int s = c < 0 ? static_cast<int>(c & 31) : static_cast<int>(c);
                r = op == Op::Shl ? a << s : a >> s;
            }
            return Value(IntegerText(static_cast<int64_t>(r)));
        }
        case Op::BitAnd:
        case Op::BitOr:
        case Op::BitXor: {
            // Both sides are truncated toward zero first, so 5.9 & 3 is 5 & 3 = 1.
            int64_t a = NumberToInt64(nl), b = NumberToInt64(nr);
            int64_t r = op == Op::BitAnd ? (a & b) : op == Op::BitOr ? (a | b) : (a ^ b);
            return Value(IntegerText(r));
        }
        case Op::And:
        case Op::Or:
        case Op::Xor:
            return logical(op);
        default:
            // Two numbers with a lone "=" (Unknown) or "!" end up here.
            failure = OperatorFailure::NotForNumbers;
            return Value();
        }
    }
    // At least one side is not a number from here on: "+" joins R's text onto the copy L, and the
    // comparisons compare the bytes of the texts.
    switch (op) {
    case Op::Add:
        L.appendText(R);
        return L;
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
        return bytewise(op);
    case Op::And:
    case Op::Or:
    case Op::Xor:
        return logical(op);
    default:
        break;
    }
    if (NR) { // L is no number
        // An empty left side with "-" negates the number: "" - 5 gives -5.
        if (op == Op::Sub && L.empty()) return Value::FromNumber(-nr);
        if (op == Op::Mul) {
            // The count is the low 32 bits of the truncated number taken as signed, so a text
            // times 3 repeats it three times.
            int32_t times = static_cast<int32_t>(static_cast<uint64_t>(NumberToInt64(nr)) & 0xFFFFFFFFu);
            return Value(RepeatText(L.str(), times));
        }
    }
    failure = OperatorFailure::NotForTexts;
    return Value();
}

bool ConstantWordValue(std::string_view word, Value& value) {
    // No name table is passed, so name words get only a folded key; only a single constant word
    // succeeds, and anything with an operator, a second word, a brace reference or an open quote
    // fails.
    std::unique_ptr<Postfix> pf = DecodePostfix(word, nullptr);
    if (pf->unclosedString || pf->items.size() != 1 || pf->items[0].type != PostfixItem::Word ||
        pf->items[0].word.kind != WordInfo::Constant)
        return false;
    value = pf->items[0].word.constant;
    return true;
}

} // namespace velloc
