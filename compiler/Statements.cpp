// The statement compiler: recognises statements from the source bytes and
// writes the lines of control statements and calls. Expressions and
// assignments are Expressions.cpp, declarations Declarations.cpp.
//
// A statement is read as a statement word (blanks dropped) plus pending
// reserved words; the byte that ends the word decides what the statement is.
#include "compiler/CompilerCore.h"

#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

// Decimal text of n, used for the element-reference prefix that compileCallStatement gives a
// subscripted member part.
std::string num(int n) {
    return std::to_string(n);
}

} // namespace

// Reports a word with a quoted literal stuck to other bytes and no separator between them. Words
// shorter than two bytes cannot hold a literal plus something else. At a blank, a word ending in
// ']' is accepted whole, because bracketed text is appended to the word unchanged.
void TCompilerCore::checkGlued(const std::string& word, bool atBlank) {
    if (word.size() < 2) return;
    if (atBlank && word.back() == ']') return;
    // A literal that starts the word may end in its closing mark; any other
    // quotation mark after the first byte is a literal glued to a word.
    size_t from = 1;
    // Scan to the literal's closing mark; inside a double-quoted literal a backslash skips the
    // next byte, so an escaped quote does not end it. Example: `"ab"x` ends its literal at index
    // 3, so the check starts at 4 and passes, while `"ab"c"` finds a quote at index 5 and reports
    // it.
    if (IsQuote(static_cast<unsigned char>(word[0]))) {
        size_t j = 1;
        while (j < word.size() && word[j] != word[0]) {
            if (word[0] == '"' && word[j] == '\\') ++j;
            ++j;
        }
        from = j + 1;
    }
    for (size_t i = from; i < word.size(); ++i) {
        if (IsQuote(static_cast<unsigned char>(word[i]))) {
            error(SJIS("単語の区切りがありません。`%s`"), {word});
            return;
        }
    }
}

