// The optimizer works in four passes over the whole list:
//
//   1. marking: every jump (jmp, ujp, and the pos lines of the header once the
//      hed line gives the header offset) gets a numbered record; its target
//      line is tagged "tgt:<m>:" and the jumping line "jid:<m>:";
//   2. folding: exp lines are folded and the call-result round trip removed;
//   3. every jid tag is taken off again and its record learns where the jumping
//      line is now;
//   4. every tgt tag is taken off and the jumping line of its record rewritten
//      to the target's present body line.
//
// The tags are kept beside each line (a stack of marks, the newest outermost)
// instead of being glued to the line's text, so that a line targeted by many
// jumps does not cost a string copy per jump. A line behaves exactly as if the
// marks were written in front of its text: a marked line has the tag "tgt" or
// "jid", so folding and the round-trip tests never see it. Lines that arrive
// with such tags already in their text are split the same way on input, and
// broken or unknown tags become internal-error diagnostics.
#include "optimizer/Optimize.h"

#include "base/LineGroups.h"
#include "engine/Numbers.h"
#include "engine/Operators.h"
#include "engine/Postfix.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace velloc {

namespace {

struct Mark {
    bool target;        // "tgt" (else "jid")
    std::string number; // the marker number as written
    std::string raw;    // the whole tag as it is written in front of the text
};

struct Line {
    std::vector<Mark> marks; // innermost first, outermost last
    std::string text;        // the line under all its marks
    size_t origin = 0;       // its index in the list as given
};

struct JumpRecord {
    Tag kind;     // jmp, ujp or pos
    size_t line;  // index of the jumping line
    bool located; // the jumping line was found again after folding
};

// The marks are written as "tgt:<m>:" and "jid:<m>:" in front of a line's
// text; they are no tags of the instruction set and never stay in the list.
constexpr std::string_view kTargetMark = "tgt";
constexpr std::string_view kJumpMark = "jid";

bool isPlain(const Line& line, std::string_view text) {
    return line.marks.empty() && line.text == text;
}

// Splits the tags "tgt:<m>:" and "jid:<m>:" off the front of a line as read.
Line splitMarks(std::string&& text) {
    Line line;
    std::vector<Mark> outerFirst;
    size_t pos = 0;
    for (;;) {
        std::string_view rest = std::string_view(text).substr(pos);
        if (rest.size() < 4) break;
        std::string_view tag = ParseLine(rest).tagText;
        if (tag != kTargetMark && tag != kJumpMark) break;
        size_t colon = rest.find(':', 4);
        if (colon == std::string_view::npos) break;
        outerFirst.push_back(Mark{tag == kTargetMark, std::string(rest.substr(4, colon - 4)),
                                  std::string(rest.substr(0, colon + 1))});
        pos += colon + 1;
    }
    if (pos == 0) {
        line.text = std::move(text);
        return line;
    }
    line.text = text.substr(pos);
    line.marks.assign(outerFirst.rbegin(), outerFirst.rend());
    return line;
}

std::string joinMarks(Line&& line) {
    if (line.marks.empty()) return std::move(line.text);
    std::string out;
    for (auto it = line.marks.rbegin(); it != line.marks.rend(); ++it) out += it->raw;
    out += line.text;
    return out;
}

// One item of a postfix text while it is being folded.
enum class ItemKind { Number, Literal, Operator, Other };

struct Item {
    std::string text;
    ItemKind kind;
    Number value = 0; // for numbers
};

std::string_view literalBody(std::string_view literal) {
    return literal.substr(1, literal.size() - 2);
}

// The text between the quotation marks reads as a number: the interpreter
// then computes with it instead of treating it as text.
bool numericBody(std::string_view literal) {
    Number n;
    return ReadNumber(literalBody(literal), n);
}

// A brace starts a reference unless it is the second byte of a double-byte
// character (the byte before it a lead byte), as the interpreter reads it.
bool hasBrace(std::string_view body) {
    for (size_t i = 0; i < body.size(); ++i)
        if (body[i] == '{' && (i == 0 || !IsLeadByte(static_cast<unsigned char>(body[i - 1])))) return true;
    return false;
}

// A double-quoted literal with a brace holds a reference whose value is only
// known at run time.
bool hasReference(std::string_view literal) {
    return literal[0] == '"' && hasBrace(literalBody(literal));
}

// The literal's value is the text between its quotation marks: no escape and
// no reference in it.
bool exactBody(std::string_view literal) {
    if (literal[0] == '\'') return true;
    std::string_view body = literalBody(literal);
    return body.find('\\') == std::string_view::npos && !hasBrace(body);
}

// A single-quoted literal can be written as a double-quoted one with the same
// value only when nothing in it has a meaning inside double quotes: a
// backslash starts an escape, a double quotation mark would end the literal and
// a brace starts an embedded reference.
bool requotable(std::string_view singleQuoted) {
    return literalBody(singleQuoted).find_first_of("\\\"{}") == std::string_view::npos;
}

class Optimizer {
  public:
    Optimizer(std::vector<std::string>& code, std::vector<std::string>& diagnostics)
        : code_(code), diagnostics_(diagnostics) {}

