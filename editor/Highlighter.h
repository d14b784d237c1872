// The scanner behind the editor's syntax colouring. It works on the bytes of
// one Shift-JIS line at a time and knows only reserved words, comments,
// double-quoted strings and white space; everything else is plain text. A
// comment ends at the first "*/" or at the end of its line, a string at its
// closing quotation mark or at the end of its line, so each line starts
// afresh and a change to one line never restyles the lines after it.
//
// The scanner follows bytes, not double-byte characters: a lead byte is an
// unknown token of its own, and a trail byte that is an identifier letter
// starts an identifier run.
#pragma once

#include <cstddef>
#include <string_view>

namespace velloc {

enum class TokenKind { Comment, Identifier, ReservedWord, Space, String, Unknown, EndOfLine };

// The display attributes, in the order they are created. Colours are
// 0xRRGGBB, or -1 for the editing control's default.
enum class TokenAttribute { Comment, Identifier, ReservedWord, Space, String };
struct AttributeStyle {
    const char* name;
    int foreground;
    bool bold;
};
constexpr AttributeStyle kAttributeStyles[] = {
    {"Comment", 0x808080, false}, {"Identifier", -1, false},   {"Reserved Word", -1, true},
    {"Space", -1, false},         {"String", 0x008080, false},
};

class TSynVellocSyn {
  public:
    enum class Range { None, Comment };

    // Starts scanning a line (without or with its line break) in the range
    // given; a NUL byte ends the line's text as its end does.
    void SetLine(std::string_view line, Range range = Range::None);
    void Next();
    bool GetEol() const { return kind_ == TokenKind::EndOfLine; }
    size_t GetTokenPos() const { return tokenPos_; }
    size_t GetTokenLength() const { return run_ - tokenPos_; }
    std::string_view GetToken() const { return line_.substr(tokenPos_, run_ - tokenPos_); }
    TokenKind GetTokenKind() const { return kind_; }
    TokenAttribute GetTokenAttribute() const;
    Range GetRange() const { return range_; }
    void SetRange(Range range) { range_ = range; }
    void ResetRange() { range_ = Range::None; }

    static bool IsIdentChar(unsigned char b) {
        return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
    }
    // One of the 28 reserved words, ignoring the case of ASCII letters.
    static bool IsReservedWord(std::string_view word);

  private:
    unsigned char at(size_t i) const { return i < line_.size() ? static_cast<unsigned char>(line_[i]) : 0; }
    void lineBreak();
    void comment();

    std::string_view line_;
    size_t run_ = 0;
    size_t tokenPos_ = 0;
    TokenKind kind_ = TokenKind::EndOfLine;
    Range range_ = Range::None;
};

} // namespace velloc