// Reads statements byte by byte. The statement word gathers in `word`, and reserved words seen
// before it go to `pending`. Each structural byte (';', line break, '(', '=', ':', '{', '}') sends
// the gathered text to a compiler. mode sets when to stop: TopLevel reads to the end of text,
// Block reads to its matching '}', and OneStatement stops after the first completed statement. sw
// is handed to nested blocks so that case and default labels find their switch.
void TCompilerCore::compileStatements(Cursor& c, CodeBuf& out, StatementMode mode, SwitchContext* sw) {
    // When nesting is refused, return before anything is read; leaveNesting at the end pairs only
    // with a successful entry.
    if (!enterNesting()) return;
    const bool one = mode == StatementMode::OneStatement;
    std::string word;
    std::vector<std::string> pending;
    // Set after a member call followed by '.', so the next word starting with '.' is resolved
    // against the held object.
    bool objectContinues = false;
    // Number of argument lists whose expression did not stop at ')'; reported once at the end of
    // this call.
    int unclosed = 0;
    bool done = false;
    auto reset = [&] {
        word.clear();
        pending.clear();
        objectContinues = false;
    };
    // After "return" or "case" the word being gathered is an expression (or a
    // list of them), which the expression compiler checks itself; literals
    // may stand anywhere in it.
    auto checkWord = [&](bool atBlank) {
        if (pending.size() == 1) {
            const std::string first = LowerText(pending[0]);
            if (first == "return" || first == "case") return;
        }
        checkGlued(word, atBlank);
    };
    // A statement ended by ";", a line break, "}" or the end of the text.
    // Returns true when a statement was compiled.
    auto endStatement = [&]() -> bool {
        // Pending reserved words make the statement a declaration, and the current word, if any,
        // is its last word.
        if (!pending.empty()) {
            std::vector<std::string> words = pending;
            if (!word.empty()) words.push_back(word);
            compileDeclaration(c, words, out);
            reset();
            return true;
        }
        if (word.empty()) return false;
        std::string lw = LowerText(word);
        // A bare 'else' ended by ';' or a line break consumes that terminator before its branch is
        // compiled from the text that follows.
        if (lw == "else") {
            if (c.Peek() == ';')
                ++c.pos;
            else if (c.Peek() == '\r')
                c.PassLineBreak();
            compileElse(c, out);
        } else if (lw == "break" || lw == "continue") {
            compileBreak(out, lw == "continue");
        } else {
            // A word with no argument list is a call; the null cursor makes compileCallStatement
            // read no arguments.
            compileCallStatement(nullptr, out, word, objectContinues, unclosed);
        }
        reset();
        return true;
    };

    // Stops on done, on a '}' or the end of text (break), or once tooDeep_ is set.
    while (!done && !tooDeep_) {
        const unsigned char b = c.Peek();
        // At the end of text (Peek gives 0) any gathered statement is flushed; only a Block still
        // expects its '}' here.
        if (b == 0) {
            endStatement();
            if (mode == StatementMode::Block) error(SJIS("`{}`が対応していません。"));
            break;
        }
        if (b == '/' && c.Peek(1) == '/') { // a comment runs to the end of the line
            while (!c.AtEnd() && c.Peek() != '\r') ++c.pos;
            continue;
        }
        // A quoted literal is appended whole, so ';', blanks or brackets inside it never end the
        // word; then the closing mark under the cursor is stepped over unless the text ended.
        if (IsQuote(b)) {
            word += ReadString(c, errors);
            if (!c.AtEnd()) ++c.pos;
            continue;
        }
        // Subscripts are read to the matching ']' and kept in the word, so an '=' or ':' inside
        // them does not dispatch.
        if (b == '[') {
            word += ReadBracketed('[', c, errors);
            if (!c.AtEnd()) ++c.pos;
            continue;
        }
        if (b == ';' || b == '\r') {
            // For example, `a,` followed by a line holding `b` gathers `a,b`.
            if (b == '\r' && !word.empty() && word.back() == ',') { // the statement goes on
                c.PassLineBreak();
                SkipSpaces(c);
                continue;
            }
            // endStatement may already have consumed the terminator (an 'else' does). The ';' or
            // line break is passed here only when the position did not move, so it is never
            // skipped twice.
            const size_t before = c.pos;
            const bool completed = endStatement();
            if (c.pos == before) {
                if (c.Peek() == ';')
                    ++c.pos;
                else if (c.Peek() == '\r')
                    c.PassLineBreak();
            }
            // A terminator with nothing gathered completes nothing, so OneStatement keeps reading
            // past empty lines to its first real statement.
            if (completed && one) done = true;
            continue;
        }
        // Blanks are dropped from the word; they matter only to end an 'else' or to move a
        // reserved word into pending.
        if (b == ' ' || b == '\t' || b == '\n') {
            checkWord(true);
            std::string lw = LowerText(word);
            // 'else if' is compiled as a chained if, and its result says whether yet another else
            // follows. OneStatement finishes only when none does, so the whole chain counts as one
            // statement.
            if (lw == "else" && pending.empty()) {
                bool elseFollows;
                if (PeekWord(c, false) == "if") {
                    elseFollows = compileElseIf(c, out);
                } else {
                    compileElse(c, out);
                    elseFollows = false;
                }
                reset();
                if (one && !elseFollows) done = true;
                continue;
            }
            // Reserved words that do not begin a statement become pending modifiers; statement
            // keywords stay in word to be dispatched at '('.
            if (!word.empty() && isReserved(lw) && !isStatementKeyword(lw)) {
                pending.push_back(word);
                word.clear();
            }
            ++c.pos;
            continue;
        }
        if (b == '(') {
            if (word.empty()) { // "(" with no statement word is passed over
                ++c.pos;
                continue;
            }
            // With pending words, the '(' belongs to a declaration, and compileDeclaration reads
            // on from it.
            if (!pending.empty()) {
                std::vector<std::string> words = pending;
                words.push_back(word);
                compileDeclaration(c, words, out);
                reset();
                if (one) done = true;
                continue;
            }
            const std::string lw = LowerText(word);
            // False only for an 'if' with an 'else' after it, so OneStatement goes on to compile
            // that else as part of the same statement.
            bool statementDone = true;
            if (lw == "for") {
                compileFor(c, out);
            } else if (lw == "switch") {
                compileSwitch(c, out);
            } else if (lw == "foreach") {
                compileForeach(c, out);
            } else if (lw == "loop") {
                compileLoop(c, out);
            } else if (lw == "while") {
                compileWhile(c, out, unclosed);
            } else if (lw == "if") {
                // The condition is compiled first; compileIf then writes the Arg line and the
                // conditional label after it.
                compileArguments(c, out, nullptr, unclosed);
                statementDone = !compileIf(c, out);
            } else if (lw == "break" || lw == "continue") {
                compileArguments(c, out, nullptr, unclosed);
                compileBreak(out, lw == "continue");
            } else {
                // When the call's object chain continues with '.', the statement stays open and
                // the next '.' word uses the held object.
                bool continues = compileCallStatement(&c, out, word, objectContinues, unclosed);
                reset();
                if (continues) {
                    objectContinues = true;
                    continue;
                }
            }
            reset();
            if (one && statementDone) done = true;
            continue;
        }
        // '=' makes the gathered word an assignment target; inside a continued chain, a target
        // starting with '.' gets the object register word in front, as calls do.
        if (b == '=') {
            ++c.pos;
            std::string target = word;
            if (objectContinues && !target.empty() && target[0] == '.')
                target = std::string(RegisterWord(Register::Obj)) + target;
            compileAssignment(c, target, pending, out);
            reset();
            if (one) done = true;
            continue;
        }
        // checkWord(false) applies the glued-literal check without the ']' exemption used at
        // blanks.
        if (b == ':') {
            checkWord(false);
            ++c.pos;
            const std::string lw = LowerText(word);
            if (pending.empty() && (lw == "public" || lw == "private" || lw == "protected")) {
                // Visibility codes are 0 public, 1 private and 2 protected, the same codes
                // TMethodInfo uses.
                classes_.visibility = lw == "public" ? 0 : lw == "private" ? 1 : 2;
            } else if (sw) {
                // 'case' arrives as a pending word with the values in word; blanks are dropped, so
                // `case 1, 2:` gives `1,2`. 'default' may be the word itself, or a pending word
                // with an empty word.
                if (!pending.empty() && LowerText(pending[0]) == "case")
                    compileCase(word, out, *sw);
                else if ((pending.empty() && lw == "default") ||
                         (word.empty() && pending.size() == 1 && LowerText(pending[0]) == "default"))
                    compileDefault(out, *sw);
                else
                    error(SJIS("caseまたはdefaultがありません。"));
            } else {
                error(SJIS("`:`はswitch文またはクラス内で使用します。"));
            }
            reset();
            continue;
        }
        if (b == '{') {
            const std::string lw = LowerText(word);
            // `else{` with no blank: the else branch starts at this '{'.
            if (pending.empty() && lw == "else") {
                compileElse(c, out);
                reset();
                if (one) done = true;
                continue;
            }
            if (!pending.empty()) {
                const std::string first = LowerText(pending[0]);
                // A function or constructor name directly followed by '{' has no parameter list.
                // It is reported, and the whole brace block is skipped so its contents are not
                // compiled as statements.
                if (first == "function" || first == "constructor") {
                    error(SJIS("%s %s : `(`がありません。"), {first, lw});
                    ReadBracketed('{', c, errors);
                    if (!c.AtEnd()) ++c.pos;
                } else {
                    std::vector<std::string> words = pending;
                    words.push_back(word);
                    compileDeclaration(c, words, out);
                }
                reset();
                if (one) done = true;
                continue;
            }
            reset(); // a plain block, compiled in place
            ++c.pos;
            // The same switch context is passed down so that case labels inside a nested plain
            // block still reach the enclosing switch.
            compileStatements(c, out, StatementMode::Block, sw);
            if (one) done = true;
            continue;
        }
        if (b == '}') {
            // At top level a '}' has no block to close, so it is reported and passed over.
            if (mode == StatementMode::TopLevel) {
                error(SJIS("突然の`}`です。"));
                ++c.pos;
                continue;
            }
            endStatement();
            // Only a Block consumes its '}'. A OneStatement leaves it, so the caller's Block loop
            // sees it and ends too.
            if (mode == StatementMode::Block) ++c.pos;
            break; // one statement: the "}" belongs to the enclosing block
        }
        // A ')' outside any argument list is reported and passed over.
        if (b == ')') {
            error(SJIS("突然の`)`です。"));
            ++c.pos;
            continue;
        }
        // Any other byte extends the statement word.
        word += static_cast<char>(b);
        ++c.pos;
    }
    if (unclosed > 0) error(SJIS("`()`が対応していません。"));
    leaveNesting();
}

