// Postfix expressions decoded once. The text of an `exp` or `var` operand is
// scanned into items in the order in which they take effect: operators act on
// the evaluation stack when the scan reaches them, words are pushed when they
// end. A word is classified once (register, constant, variable, element,
// member access, function reference); a quoted string with brace references
// stays a list of pieces that are put together when the line runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.h"
#include "engine/VarList.h"

namespace velloc {

enum class Op : uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Shl,
    Shr,
    BitAnd,
    BitOr,
    BitXor,
    And,
    Or,
    Xor,
    Not,
    Unknown // a lone "="
};

// Text of an operator, for error messages (its last character is reported).
std::string_view OpText(Op op);

struct WordInfo {
    enum Kind : uint8_t {
        SysPop,      // "%sys%": the next parked value of the system stack
        LoopLimit,   // "%mct%"
        LoopCounter, // "%cnt%"
        Constant,    // a quoted literal or a number: its value
        LoopList,    // "%lst%", read with n subscripts
        SysName,     // "#n:%sys%": a parked value read with n subscripts
        Member,      // "r.m": run as a call target, its result names the value
        FunctionRef, // "@name"
        Name         // a variable, a constant, or the name itself
    };
    Kind kind = Constant;
    int subscripts = 0;
    Value constant;
    std::string text;          // the name as written (case kept)
    NameKey key;               // the name folded, for lookups
    mutable LookupCache cache; // where the name was found last
};

// Classifies a complete word.
// names gives the keys of the names met (null: keys without identity, for
// readers that look nothing up, such as the optimizer).
WordInfo ClassifyWord(std::string_view word, NameTable* names);

// A word with brace references: literal bytes and references put together at
// run time, then resolved like any word.
struct DynamicWord;
struct WordPiece {
    std::string literal;
    std::unique_ptr<DynamicWord> reference; // set for a brace reference
};
struct DynamicWord {
    std::vector<WordPiece> pieces;
};

struct PostfixItem {
    enum Type : uint8_t { Word, Dynamic, Operator } type = Word;
    Op op = Op::Unknown;
    WordInfo word;
    std::unique_ptr<DynamicWord> dynamic;
};

// Expressions made only of numbers, plain variables, elements with one
// subscript, parked values, loop registers and the
// arithmetic and comparison operators get a plan that works on numbers
// directly; when an operand turns out not to be a number the plan gives up and
// the expression is evaluated the general way (the plan has no side effects).
struct NumericStep {
    // WholeConstant: a constant that reads as a whole number (whole holds
    // it, read once when the plan is made: a constant never changes).
    enum Kind : uint8_t { Constant, WholeConstant, Name, Element, Parked, LoopLimit, LoopCounter, Operator };
    Kind kind = Constant;
    Op op = Op::Unknown;
    uint16_t item = 0;   // the word's index in items
    uint16_t parked = 0; // for Parked: its index among the parked values; for
                         // Element: its subscript's index among the subscripts
    int64_t whole = 0;   // for WholeConstant
    // For Operator: the decade of its last result that was no whole number,
    // tried first when the next one is rounded to 15 digits.
    mutable const quick::Decade* decade = quick::FirstGuess();
};

struct Postfix {
    std::vector<PostfixItem> items;
    std::vector<NumericStep> numeric; // empty when there is no numeric plan
    // The plan is "a b op" with a and b each a whole constant or a plain
    // name, the commonest shape (i < n, n - 1, i + 1): it is tried first
    // on the whole numbers the operands hold, without the plan's loop.
    bool pairOfWords = false;
    // The plan is "x e op": a plain name, a plan e of its own and an
    // arithmetic operator, with nothing parked or subscripted. Assigned to
    // x itself (s = s + 1 / (i * i)), it is run as x op e into x's value.
    bool accumulates = false;
    // Whether the last value such a plan gave was no whole number: only then
    // is x = x op e tried in place first (a whole x takes the plan's
    // whole-number pass).
    mutable bool lastFraction = false;
    int parkedValues = 0;                      // %sys% items, paired with the system stack in source order
    int elementSubscripts = 0;                 // subscripts taken by element words, in source order
    bool unclosedString = false;               // a quoted string runs to the end of the text
    static constexpr int kNumericDepth = 16;   // deepest evaluation stack of a numeric plan
    static constexpr int kNumericElements = 4; // most element words (one subscript each) in one
};

std::unique_ptr<Postfix> DecodePostfix(std::string_view text, NameTable* names);

// One token of a postfix text, in the order in which it takes effect: an
// operator acts when the scan reaches it, a word when it ends (a blank or the
// end of the text), so an operator written inside a word comes first. This is
// the one reading of the text: the evaluator decodes the tokens into items and
// the optimizer folds them.
struct PostfixToken {
    enum Kind : uint8_t { Word, Operator } kind = Word;
    Op op = Op::Unknown;
    std::string text;       // a word's bytes as written (quoted literals whole), or the operator's characters
    bool literal = false;   // the word is one closed quoted literal and nothing else
    char unclosedQuote = 0; // a literal of the word runs to the end of the text: its quotation mark
};
std::vector<PostfixToken> TokenizePostfix(std::string_view text);

// Decodes a string literal at text[pos] (a quote) into pieces: escapes of a
// double-quoted literal are replaced and brace references kept as references.
// Returns false when the text ends before the closing quote; pos is left after
// the literal.
bool DecodeStringLiteral(std::string_view text, size_t& pos, DynamicWord& into);

} // namespace velloc