    bool run() {
        lines_.reserve(code_.size());
        for (std::string& text : code_) {
            lines_.push_back(splitMarks(std::move(text)));
            lines_.back().origin = lines_.size() - 1;
        }
        markJumps();
        fold();
        locateJumpingLines();
        renumber();
        code_.clear();
        code_.reserve(lines_.size());
        origins_.clear();
        for (Line& line : lines_) {
            origins_.push_back(line.origin);
            code_.push_back(joinMarks(std::move(line)));
        }
        return hasErrors_;
    }

    // For each line of the rewritten list, its index in the list as given.
    std::vector<size_t> origins_;

  private:
    // One diagnostic per list index: a second one for the index of the
    // previous diagnostic is dropped (index 0 is never merged).
    void addError(size_t index, const std::string& message) {
        hasErrors_ = true;
        if (index != 0 && index == lastIndex_) return;
        lastIndex_ = index;
        diagnostics_.push_back(SJIS("[エラー]: ") + std::to_string(index) + " " + message);
    }

    // ---- pass 1 ----

    void markJump(Tag kind, size_t from, int64_t line) {
        int64_t target;
        if (__builtin_add_overflow(line, headerOffset_, &target)) return;
        // A target outside the list names no instruction; the operand is left as it is.
        if (target < 0 || static_cast<uint64_t>(target) >= lines_.size()) return;
        std::string number = std::to_string(records_.size());
        records_.push_back(JumpRecord{kind, from, false});
        lines_[static_cast<size_t>(target)].marks.push_back(
            Mark{true, number, std::string(kTargetMark) + ":" + number + ":"});
        lines_[from].marks.push_back(Mark{false, number, std::string(kJumpMark) + ":" + number + ":"});
    }

    void markJumpLine(size_t index, Tag tag, std::string_view operand) {
        if (ReadJumpForm(operand) != JumpForm::Line) return;
        int64_t line;
        if (ReadInteger(operand, line))
            markJump(tag, index, line);
        else
            addError(index, SJIS("ジャンプ先に数値以外が指定されています。`") + std::string(operand) + "`");
    }

    void markJumps() {
        bool headerPassed = false;
        std::vector<std::pair<int64_t, size_t>> positions; // body line, index of the pos line
        for (size_t i = 0; i < lines_.size(); ++i) {
            Line& line = lines_[i];
            if (!line.marks.empty()) {
                // A jump that is itself a target: look under its target tags.
                if (!line.marks.back().target) continue;
                bool onlyTargets = true;
                for (const Mark& m : line.marks) onlyTargets = onlyTargets && m.target;
                const CodeLine under = ParseLine(line.text);
                if (onlyTargets && (under.tag == Tag::jmp || under.tag == Tag::ujp))
                    markJumpLine(i, under.tag, under.operand);
                continue;
            }
            const CodeLine parsed = ParseLine(line.text);
            const Tag tag = parsed.tag;
            std::string_view operand = parsed.operand;
            if (tag == Tag::pos && !headerPassed) {
                int64_t value;
                if (!ReadInteger(operand, value))
                    addError(i, SJIS("定義先に数値以外が指定されています。`") + std::string(operand) + "`");
                else if (value != -1)
                    positions.emplace_back(value, i);
            } else if (tag == Tag::hed && !headerPassed) {
                int64_t n;
                if (!ReadInteger(operand, n)) continue; // "hed:close" ends a class block
                headerPassed = true;
                headerOffset_ = n;
                for (const auto& [value, index] : positions) markJump(Tag::pos, index, value);
            } else if (tag == Tag::jmp || tag == Tag::ujp) {
                markJumpLine(i, tag, operand);
            }
        }
    }

    // ---- pass 2 ----