// Called with the cursor on '('. It compiles the argument expression with sig (the callee
// signature, or null) and returns the argument count. If the expression stops anywhere but at ')',
// nothing is consumed there and unclosed is raised for the caller to report.
int TCompilerCore::compileArguments(Cursor& c, CodeBuf& out, const TCmdStatus* sig, int& unclosed) {
    ++c.pos; // the "("
    ExprResult r = compileExpression(c, out, sig, false);
    if (r.end == ExprEnd::Paren)
        ++c.pos;
    else
        ++unclosed;
    return r.count;
}

// ---------------------------------------------------------------- if / else

bool TCompilerCore::compileIf(Cursor& c, CodeBuf& out) {
    // Writes Arg and a conditional If label, then compiles the branch one level deeper between Clv
    // and Flv. With an else next, the label closes one line past the end, so a false condition
    // skips the IfEnd jump written next and enters the else branch. Returns true in that case.
    const int d = depth_;
    out.Add(line::Arg());
    const int label = jumps_.NewLabel(LabelKind::If, d, true, &out);
    out.Add(line::Clv(d + 1));
    depth_ = d + 1;
    compileStatements(c, out, StatementMode::OneStatement, nullptr);
    depth_ = d;
    out.Add(line::Flv(d));
    if (PeekWord(c, false) == "else") {
        jumps_.CloseLabel(label, {out.id, out.Size() + 1});
        jumps_.NewLabel(LabelKind::IfEnd, d, false, &out);
        return true;
    }
    jumps_.CloseLabel(label, {out.id, out.Size()});
    return false;
}

