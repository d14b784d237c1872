// Square root, powers and random numbers. Each interpreter has its generator
// (TZelSystem::randomNumbers): it starts from an unpredictable seed, and
// randomize(seed) makes the sequence that follows repeatable.
#include <cmath>
#include <random>

#include "builtins/Commands.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

bool ReadNumber(TZelSystem& s, const Value& v, Number& out, std::string_view displayName) {
    if (v.number(out)) return true;
    Interpreter(s).ReportError(
        FormatMessage(SJIS("%sの引数には数値を指定してください。`%s`"), {displayName, v.str()}));
    return false;
}

void Cmd_Sqrt(CallContext& c) {
    Value arg;
    Number x = 0;
    if (!TakeArg(c, arg, "Sqrt") || !ReadNumber(c.system, arg, x, "Sqrt")) return;
    if (x < 0) {
        c.interpreter.ReportError(
            FormatMessage(SJIS("Sqrtの引数には0以上の数値を指定してください。`%s`"), {arg.str()}));
        return;
    }
    SetResult(c, Value::FromNumber(std::sqrt(x)));
}

// pow(x, y): x to the power y. A result that is no number (a negative base
// with a fraction for exponent) or that overflows is an error, not a text
// such as "nan".
void Cmd_Pow(CallContext& c) {
    Value base, exponent;
    if (!TakeArg(c, exponent, "Pow") || !TakeArg(c, base, "Pow")) return;
    Number x = 0, y = 0;
    if (!ReadNumber(c.system, base, x, "Pow") || !ReadNumber(c.system, exponent, y, "Pow")) return;
    Number r = std::pow(x, y);
    if (!std::isfinite(r)) {
        c.interpreter.ReportError(
            FormatMessage(SJIS("Powの結果は数値になりません。`%s`,`%s`"), {base.str(), exponent.str()}));
        return;
    }
    SetResult(c, Value::FromNumber(r));
}

// random(n): a whole number from 0 to n-1.
void Cmd_Random(CallContext& c) {
    int32_t n = 0;
    if (!TakeInt(c, n, "Random")) return;
    if (n < 1) {
        c.interpreter.ReportError(
            FormatMessage(SJIS("Randomの引数には1以上の数値を指定してください。`%s`"), {std::to_string(n)}));
        return;
    }
    std::uniform_int_distribution<int32_t> pick(0, n - 1);
    SetResult(c, Value::FromInteger(pick(c.system.randomNumbers)));
}

void Cmd_Randomize(CallContext& c) {
    int32_t seed = 0;
    if (!TakeInt(c, seed, "Randomize")) return;
    c.system.randomNumbers.seed(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
}

} // namespace

std::span<const FamilyBody> MathFamily() {
    static const FamilyBody bodies[] = {
        {"sqrt", Cmd_Sqrt},
        {"pow", Cmd_Pow},
        {"random", Cmd_Random},
        {"randomize", Cmd_Randomize},
    };
    return bodies;
}

} // namespace velloc
