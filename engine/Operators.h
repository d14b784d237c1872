// The operators of expressions, defined once. The evaluator's general path
// (ApplyOperator), its numeric plans (WholeOperator, ArithmeticOperator) and
// the optimizer's constant folding all compute through these routines, so a
// folded constant is the value the interpreter would have computed.
#pragma once

#include <cstdint>

#include "engine/Numbers.h"
#include "engine/Postfix.h"
#include "engine/Value.h"

namespace velloc {

// The two truth values, shared.
const Value& TruthValue(bool b);

// The operators on two whole numbers, exactly in 64 bits: the same results as
// in extended precision. False where a result would leave the plain range (it
// then goes through formatting) or needs extended precision.
inline bool WholeOperator(Op op, int64_t l, int64_t r, int64_t& x) {
    const int64_t kPlain = 1000000000000000LL;
    switch (op) {
    case Op::Add:
        return !__builtin_add_overflow(l, r, &x) && x > -kPlain && x < kPlain;
    case Op::Sub:
        return !__builtin_sub_overflow(l, r, &x) && x > -kPlain && x < kPlain;
    case Op::Mul:
        return !__builtin_mul_overflow(l, r, &x) && x > -kPlain && x < kPlain;
    case Op::Mod:
        if (r == 0) return false;
        x = r == -1 ? 0 : l % r; // INT64_MIN % -1 traps
        return true;
    case Op::Eq:
        x = l == r;
        return true;
    case Op::Ne:
        x = l != r;
        return true;
    case Op::Lt:
        x = l < r;
        return true;
    case Op::Le:
        x = l <= r;
        return true;
    case Op::Gt:
        x = l > r;
        return true;
    case Op::Ge:
        x = l >= r;
        return true;
    default:
        return false;
    }
}

// What an arithmetic operator or comparison makes of two numbers.
enum class NumberOutcome : uint8_t {
    Number,         // out holds the result (to be formatted)
    Truth,          // a comparison: out is 1 or 0
    DivisionByZero, // "/" by zero, or "%" whose right side converts to 0
    NotArithmetic   // no arithmetic operator or comparison
};

inline NumberOutcome ArithmeticOperator(Op op, Number l, Number r, Number& out) {
    switch (op) {
    case Op::Add:
        out = l + r;
        return NumberOutcome::Number;
    case Op::Sub:
        out = l - r;
        return NumberOutcome::Number;
    case Op::Mul:
        out = l * r;
        return NumberOutcome::Number;
    case Op::Div:
        if (r == 0) return NumberOutcome::DivisionByZero;
        out = l / r;
        return NumberOutcome::Number;
    case Op::Mod: {
        int64_t a = NumberToInt64(l), b = NumberToInt64(r);
        if (b == 0) return NumberOutcome::DivisionByZero;
        out = static_cast<Number>(b == -1 ? 0 : a % b); // INT64_MIN % -1 traps
        return NumberOutcome::Number;
    }
    case Op::Eq:
        out = l == r;
        return NumberOutcome::Truth;
    case Op::Ne:
        out = l != r;
        return NumberOutcome::Truth;
    case Op::Lt:
        out = l < r;
        return NumberOutcome::Truth;
    case Op::Le:
        out = l <= r;
        return NumberOutcome::Truth;
    case Op::Gt:
        out = l > r;
        return NumberOutcome::Truth;
    case Op::Ge:
        out = l >= r;
        return NumberOutcome::Truth;
    default:
        return NumberOutcome::NotArithmetic;
    }
}

// Why ApplyOperator gave no value.
enum class OperatorFailure : uint8_t {
    None,
    DivisionByZero, // the evaluation stops
    NotForNumbers,  // an operator that two numbers do not take (a lone "=")
    NotForTexts     // an operator that a text operand does not take
};

// A two-operand operator on the values L and R, as an expression computes it:
// on numbers when both read as numbers, on texts otherwise. On a failure the
// result is the empty value.
Value ApplyOperator(Op op, Value L, Value R, OperatorFailure& failure);

// Whether the word, standing alone in an expression, is a constant (a number
// or a quoted literal without brace references) and its value if so.
bool ConstantWordValue(std::string_view word, Value& value);

} // namespace velloc