// Compiles the else branch one level deeper. It closes every open IfEnd jump at depth d just past
// the Flv written after the branch, so a taken branch of the whole if/else-if chain skips the
// rest.
void TCompilerCore::compileElse(Cursor& c, CodeBuf& out) {
    const int d = depth_;
    out.Add(line::Clv(d + 1));
    depth_ = d + 1;
    compileStatements(c, out, StatementMode::OneStatement, nullptr);
    depth_ = d;
    jumps_.CloseIfEnds({out.id, out.Size() + 1}, d);
    out.Add(line::Flv(d));
}

// Called with the cursor after 'else'. The two bytes of 'if', already seen by PeekWord, are
// stepped over, and the condition is compiled before compileIf writes the branch. If no further
// else follows, this depth's IfEnd jumps close at the current end; otherwise the final else closes
// them.
bool TCompilerCore::compileElseIf(Cursor& c, CodeBuf& out) {
    const int d = depth_;
    SkipBlanksAndComments(c);
    c.pos += 2; // "if"
    SkipBlanks(c);
    if (c.Peek() == '(') {
        int unclosed = 0;
        compileArguments(c, out, nullptr, unclosed);
        if (unclosed) error(SJIS("`()`が対応していません。"));
    } else {
        error(SJIS("`()`が対応していません。"));
    }
    const bool elseFollows = compileIf(c, out);
    if (!elseFollows) jumps_.CloseIfEnds({out.id, out.Size()}, d);
    return elseFollows;
}

// ---------------------------------------------------------------- loops

void TCompilerCore::writeBackJump(CodeBuf& out, int targetIndex) {
    const int back = jumps_.NewLabel(LabelKind::Back, depth_, false, &out, false);
    jumps_.SetTarget(back, {out.id, targetIndex});
}

