// The reading routines that the statement and expression compilers share. There
// is no token stream: both compilers walk the source bytes through a cursor and
// call these routines for the parts that need more than one byte (literals,
// bracketed text, look-ahead). A NUL byte or the end of the text ends a text.
#pragma once

#include "compiler/Diagnostics.h"

#include <string>
#include <vector>

namespace velloc {

// A position in a text. `line` points at the source line counter when the text
// is the source (or a plug-in file): every CR LF passed then counts one line.
// Texts the compiler builds itself from parts already read (a bracketed part,
// a case test) carry no counter, so no line break is counted twice.
struct Cursor {
    const std::string* text = nullptr;
    size_t pos = 0;
    int* line = nullptr;
    // The counter that diagnostics read; set for every cursor of a compilation.
    const int* current = nullptr;

    int Line() const { return current ? *current : (line ? *line : 0); }

    unsigned char Peek(size_t ahead = 0) const {
        size_t i = pos + ahead;
        return i < text->size() ? static_cast<unsigned char>((*text)[i]) : 0;
    }
    bool AtEnd() const { return Peek() == 0; }
    // Passes the CR (and its LF) under the cursor, counting the line.
    void PassLineBreak();
};

bool IsStatementEnd(unsigned char b);
bool IsBlank(unsigned char b);
bool IsWordDelimiter(unsigned char b);
bool IsNameChar(unsigned char b);
bool IsOperatorChar(unsigned char b);
bool IsQuote(unsigned char b);

// Moves over blanks, counting every CR LF passed. Returns the bytes skipped.
int SkipBlanks(Cursor& c);
// Whether a block ("{") comes next after blanks and line breaks. The cursor
// does not move and no line is counted.
bool BlockFollows(const Cursor& c);
// SkipBlanks that also passes "//" comments.
void SkipBlanksAndComments(Cursor& c);
// Moves over spaces and tabs only (never past a line end).
void SkipSpaces(Cursor& c);
// The next word in lower case, without moving the cursor; with `stopAtLineEnd`
// a line end before the word gives the empty word.
std::string PeekWord(const Cursor& c, bool stopAtLineEnd);
// The next byte that is not a space or tab, without moving (0 at the end).
unsigned char PeekNonSpace(const Cursor& c);
// True when nothing but spaces and tabs stand before the next line end.
bool RestOfLineBlank(const Cursor& c);

// Reads the literal whose opening mark is under the cursor and returns it with
// both marks; the cursor is left on the closing mark.
std::string ReadString(Cursor& c, TErrorList& errors);
// Reads from the opening bracket under the cursor to its partner, both
// included; the cursor is left on the closing bracket.
std::string ReadBracketed(unsigned char open, Cursor& c, TErrorList& errors);
char ClosingBracket(unsigned char open);

// Removes leading and trailing blanks and control characters.
std::string TrimText(const std::string& s);
// Splits at `sep` bytes that stand outside string literals and brackets.
std::vector<std::string> SplitTopLevel(const std::string& s, char sep);
// The inside of a bracketed text (first and last byte removed).
std::string Inside(const std::string& bracketed);
// Lines of a text (ending at CR LF, CR or LF), each followed by CR LF.
std::string NormaliseLines(const std::string& raw, int* lineCount);
// A file name with its extension replaced (or added).
std::string ChangeFileExt(const std::string& name, const std::string& ext);
// A decimal number with a "." ("1.5", "-2.0e3"): tells numbers from member names.
bool IsDottedNumber(const std::string& word);

} // namespace velloc
