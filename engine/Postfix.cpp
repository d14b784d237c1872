/*
 * Turns an expression line, written in postfix order, into items for the evaluator.
 * TokenizePostfix splits the line at spaces and operator characters, copying quoted parts
 * undecoded. DecodePostfix then decodes each word's literals through DecodeStringLiteral, which
 * calls ReadBraceReference for braces and is called back by it for quotes inside a reference; the
 * two share one nesting counter. A word with a brace reference becomes a dynamic item, and any
 * other word is classified by ClassifyWord. At the end PlanNumeric builds a numeric plan when
 * every item allows one.
 */
#include "engine/Postfix.h"

#include "base/CodeLine.h"
#include "engine/TextHelpers.h"

namespace velloc {

// This is the reverse of ReadOperator, except that Unknown gives "="; note that "~" is the bitwise
// exclusive or and "^" the logical one.
std::string_view OpText(Op op) {
    switch (op) {
    case Op::Add:
        return "+";
    case Op::Sub:
        return "-";
    case Op::Mul:
        return "*";
    case Op::Div:
        return "/";
    case Op::Mod:
        return "%";
    case Op::Eq:
        return "==";
    case Op::Ne:
        return "!=";
    case Op::Lt:
        return "<";
    case Op::Le:
        return "<=";
    case Op::Gt:
        return ">";
    case Op::Ge:
        return ">=";
    case Op::Shl:
        return "<<";
    case Op::Shr:
        return ">>";
    case Op::BitAnd:
        return "&";
    case Op::BitOr:
        return "|";
    case Op::BitXor:
        return "~";
    case Op::And:
        return "&&";
    case Op::Or:
        return "||";
    case Op::Xor:
        return "^";
    case Op::Not:
        return "!";
    case Op::Unknown:
        return "=";
    }
    return "=";
}

namespace {
// With a name table the whole key comes from it; without one, only the folded text is filled in.
NameKey KeyOf(std::string_view name, NameTable* names) {
    if (names) return names->Key(name);
    NameKey key;
    LowerTextInto(name, key.folded);
    return key;
}
} // namespace

WordInfo ClassifyWord(std::string_view word, NameTable* names) {
    WordInfo w;
    // The whole word is checked against the registers first, before any quote, number or "#"
    // prefix is looked at.
    switch (FindRegister(word)) {
    case Register::Sys:
        w.kind = WordInfo::SysPop;
        return w;
    case Register::Mct:
        w.kind = WordInfo::LoopLimit;
        return w;
    case Register::Cnt:
        w.kind = WordInfo::LoopCounter;
        return w;
    default:
        break;
    }
    if (!word.empty() && (word[0] == '"' || word[0] == '\'')) {
        w.kind = WordInfo::Constant;
        // The word here already has its escapes replaced but still has its quotes, which are cut
        // off by dropping its first and last byte; a lone quote gives the empty text.
        w.constant = Value(word.size() >= 2 ? word.substr(1, word.size() - 2) : std::string_view());
        Number ignored;
        w.constant.number(ignored); // cache the number form once
        return w;
    }
    Number n;
    if (ReadNumber(word, n)) {
        w.kind = WordInfo::Constant;
        // A number keeps its own text, so "1.50" still shows as "1.50" while its number is cached
        // alongside it.
        w.constant = Value(word);
        w.constant.number(n);
        return w;
    }
    std::string_view name = word;
    // A "#N:name" prefix sets the count of subscripts, kept within 0..1000, with an unreadable or
    // negative N counting as 0: "#2:grid" gives 2 and "grid". Without a colon, the "#" stays part
    // of the name.
    if (!word.empty() && word[0] == '#') {
        size_t colon = word.find(':');
        if (colon != std::string_view::npos) {
            int64_t count = 0;
            if (!ReadInteger(word.substr(1, colon - 1), count) || count < 0) count = 0;
            w.subscripts = count > 1000 ? 1000 : static_cast<int>(count);
            name = word.substr(colon + 1);
        }
    }
    w.text.assign(name);
    const Register named = FindRegister(name);
    // The order decides the kind: the loop list comes first, then any dotted name as a member,
    // before the Sys register and "@" are checked.
    if (named == Register::Lst) {
        w.kind = WordInfo::LoopList;
    } else if (name.find('.') != std::string_view::npos) {
        w.kind = WordInfo::Member;
    } else if (named == Register::Sys) {
        w.kind = WordInfo::SysName;
    } else if (!name.empty() && name[0] == '@') {
        w.kind = WordInfo::FunctionRef;
        // The "@" is removed before the key is made, so "@f" and "f" share a key.
        w.text.erase(0, 1);
        w.key = KeyOf(w.text, names);
    } else {
        w.kind = WordInfo::Name;
        w.key = KeyOf(name, names);
    }
    return w;
}

namespace {

// Bytes join the last literal piece unless that piece is a reference, so two literal pieces are
// never next to each other.
void AppendLiteral(DynamicWord& word, std::string_view bytes) {
    if (word.pieces.empty() || word.pieces.back().reference) word.pieces.emplace_back();
    word.pieces.back().literal.append(bytes);
}

// Brace references nest through quoted strings; far deeper nesting than any
// program writes is read as a string that does not end.
constexpr int kMaxNesting = 100;
// A single counter at namespace scope, shared by every call, that counts the depth of the
// recursion between the two decoders.
int g_nesting = 0;

// The call starts at a "{" and reads up to the matching "}", counting inner braces and keeping
// them as literal bytes: "{a{b}c}" gives a reference holding "a{b}c". On a failure (the text ends,
// or the nesting limit is reached) nothing is added to into.
bool ReadBraceReference(std::string_view t, size_t& pos, DynamicWord& into) {
    // The guard below lowers the counter again on every return, including the failing ones.
    if (g_nesting >= kMaxNesting) return false;
    struct Depth {
        Depth() { ++g_nesting; }
        ~Depth() { --g_nesting; }
    } depthGuard;
    auto ref = std::make_unique<DynamicWord>();
    size_t n = t.size();
    int depth = 1;
    ++pos; // the "{"
    for (;;) {
        if (pos >= n) return false;
        unsigned char c = static_cast<unsigned char>(t[pos]);
        if (c == '"' || c == '\'') {
            if (!DecodeStringLiteral(t, pos, *ref)) return false;
            continue;
        }
        // The second byte of a double-byte character never counts as a brace or a quote.
        if (IsLeadByte(c) && pos + 1 < n && CanBeTrailByte(static_cast<unsigned char>(t[pos + 1]))) {
            AppendLiteral(*ref, t.substr(pos, 2));
            pos += 2;
            continue;
        }
        if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            ++pos;
            break;
        }
        AppendLiteral(*ref, t.substr(pos, 1));
        ++pos;
    }
    into.pieces.emplace_back();
    into.pieces.back().reference = std::move(ref);
    return true;
}

} // namespace