// Common tail of every loop. The body is compiled one level deeper, with loopDepth_ at that level
// so break and continue know how many Flv lines to write. Then the step lines are appended, the
// exit is closed one past the back jump, and the back jump is written. When continueAtBackJump is
// false (for), the continue target lies before the step lines so they still run; when true it lies
// at the back jump.
void TCompilerCore::finishLoop(Cursor& c, CodeBuf& out, int label, int backTarget, int d,
                               bool continueAtBackJump, const CodeBuf* stepLines) {
    const int savedLoopDepth = loopDepth_;
    loopDepth_ = d + 1;
    depth_ = d + 1;
    compileStatements(c, out, StatementMode::OneStatement, nullptr);
    if (!continueAtBackJump) jumps_.SetContinueTarget(label, {out.id, out.Size()});
    if (stepLines) jumps_.Append(out, *stepLines);
    if (continueAtBackJump) jumps_.SetContinueTarget(label, {out.id, out.Size()});
    jumps_.CloseLabel(label, {out.id, out.Size() + 1});
    writeBackJump(out, backTarget);
    depth_ = d;
    out.Add(line::Flv(d));
    // Restored so that a break in an outer loop sees that loop's depth again.
    loopDepth_ = savedLoopDepth;
}

void TCompilerCore::compileWhile(Cursor& c, CodeBuf& out, int& unclosed) {
    const int d = depth_;
    out.Add(line::Clv(d + 1));
    // The condition's first line is the back jump target, so every pass evaluates it again.
    const int condition = out.Size();
    compileArguments(c, out, nullptr, unclosed);
    out.Add(line::Arg());
    const int label = jumps_.NewLabel(LabelKind::While, d, true, &out);
    finishLoop(c, out, label, condition, d, true, nullptr);
}

void TCompilerCore::compileFor(Cursor& c, CodeBuf& out) {
    // Splits at top-level ';' into init, condition and step, and rejoins extra parts into step.
    // Example: `i=0;i<3;a;b` gives the step `a;b`.
    const std::string inside = Inside(ReadBracketed('(', c, errors));
    if (!c.AtEnd()) ++c.pos;
    std::vector<std::string> parts = SplitTopLevel(inside, ';');
    const int d = depth_;
    out.Add(line::Clv(d + 1));
    const int savedLoopDepth = loopDepth_;
    loopDepth_ = d + 1;
    depth_ = d + 1;
    if (parts.size() < 3 || parts[2].empty())
        error(SJIS("構文エラー.For(初期式;条件式;増減式)の形で使用してください。"));
    std::string init = parts[0];
    std::string cond = parts.size() > 1 ? parts[1] : "";
    std::string step;
    for (size_t i = 2; i < parts.size(); ++i) step += (i > 2 ? ";" : "") + parts[i];
    if (!TrimText(init).empty()) {
        std::string text = init + ";";
        Cursor ic = textCursor(text);
        compileStatements(ic, out, StatementMode::OneStatement, nullptr);
    }
    // init was compiled once above; the back jump returns here to the condition.
    const int condition = out.Size();
    if (!TrimText(cond).empty()) compileText(cond + ";", out);
    out.Add(line::Arg());
    const int label = jumps_.NewLabel(LabelKind::For, d, true, &out);
    // Step lines go into their own buffer so that finishLoop can append them after the body.
    CodeBuf stepLines = jumps_.NewBuffer();
    if (!TrimText(step).empty()) {
        std::string text = step + ";";
        Cursor sc = textCursor(text);
        compileStatements(sc, stepLines, StatementMode::OneStatement, nullptr);
    }
    // Restored before finishLoop, which saves loopDepth_ and sets it again, so the saved value is
    // the outer loop's and not this loop's.
    loopDepth_ = savedLoopDepth;
    finishLoop(c, out, label, condition, d, false, &stepLines);
}

void TCompilerCore::compileLoop(Cursor& c, CodeBuf& out) {
    const std::string inside = Inside(ReadBracketed('(', c, errors));
    if (!c.AtEnd()) ++c.pos;
    const int d = depth_;
    out.Add(line::Clv(d + 1));
    EmitLoopStart(out.lines);
    compileText(inside, out);
    EmitLoopLimit(out.lines);
    // The test line is the back jump target. The count line follows the loop label, so it runs on
    // each pass that enters the body.
    const int test = out.Size();
    EmitLoopTest(out.lines);
    const int label = jumps_.NewLabel(LabelKind::Loop, d, true, &out);
    EmitLoopCount(out.lines);
    finishLoop(c, out, label, test, d, true, nullptr);
}

