// Array, hash and variable commands: counting, growing and shrinking the line
// lists held in variables, splitting texts into lines, the keys of a hash, the
// kind of a variable's value, the class of an object number and the switch of
// garbage collection.
//
// The list commands that change a variable (insert, delete, shift, pop,
// unshift, push) work on the variable itself, found through the reference the
// call context gives them; the copy of its value waiting on the main stack is
// dropped first, so that the variable holds the only reference
// to its payload and the cached line list is changed in place. Appending a
// line therefore costs what the line costs, whatever the size of the array.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/Commands.h"
#include "engine/Debug.h"
#include "engine/HostFailure.h"
#include "engine/Numbers.h"
#include "engine/ObjectModel.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

const char kLineBreak[] = "\r\n";

// The variable of that name through the scope chain, or a new empty one in
// the current frame. A reference parameter is not followed: its own value is
// the one changed.
TVarNode& ListVariable(CallContext& c, std::string_view name) {
    NameKey key = c.interpreter.Key(name);
    if (TVarNode* node = c.frame.variables.findVisible(key)) return *node;
    return *c.frame.variables.add(key);
}

// Drops the variable's value that waits on the main stack.
bool DropVariableValue(TZelBase& frame, TZelSystem& system, std::string_view displayName) {
    Value unused;
    return TakeArg(frame, system, unused, displayName);
}

// The lines of a variable ready for changes in place: the lines are put in
// their order, removed ones dropped, and the key index is dropped, since
// lines move.
std::vector<LineItem>& EditableLines(TVarNode& node) {
    LineStore& store = node.value.mutableLines();
    store.compact();
    store.dropIndex();
    return store.lines;
}

// The lines a value adds to a list: written back as the value and a line
// break, it reads as one line, or as several when it holds line breaks. A
// single line keeps the value's form (a number stays a number) except in
// plain mode, which copies texts.
std::vector<LineItem> LinesOf(const Value& v) {
    std::vector<LineItem> out;
    LineItem item = LineItem::Of(v, !Debug::Enabled(Debug::Plain));
    std::string_view text;
    if (!item.textAt(text) || !HasLineBreak(text)) {
        out.push_back(std::move(item)); // a number's text holds no line break
    } else {
        std::vector<std::string> pieces;
        SplitLines(std::string(text) + kLineBreak, pieces);
        for (auto& piece : pieces) out.emplace_back(std::move(piece));
    }
    return out;
}

[[noreturn]] void IndexOutOfBounds(int64_t index) {
    throw HostFailure("List index out of bounds (" + std::to_string(index) + ")");
}

void Cmd_Count(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "Count")) return;
    SetResult(c, Value::FromInteger(static_cast<int64_t>(text.lineCount())));
}

void Cmd_Alloc(CallContext& c) {
    int32_t size;
    if (!TakeInt(c, size, "Alloc")) return;
    const ReferenceArgument& ref = c.reference();
    // The list commands address the whole variable: an element's subscripts go unused.
    if (ref.declaredSubscripts > 0) {
        c.interpreter.ReportError(SJIS("配列、ハッシュの要素に確保することはできません。"));
        DropVariableValue(c.frame, c.system, "Alloc");
        return;
    }
    TVarNode& node = ListVariable(c, ref.name());
    if (size <= 0) {
        node.value = Value();
    } else {
        std::string text = node.value.str();
        // The new bytes are a zeroed buffer.
        text.resize(static_cast<size_t>(size), '\0');
        node.value = Value(std::move(text));
    }
    DropVariableValue(c.frame, c.system, "Alloc");
}

