#include "editor/Highlighter.h"

#include <string>
#include <unordered_set>

namespace velloc {

namespace {

// This bound lets IsReservedWord lower-case a word into a fixed buffer.
constexpr size_t kLongestReservedWord = 11; // "constructor"

const std::unordered_set<std::string_view>& reservedWords() {
    static const std::unordered_set<std::string_view> words = {
        "break",    "case",     "class",   "const",    "constructor", "default", "else",
        "external", "field",    "for",     "foreach",  "function",    "if",      "import",
        "loop",     "overload", "private", "property", "protected",   "public",  "return",
        "self",     "static",   "super",   "switch",   "use",         "var",     "while"};
    return words;
}

} // namespace

bool TSynVellocSyn::IsReservedWord(std::string_view word) {
    // A longer word cannot be reserved, and rejecting it first keeps the copy within the 11 bytes
    // of lower.
    if (word.empty() || word.size() > kLongestReservedWord) return false;
    char lower[kLongestReservedWord];
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        // Only ASCII letters are lowered, so "WHILE" becomes "while" and matches, while other
        // bytes are compared as they are.
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return reservedWords().count(std::string_view(lower, word.size())) != 0;
}

void TSynVellocSyn::SetLine(std::string_view line, Range range) {
    line_ = line;
    run_ = 0;
    tokenPos_ = 0;
    range_ = range;
    kind_ = TokenKind::Unknown;
    // Because the first token is scanned here, GetToken and GetTokenKind are valid right after
    // SetLine.
    Next();
}

TokenAttribute TSynVellocSyn::GetTokenAttribute() const {
    switch (kind_) {
    case TokenKind::Comment:
        return TokenAttribute::Comment;
    case TokenKind::ReservedWord:
        return TokenAttribute::ReservedWord;
    case TokenKind::Space:
    case TokenKind::EndOfLine:
        return TokenAttribute::Space;
    case TokenKind::String:
        return TokenAttribute::String;
    default:
        return TokenAttribute::Identifier;
    }
}

void TSynVellocSyn::lineBreak() {
    // CR LF makes one 2-byte token, and a lone CR or LF makes a 1-byte token.
    if (at(run_) == 13 && at(run_ + 1) == 10) ++run_;
    ++run_;
    kind_ = TokenKind::Space;
}

void TSynVellocSyn::comment() {
    unsigned char b = at(run_);
    // The comment range is cleared only at the line's end, so it never carries over to the next
    // line.
    if (b == 0) {
        range_ = Range::None;
        kind_ = TokenKind::EndOfLine;
        return;
    }
    if (b == 10 || b == 13) {
        lineBreak();
        return;
    }
    kind_ = TokenKind::Comment;
    for (b = at(run_); b != 0 && b != 10 && b != 13; b = at(run_)) {
        if (b == '*' && at(run_ + 1) == '/') {
            run_ += 2;
            range_ = Range::None;
            return;
        }
        ++run_;
    }
}

void TSynVellocSyn::Next() {
    tokenPos_ = run_;
    if (range_ == Range::Comment) {
        comment();
        return;
    }
    unsigned char b = at(run_);
    if (b == 0) {
        kind_ = TokenKind::EndOfLine;
    } else if (b == 10 || b == 13) {
        lineBreak();
    } else if (b <= 32) {
        // The run goes on over any byte from 1 to 32, CR and LF included, so a line break that
        // follows spaces joins the space token.
        for (++run_; at(run_) >= 1 && at(run_) <= 32;) ++run_;
        kind_ = TokenKind::Space;
    } else if (b == '"') {
        // A string stops before the line break when it is unclosed, and the closing quote is part
        // of the token only when it is present.
        for (++run_; at(run_) != 0 && at(run_) != 10 && at(run_) != 13 && at(run_) != '"';) ++run_;
        if (at(run_) == '"') ++run_;
        kind_ = TokenKind::String;
    } else if (b == '/') {
        if (at(run_ + 1) == '*' || at(run_ + 1) == '/') {
            range_ = Range::Comment;
            ++run_;
            comment(); // the token still starts at the opening slash
        } else {
            ++run_;
            kind_ = TokenKind::Identifier;
        }
    } else if (IsIdentChar(b)) {
        // Digits are not identifier letters, so "x1" scans as the identifier "x" followed by the
        // Unknown token "1".
        for (++run_; IsIdentChar(at(run_));) ++run_;
        kind_ = IsReservedWord(GetToken()) ? TokenKind::ReservedWord : TokenKind::Identifier;
    } else {
        ++run_;
        kind_ = TokenKind::Unknown;
    }
}

} // namespace velloc
