// String commands: character and byte lengths and positions.
#include "builtins/Commands.h"
#include "engine/TextHelpers.h"

namespace velloc {

namespace {

void Cmd_Length(TZelBase& f, TZelSystem& s) {
    Value text;
    if (!TakeArg(f, s, text, "Length")) return;
    SetResult(f, Value::FromNumber(static_cast<Number>(CharLength(text.str()))));
}

void Cmd_Pos(TZelBase& f, TZelSystem& s) {
    Value text, pattern;
    if (!TakeArg(f, s, text, "Pos") || !TakeArg(f, s, pattern, "Pos")) return;
    SetResult(f, Value::FromNumber(static_cast<Number>(CharPos(pattern.str(), text.str()))));
}

} // namespace

std::span<const FamilyBody> StringFamily() {
    static const FamilyBody bodies[] = {
        {"length", Cmd_Length},
        {"pos", Cmd_Pos},
    };
    return bodies;
}

} // namespace velloc
