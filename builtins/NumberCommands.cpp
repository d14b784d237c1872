// Number commands: stepping a variable in place (inc, dec), rounding and the
// absolute value, trigonometry and degrees to radians. Arithmetic is done in
// extended precision and every result is formatted by the number rules of
// engine/Numbers.h.
#include "builtins/NumberCommands.h"

#include <cmath>
#include <numbers>

#include "engine/HostFailure.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

// 2^63: rounding to a 64-bit integer fails from here on, and so does tan,
// whose argument reduction gives no meaningful result beyond it.
constexpr Number kIntegerLimit = 9223372036854775808.0L;

// Reads a numeric argument, or reports "<name>の引数には数値を指定してください。`<text>`".
bool ReadNumberArgument(TZelSystem& s, const Value& v, Number& out, std::string_view displayName) {
    if (v.number(out)) return true;
    Interpreter(s).ReportError(
        FormatMessage(SJIS("%sの引数には数値を指定してください。`%s`"), {displayName, v.str()}));
    return false;
}

[[noreturn]] void OutOfRange(const Value& v) {
    throw HostFailure(FormatMessage(SJIS("数値`%s`は扱える範囲を超えています。"), {v.str()}));
}

// inc and dec: var := var + step or var - step. A variable holding the empty
// text is left alone; both forms name Inc in their argument error.
void StepVariable(CallContext& c, bool withStep, bool subtract) {
    const std::string_view name = subtract ? "Dec" : "Inc";
    Number step = 1;
    if (withStep) {
        Value stepText;
        if (!TakeArg(c, stepText, name) || !ReadNumberArgument(c.system, stepText, step, "Inc")) return;
    }
    Value current;
    Number value = 0;
    if (!TakeArg(c, current, name) || current.empty() || !ReadNumberArgument(c.system, current, value, "Inc"))
        return;
    c.interpreter.WriteBack(c.reference(), Value::FromNumber(subtract ? value - step : value + step));
}

void Cmd_Inc1(CallContext& c) {
    StepVariable(c, false, false);
}
void Cmd_Inc2(CallContext& c) {
    StepVariable(c, true, false);
}
void Cmd_Dec1(CallContext& c) {
    StepVariable(c, false, true);
}
void Cmd_Dec2(CallContext& c) {
    StepVariable(c, true, true);
}

enum class Rounding { Round, Trunc, Floor, Ceil };

// round, trunc, floor and ceil give a whole number within 64 bits; an argument
// of magnitude 2^63 or more (or a result that reaches 2^63) is an unhandled
// failure. floor and ceil give the exact integer beyond the 32-bit range too.
void RoundNumber(TZelBase& f, TZelSystem& s, Rounding mode, std::string_view displayName) {
    Value arg;
    Number x = 0;
    if (!TakeArg(f, s, arg, displayName) || !ReadNumberArgument(s, arg, x, displayName)) return;
    if (!(std::fabs(x) < kIntegerLimit)) OutOfRange(arg);
    Number r = 0;
    switch (mode) {
    case Rounding::Round:
        r = std::nearbyint(x);
        break; // the default rounding mode: halves to even
    case Rounding::Trunc:
        r = std::trunc(x);
        break;
    case Rounding::Floor:
        r = std::floor(x);
        break;
    case Rounding::Ceil:
        r = std::ceil(x);
        break;
    }
    if (!(std::fabs(r) < kIntegerLimit)) OutOfRange(arg);
    SetResult(f, Value::FromNumber(r));
}

void Cmd_Round(CallContext& c) {
    RoundNumber(c.frame, c.system, Rounding::Round, "Round");
}
void Cmd_Trunc(CallContext& c) {
    RoundNumber(c.frame, c.system, Rounding::Trunc, "Trunc");
}
void Cmd_Floor(CallContext& c) {
    RoundNumber(c.frame, c.system, Rounding::Floor, "Floor");
}
void Cmd_Ceil(CallContext& c) {
    RoundNumber(c.frame, c.system, Rounding::Ceil, "Ceil");
}

void Cmd_Abs(CallContext& c) {
    Value arg;
    Number x = 0;
    if (!TakeArg(c, arg, "Abs") || !ReadNumberArgument(c.system, arg, x, "Abs")) return;
    SetResult(c, Value::FromNumber(std::fabs(x)));
}

enum class Trig { Sin, Cos, Tan };

// sin and cos of an argument of magnitude 2^63 or more give 0, as the
// extended-precision instructions leave such an argument unreduced; tan fails.
void Trigonometry(TZelBase& f, TZelSystem& s, Trig function, std::string_view displayName) {
    Value arg;
    Number x = 0;
    if (!TakeArg(f, s, arg, displayName) || !ReadNumberArgument(s, arg, x, displayName)) return;
    const bool huge = !(std::fabs(x) < kIntegerLimit);
    Number r = 0;
    switch (function) {
    case Trig::Sin:
        r = huge ? 0 : std::sin(x);
        break;
    case Trig::Cos:
        r = huge ? 0 : std::cos(x);
        break;
    case Trig::Tan:
        if (huge) OutOfRange(arg);
        r = std::tan(x);
        break;
    }
    SetResult(f, Value::FromNumber(r));
}

void Cmd_Sin(CallContext& c) {
    Trigonometry(c.frame, c.system, Trig::Sin, "Sin");
}
void Cmd_Cos(CallContext& c) {
    Trigonometry(c.frame, c.system, Trig::Cos, "Cos");
}
void Cmd_Tan(CallContext& c) {
    Trigonometry(c.frame, c.system, Trig::Tan, "Tan");
}

void Cmd_DegToRad(CallContext& c) {
    Value arg;
    Number x = 0;
    // The display name is quoted in this command's message.
    if (!TakeArg(c, arg, "DegToRad") || !ReadNumberArgument(c.system, arg, x, "`DegToRad`")) return;
    SetResult(c, Value::FromNumber(x * (std::numbers::pi_v<Number> / 180)));
}

} // namespace

std::span<const FamilyBody> NumberBodies() {
    static const FamilyBody bodies[] = {
        {"inc:1", Cmd_Inc1},        {"inc:2", Cmd_Inc2},  {"dec:1", Cmd_Dec1}, {"dec:2", Cmd_Dec2},
        {"round", Cmd_Round},       {"trunc", Cmd_Trunc}, {"abs", Cmd_Abs},    {"floor", Cmd_Floor},
        {"ceil", Cmd_Ceil},         {"sin", Cmd_Sin},     {"cos", Cmd_Cos},    {"tan", Cmd_Tan},
        {"degtorad", Cmd_DegToRad},
    };
    return bodies;
}

} // namespace velloc