// The call requires t[pos] to be a quote mark. Both quote marks are kept in the output. In single
// quotes the bytes are taken as they are, with no escapes and no braces, while double quotes
// decode escapes and brace references. On false, pos has reached the end of t.
bool DecodeStringLiteral(std::string_view t, size_t& pos, DynamicWord& into) {
    size_t n = t.size();
    char quote = t[pos];
    AppendLiteral(into, t.substr(pos, 1));
    ++pos;
    while (pos < n) {
        unsigned char c = static_cast<unsigned char>(t[pos]);
        if (c == static_cast<unsigned char>(quote)) {
            AppendLiteral(into, t.substr(pos, 1));
            ++pos;
            return true;
        }
        if (quote == '\'') {
            AppendLiteral(into, t.substr(pos, 1));
            ++pos;
            continue;
        }
        if (IsLeadByte(c) && pos + 1 < n && CanBeTrailByte(static_cast<unsigned char>(t[pos + 1]))) {
            // A double-byte character is one character: its second byte is
            // never an escape or a brace (and never the closing mark).
            AppendLiteral(into, t.substr(pos, 2));
            pos += 2;
            continue;
        }
        // A backslash that is the last byte falls through and is kept as a literal.
        if (c == '\\' && pos + 1 < n) {
            unsigned char d = static_cast<unsigned char>(t[pos + 1]);
            switch (d) {
            case '"':
                AppendLiteral(into, "\"");
                break;
            case '\\':
                AppendLiteral(into, "\\");
                break;
            case 'n':
                // "\n" gives the two bytes CR LF.
                AppendLiteral(into, "\r\n");
                break;
            case 't':
                AppendLiteral(into, "\t");
                break;
            case '{':
                AppendLiteral(into, "{");
                break;
            case '}':
                AppendLiteral(into, "}");
                break;
            default:
                // An unknown escape keeps its backslash ("\q" stays "\q"); before a lead byte, the
                // backslash and the next two bytes are kept together.
                if (IsLeadByte(d) && pos + 2 < n) {
                    AppendLiteral(into, t.substr(pos, 3));
                    pos += 3;
                    continue;
                }
                AppendLiteral(into, t.substr(pos, 2));
            }
            pos += 2;
            continue;
        }
        if (c == '{') {
            // An unclosed reference makes the whole literal fail.
            if (!ReadBraceReference(t, pos, into)) return false;
            continue;
        }
        AppendLiteral(into, t.substr(pos, 1));
        ++pos;
    }
    // The text ended before the closing quote.
    return false;
}

