// String commands: trimming and case mapping, character and byte lengths and
// positions, taking pieces out of a variable, replacing, repeating and
// character codes. Character forms count Shift-JIS characters through the text
// helpers; byte forms count bytes. The number commands are listed in the same
// table (NumberCommands.cpp).
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "builtins/Commands.h"
#include "builtins/NumberCommands.h"
#include "engine/HostFailure.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

void ReportNotInteger(TZelSystem& s, std::string_view displayName) {
    Interpreter(s).ReportError(FormatMessage(SJIS("%sの引数には数値を指定してください。"), {displayName}));
}

Value PositionValue(int64_t position) {
    return Value::FromInteger(position);
}

void Cmd_Trim(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "Trim")) return;
    // Space and every control byte; a trail byte is never below 0x40, so no
    // double-byte character is cut.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::string_view t = text.str();
    size_t first = 0;
    while (first < t.size() && blank(t[first])) ++first;
    size_t end = t.size();
    while (end > first && blank(t[end - 1])) --end;
    if (first == 0 && end == t.size()) {
        SetResult(c, std::move(text));
        return;
    }
    SetResult(c, Value(t.substr(first, end - first)));
}

void Cmd_Length(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "Length")) return;
    SetResult(c, PositionValue(CharLength(text.str())));
}

void Cmd_ByteLength(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "ByteLength")) return;
    SetResult(c, PositionValue(static_cast<int64_t>(text.str().size())));
}

void Cmd_Pos(CallContext& c) {
    Value text, pattern;
    if (!TakeArg(c, text, "Pos") || !TakeArg(c, pattern, "Pos")) return;
    SetResult(c, PositionValue(CharPos(pattern.str(), text.str())));
}

// A plain byte search: a match may begin on the second byte of a character.
void Cmd_BytePos(CallContext& c) {
    Value text, pattern;
    if (!TakeArg(c, text, "BytePos") || !TakeArg(c, pattern, "BytePos")) return;
    const std::string& t = text.str();
    const std::string& p = pattern.str();
    size_t found = p.empty() ? std::string::npos : t.find(p);
    SetResult(c, PositionValue(found == std::string::npos ? 0 : static_cast<int64_t>(found) + 1));
}

// Case mapping; as with a zero-terminated buffer, the result ends at the
// first zero byte.
void MapCase(TZelBase& f, TZelSystem& s, bool upper) {
    Value text;
    if (!TakeArg(f, s, text, upper ? "UpperCase" : "LowerCase")) return;
    std::string_view t = text.str();
    t = t.substr(0, t.find('\0'));
    SetResult(f, Value(upper ? UpperText(t) : LowerText(t)));
}

void Cmd_UpperCase(CallContext& c) {
    MapCase(c.frame, c.system, true);
}
void Cmd_LowerCase(CallContext& c) {
    MapCase(c.frame, c.system, false);
}

enum class Piece { Left, Right, Middle };

// left, right, substring and their byte forms: the piece is the result and the
// variable loses it. Positions p with first <= p < first + count are taken,
// clipped to the text; what is removed is exactly what is taken, except that
// byteright with a count beyond the length returns the whole text and leaves
// the variable as it is. The variable is written back (an array or hash
// element included) only when it lost something.
void TakePiece(CallContext& c, Piece piece, bool bytes, std::string_view displayName) {
    Value countText, whole;
    int32_t start = 1, count = 0;
    if (!TakeArg(c, countText, displayName) || (piece == Piece::Middle && !TakeInt(c, start, displayName)) ||
        !TakeArg(c, whole, displayName))
        return;
    if (!ToInt32(countText, count)) {
        ReportNotInteger(c.system, displayName);
        return;
    }
    const std::string& text = whole.str();
    const int64_t length = bytes ? static_cast<int64_t>(text.size()) : CharLength(text);
    int64_t first = start;
    if (piece == Piece::Left) first = 1;
    if (piece == Piece::Right) first = length - count + 1;
    const int64_t from = std::max<int64_t>(first, 1);
    const int64_t last = std::min<int64_t>(first + count - 1, length);
    if (count <= 0 || last < from) {
        SetResult(c, Value());
        return;
    }
    if (bytes && piece == Piece::Right && first < 1) {
        SetResult(c, std::move(whole));
        return;
    }
    std::string rest = text;
    std::string taken;
    if (bytes) {
        taken = rest.substr(static_cast<size_t>(from - 1), static_cast<size_t>(last - from + 1));
        rest.erase(static_cast<size_t>(from - 1), static_cast<size_t>(last - from + 1));
    } else {
        taken = CharCopy(rest, from, last - from + 1);
        CharDelete(rest, from, last - from + 1);
    }
    c.interpreter.WriteBack(c.reference(), Value(std::move(rest)));
    SetResult(c, Value(std::move(taken)));
}

