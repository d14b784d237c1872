/*
 * Keeps a byte buffer that scripts size, fill and read at byte offsets. getmem resizes it, the
 * write and read members store and load little-endian integers of one, two or four bytes, single
 * bytes and zero-terminated texts, and value reads or replaces the whole buffer. Each member first
 * takes and parses its arguments, then finds the CStruct part with Self and passes it to
 * FieldInside, which reports both a missing receiver and an out-of-range field before any byte is
 * touched. ReadIntegerText, the shared integer parser, is also used by CProcess.
 */
#include "classlib/CStruct.h"

#include "classlib/ClassFramework.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"

namespace velloc {

// Skips leading spaces, then reads hex after "$", "x", "X", "0x" or "0X", or else decimal through
// ReadInteger; the result must fit 32 bits.
bool ReadIntegerText(std::string_view t, int32_t& out) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    t.remove_prefix(i);
    if (t.empty()) return false;
    size_t prefix = 0;
    if (t[0] == '$' || t[0] == 'x' || t[0] == 'X') prefix = 1;
    else if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) prefix = 2;
    if (prefix) {
        t.remove_prefix(prefix);
        // One to eight hex digits are taken as unsigned and reinterpreted, so "$FFFFFFFF" gives
        // -1; "$" alone, nine digits or any other character, a trailing blank included, fails.
        if (t.empty() || t.size() > 8) return false;
        uint32_t v = 0;
        for (char c : t) {
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        out = static_cast<int32_t>(v);
        return true;
    }
    int64_t v;
    // The decimal form must lie inside int32, so "2147483648" fails.
    if (!ReadInteger(t, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

namespace {

// An argument read as ReadIntegerText reads its text; a whole number computed
// by the script is taken as it is, without writing and reading it back.
bool IntegerArgument(const Value& v, int32_t& out) {
    int64_t n;
    if (v.computedWhole(n)) {
        // A computed 4294967295 fails this range check, while the text "$FFFFFFFF" passes as -1.
        if (n < INT32_MIN || n > INT32_MAX) return false;
        out = static_cast<int32_t>(n);
        return true;
    }
    return ReadIntegerText(v.str(), out);
}

} // namespace

namespace {

TObj_CStruct* Self(CallContext& c) {
    // Returns null without reporting; FieldInside reports it.
    return ClassPart<TObj_CStruct>(c, "CStruct");
}

// Reports a receiver that is no CStruct, and a field that does not lie wholly
// inside the buffer; a true result means the bytes [pos, pos+width) exist.
bool FieldInside(TZelSystem& system, TObj_CStruct* s, std::string_view member, int32_t pos, size_t width) {
    TZelmont& z = *system.interpreter;
    if (!s) {
        z.ReportError(FormatMessage(SJIS("プロパティ呼び出しに失敗。`%s`"), {"CStruct"}));
        return false;
    }
    // The sum is taken in size_t after negatives are refused, so it cannot wrap; width 0 at
    // position 0 passes on any buffer, even an empty one, which lets GetMem and Value check only
    // the receiver.
    if (pos < 0 || static_cast<size_t>(pos) + width > s->buffer.size()) {
        z.ReportError(FormatMessage(SJIS("CStruct.%s--位置`%s`のフィールドはバッファ(%sバイト)の範囲外です。"),
                                    {member, std::to_string(pos), std::to_string(s->buffer.size())}));
        return false;
    }
    return true;
}

// Takes one argument into text and parses it with IntegerArgument; messageFormat is UTF-8 and is
// converted before formatting with the argument's text.
bool TakePos(TZelSystem& system, std::string_view messageFormat, int32_t& pos, Value& text) {
    TZelmont& z = *system.interpreter;
    if (!z.TakeArgument(text)) return false;
    if (!IntegerArgument(text, pos)) {
        z.ReportError(FormatMessage(Utf8ToCp932(messageFormat), {text.str()}));
        return false;
    }
    return true;
}

void Create(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, NewWithObjectPeer<TObj_CStruct>(c.owner), result);
}

void GetMem(CallContext& c, MemberResult&) {
    TZelmont& z = c.interpreter;
    Value sizeText;
    if (!z.TakeArgument(sizeText)) return;
    int32_t size;
    // Read through its text, so a negative or non-integer size is reported before the receiver is
    // looked at.
    if (!ReadIntegerText(sizeText.str(), size) || size < 0) {
        z.ReportError(FormatMessage(SJIS("CStruct.GetMem--引数には数値を渡してください。`%s`"), {sizeText.str()}));
        return;
    }
    TObj_CStruct* s = Self(c);
    if (!FieldInside(c.system, s, "GetMem", 0, 0)) return;
    // Growing pads with zero bytes and keeps the old bytes; shrinking cuts the end.
    s->buffer.resize(static_cast<size_t>(size), '\0');
}

// Holds one write member's name for the range message, its two UTF-8 message formats and its width
// in bytes.
struct FieldWrite {
    const char* member;
    const char* valueMessage;
    const char* posMessage;
    size_t width;
};

void WriteField(CallContext& c, const FieldWrite& field) {
    TZelSystem& system = c.system;
    TZelmont& z = c.interpreter;
    Value posText, valueText;
    if (!z.TakeArgument(posText) || !z.TakeArgument(valueText)) return;
    int32_t value, pos;
    // The value is checked before the position, so when both are bad only the value is reported.
    if (!IntegerArgument(valueText, value)) {
        z.ReportError(FormatMessage(Utf8ToCp932(field.valueMessage), {valueText.str()}));
        return;
    }
    if (!IntegerArgument(posText, pos)) {
        z.ReportError(FormatMessage(Utf8ToCp932(field.posMessage), {posText.str()}));
        return;
    }
    TObj_CStruct* s = Self(c);
    if (!FieldInside(system, s, field.member, pos, field.width)) return;
    uint32_t u = static_cast<uint32_t>(value);
    // Stores the low width bytes of the two's-complement value, lowest first: 0x1234 with width 2
    // at position 4 puts 0x34 at 4 and 0x12 at 5; WriteByte with 300 stores 44, and -1 in
    // WriteWord stores FF FF.
    for (size_t k = 0; k < field.width; ++k) s->buffer[static_cast<size_t>(pos) + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
}

void WriteInt(CallContext& c, MemberResult&) {
    WriteField(c, {"WriteInt", "メンバ設定に失敗。Int型宣言の部分に`%s`が来ました。",
                   "CStruct.WriteInt--書き込み位置は整数値で指定してください。`%s`", 4});
}
void WriteByte(CallContext& c, MemberResult&) {
    WriteField(c, {"WriteByte", "メンバ設定に失敗。Byte型宣言の部分に`%s`が来ました。",
                   "CStruct.WriteByte--書き込み位置は整数値で指定してください。`%s`", 1});
}
void WriteWord(CallContext& c, MemberResult&) {
    WriteField(c, {"WriteWord", "メンバ設定に失敗。Word型宣言の部分に`%s`が来ました。",
                   "CStruct.WriteWord--書き込み位置は整数値で指定してください。`%s`", 2});
}
void WriteDWord(CallContext& c, MemberResult&) {
    WriteField(c, {"WriteDWord", "メンバ設定に失敗。DWORD型宣言の部分に`%s`が来ました。",
                   "CStruct.WriteDWord--書き込み位置は整数値で指定してください。`%s`", 4});
}

// Assembles width bytes lowest first; callers have already checked the range with FieldInside.
uint32_t ReadBytes(const TObj_CStruct* s, int32_t pos, size_t width) {
    uint32_t u = 0;
    for (size_t k = 0; k < width; ++k)
        u |= static_cast<uint32_t>(static_cast<unsigned char>(s->buffer[static_cast<size_t>(pos) + k])) << (8 * k);
    return u;
}

void ReadField(CallContext& c, const char* member, const char* posMessage, size_t width, bool isSigned) {
    TZelBase& frame = c.frame;
    TZelSystem& system = c.system;
    int32_t pos;
    Value posText;
    if (!TakePos(system, posMessage, pos, posText)) return;
    TObj_CStruct* s = Self(c);
    if (!FieldInside(system, s, member, pos, width)) return;
    uint32_t u = ReadBytes(s, pos, width);
    // Only ReadInt sign-extends: FF FF FF FF reads as -1 through ReadInt and 4294967295 through
    // ReadDWord, and FF FF through ReadWord gives 65535.
    int64_t n = isSigned ? static_cast<int64_t>(static_cast<int32_t>(u)) : static_cast<int64_t>(u);
    // Into an empty result the number goes as it is (its text comes when asked).
    if (frame.result.empty()) {
        frame.result = Value::FromInteger(n);
    } else {
        frame.result.append(std::to_string(n));
    }
}

void ReadInt(CallContext& c, MemberResult&) {
    ReadField(c, "ReadInt", "CStruct.ReadInt--読み込み位置は整数値で指定してください。`%s`", 4, true);
}
void ReadByte(CallContext& c, MemberResult&) {
    ReadField(c, "ReadByte", "CStruct.ReadByte--読み込み位置は整数値で指定してください。`%s`", 1, false);
}
void ReadWord(CallContext& c, MemberResult&) {
    ReadField(c, "ReadWord", "CStruct.ReadWord--読み込み位置は整数値で指定してください。`%s`", 2, false);
}
void ReadDWord(CallContext& c, MemberResult&) {
    ReadField(c, "ReadDWord", "CStruct.ReadDWord--読み込み位置は整数値で指定してください。`%s`", 4, false);
}

void WriteChar(CallContext& c, MemberResult&) {
    TZelmont& z = c.interpreter;
    int32_t pos;
    Value posText, text;
    if (!TakePos(c.system, "CStruct.WriteChar--書き込み位置は整数値で指定してください。`%s`", pos, posText))
        return;
    if (!z.TakeArgument(text)) return;
    TObj_CStruct* s = Self(c);
    if (!FieldInside(c.system, s, "WriteChar", pos, 1)) return;
    // Only the first byte of the text is stored; an empty text stores a zero byte.
    s->buffer[static_cast<size_t>(pos)] = text.str().empty() ? '\0' : text.str()[0];
}

void ReadChar(CallContext& c, MemberResult&) {
    int32_t pos;
    Value posText;
    if (!TakePos(c.system, "CStruct.ReadChar--読み込み位置は整数値で指定してください。`%s`", pos, posText))
        return;
    TObj_CStruct* s = Self(c);
    if (!FieldInside(c.system, s, "ReadChar", pos, 1)) return;
    // Appends exactly one byte, which may be a zero byte.
    c.frame.result.append(std::string_view(&s->buffer[static_cast<size_t>(pos)], 1));
}

void WritePChar(CallContext& c, MemberResult&) {
    TZelmont& z = c.interpreter;
    int32_t pos;
    Value posText, text;
    if (!TakePos(c.system, "CStruct.WritePChar--書き込み位置は整数値で指定してください。`%s`", pos, posText))
        return;
    if (!z.TakeArgument(text)) return;
    std::string_view bytes = text.str();
    // The text is cut at its first zero byte, and the field needs its bytes plus a terminator, so
    // "abc" needs four bytes from pos.
    bytes = bytes.substr(0, bytes.find('\0'));
    TObj_CStruct* s = Self(c);
    if (!FieldInside(c.system, s, "WritePChar", pos, bytes.size() + 1)) return;
    std::copy(bytes.begin(), bytes.end(), s->buffer.begin() + pos);
    s->buffer[static_cast<size_t>(pos) + bytes.size()] = '\0';
}

void ReadPChar(CallContext& c, MemberResult&) {
    int32_t pos;
    Value posText;
    if (!TakePos(c.system, "CStruct.ReadPChar--読み込み位置は整数値で指定してください。`%s`", pos, posText))
        return;
    TObj_CStruct* s = Self(c);
    // Width 1 checks only that the first byte exists; the end is found by searching for a zero
    // byte.
    if (!FieldInside(c.system, s, "ReadPChar", pos, 1)) return;
    std::string_view rest(s->buffer);
    rest.remove_prefix(static_cast<size_t>(pos));
    size_t zero = rest.find('\0');
    // The reported position is the buffer size: with 8 bytes, position 5 and no zero byte from
    // there on, it reports 8.
    if (zero == std::string_view::npos) {
        // The text runs to the end of the buffer without its zero byte.
        c.interpreter.ReportError(
            FormatMessage(SJIS("CStruct.%s--位置`%s`のフィールドはバッファ(%sバイト)の範囲外です。"),
                          {"ReadPChar", std::to_string(pos + static_cast<int32_t>(rest.size())),
                           std::to_string(s->buffer.size())}));
        return;
    }
    c.frame.result.append(rest.substr(0, zero));
}

void ValueProperty(CallContext& c, MemberResult& result) {
    TObj_CStruct* s = Self(c);
    // The receiver is checked before either direction, so both reading and assigning stop on a
    // non-CStruct.
    if (!FieldInside(c.system, s, "Value", 0, 0)) return;
    if (c.frame.propertySet) {
        Value v;
        if (!c.interpreter.TakeArgument(v)) return;
        c.frame.propertySet = false;
        // Assignment replaces the buffer with the argument's bytes, so the size follows the text's
        // length; reading appends the whole buffer, zero bytes included.
        s->buffer = v.str();
        result.code = MemberResult::PropertyAssigned;
        return;
    }
    c.frame.result.append(s->buffer);
}

} // namespace

TZel_CStruct::TZel_CStruct() {
    className = "CStruct";
    AddMember("create", "pbc", "constructor", 0, Create);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("getmem", "pbc", "function", 1, GetMem);
    AddMember("writeint", "pbc", "function", 2, WriteInt);
    AddMember("readint", "pbc", "function", 1, ReadInt);
    AddMember("writebyte", "pbc", "function", 2, WriteByte);
    AddMember("readbyte", "pbc", "function", 1, ReadByte);
    AddMember("writeword", "pbc", "function", 2, WriteWord);
    AddMember("readword", "pbc", "function", 1, ReadWord);
    AddMember("writedword", "pbc", "function", 2, WriteDWord);
    AddMember("readdword", "pbc", "function", 1, ReadDWord);
    AddMember("writechar", "pbc", "function", 2, WriteChar);
    AddMember("readchar", "pbc", "function", 1, ReadChar);
    AddMember("writepchar", "pbc", "function", 2, WritePChar);
    AddMember("readpchar", "pbc", "function", 1, ReadPChar);
    AddMember("value", "pbc", "property", 0, ValueProperty);
}

LibraryClassEntry CStructClass() {
    return ObjectClassEntry<TZel_CStruct, TObj_CStruct>("CStruct");
}

} // namespace velloc
