/*
 * Reading helpers that work on raw bytes through a Cursor. Line breaks are CR LF once
 * NormaliseLines has run, and PassLineBreak is the only place that advances the line counter.
 * Look-ahead helpers therefore copy the cursor and clear its counter. ReadString and ReadBracketed
 * consume literals and bracketed text and report unmatched marks to the error list. SplitTopLevel,
 * Inside, TrimText and IsDottedNumber then work on the text that was read.
 */
#include "compiler/Scanner.h"

#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

#include <cctype>
#include <cstring>

namespace velloc {

// A byte other than CR is passed singly, and nothing is passed at the end of the text. A CR is
// passed, and only when an LF follows is that LF passed too and a line counted, so a lone CR
// counts no line.
void Cursor::PassLineBreak() {
    if (Peek() != '\r') {
        if (!AtEnd()) ++pos;
        return;
    }
    ++pos;
    if (Peek() == '\n') {
        ++pos;
        if (line) ++*line;
    }
}

bool IsStatementEnd(unsigned char b) {
    return b == '\r' || b == ';';
}
bool IsBlank(unsigned char b) {
    return b == '\t' || b == '\n' || b == '\r' || b == ' ';
}
bool IsWordDelimiter(unsigned char b) {
    return IsBlank(b) || (b && std::strchr("(),;[]{}", b));
}
bool IsNameChar(unsigned char b) {
    return b == '.' || b == '_' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
bool IsOperatorChar(unsigned char b) {
    return b && std::strchr("!%&*+-/<=>^|~", b);
}
bool IsQuote(unsigned char b) {
    return b == '"' || b == '\'';
}

// A CR goes through PassLineBreak so the line is counted; a bare LF is passed without counting.
int SkipBlanks(Cursor& c) {
    size_t start = c.pos;
    while (IsBlank(c.Peek())) {
        if (c.Peek() == '\r')
            c.PassLineBreak();
        else
            ++c.pos;
    }
    return static_cast<int>(c.pos - start);
}

void SkipBlanksAndComments(Cursor& c) {
    for (;;) {
        SkipBlanks(c);
        // The comment runs up to its CR but not past it, so the next SkipBlanks passes the break
        // and counts the line.
        if (c.Peek() != '/' || c.Peek(1) != '/') return;
        while (!c.AtEnd() && c.Peek() != '\r') ++c.pos;
    }
}

void SkipSpaces(Cursor& c) {
    while (c.Peek() == ' ' || c.Peek() == '\t') ++c.pos;
}

std::string PeekWord(const Cursor& c, bool stopAtLineEnd) {
    Cursor p = c;
    // With the counter cleared, the look-ahead never counts a line.
    p.line = nullptr;
    for (;;) {
        if (stopAtLineEnd && p.Peek() == '\r') return "";
        if (IsBlank(p.Peek())) {
            ++p.pos;
        } else if (!stopAtLineEnd && p.Peek() == '/' && p.Peek(1) == '/') { // a comment is passed over
            while (!p.AtEnd() && p.Peek() != '\r') ++p.pos;
        } else {
            break;
        }
    }
    std::string word;
    while (!p.AtEnd() && !IsWordDelimiter(p.Peek())) word += static_cast<char>(p.Peek()), ++p.pos;
    // The word stops at a blank or bracket or separator byte. It is trimmed and lowered, and it is
    // empty at the end of the text.
    return LowerText(TrimText(word));
}

unsigned char PeekNonSpace(const Cursor& c) {
    Cursor p = c;
    SkipSpaces(p);
    return p.Peek();
}

bool RestOfLineBlank(const Cursor& c) {
    unsigned char b = PeekNonSpace(c);
    return b == '\r';
}

std::string ReadString(Cursor& c, TErrorList& errors) {
    const unsigned char mark = c.Peek();
    std::string lit(1, static_cast<char>(mark));
    ++c.pos;
    for (;;) {
        unsigned char b = c.Peek();
        if (b == 0) {
            std::string m(1, static_cast<char>(mark));
            errors.AddError(c.Line(), FormatMessage(SJIS("`%s%s`が対応していません。"), {m, m}));
            return lit;
        }
        if (b == '\r') {
            // A literal may span lines: the break becomes "\n" in a
            // double-quoted literal and disappears in a single-quoted one.
            if (mark == '"') lit += "\\n";
            c.PassLineBreak();
            continue;
        }
        if (b == mark) {
            lit += static_cast<char>(b);
            return lit;
        }
        if (b == '\\' && mark == '"') {
            // When IsLeadByte holds for the byte before the backslash, the backslash is copied
            // alone and the byte after it is read normally, not as escaped.
            unsigned char before = c.pos > 0 ? static_cast<unsigned char>((*c.text)[c.pos - 1]) : 0;
            if (IsLeadByte(before)) {
                lit += '\\';
                ++c.pos;
                continue;
            }
            // Otherwise the backslash and the byte after it are copied together, so an escaped
            // mark does not end the literal. A backslash just before a line end or the end of the
            // text is copied alone.
            lit += '\\';
            ++c.pos;
            unsigned char next = c.Peek();
            if (next != 0 && next != '\r') {
                lit += static_cast<char>(next);
                ++c.pos;
            }
            continue;
        }
        lit += static_cast<char>(b);
        ++c.pos;
    }
}

char ClosingBracket(unsigned char open) {
    switch (open) {
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    default:
        return static_cast<char>(open);
    }
}

std::string ReadBracketed(unsigned char open, Cursor& c, TErrorList& errors) {
    const char close = ClosingBracket(open);
    const std::string pair{static_cast<char>(open), close};
    auto report = [&] {
        errors.AddError(
            c.Line(), FormatMessage(SJIS("`%s%s`が対応していません。"), {pair.substr(0, 1), pair.substr(1)}));
    };
    if (c.Peek() != open) {
        report();
        return std::string(1, static_cast<char>(open));
    }
    std::string text(1, static_cast<char>(open));
    ++c.pos;
    int depth = 1; // only brackets of the same kind nest
    for (;;) {
        unsigned char b = c.Peek();
        if (b == 0) {
            report();
            return text;
        }
        if (IsQuote(b)) {
            text += ReadString(c, errors);
            // ReadString leaves the cursor on the closing mark, so this steps past it; after an
            // unterminated literal the cursor is already at the end.
            if (!c.AtEnd()) ++c.pos;
            continue;
        }
        if (b == '\r') {
            // Line breaks inside brackets are kept as CR LF and counted.
            text += "\r\n";
            c.PassLineBreak();
            continue;
        }
        // For "(a(b))" the depth goes 1, 2, 1, 0. The cursor stays on the last ")", and each inner
        // ")" is stepped over.
        if (b == static_cast<unsigned char>(close) && open != static_cast<unsigned char>(close)) {
            text += close;
            if (--depth == 0) return text;
            ++c.pos;
            continue;
        }
        // A mark that is its own partner does not nest, so the first repeat of the mark closes the
        // text.
        if (b == static_cast<unsigned char>(close)) { // a mark that is its own partner
            text += close;
            return text;
        }
        if (b == open) ++depth;
        text += static_cast<char>(b);
        ++c.pos;
    }
}

std::string TrimText(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

std::vector<std::string> SplitTopLevel(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char b = s[i];
        // A literal is copied whole, so separators inside it do not split. In double quotes a
        // backslash also skips the byte after it. An unterminated literal runs to the end of s.
        if (b == '"' || b == '\'') {
            size_t j = i + 1;
            while (j < s.size() && s[j] != b) {
                if (b == '"' && s[j] == '\\' && j + 1 < s.size()) ++j;
                ++j;
            }
            cur.append(s, i, (j < s.size() ? j + 1 : j) - i);
            i = j;
            continue;
        }
        if (b == '(' || b == '[' || b == '{') ++depth;
        // All three bracket kinds share one depth, which never drops below zero, so a stray ")"
        // cannot hide later separators.
        if ((b == ')' || b == ']' || b == '}') && depth > 0) --depth;
        if (b == sep && depth == 0) {
            parts.push_back(cur);
            cur.clear();
            continue;
        }
        cur += b;
    }
    // The last part is always pushed: an empty s gives one empty part, and "a,,b" gives three.
    parts.push_back(cur);
    return parts;
}

std::string Inside(const std::string& bracketed) {
    // A text shorter than two bytes has no inside and gives "".
    if (bracketed.size() < 2) return "";
    return bracketed.substr(1, bracketed.size() - 2);
}

bool IsDottedNumber(const std::string& w) {
    size_t i = 0;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    size_t digits = 0;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++digits;
    // A dot is required, so "12" is false. Digits on both sides are counted together: "5." and
    // ".5" pass, "." alone fails.
    if (i >= w.size() || w[i] != '.') return false;
    ++i;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++digits;
    if (digits == 0) return false;
    // An exponent needs at least one digit, so "1.5e" is false.
    if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
        ++i;
        if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
        size_t exp = 0;
        while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++exp;
        if (exp == 0) return false;
    }
    // Any byte left over makes the word no number, as in "1.5x".
    return i == w.size();
}

} // namespace velloc

