// Regular-expression commands: rematch, rereplace and resplit, in the Perl-like
// command syntax "m/pattern/options", "s/pattern/replacement/options" (any
// punctuation as delimiter, bracket pairs nesting, "s{...}{...}"), with PCRE2
// as the engine.
//
// Double-byte characters. The subject and the pattern are Shift-JIS; PCRE2
// matches them as UTF-8 in UTF mode, so a double-byte character is one code
// point: "." takes it whole and no match can start or end inside it. Each
// Shift-JIS character (one byte, or a lead byte with the byte after it, as the
// text helpers count characters) becomes one code point, and a table of byte
// offsets leads every match position back to the Shift-JIS text; results are
// always cut from the original bytes, so nothing is converted twice. A
// character whose Unicode form would not convert back to the same bytes (a
// lone lead byte, an unassigned code, or the second of two codes that share
// one Unicode character) gets a private-use code point of its own: every
// distinct byte sequence stays a distinct character, and a pattern character
// matches exactly the bytes it was written with.
//
// Matching follows Perl's rules for characters: \d, \w, \s and the POSIX
// classes are ASCII, "i" folds letter case as Unicode does, and global
// substitution and split treat empty matches as Perl does. rematch gives the
// first match (with or without "g"); resplit splits as Perl's split with the
// limit 2000 does.
#include <cstring>
#include <memory>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "builtins/Commands.h"
#include "engine/TextHelpers.h"
#include "platform/CodePoints.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

// --- the command syntax ---------------------------------------------------

struct RegexError {
    std::string message;
};

struct Command {
    char kind = 'm';         // 'm' match, 's' substitution
    std::string pattern;     // Shift-JIS
    std::string replacement; // Shift-JIS, escapes not yet applied
    bool global = false;
    uint32_t compileOptions = 0;
};

char closingOf(char open) {
    switch (open) {
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    case '<':
        return '>';
    default:
        return open;
    }
}

bool isDelimiter(unsigned char c) {
    return c > 0x20 && c < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') &&
           !(c >= 'a' && c <= 'z') && c != '\\';
}

// Reads one delimited part starting at the opening delimiter text[i]; i ends
// just past the closing delimiter. A backslash and the character after it are
// kept together; double-byte characters are skipped whole.
std::string readPart(std::string_view text, size_t& i) {
    char open = text[i];
    char close = closingOf(open);
    int depth = 0;
    std::string part;
    for (++i; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c) && i + 1 < text.size()) {
            part.append(text.substr(i, 2));
            ++i;
        } else if (c == '\\' && i + 1 < text.size()) {
            // An escaped delimiter that is no bracket loses its backslash, as
            // in Perl: in m|a\|b| the pattern is a|b.
            if (text[i + 1] != open || open != close) part += text[i];
            ++i;
            part += text[i];
            if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) part += text[++i];
        } else if (c == static_cast<unsigned char>(close) && depth == 0) {
            ++i;
            return part;
        } else {
            if (open != close && c == static_cast<unsigned char>(open)) ++depth;
            if (open != close && c == static_cast<unsigned char>(close)) --depth;
            part += text[i];
        }
    }
    throw RegexError{"search pattern not terminated"};
}