namespace {

bool IsOperatorChar(unsigned char c) {
    switch (c) {
    case '!':
    case '%':
    case '&':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '^':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

// A "%" stays in the word when one of s o p v a c m l follows it or one of s j t r y comes before
// it: "%s" is one word, while "10%3" splits into an operator.
bool PercentBelongsToWord(std::string_view t, size_t i) {
    if (i + 1 < t.size()) {
        switch (t[i + 1]) {
        case 's':
        case 'o':
        case 'p':
        case 'v':
        case 'a':
        case 'c':
        case 'm':
        case 'l':
            return true;
        default:
            break;
        }
    }
    if (i > 0) {
        switch (t[i - 1]) {
        case 's':
        case 'j':
        case 't':
        case 'r':
        case 'y':
            return true;
        default:
            break;
        }
    }
    return false;
}

// Reads the operator at t[i]; advances i past it.
Op ReadOperator(std::string_view t, size_t& i) {
    char c = t[i];
    char d = i + 1 < t.size() ? t[i + 1] : '\0';
    auto pair = [&](Op op) {
        i += 2;
        return op;
    };
    switch (c) {
    case '=':
        if (d == '=') return pair(Op::Eq);
        break;
    case '!':
        if (d == '=') return pair(Op::Ne);
        break;
    case '<':
        if (d == '=') return pair(Op::Le);
        if (d == '<') return pair(Op::Shl);
        break;
    case '>':
        if (d == '=') return pair(Op::Ge);
        if (d == '>') return pair(Op::Shr);
        break;
    case '&':
        if (d == '&') return pair(Op::And);
        break;
    case '|':
        if (d == '|') return pair(Op::Or);
        break;
    default:
        break;
    }
    ++i;
    switch (c) {
    case '+':
        return Op::Add;
    case '-':
        return Op::Sub;
    case '*':
        return Op::Mul;
    case '/':
        return Op::Div;
    case '%':
        return Op::Mod;
    case '<':
        return Op::Lt;
    case '>':
        return Op::Gt;
    case '&':
        return Op::BitAnd;
    case '|':
        return Op::BitOr;
    case '~':
        return Op::BitXor;
    case '^':
        return Op::Xor;
    case '!':
        return Op::Not;
    default:
        return Op::Unknown;
    }
}

// These are the operators a numeric plan accepts; the shifts, the bitwise operators and the
// logical operators make PlanNumeric give up.
bool NumericOperator(Op op) {
    switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
        return true;
    default:
        return false;
    }
}

// Where the right operand of a plan's last operator begins: walking back
// from the step before that operator, the first step at which the steps
// walked leave one value on the stack.
size_t RightOperandStart(const std::vector<NumericStep>& plan) {
    // Example: for the plan a b c * +, the walk starts at "*" (-1), then c (0), then b (1), and
    // returns 1, the start of "b c *". A 0 means no start was found.
    int values = 0;
    for (size_t k = plan.size() - 1; k-- > 0;) {
        values += plan[k].kind == NumericStep::Operator ? -1 : 1;
        if (values == 1) return k;
    }
    return 0;
}

void PlanNumeric(Postfix& pf) {
    // A plan is built only for 3 to 255 items, so every item index fits the uint16_t step.item.
    if (pf.unclosedString || pf.items.size() < 3 || pf.items.size() > 255) return;
    std::vector<NumericStep> plan;
    int depth = 0;
    uint16_t parked = 0, elements = 0;
    // The walk simulates the stack: each operand adds one and each operator takes two and leaves
    // one. Any word or operator without a numeric step leaves pf.numeric unset.
    for (size_t k = 0; k < pf.items.size(); ++k) {
        const PostfixItem& item = pf.items[k];
        NumericStep step;
        step.item = static_cast<uint16_t>(k);
        if (item.type == PostfixItem::Operator) {
            // A depth below 2 is an operator without two operands, as in "a +".
            if (!NumericOperator(item.op) || depth < 2) return;
            step.kind = NumericStep::Operator;
            step.op = item.op;
            --depth;
        } else if (item.type == PostfixItem::Word) {
            const WordInfo& w = item.word;
            Number ignored;
            if (w.kind == WordInfo::Constant && w.constant.number(ignored)) {
                bool number;
                // A WholeConstant carries its integer in step.whole.
                step.kind = w.constant.wholeWithoutJoin(step.whole, number) ? NumericStep::WholeConstant
                                                                            : NumericStep::Constant;
            } else if (w.kind == WordInfo::Name && w.subscripts == 0) {
                step.kind = NumericStep::Name;
            } else if (w.kind == WordInfo::Name && w.subscripts == 1 &&
                       elements < Postfix::kNumericElements) {
                step.kind = NumericStep::Element;
                // Elements and parked values are numbered in the order they appear, the elements
                // up to kNumericElements.
                step.parked = elements++;
            } else if (w.kind == WordInfo::LoopLimit) {
                step.kind = NumericStep::LoopLimit;
            } else if (w.kind == WordInfo::LoopCounter) {
                step.kind = NumericStep::LoopCounter;
            } else if (w.kind == WordInfo::SysPop) {
                step.kind = NumericStep::Parked;
                step.parked = parked++;
            } else {
                return;
            }
            if (++depth > Postfix::kNumericDepth) return;
        } else {
            return;
        }
        plan.push_back(step);
    }
    // A plan is kept only when it leaves exactly one value and its counts of parked values and
    // element subscripts equal those DecodePostfix made.
    if (depth != 1 || parked != pf.parkedValues || elements != pf.elementSubscripts) return;
    auto word = [](const NumericStep& step) {
        return step.kind == NumericStep::WholeConstant || step.kind == NumericStep::Name;
    };
    // pairOfWords means exactly "x y op" with both operands names or whole constants.
    pf.pairOfWords = plan.size() == 3 && word(plan[0]) && word(plan[1]);
    // accumulates means the form "name <expression> op" with no parked values or elements, as in
    // "total x 2 * +", and only for + - * /.
    pf.accumulates =
        parked == 0 && elements == 0 && plan[0].kind == NumericStep::Name && RightOperandStart(plan) == 1;
    switch (plan.back().op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
        break;
    default:
        pf.accumulates = false;
    }
    pf.numeric = std::move(plan);
}

} // namespace

// Tokens follow the line's order. An operator character is emitted as a token at once, while the
// word being read goes on: "a+b" gives "+" and then "ab". A "-" followed by anything but a space
// stays in the word, so "-5" is a word.
std::vector<PostfixToken> TokenizePostfix(std::string_view t) {
    std::vector<PostfixToken> tokens;
    PostfixToken word;
    // This is set only when a quote starts the word and closes; any later byte clears it, so
    // "\"x\"" counts as a literal and "\"x\"y" does not.
    bool onlyLiteral = false; // the word so far is one closed literal
    auto endWord = [&]() {
        if (word.text.empty()) return;
        word.literal = onlyLiteral;
        tokens.push_back(std::move(word));
        word = PostfixToken();
        onlyLiteral = false;
    };
    size_t i = 0, n = t.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == ' ') {
            endWord();
            ++i;
        } else if (c == '"' || c == '\'') {
            size_t start = i;
            bool first = word.text.empty();
            DynamicWord scratch;
            bool closed = DecodeStringLiteral(t, i, scratch);
            if (!closed) {
                // An unclosed quote takes the rest of the line into the current word.
                i = n;
                word.unclosedQuote = static_cast<char>(c);
            }
            word.text.append(t.substr(start, i - start));
            onlyLiteral = first && closed;
        } else if (IsLeadByte(c) && i + 1 < n && CanBeTrailByte(static_cast<unsigned char>(t[i + 1]))) {
            word.text.append(t.substr(i, 2));
            onlyLiteral = false;
            i += 2;
        } else if (IsOperatorChar(c) && !(c == '-' && i + 1 < n && t[i + 1] != ' ') &&
                   !(c == '%' && PercentBelongsToWord(t, i))) {
            // An operator acts at once; a word still being read goes on.
            PostfixToken op;
            op.kind = PostfixToken::Operator;
            size_t start = i;
            op.op = ReadOperator(t, i);
            op.text = std::string(t.substr(start, i - start));
            tokens.push_back(std::move(op));
        } else {
            word.text += static_cast<char>(c);
            onlyLiteral = false;
            ++i;
        }
    }
    endWord();
    return tokens;
}