void Cmd_Insert(CallContext& c) {
    Value value;
    int32_t index;
    if (!TakeArg(c, value, "Insert") || !TakeInt(c, index, "Insert")) return;
    if (!DropVariableValue(c.frame, c.system, "Insert")) return;
    const ReferenceArgument& ref = c.reference();
    TVarNode& node = ListVariable(c, ref.name());
    if (index < 0 || static_cast<size_t>(index) > node.value.lineCount()) IndexOutOfBounds(index);
    std::vector<LineItem> added = LinesOf(value);
    auto& lines = EditableLines(node);
    lines.insert(lines.begin() + index, std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
}

void Cmd_Delete(CallContext& c) {
    int32_t index;
    if (!TakeInt(c, index, "Delete")) return;
    if (!DropVariableValue(c.frame, c.system, "Delete")) return;
    const ReferenceArgument& ref = c.reference();
    if (index < 0) IndexOutOfBounds(index);
    // The variable is named by the reference as it stands, prefix included.
    TVarNode& node = ListVariable(c, ref.written());
    auto& lines = EditableLines(node);
    if (static_cast<size_t>(index) < lines.size()) {
        SetResult(c, lines[static_cast<size_t>(index)].value());
        lines.erase(lines.begin() + index);
    }
}

void Cmd_Shift(CallContext& c) {
    if (!DropVariableValue(c.frame, c.system, "Shift")) return;
    const ReferenceArgument& ref = c.reference();
    TVarNode& node = ListVariable(c, ref.name());
    if (node.value.lineCount() == 0) IndexOutOfBounds(0);
    auto& lines = EditableLines(node);
    SetResult(c, lines.front().value());
    lines.erase(lines.begin());
}

void Cmd_Pop(CallContext& c) {
    if (!DropVariableValue(c.frame, c.system, "Pop")) return;
    const ReferenceArgument& ref = c.reference();
    TVarNode& node = ListVariable(c, ref.name());
    if (node.value.lineCount() == 0) IndexOutOfBounds(-1);
    auto& lines = EditableLines(node);
    SetResult(c, lines.back().value());
    lines.pop_back();
}

void Cmd_Unshift(CallContext& c) {
    Value value;
    if (!TakeArg(c, value, "Unshift") || !DropVariableValue(c.frame, c.system, "Unshift")) return;
    const ReferenceArgument& ref = c.reference();
    TVarNode& node = ListVariable(c, ref.name());
    std::vector<LineItem> added = LinesOf(value);
    auto& lines = EditableLines(node);
    lines.insert(lines.begin(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

void Cmd_Push(CallContext& c) {
    Value value;
    if (!TakeArg(c, value, "Push") || !DropVariableValue(c.frame, c.system, "Push")) return;
    const ReferenceArgument& ref = c.reference();
    TVarNode& node = ListVariable(c, ref.name());
    std::vector<LineItem> added = LinesOf(value);
    LineStore& store = node.value.mutableLines();
    // appendLine keeps a hash index and the order of the lines right, so no compaction.
    for (auto& line : added) store.appendLine(std::move(line));
}

void Cmd_GetHashKeys(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "GetHashKeys")) return;
    const LineStore& store = text.lines();
    std::string keys;
    store.forEachLine([&](const LineItem& line) {
        keys.append(line.key());
        keys.append(kLineBreak);
    });
    SetResult(c, Value(std::move(keys)));
}

// The pieces of a text of ASCII bytes at a separator of one byte: every byte
// begins a character, so each separator byte ends a piece. The separators are
// found eight bytes at a time, counted first to reserve the pieces.
void SplitAtByte(std::string_view text, char sep, std::vector<LineItem>& pieces) {
    constexpr uint64_t ones = 0x0101010101010101ULL, low7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t pattern = ones * static_cast<unsigned char>(sep);
    // The high bit of each byte of the word that is the separator, and no other
    // bit (no carry crosses a byte).
    auto matches = [&](const char* at) {
        uint64_t x;
        std::memcpy(&x, at, 8);
        x ^= pattern;
        return ~(((x & low7) + low7) | x | low7);
    };
    const char* p = text.data();
    const size_t n = text.size();
    size_t count = 0, i = 0;
    for (; i + 8 <= n; i += 8) count += static_cast<size_t>(std::popcount(matches(p + i)));
    for (size_t k = i; k < n; ++k) count += p[k] == sep;
    pieces.reserve(count + 1);
    size_t front = 0;
    auto piece = [&](size_t at) {
        pieces.emplace_back(text.substr(front, at - front));
        front = at + 1;
    };
    for (i = 0; i + 8 <= n; i += 8) {
        // Each separator in the word, first byte first.
        for (uint64_t m = matches(p + i); m != 0;) {
            if constexpr (std::endian::native == std::endian::little) {
                piece(i + static_cast<size_t>(std::countr_zero(m)) / 8);
                m &= m - 1;
            } else {
                int top = 63 - std::countl_zero(m);
                piece(i + static_cast<size_t>(7 - top / 8));
                m &= ~(uint64_t{1} << top);
            }
        }
    }
    for (; i < n; ++i)
        if (p[i] == sep) piece(i);
    if (front < n) pieces.emplace_back(text.substr(front));
}

// Character-aware: the separator is found only where a character starts, and
// the character boundaries are counted afresh from the front of what remains.
void Cmd_Split(CallContext& c) {
    Value separatorValue, textValue;
    if (!TakeArg(c, separatorValue, "Split") || !TakeArg(c, textValue, "Split")) return;
    std::string_view sep = separatorValue.str();
    std::string_view text = textValue.str();
    if (sep.empty() || text.empty()) return;
    // The pieces are the lines of the result. Without a line break inside the
    // text they are kept as its line list at once (so counting and reading
    // them costs no second split); otherwise the text is made and split later.
    std::vector<LineItem> pieces;
    // In a text of ASCII bytes alone every place begins a character.
    bool ascii = AllAscii(text);
    if (ascii && sep.size() == 1) {
        SplitAtByte(text, sep[0], pieces);
    } else {
        size_t front = 0;
        size_t i = 0; // a character boundary at or before the next place to look
        // A separator of one byte: its count bounds the number of pieces.
        if (sep.size() == 1)
            pieces.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), sep[0])) + 1);
        // Look for the separator's bytes, then make sure the place found
        // begins a character (walking the characters from the last place
        // that did).
        for (size_t at = text.find(sep); at != std::string_view::npos; at = text.find(sep, i)) {
            if (ascii) i = at;
            while (i < at) i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
            if (i != at) continue; // inside a double-byte character: look further on
            pieces.emplace_back(text.substr(front, at - front));
            front = at + sep.size();
            i = front;
        }
        if (front < text.size()) pieces.emplace_back(text.substr(front));
    }
    if (!HasLineBreak(text)) {
        Value result;
        if (!pieces.empty()) result.mutableLines().lines = std::move(pieces);
        SetResult(c, std::move(result));
        return;
    }
    std::string out;
    for (const LineItem& piece : pieces) {
        piece.appendTo(out);
        out.append(kLineBreak);
    }
    SetResult(c, Value(std::move(out)));
}