namespace velloc {

std::string NormaliseLines(const std::string& raw, int* lineCount) {
    std::string text;
    int count = 0;
    size_t i = 0;
    while (i < raw.size()) {
        size_t j = i;
        while (j < raw.size() && raw[j] != '\r' && raw[j] != '\n') ++j;
        text.append(raw, i, j - i);
        text += "\r\n";
        ++count;
        // CR LF counts as one break. A final break adds no empty line, so "a\r\n" gives one line,
        // and an empty text gives a count of 0.
        if (j < raw.size() && raw[j] == '\r' && j + 1 < raw.size() && raw[j + 1] == '\n') ++j;
        i = j + 1;
    }
    if (lineCount) *lineCount = count;
    return text;
}

std::string ChangeFileExt(const std::string& name, const std::string& ext) {
    size_t sep = name.find_last_of("/\\:");
    size_t dot = name.find_last_of('.');
    // The dot only counts when it stands after the last path separator, so "dir.x/file" becomes
    // "dir.x/file" followed by the extension.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) return name.substr(0, dot) + ext;
    return name + ext;
}

bool BlockFollows(const Cursor& c) {
    Cursor ahead = c;
    // This copy has no counter, so the blanks skipped here count no line.
    ahead.line = nullptr;
    SkipBlanks(ahead);
    return ahead.Peek() == '{';
}

} // namespace velloc