    // Reads the postfix items of an exp operand as the interpreter reads them,
    // folding as it goes, and returns the rebuilt line.
    std::string foldExpression(std::string_view s, size_t index) {
        std::vector<Item> stack;
        for (PostfixToken& token : TokenizePostfix(s)) {
            if (token.unclosedQuote) {
                std::string message(1, '`');
                message.append(2, token.unclosedQuote).append(SJIS("`が対応していません。"));
                addError(index, message);
            }
            if (token.kind == PostfixToken::Operator) {
                applyOperator(stack, token, index);
                continue;
            }
            Item item{std::move(token.text), ItemKind::Other};
            // Only a literal standing alone is a constant; one glued to a word is
            // not. A number word written with its sign ("-3") is one word, as
            // the interpreter reads it, but is left as written.
            if (token.literal)
                item.kind = ItemKind::Literal;
            else if (item.text[0] != '-' && ReadNumber(item.text, item.value))
                item.kind = ItemKind::Number;
            stack.push_back(std::move(item));
        }
        std::string postfix;
        for (const Item& item : stack) {
            postfix += item.text;
            postfix += ' ';
        }
        return line::Exp(postfix);
    }

    // Folds the operator into the two items on top of the stack, or keeps it
    // in place when they are not both constants it knows how to combine.
    void applyOperator(std::vector<Item>& stack, PostfixToken& op, size_t index) {
        Item result{std::string(), ItemKind::Other};
        if (stack.size() >= 2 && fold(stack[stack.size() - 2], stack.back(), op.op, index, result)) {
            stack.pop_back();
            stack.back() = std::move(result);
        } else {
            stack.push_back(Item{std::move(op.text), ItemKind::Operator});
        }
    }

    // The value the interpreter computes for "l r op", through the same
    // operator routine; false when it reports an error instead.
    static bool compute(const Item& l, const Item& r, Op op, Value& result) {
        Value lv, rv;
        if (!ConstantWordValue(l.text, lv) || !ConstantWordValue(r.text, rv)) return false;
        OperatorFailure failure;
        result = ApplyOperator(op, std::move(lv), std::move(rv), failure);
        return failure == OperatorFailure::None;
    }

    // The folded item: a number word, or a literal (written in the operands'
    // style) that reads back as exactly the computed text.
    static bool numberItem(const Value& v, Item& out) {
        out.text = v.str();
        // "INF" and "NAN" are no number words: such a result stays unfolded.
        if (!ReadNumber(out.text, out.value)) return false;
        out.kind = ItemKind::Number;
        return true;
    }
    static bool literalItem(std::string text, const Value& v, Item& out) {
        Value back;
        if (!ConstantWordValue(text, back) || back.str() != v.str()) return false;
        out.text = std::move(text);
        out.kind = ItemKind::Literal;
        return true;
    }

    bool fold(const Item& l, const Item& r, Op op, size_t index, Item& out) {
        const bool arithmetic =
            op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Div || op == Op::Mod;
        const bool comparison =
            op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge;
        if (!arithmetic && !comparison) return false;
        Value v;
        if (l.kind == ItemKind::Number && r.kind == ItemKind::Number) {
            Value lv, rv;
            if (!ConstantWordValue(l.text, lv) || !ConstantWordValue(r.text, rv)) return false;
            OperatorFailure failure;
            v = ApplyOperator(op, std::move(lv), std::move(rv), failure);
            if (failure == OperatorFailure::DivisionByZero) {
                addError(index, SJIS("演算例外。0による除算。"));
                out.text.assign(1, '0');
                out.kind = ItemKind::Number;
                out.value = 0;
                return true;
            }
            return failure == OperatorFailure::None && numberItem(v, out);
        }
        // A literal is folded only where its value is the text between its
        // quotation marks (no escape, no brace reference) or the result reads
        // back as the value computed; a literal whose text reads as a number
        // is left to the interpreter.
        if (l.kind == ItemKind::Literal && r.kind == ItemKind::Number) {
            if (numericBody(l.text) || !compute(l, r, op, v)) return false;
            if (op == Op::Add) {
                if (hasReference(l.text)) return false;
                return literalItem(l.text.substr(0, l.text.size() - 1) + r.text + l.text.back(), v, out);
            }
            return comparison && exactBody(l.text) && numberItem(v, out);
        }
        if (l.kind == ItemKind::Literal && r.kind == ItemKind::Literal) {
            if ((numericBody(l.text) && numericBody(r.text)) || !compute(l, r, op, v)) return false;
            if (op == Op::Add) {
                if (hasReference(l.text) || hasReference(r.text)) return false;
                char lq = l.text[0], rq = r.text[0];
                if (lq != rq && !requotable(lq == '\'' ? l.text : r.text)) return false;
                char quote = lq == rq ? lq : '"';
                std::string text(1, quote);
                text += literalBody(l.text);
                text += literalBody(r.text);
                text += quote;
                return literalItem(std::move(text), v, out);
            }
            return comparison && exactBody(l.text) && exactBody(r.text) && numberItem(v, out);
        }
        return false;
    }