// Byte-wise; the rest after the last separator ends the result without a
// line break.
void Cmd_Cut(CallContext& c) {
    Value separatorValue, textValue;
    if (!TakeArg(c, separatorValue, "Cut") || !TakeArg(c, textValue, "Cut")) return;
    std::string_view sep = separatorValue.str();
    std::string_view text = textValue.str();
    if (sep.empty()) {
        SetResult(c, textValue);
        return;
    }
    std::string out;
    size_t front = 0;
    for (size_t p = text.find(sep); p != std::string_view::npos; p = text.find(sep, front)) {
        out.append(text.substr(front, p - front));
        out.append(kLineBreak);
        front = p + sep.size();
    }
    out.append(text.substr(front));
    SetResult(c, Value(std::move(out)));
}

void Cmd_TypeOf(CallContext& c) {
    const ReferenceArgument& ref = c.reference();
    Value value;
    if (!TakeArg(c, value, "TypeOf")) return;
    if (!c.frame.variables.findVisible(c.interpreter.Key(ref.name()))) {
        SetResult(c, Value("undefined"));
        return;
    }
    Number n;
    SetResult(c, Value(value.number(n) ? "number" : "string"));
}

void Cmd_GetObject(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "GetObject")) return;
    int64_t number;
    if (!ReadInteger(text.str(), number)) return;
    auto it = c.system.instances.find(number);
    if (it == c.system.instances.end() || it->second->wrapper) return;
    if (TZel_Object* descriptor = it->second->descriptor()) SetResult(c, Value(descriptor->className));
}

void Cmd_Gc(CallContext& c) {
    c.interpreter.CollectGarbage(c.frame);
}

void Cmd_SetGc(CallContext& c) {
    Value flag;
    if (!TakeArg(c, flag, "SetGC")) return;
    c.system.garbageCollection = flag.isTrue();
}

} // namespace

std::span<const FamilyBody> ArrayFamily() {
    static const FamilyBody bodies[] = {
        {"count", Cmd_Count},     {"alloc", Cmd_Alloc},         {"insert", Cmd_Insert},
        {"delete", Cmd_Delete},   {"shift", Cmd_Shift},         {"pop", Cmd_Pop},
        {"unshift", Cmd_Unshift}, {"push", Cmd_Push},           {"gethashkeys", Cmd_GetHashKeys},
        {"split", Cmd_Split},     {"setgc", Cmd_SetGc},         {"gc", Cmd_Gc},
        {"typeof", Cmd_TypeOf},   {"getobject", Cmd_GetObject}, {"cut", Cmd_Cut},
    };
    return bodies;
}

} // namespace velloc