Command ParseCommand(std::string_view text, bool substitution) {
    Command cmd;
    size_t i = 0;
    if (!text.empty() && (text[0] == 'm' || text[0] == 's') && text.size() > 1 &&
        isDelimiter(static_cast<unsigned char>(text[1]))) {
        cmd.kind = text[0];
        i = 1;
    } else if (!text.empty() && text[0] == '/') {
        cmd.kind = 'm';
    } else {
        throw RegexError{"not a regular expression command"};
    }
    if (substitution && cmd.kind != 's')
        throw RegexError{"substitution command expected (s/pattern/replacement/)"};
    if (!substitution && cmd.kind != 'm') throw RegexError{"match command expected (m/pattern/)"};

    char open = text[i];
    cmd.pattern = readPart(text, i);
    if (cmd.kind == 's') {
        if (closingOf(open) != open) {
            // s{pattern}{replacement} or s{pattern}/replacement/: a second
            // pair of delimiters, possibly after blanks.
            while (i < text.size() &&
                   (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
                ++i;
            if (i >= text.size() || !isDelimiter(static_cast<unsigned char>(text[i])))
                throw RegexError{"substitution replacement not terminated"};
        } else {
            --i; // the closing delimiter of the pattern opens the replacement
        }
        try {
            cmd.replacement = readPart(text, i);
        } catch (const RegexError&) {
            throw RegexError{"substitution replacement not terminated"};
        }
    }
    for (; i < text.size(); ++i) {
        switch (text[i]) {
        case 'g':
            cmd.global = true;
            break;
        case 'i':
            cmd.compileOptions |= PCRE2_CASELESS;
            break;
        case 'm':
            cmd.compileOptions |= PCRE2_MULTILINE;
            break;
        case 's':
            cmd.compileOptions |= PCRE2_DOTALL;
            break;
        case 'x':
            cmd.compileOptions |= PCRE2_EXTENDED;
            break;
        case 'k': // double-byte text: always the case here
        case 'o':
            break;
        default:
            throw RegexError{
                std::string("unknown option `") +
                (static_cast<unsigned char>(text[i]) < 0x80 ? std::string(1, text[i]) : std::string("?")) +
                "`"};
        }
    }
    return cmd;
}

// --- the compiled expression ----------------------------------------------

std::string EngineMessage(int code) {
    PCRE2_UCHAR buffer[256];
    int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    if (n < 0) return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

struct CodeFree {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
struct ContextFree {
    void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
};

class Expression {
  public:
    Expression(const std::string& patternSjis, uint32_t options) {
        CodePointText pattern = Cp932ToCodePoints(patternSjis, false);
        std::unique_ptr<pcre2_compile_context, ContextFree> context(pcre2_compile_context_create(nullptr));
        pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf8.data()), pattern.utf8.size(),
                                  options | PCRE2_UTF | PCRE2_NO_UTF_CHECK, &error, &errorOffset,
                                  context.get()));
        if (!code_) throw RegexError{EngineMessage(error)};
        uint32_t count = 0;
        pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &count);
        groups_ = count;
        data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    }

    // Searches subject (UTF-8) from start; false when there is no match.
    bool find(const std::string& subject, size_t start, uint32_t flags) {
        int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                             flags | PCRE2_NO_UTF_CHECK, data_.get(), nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) return false;
        if (rc < 0) throw RegexError{EngineMessage(rc)};
        ovector_ = pcre2_get_ovector_pointer(data_.get());
        return true;
    }
    uint32_t groups() const { return groups_; }
    // Group g of the last match as UTF-8 offsets; false when it took no part.
    bool group(uint32_t g, size_t& begin, size_t& end) const {
        begin = ovector_[2 * g];
        end = ovector_[2 * g + 1];
        return begin != PCRE2_UNSET;
    }

  private:
    std::unique_ptr<pcre2_code, CodeFree> code_;
    std::unique_ptr<pcre2_match_data, MatchDataFree> data_;
    PCRE2_SIZE* ovector_ = nullptr;
    uint32_t groups_ = 0;
};

// The Shift-JIS bytes of group g of the last match ("" when unset).
std::string GroupText(const Expression& re, const CodePointText& subject, std::string_view original,
                      uint32_t g) {
    size_t begin, end;
    if (g > re.groups() || !re.group(g, begin, end)) return {};
    size_t from = subject.offsets[begin], to = subject.offsets[end];
    return std::string(original.substr(from, to - from));
}

// --- the replacement template ---------------------------------------------

