// Shift-JIS (code page 932) aware text routines shared by the interpreter, the
// expression evaluator, the compiler and the command bodies.
//
// A character is one byte, or two bytes when the first is a lead byte
// (0x81-0x9F, 0xE0-0xFC). Character and byte positions count from 1 and a
// position result of 0 means "not found". Every routine takes and returns byte
// strings and accepts any input; only IsTrailByte can fail ("Illegal Index").
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/TextRules.h"

namespace velloc {

// Whether the text holds a CR or an LF (two byte searches, not one search per
// byte as a search for a set would do).
inline bool HasLineBreak(std::string_view s) {
    return !s.empty() && (std::memchr(s.data(), '\n', s.size()) || std::memchr(s.data(), '\r', s.size()));
}

// True when byte i (1-based) of s is the second byte of a double-byte character.
// Throws HostFailure("Illegal Index") for i outside 1..length.
bool IsTrailByte(std::string_view s, int64_t i);

int64_t CharPos(std::string_view pattern, std::string_view s);
int64_t CharLength(std::string_view s);
std::string CharCopy(std::string_view s, int64_t start, int64_t count);
void CharDelete(std::string& s, int64_t start, int64_t count);
int64_t BytePos(std::string_view pattern, std::string_view s, int64_t start);

std::string ReplaceText(std::string_view s, std::string_view oldText, std::string_view newText, bool all);
std::string ReplaceNth(std::string_view s, std::string_view oldText, std::string_view newText, int64_t n);
std::string ReplaceLast(std::string_view s, std::string_view oldText, std::string_view newText);

// Case mapping: ASCII letters and the double-byte Latin, Greek and Cyrillic
// letters of code page 932; nothing else changes and no character is split.
std::string UpperText(std::string_view s);
std::string LowerText(std::string_view s);
// LowerText into an existing buffer (used for case-folding names on hot paths).
void LowerTextInto(std::string_view s, std::string& out);

// A hash of LowerText(s), and whether LowerText(a) == LowerText(b), without
// making the lower-case texts (hash keys compared without regard to case).
uint64_t FoldedHash(std::string_view s);
// Whether every byte is below 0x80 (so that every byte begins a character).
bool AllAscii(std::string_view s);
bool FoldedEqual(std::string_view a, std::string_view b);

std::string CharFromCode(uint16_t w);
uint16_t CharCode(std::string_view s);
std::string RepeatText(std::string_view s, int64_t n);

inline const char* BoolText(bool flag) {
    return flag ? "1" : "0";
}
inline bool IsTrue(std::string_view s) {
    return !(s.empty() || (s.size() == 1 && s[0] == '0'));
}
// Fills the "%s" and "%d" places of a message template in order; places
// beyond the arguments stay as they are.
// The part of a Shift-JIS path after its last "/" or "\" (a trail byte equal
// to "\" separates nothing).
std::string FileNamePart(std::string_view path);

std::string FormatMessage(std::string_view templ, std::initializer_list<std::string_view> args = {});

} // namespace velloc