    bool isRoundTrip(const std::vector<Line>& done, const std::vector<Line>& rest, size_t k) const {
        // The line before must park a call result and the line after take it
        // as an argument; any other neighbours (a marked line above all) are
        // not part of a round trip and are never removed.
        static const std::string push = line::Arg(), giveBack = line::Arg(ArgForm::Return);
        if (done.empty() || !isPlain(done.back(), ParkLine())) return false;
        if (k + 1 >= rest.size() || !(isPlain(rest[k + 1], push) || isPlain(rest[k + 1], giveBack)))
            return false;
        // A parked read two lines away belongs to the argument reload of a call.
        if (done.size() >= 2 && isPlain(done[done.size() - 2], ParkedReadLine())) return false;
        if (k + 2 < rest.size() && isPlain(rest[k + 2], ParkedReadLine())) return false;
        return true;
    }

    void fold() {
        std::vector<Line> rest = std::move(lines_);
        std::vector<Line>& done = lines_;
        done.clear();
        done.reserve(rest.size());
        for (size_t k = 0; k < rest.size(); ++k) {
            Line& current = rest[k];
            const CodeLine parsed = ParseLine(current.text);
            if (current.marks.empty() && parsed.tag == Tag::exp) {
                current.text = foldExpression(parsed.operand, done.size());
                if (IsParkedRead(current.text) && isRoundTrip(done, rest, k)) {
                    static const std::string push = line::Arg(), giveBack = line::Arg(ArgForm::Return),
                                             returns = line::Ujp(JumpForm::Return),
                                             methodReturns = line::Ujp(JumpForm::MReturn);
                    bool returning = rest[k + 1].text == giveBack;
                    done.pop_back(); // the parking line
                    ++k;             // the arg line
                    bool returnFollows = k + 1 < rest.size() && (isPlain(rest[k + 1], returns) ||
                                                                 isPlain(rest[k + 1], methodReturns));
                    // The call's own "arg:0" now hands the result on; where the
                    // removed line returned it, it must return it instead.
                    if (!done.empty() && isPlain(done.back(), push) && (returning || returnFollows))
                        done.back().text = giveBack;
                    continue;
                }
            }
            done.push_back(std::move(current));
        }
    }

    // ---- pass 3 ----

    void locateJumpingLines() {
        for (size_t i = 0; i < lines_.size(); ++i) {
            std::vector<Mark>& marks = lines_[i].marks;
            for (size_t m = marks.size(); m-- > 0;) {
                if (marks[m].target) continue;
                int64_t number;
                if (ReadInteger(marks[m].number, number) && number >= 0 &&
                    static_cast<uint64_t>(number) < records_.size()) {
                    records_[static_cast<size_t>(number)].line = i;
                    records_[static_cast<size_t>(number)].located = true;
                } else {
                    addError(i, SJIS("内部エラー:UpDateJumpPos. 1"));
                }
                marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(m));
            }
            if (ParseLine(lines_[i].text).tagText == kJumpMark)
                addError(i, SJIS("内部エラー:UpDateJumpPos. 0"));
        }
    }

    // ---- pass 4 ----

    void renumber() {
        for (size_t i = 0; i < lines_.size(); ++i) {
            while (!lines_[i].marks.empty()) {
                const Mark& mark = lines_[i].marks.back();
                int64_t number;
                int64_t body;
                if (!ReadInteger(mark.number, number)) {
                    addError(i, SJIS("内部エラー:CheckLine. 0"));
                } else if (number < 0 || static_cast<uint64_t>(number) >= records_.size() ||
                           !records_[static_cast<size_t>(number)].located) {
                    addError(i, SJIS("内部エラー:CheckLine. 1"));
                } else if (!__builtin_sub_overflow(static_cast<int64_t>(i), headerOffset_, &body)) {
                    const JumpRecord& record = records_[static_cast<size_t>(number)];
                    lines_[record.line].text = PrintLine(record.kind, IntegerText(body));
                }
                lines_[i].marks.pop_back();
            }
            if (ParseLine(lines_[i].text).tagText == kTargetMark)
                addError(i, SJIS("内部エラー:CheckLine. 0"));
        }
    }

    std::vector<std::string>& code_;
    std::vector<std::string>& diagnostics_;
    std::vector<Line> lines_;
    std::vector<JumpRecord> records_; // indexed by marker number
    int64_t headerOffset_ = 0;
    size_t lastIndex_ = 0;
    bool hasErrors_ = false;
};

} // namespace

TOptimize::TOptimize(std::vector<std::string>& code, bool& hasErrors, std::vector<std::string>& diagnostics,
                     std::vector<size_t>* origins) {
    Optimizer optimizer(code, diagnostics);
    hasErrors = optimizer.run();
    if (origins) *origins = std::move(optimizer.origins_);
}

} // namespace velloc