// A replacement is parsed once into pieces: literal bytes, group references
// and the case switches \U \L \E \u \l, as a Perl double-quoted string.
struct Piece {
    enum Kind { Literal, Group, Prematch, Postmatch, Upper, Lower, EndCase, UpperNext, LowerNext } kind;
    std::string text;
    uint32_t group = 0;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::vector<Piece> ParseReplacement(std::string_view r) {
    std::vector<Piece> pieces;
    auto literal = [&](std::string_view bytes) {
        if (pieces.empty() || pieces.back().kind != Piece::Literal) pieces.push_back({Piece::Literal, {}, 0});
        pieces.back().text.append(bytes);
    };
    auto readNumber = [&](size_t& i) {
        uint32_t n = 0;
        while (i < r.size() && r[i] >= '0' && r[i] <= '9') n = n * 10 + static_cast<uint32_t>(r[i++] - '0');
        return n;
    };
    for (size_t i = 0; i < r.size();) {
        auto c = static_cast<unsigned char>(r[i]);
        if (IsLeadByte(c) && i + 1 < r.size()) {
            literal(r.substr(i, 2));
            i += 2;
        } else if (c == '$' && i + 1 < r.size() && r[i + 1] >= '0' && r[i + 1] <= '9') {
            ++i;
            pieces.push_back({Piece::Group, {}, readNumber(i)});
        } else if (c == '$' && i + 1 < r.size() && r[i + 1] == '{') {
            size_t j = i + 2;
            uint32_t n = readNumber(j);
            if (j > i + 2 && j < r.size() && r[j] == '}') {
                pieces.push_back({Piece::Group, {}, n});
                i = j + 1;
            } else {
                literal("$");
                ++i;
            }
        } else if (c == '$' && i + 1 < r.size() && (r[i + 1] == '&' || r[i + 1] == '`' || r[i + 1] == '\'')) {
            char which = r[i + 1];
            pieces.push_back({which == '&'   ? Piece::Group
                              : which == '`' ? Piece::Prematch
                                             : Piece::Postmatch,
                              {},
                              0});
            i += 2;
        } else if (c == '\\' && i + 1 < r.size()) {
            char e = r[i + 1];
            i += 2;
            switch (e) {
            case 'n':
                literal("\n");
                break;
            case 'r':
                literal("\r");
                break;
            case 't':
                literal("\t");
                break;
            case 'f':
                literal("\f");
                break;
            case 'a':
                literal("\a");
                break;
            case 'e':
                literal("\x1B");
                break;
            case 'U':
                pieces.push_back({Piece::Upper, {}, 0});
                break;
            case 'L':
                pieces.push_back({Piece::Lower, {}, 0});
                break;
            case 'E':
                pieces.push_back({Piece::EndCase, {}, 0});
                break;
            case 'u':
                pieces.push_back({Piece::UpperNext, {}, 0});
                break;
            case 'l':
                pieces.push_back({Piece::LowerNext, {}, 0});
                break;
            case 'x': {
                uint32_t cp = 0;
                if (i < r.size() && r[i] == '{') {
                    size_t j = i + 1;
                    while (j < r.size() && HexValue(r[j]) >= 0)
                        cp = cp * 16 + static_cast<uint32_t>(HexValue(r[j++]));
                    i = (j < r.size() && r[j] == '}') ? j + 1 : j;
                } else {
                    for (int k = 0; k < 2 && i < r.size() && HexValue(r[i]) >= 0; ++k)
                        cp = cp * 16 + static_cast<uint32_t>(HexValue(r[i++]));
                }
                std::string bytes = CodePointToCp932(cp);
                literal(bytes.empty() ? std::string("?") : bytes);
                break;
            }
            default:
                if (e >= '1' && e <= '9') {
                    --i;
                    pieces.push_back({Piece::Group, {}, readNumber(i)});
                } else if (e == '0') {
                    literal(std::string(1, '\0'));
                } else if (IsLeadByte(static_cast<unsigned char>(e)) && i < r.size()) {
                    literal(r.substr(i - 1, 2));
                    ++i;
                } else {
                    literal(std::string(1, e)); // \\, \$, \/ and every other escaped character
                }
            }
        } else {
            literal(r.substr(i, 1));
            ++i;
        }
    }
    return pieces;
}

// Appends the replacement for the last match, applying the case switches.
void Expand(const std::vector<Piece>& pieces, const Expression& re, const CodePointText& subject,
            std::string_view original, std::string& out) {
    enum { None, Up, Low } mode = None;
    enum { NoNext, UpNext, LowNext } next = NoNext;
    auto emit = [&](std::string text) {
        if (text.empty()) return;
        if (mode == Up) text = UpperText(text);
        if (mode == Low) text = LowerText(text);
        if (next != NoNext) {
            size_t first = IsLeadByte(static_cast<unsigned char>(text[0])) && text.size() > 1 ? 2 : 1;
            std::string head = text.substr(0, first);
            text = (next == UpNext ? UpperText(head) : LowerText(head)) + text.substr(first);
            next = NoNext;
        }
        out += text;
    };
    size_t begin, end;
    re.group(0, begin, end);
    for (const Piece& p : pieces) {
        switch (p.kind) {
        case Piece::Literal:
            emit(p.text);
            break;
        case Piece::Group:
            emit(GroupText(re, subject, original, p.group));
            break;
        case Piece::Prematch:
            emit(std::string(original.substr(0, subject.offsets[begin])));
            break;
        case Piece::Postmatch:
            emit(std::string(original.substr(subject.offsets[end])));
            break;
        case Piece::Upper:
            mode = Up;
            break;
        case Piece::Lower:
            mode = Low;
            break;
        case Piece::EndCase:
            mode = None;
            break;
        case Piece::UpperNext:
            next = UpNext;
            break;
        case Piece::LowerNext:
            next = LowNext;
            break;
        }
    }
}

// --- the three operations -------------------------------------------------

std::string Match(std::string_view text, std::string_view expression) {
    Command cmd = ParseCommand(expression, false);
    Expression re(cmd.pattern, cmd.compileOptions);
    CodePointText subject = Cp932ToCodePoints(text, true);
    if (!re.find(subject.utf8, 0, 0)) return {};
    std::string result;
    for (uint32_t g = 0; g <= re.groups(); ++g) {
        result += GroupText(re, subject, text, g);
        result += "\r\n";
    }
    return result;
}

std::string Substitute(std::string_view text, std::string_view expression) {
    // An empty text comes back as it is, before the expression is even read.
    if (text.empty()) return {};
    Command cmd = ParseCommand(expression, true);
    Expression re(cmd.pattern, cmd.compileOptions);
    std::vector<Piece> pieces = ParseReplacement(cmd.replacement);
    CodePointText subject = Cp932ToCodePoints(text, true);
    std::string result;
    size_t copied = 0; // Shift-JIS bytes of text already in result
    size_t start = 0;  // UTF-8 offset of the next search
    uint32_t flags = 0;
    bool replaced = false;
    // After an empty match the next one may not be empty at the same place,
    // which moves the search on as Perl's s///g does.
    while (start <= subject.utf8.size() && re.find(subject.utf8, start, flags)) {
        size_t begin, end;
        re.group(0, begin, end);
        result.append(text.substr(copied, subject.offsets[begin] - copied));
        Expand(pieces, re, subject, text, result);
        copied = subject.offsets[end];
        replaced = true;
        if (!cmd.global) break;
        start = end;
        flags = begin == end ? PCRE2_NOTEMPTY_ATSTART : 0;
    }
    if (!replaced) return std::string(text);
    result.append(text.substr(copied));
    return result;
}

std::string Split(std::string_view text, std::string_view expression) {
    Command cmd = ParseCommand(expression, false);
    // As in Perl, a pattern that is only "^" splits at every line start.
    if (cmd.pattern == "^") cmd.compileOptions |= PCRE2_MULTILINE;
    Expression re(cmd.pattern, cmd.compileOptions);
    std::string result;
    if (text.empty()) return result;
    CodePointText subject = Cp932ToCodePoints(text, true);
    auto piece = [&](std::string_view bytes) {
        result.append(bytes);
        result += "\r\n";
    };
    // Perl's split with a limit: at most limit - 1 separators, every match
    // must end beyond the current field start, a separator's groups follow
    // it, and the last field is kept even when empty.
    int limit = 2000;
    size_t field = 0; // UTF-8 offset where the current field starts
    int separators = 0;
    while (field < subject.utf8.size() && --limit > 0) {
        if (!re.find(subject.utf8, field, PCRE2_NOTEMPTY_ATSTART)) break;
        size_t begin, end;
        re.group(0, begin, end);
        if (end <= field) break;
        piece(text.substr(subject.offsets[field], subject.offsets[begin] - subject.offsets[field]));
        for (uint32_t g = 1; g <= re.groups(); ++g) piece(GroupText(re, subject, text, g));
        field = end;
        ++separators;
    }
    if (field < subject.utf8.size() || separators > 0) piece(text.substr(subject.offsets[field]));
    return result;
}

// --- the command bodies ---------------------------------------------------

using Operation = std::string (*)(std::string_view, std::string_view);

void RunRegex(TZelBase& f, TZelSystem& s, const char* displayName, Operation operation) {
    Value expression, text;
    if (!TakeArg(f, s, expression, displayName) || !TakeArg(f, s, text, displayName)) return;
    std::string result;
    try {
        result = operation(text.str(), expression.str());
    } catch (const RegexError& e) {
        Interpreter(s).ReportError(
            FormatMessage(SJIS("`BREGEXP.dll`でエラー%s理由は`%s`"), {"\r\n", Utf8ToCp932(e.message)}));
        return;
    }
    SetResult(f, Value(std::move(result)));
}

void Cmd_ReMatch(CallContext& c) {
    RunRegex(c.frame, c.system, "ReMatch", Match);
}
void Cmd_ReReplace(CallContext& c) {
    RunRegex(c.frame, c.system, "ReReplace", Substitute);
}
void Cmd_ReSplit(CallContext& c) {
    RunRegex(c.frame, c.system, "ReSplit", Split);
}

} // namespace

std::span<const FamilyBody> RegexFamily() {
    static const FamilyBody bodies[] = {
        {"rematch", Cmd_ReMatch},
        {"rereplace", Cmd_ReReplace},
        {"resplit", Cmd_ReSplit},
    };
    return bodies;
}

} // namespace velloc