// Items are built in token order. Each word is decoded again piece by piece: a word with any brace
// reference becomes a Dynamic item to be resolved later, and any other word is classified.
std::unique_ptr<Postfix> DecodePostfix(std::string_view t, NameTable* names) {
    auto pf = std::make_unique<Postfix>();
    for (PostfixToken& token : TokenizePostfix(t)) {
        PostfixItem item;
        if (token.kind == PostfixToken::Operator) {
            item.type = PostfixItem::Operator;
            item.op = token.op;
            pf->items.push_back(std::move(item));
            continue;
        }
        if (token.unclosedQuote) pf->unclosedString = true;
        // The word's bytes: escapes of its literals replaced, brace references kept.
        DynamicWord word;
        const std::string_view w = token.text;
        for (size_t i = 0; i < w.size();) {
            unsigned char c = static_cast<unsigned char>(w[i]);
            if (c == '"' || c == '\'') {
                // An unclosed literal ends the decoding of this word; the bytes already appended
                // stay.
                if (!DecodeStringLiteral(w, i, word)) i = w.size();
            } else if (IsLeadByte(c) && i + 1 < w.size() &&
                       CanBeTrailByte(static_cast<unsigned char>(w[i + 1]))) {
                AppendLiteral(word, w.substr(i, 2));
                i += 2;
            } else {
                AppendLiteral(word, w.substr(i, 1));
                ++i;
            }
        }
        bool dynamic = false;
        for (const auto& p : word.pieces)
            if (p.reference) dynamic = true;
        if (dynamic) {
            item.type = PostfixItem::Dynamic;
            item.dynamic = std::make_unique<DynamicWord>(std::move(word));
        } else {
            item.type = PostfixItem::Word;
            item.word =
                ClassifyWord(word.pieces.empty() ? std::string() : word.pieces.front().literal, names);
            switch (item.word.kind) {
            case WordInfo::SysPop:
                // A SysPop adds one parked value, a SysName adds one parked value plus its
                // subscripts, and a name-like word adds its subscripts; PlanNumeric compares its
                // own counts against these.
                ++pf->parkedValues;
                break;
            case WordInfo::SysName:
                ++pf->parkedValues;
                pf->elementSubscripts += item.word.subscripts;
                break;
            case WordInfo::LoopList:
            case WordInfo::Member:
            case WordInfo::Name:
                pf->elementSubscripts += item.word.subscripts;
                break;
            default:
                break;
            }
        }
        pf->items.push_back(std::move(item));
    }
    PlanNumeric(*pf);
    return pf;
}

} // namespace velloc