void Cmd_Left(CallContext& c) {
    TakePiece(c, Piece::Left, false, "Left");
}
void Cmd_Right(CallContext& c) {
    TakePiece(c, Piece::Right, false, "Right");
}
void Cmd_Substring(CallContext& c) {
    TakePiece(c, Piece::Middle, false, "Substring");
}
void Cmd_ByteLeft(CallContext& c) {
    TakePiece(c, Piece::Left, true, "ByteLeft");
}
void Cmd_ByteRight(CallContext& c) {
    TakePiece(c, Piece::Right, true, "ByteRight");
}
void Cmd_ByteSubstring(CallContext& c) {
    TakePiece(c, Piece::Middle, true, "ByteSubstring");
}

// chr: one byte below 256, otherwise the two bytes (code div 256) mod 256 and
// code mod 256; a negative code gives nothing.
void Cmd_Chr(CallContext& c) {
    int32_t code = 0;
    if (!TakeInt(c, code, "Chr") || code < 0) return;
    if (code < 256) {
        SetResult(c, Value(std::string(1, static_cast<char>(code))));
        return;
    }
    SetResult(c, Value(CharFromCode(static_cast<uint16_t>(code & 0xFFFF))));
}

void Cmd_Ord(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "Ord") || text.empty()) return;
    const std::string& t = text.str();
    const unsigned char head = static_cast<unsigned char>(t[0]);
    SetResult(c, Value::FromInteger(IsLeadByte(head) ? CharCode(t) : head));
}

// Takes new, old and the text (the last argument first).
bool TakeReplaceArgs(TZelBase& f, TZelSystem& s, Value& text, Value& oldText, Value& newText,
                     std::string_view displayName) {
    return TakeArg(f, s, newText, displayName) && TakeArg(f, s, oldText, displayName) &&
           TakeArg(f, s, text, displayName);
}

void Cmd_Replace(CallContext& c) {
    Value text, oldText, newText;
    if (!TakeReplaceArgs(c.frame, c.system, text, oldText, newText, "Replace")) return;
    SetResult(c, Value(ReplaceText(text.str(), oldText.str(), newText.str(), true)));
}

void Cmd_ReplaceOne(CallContext& c) {
    int32_t n = 0;
    Value text, oldText, newText;
    if (!TakeInt(c, n, "ReplaceOne") ||
        !TakeReplaceArgs(c.frame, c.system, text, oldText, newText, "ReplaceOne"))
        return;
    SetResult(c, Value(ReplaceNth(text.str(), oldText.str(), newText.str(), n)));
}

void Cmd_ReplaceFirst(CallContext& c) {
    Value text, oldText, newText;
    if (!TakeReplaceArgs(c.frame, c.system, text, oldText, newText, "ReplaceFirst")) return;
    SetResult(c, Value(ReplaceNth(text.str(), oldText.str(), newText.str(), 1)));
}

void Cmd_ReplaceLast(CallContext& c) {
    Value text, oldText, newText;
    if (!TakeReplaceArgs(c.frame, c.system, text, oldText, newText, "ReplaceLast")) return;
    SetResult(c, Value(ReplaceLast(text.str(), oldText.str(), newText.str())));
}

void Cmd_Refrain(CallContext& c) {
    int32_t n = 0;
    Value text;
    if (!TakeInt(c, n, "Refrain") || !TakeArg(c, text, "Refrain")) return;
    try {
        SetResult(c, Value(RepeatText(text.str(), n)));
    } catch (const std::length_error&) {
        throw HostFailure(SJIS("メモリーが足りません。"));
    }
}

const FamilyBody kStringBodies[] = {
    {"trim", Cmd_Trim},
    {"left", Cmd_Left},
    {"right", Cmd_Right},
    {"substring", Cmd_Substring},
    {"length", Cmd_Length},
    {"bytelength", Cmd_ByteLength},
    {"pos", Cmd_Pos},
    {"bytepos", Cmd_BytePos},
    {"uppercase", Cmd_UpperCase},
    {"lowercase", Cmd_LowerCase},
    {"chr", Cmd_Chr},
    {"ord", Cmd_Ord},
    {"replace", Cmd_Replace},
    {"replaceone", Cmd_ReplaceOne},
    {"replacefirst", Cmd_ReplaceFirst},
    {"replacelast", Cmd_ReplaceLast},
    {"refrain", Cmd_Refrain},
    {"byteright", Cmd_ByteRight},
    {"byteleft", Cmd_ByteLeft},
    {"bytesubstring", Cmd_ByteSubstring},
};

} // namespace

std::span<const FamilyBody> StringFamily() {
    static const std::vector<FamilyBody> bodies = [] {
        std::vector<FamilyBody> all(std::begin(kStringBodies), std::end(kStringBodies));
        for (const FamilyBody& b : NumberBodies()) all.push_back(b);
        return all;
    }();
    return bodies;
}

} // namespace velloc