void TCompilerCore::compileForeach(Cursor& c, CodeBuf& out) {
    const std::string inside = Inside(ReadBracketed('(', c, errors));
    if (!c.AtEnd()) ++c.pos;
    // The text is the list expression, then the variable name. The name is rejoined from all later
    // parts, leading blanks are dropped, and it must be non-empty and made only of name
    // characters. Example: `items; x` gives `x`.
    const std::vector<std::string> parts = SplitTopLevel(inside, ';');
    const int d = depth_;
    out.Add(line::Clv(d + 1));
    EmitLoopStart(out.lines);
    compileText(parts[0] + ";", out);
    EmitForeachList(out.lines);
    std::string name;
    for (size_t i = 1; i < parts.size(); ++i) name += (i > 1 ? ";" : "") + parts[i];
    size_t start = 0;
    while (start < name.size() && IsBlank(static_cast<unsigned char>(name[start]))) ++start;
    name = name.substr(start);
    bool valid = parts.size() > 1 && !name.empty();
    for (char ch : name) valid = valid && IsNameChar(static_cast<unsigned char>(ch));
    if (!valid) {
        error(SJIS("構文エラー.Foreach(リスト;変数)の形で使用してください。"));
        return;
    }
    const int test = out.Size();
    EmitLoopTest(out.lines);
    const int label = jumps_.NewLabel(LabelKind::Foreach, d, true, &out);
    EmitForeachItem(out.lines, LowerText(name));
    finishLoop(c, out, label, test, d, true, nullptr);
}

// ---------------------------------------------------------------- switch

void TCompilerCore::compileSwitch(Cursor& c, CodeBuf& out) {
    SwitchContext sw;
    // The expression is kept as text, and compileCase compiles it again into each case test.
    sw.expression = Inside(ReadBracketed('(', c, errors));
    if (!c.AtEnd()) ++c.pos;
    const int d = depth_;
    sw.label = jumps_.NewLabel(LabelKind::Switch, d, false, nullptr);
    out.Add(line::Clv(d + 1));
    depth_ = d + 1;
    if (BlockFollows(c)) {
        SkipBlanks(c);
        ++c.pos;
        compileStatements(c, out, StatementMode::Block, &sw);
    } else {
        compileStatements(c, out, StatementMode::OneStatement, &sw);
    }
    // The Switch label closes at the last line of the body.
    jumps_.CloseLabel(sw.label, {out.id, out.Size() - 1});
    const JumpTarget flvLine{out.id, out.Size()};
    // The last case's false jump, still pending, goes to default if one was seen, else to the Flv
    // line that ends the switch.
    for (int pendingCase : sw.pendingCases)
        jumps_.SetTarget(pendingCase, sw.defaultTarget.Known() ? sw.defaultTarget : flvLine);
    depth_ = d;
    out.Add(line::Flv(d));
    // A break inside the switch lands just after its Flv.
    jumps_.SetBreakTarget(sw.label, {out.id, out.Size()});
}

// Builds one test from the comma-separated values. Example: `1,2` with expression `x` gives `(1 ==
// (x)) || (2 == (x))`. The previous case's false jump is pointed at this test first, so cases are
// tried in order, and this case's own conditional jump becomes the pending one.
void TCompilerCore::compileCase(const std::string& values, CodeBuf& out, SwitchContext& sw) {
    if (TrimText(sw.expression).empty()) {
        error(SJIS("式がありません。"));
        return;
    }
    std::string test;
    for (const std::string& v : SplitTopLevel(values, ',')) {
        if (!test.empty()) test += " || ";
        test += "(" + v + " == (" + sw.expression + "))";
    }
    for (int pendingCase : sw.pendingCases) jumps_.SetTarget(pendingCase, {out.id, out.Size()});
    sw.pendingCases.clear();
    compileText(test, out, nullptr, true);
    out.Add(line::Arg());
    sw.pendingCases.push_back(jumps_.NewLabel(LabelKind::Case, depth_, true, &out, false));
}

void TCompilerCore::compileDefault(CodeBuf& out, SwitchContext& sw) {
    // Writes a Default jump aimed at the next line and records that position so the pending case
    // can fall to it when the switch closes.
    const int label = jumps_.NewLabel(LabelKind::Default, depth_, false, &out, false);
    sw.defaultTarget = {out.id, out.Size()};
    jumps_.SetTarget(label, sw.defaultTarget);
}

// ---------------------------------------------------------------- break / continue

void TCompilerCore::compileBreak(CodeBuf& out, bool isContinue) {
    // Finds the innermost enclosing target (argument true for break, false for continue); when
    // there is none, an error is reported and nothing is written.
    const int target = jumps_.FindEnclosing(!isContinue);
    if (target < 0) {
        error(SJIS("抜けるべき処理がありません。`break`"));
        return;
    }
    // Leaving a switch closes one level. Leaving a loop closes each level from the current one
    // down to loopDepth_: depth_ 4 with loopDepth_ 2 writes Flv(3), then Flv(2).
    if (jumps_.Kind(target) == LabelKind::Switch) {
        out.Add(line::Flv(depth_ - 1));
    } else {
        for (int level = depth_ - 1; level >= loopDepth_; --level) out.Add(line::Flv(level));
    }
    const int label =
        jumps_.NewLabel(isContinue ? LabelKind::Continue : LabelKind::Break, depth_, false, &out, false);
    jumps_.SetReference(label, target);
}

// ---------------------------------------------------------------- calls

bool TCompilerCore::compileCallStatement(Cursor* c, CodeBuf& out, const std::string& word,
                                         bool continuesObject, int& unclosed) {
    // Handles four forms: a backslash name is an indirect call, a callable name is compiled with
    // its signature, a dotted name is a member call, and anything else is reported as undeclared.
    // With c null no arguments are read. Returns true only when a dotted call is followed by '.',
    // after the object has been held.
    std::string lw = LowerText(word);
    if (continuesObject && !lw.empty() && lw[0] == '.') lw = std::string(RegisterWord(Register::Obj)) + lw;
    const std::string name = resolvePrefix(lw);

    if (!name.empty() && name[0] == '\\') { // indirect call through a variable
        int n = c ? compileArguments(*c, out, nullptr, unclosed) : 0;
        EmitCall(out.lines, name, n > 0);
        return false;
    }
    const bool dotted = name.find('.') != std::string::npos;
    if (!dotted && isCallable(name)) {
        std::optional<TCmdStatus> sig = signatureOf(name);
        int n = c ? compileArguments(*c, out, sig ? &*sig : nullptr, unclosed) : 0;
        writeCommandCall(name, n, out);
        return false;
    }
    if (dotted) {
        std::vector<std::string> parts = SplitTopLevel(name, '.');
        std::string plain;
        for (std::string& part : parts) { // a subscripted part becomes an element reference
            size_t open = part.find('[');
            if (open != std::string::npos && part.back() == ']') {
                // For example, the part `a[i]` becomes `#k:a`, where k is the count returned by
                // compileSubscripts.
                int k = compileSubscripts(part.substr(open + 1, part.size() - open - 2), out);
                std::string element(1, '#');
                element.append(num(k)).append(":").append(part, 0, open);
                part = std::move(element);
            }
            plain += (plain.empty() ? "" : ".") + part;
        }
        std::string target = memberTarget(parts, out);
        int n = c ? compileArguments(*c, out, nullptr, unclosed) : 0;
        // Only what applySuffix adds after plain is kept, appended to target.
        target += applySuffix(plain, n).substr(plain.size());
        EmitCall(out.lines, target, n > 0);
        if (c && PeekNonSpace(*c) == '.') {
            EmitHoldObject(out.lines);
            return true;
        }
        return false;
    }
    // The arguments of an undeclared name still go to a scratch buffer, which moves the cursor
    // past them without adding lines to out.
    if (c) {
        CodeBuf scratch = jumps_.NewBuffer();
        compileArguments(*c, scratch, nullptr, unclosed);
    }
    error(SJIS("`%s`は宣言されていません。(未定義の識別子`%s`)"), {lw, lw});
    return false;
}

} // namespace velloc
