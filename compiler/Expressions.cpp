// The expression compiler: turns an expression or an argument list into
// postfix text for "exp:"/"var:" lines, writing the lines of the calls, member
// reads, subscripts, array literals and code blocks it contains; and the
// assignment statement. Name resolution (self./super. prefixes, overload
// suffixes) lives here too.
#include "compiler/CompilerCore.h"

#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

#include <algorithm>
#include <cctype>

namespace velloc {

namespace {

std::string num(int n) {
    return std::to_string(n);
}

// Only these pairs form one operator. For "+=", "+" is taken alone and "=" is read on the next
// loop turn.
bool isTwoCharOperator(const std::string& op) {
    static const char* const ops[] = {"!=", "&&", "||", "==", "<=", ">=", "<<", ">>"};
    return std::any_of(std::begin(ops), std::end(ops), [&](const char* o) { return op == o; });
}

} // namespace

// ---------------------------------------------------------------- name resolution

TObjectInfo* TCompilerCore::currentClass() {
    return classes_.currentClass.empty() ? nullptr : classes_.Find(classes_.currentClass);
}

TObjectInfo* TCompilerCore::classOf(const std::string& name) {
    return name.empty() ? nullptr : classes_.Find(name);
}

bool TCompilerCore::memberOfAncestors(TObjectInfo* cls, const std::string& name, bool includeSelf) {
    // With includeSelf false the walk starts at the parent, so a name found only in cls itself
    // gives false.
    TObjectInfo* c = includeSelf ? cls : (cls ? classOf(cls->parent) : nullptr);
    // At most 64 classes are checked; a longer chain gives false.
    for (int guard = 0; c && guard < 64; ++guard) { // a guard against a parent cycle
        if (c->members.HasBaseName(name)) return true;
        c = classOf(c->parent);
    }
    return false;
}

// Outside a method, the text is returned unchanged. It is also unchanged when the root before the
// first '.' or '[' is self, super, starts with '%', '\\' or a digit, or is a local. Otherwise a
// member of the current class gets "self." and one found only in an ancestor gets "super.". E.g.
// in a class with member count, "count.x" becomes "self.count.x".
std::string TCompilerCore::resolvePrefix(const std::string& lw) const {
    // currentClass and memberOfAncestors are non-const, so a mutable pointer is needed.
    auto* self = const_cast<TCompilerCore*>(this);
    if (!inMethod_ || lw.empty()) return lw;
    const std::string r = lw.substr(0, lw.find_first_of(".["));
    if (r.empty() || r == "self" || r == "super" || r[0] == '%' || r[0] == '\\' ||
        std::isdigit(static_cast<unsigned char>(r[0])) || isLocal(r))
        return lw;
    TObjectInfo* cls = self->currentClass();
    if (!cls) return lw;
    if (cls->members.HasBaseName(r)) return "self." + lw;
    if (self->memberOfAncestors(cls, r, false)) return "super." + lw;
    return lw;
}

// Appends ":n" to a dotted name when the variant "last:n" exists, n being the argument count (-1
// for plain reads). Inside a method the current class, or its parent for super, decides, whatever
// the root. Outside any class, an unknown root is suffixed only for names in
// overloadedLibraryMembers_, and a known class root asks that class. In a class but not a method,
// the current class decides. E.g. "a.draw" with 2 arguments becomes "a.draw:2".
std::string TCompilerCore::applySuffix(const std::string& name, int n) const {
    auto* self = const_cast<TCompilerCore*>(this);
    std::vector<std::string> parts = SplitTopLevel(name, '.');
    // An undotted name has no receiver and is never suffixed.
    if (parts.size() < 2) return name;
    const std::string& r = parts.front();
    const std::string& m = parts.back();
    const std::string variant = m + ":" + num(n);
    const std::string suffixed = name + ":" + num(n);
    TObjectInfo* cur = self->currentClass();
    if (inMethod_) {
        TObjectInfo* cls = cur;
        if (r == "super" && cls) cls = self->classOf(cls->parent);
        return cls && cls->members.HasVariant(variant) ? suffixed : name;
    }
    if (!cur) {
        if (!isKnownClass(r)) {
            bool overloaded = std::find(overloadedLibraryMembers_.begin(), overloadedLibraryMembers_.end(),
                                        m) != overloadedLibraryMembers_.end();
            return overloaded ? suffixed : name;
        }
        TObjectInfo* k = self->classOf(r);
        return k && k->members.HasVariant(variant) ? suffixed : name;
    }
    return cur->members.HasVariant(variant) ? suffixed : name;
}

std::string TCompilerCore::memberTarget(const std::vector<std::string>& parts, CodeBuf& out) {
    // Fewer than three parts need no steps: the name itself is the target.
    if (parts.size() < 3) return parts.front() + "." + (parts.size() > 1 ? parts[1] : "");
    // E.g. a.b.c.d emits steps for a.b and Obj.c, then returns the Obj word with ".d".
    EmitMemberStep(out.lines, parts[0] + "." + parts[1]);
    const std::string receiver = std::string(RegisterWord(Register::Obj)) + ".";
    for (size_t i = 2; i + 1 < parts.size(); ++i) EmitMemberStep(out.lines, receiver + parts[i]);
    return receiver + parts.back();
}

void TCompilerCore::writeMemberRead(const std::string& name, CodeBuf& out) {
    // Plain reads use -1 as the variant count. The parked result is then used by callers as the
    // Sys register word.
    const std::string suffixed = applySuffix(name, -1);
    std::vector<std::string> parts = SplitTopLevel(suffixed, '.');
    out.Add(line::Cmd(memberTarget(parts, out)));
    EmitParkResult(out.lines);
}

// ---------------------------------------------------------------- calls

bool TCompilerCore::isCallable(const std::string& name) const {
    return commands_.IndexOf(name) >= 0 || functions_.IsFunction(name);
}

std::optional<TCmdStatus> TCompilerCore::signatureOf(const std::string& name) const {
    // A command wins over a function of the same name.
    if (const TCmdStatus* s = commands_.Find(name)) return *s;
    return functions_.FindFunction(name);
}

// Returns false after reporting an error. On success it writes the call lines but does not park
// the result.
bool TCompilerCore::writeCommandCall(const std::string& name, int n, CodeBuf& out) {
    if (commands_.IndexOf(name) >= 0) {
        if (!checkName(SJIS("変数名"), name)) return false;
        const TCmdStatus* st = commands_.Find(name);
        // A command with several counts accepts any listed n. An unlisted n falls through to the
        // function check, but only when a function of that name exists.
        if (st->several) {
            if (std::find(st->counts.begin(), st->counts.end(), n) != st->counts.end()) {
                if (n > 0) out.Add(line::Arg());
                out.Add(line::Cmd(name, n));
                return true;
            }
            if (!functions_.IsFunction(name)) {
                error(SJIS("指定された引数で呼び出せる関数がありません。`%s`"), {name});
                return false;
            }
        } else {
            // A single-count command needs exactly its one count.
            const int count = st->counts.front();
            if (n < count) {
                error(SJIS("引数が足りません。`%s`"), {name});
                return false;
            }
            if (n > count) {
                error(SJIS("引数が多すぎます。`%s`"), {name});
                return false;
            }
            EmitCall(out.lines, name, n > 0);
            return true;
        }
    }
    if (!checkName(SJIS("変数名"), name)) return false;
    // CheckCount's nonzero codes mean too few arguments, too many, and no matching overload; any
    // other value passes.
    switch (functions_.CheckCount(name, n)) {
    case 1:
        error(SJIS("引数が足りません。`%s`"), {name});
        return false;
    case 2:
        error(SJIS("引数が多すぎます。`%s`"), {name});
        return false;
    case 3:
        error(SJIS("指定された引数で呼び出せる関数がありません。`%s`"), {name});
        return false;
    default:
        break;
    }
    if (n > 0) out.Add(line::Arg());
    std::optional<TCmdStatus> f = functions_.FindFunction(name);
    // Only a function with several counts carries n in its Cmd line.
    out.Add(f && f->several ? line::Cmd(name, n) : line::Cmd(name));
    return true;
}

int TCompilerCore::compileSubscripts(const std::string& inside, CodeBuf& out) {
    // Each '#'-separated subscript is compiled as its own expression and pushed. "i#j" returns 2,
    // giving references like #2:name.
    std::vector<std::string> subs = SplitTopLevel(inside, '#');
    for (const std::string& s : subs) {
        compileText(s + ";", out);
        EmitPushSubscript(out.lines);
    }
    return static_cast<int>(subs.size());
}

// ---------------------------------------------------------------- expressions

ExprResult TCompilerCore::compileText(const std::string& text, CodeBuf& out, const TCmdStatus* sig,
                                      bool condition) {
    Cursor c = textCursor(text);
    return compileExpression(c, out, sig, condition);
}

// Scans one expression or comma-separated list with an operator stack, building postfix text.
// Calls, member reads and subscripts are written to out first and stand in the postfix as the Sys
// register word. Each finished argument becomes an exp: or var: line, and count tracks the
// arguments. The end tells the caller how scanning stopped; a ')' is left unread for the caller.
ExprResult TCompilerCore::compileExpression(Cursor& c, CodeBuf& out, const TCmdStatus* sig, bool condition) {
    ExprResult res;
    // When enterNesting refuses, the default result is returned and nothing is read.
    if (!enterNesting()) return res;
    std::string postfix, word;
    TCalcStack ops;
    bool lastOperand = false, lastOperator = false, argumentWritten = false, objectPending = false;
    bool linePassed = false;
    int count = 0;
    // Subscript lines wait here so they are written just before the argument line whose elements
    // use them.
    CodeBuf waiting = jumps_.NewBuffer();

    auto flushWaiting = [&] {
        if (waiting.Size() == 0) return;
        jumps_.Append(out, waiting);
        waiting = jumps_.NewBuffer();
    };
    auto argumentLine = [&](const std::string& pf) {
        // count was already incremented, so count - 1 is this argument's zero-based index. A var
        // argument gets the trimmed postfix.
        if (sig && sig->IsVarArgument(count - 1))
            out.Add(line::Var(TrimText(pf)));
        else
            out.Add(line::Exp(pf));
    };
    // Drops the partial expression after an error so scanning can go on; count and lines already
    // in out are kept.
    auto abandon = [&] {
        postfix.clear();
        ops.Clear();
        word.clear();
        lastOperand = false;
        lastOperator = false;
    };
    auto addOperand = [&](const std::string& item) {
        postfix += item + " ";
        lastOperand = true;
        lastOperator = false;
    };
    auto takeWord = [&]() {
        std::string lw = LowerText(word);
        word.clear();
        // After a call or subscript held an object, a word starting with '.' continues from the
        // Obj register. E.g. ".x" becomes the Obj word followed by ".x".
        if (objectPending && !lw.empty() && lw[0] == '.') {
            lw = std::string(RegisterWord(Register::Obj)) + lw;
            objectPending = false;
        }
        return lw;
    };
    auto finishWord = [&] {
        if (word.empty()) return;
        const std::string lw = takeWord();
        // Checked before resolvePrefix so a number like 1.5 is not taken as a member access.
        if (IsDottedNumber(lw)) {
            addOperand(lw);
            return;
        }
        const std::string name = resolvePrefix(lw);
        if (name.find('.') != std::string::npos) {
            writeMemberRead(name, out);
            addOperand(std::string(RegisterWord(Register::Sys)));
            return;
        }
        if (isCallable(name)) {
            if (!writeCommandCall(name, 0, out)) {
                abandon();
                return;
            }
            EmitParkResult(out.lines);
            addOperand(std::string(RegisterWord(Register::Sys)));
            return;
        }
        // Two plain operands in a row mean a missing operator.
        if (lastOperand) {
            error(SJIS("`%s`の前に演算子が存在しません。"), {lw});
            abandon();
            return;
        }
        addOperand(name);
    };
    auto gluedCheck = [&](const std::string& item) {
        // The operand must end here. E.g. "abc"x reports a missing operator after the literal.
        unsigned char nb = c.Peek();
        if (!(nb == 0 || IsOperatorChar(nb) || IsBlank(nb) || IsWordDelimiter(nb)))
            error(SJIS("`%s`の後に演算子が存在しません。"), {item});
    };
    // A nested list in parentheses; returns false when it did not end at ")".
    auto nestedClosed = [&](const ExprResult& r) {
        // The ')' is consumed here, not by the nested call.
        if (r.end == ExprEnd::Paren) {
            ++c.pos;
            return true;
        }
        // Otherwise the nested end is passed up. linePassed stops a second line-break pass,
        // because the nested call already made it.
        res.end = r.end;
        if (!tooDeep_) res.unclosed = true;
        linePassed = true;
        return false;
    };

    for (;;) {
        // Every level stops once tooDeep_ is set.
        if (tooDeep_) break;
        const unsigned char b = c.Peek();
        if (b == 0) {
            finishWord();
            res.end = ExprEnd::EndOfText;
            break;
        }
        // A bare LF is a blank; only CR ends the line, and the break is passed at the end.
        if (b == ' ' || b == '\t' || b == '\n') {
            finishWord();
            ++c.pos;
            continue;
        }
        if (b == '\r') {
            finishWord();
            res.end = ExprEnd::LineEnd;
            break;
        }
        if (b == ';') {
            finishWord();
            ++c.pos;
            res.end = ExprEnd::Semicolon;
            break;
        }
        // The ')' is left for the caller that opened the parenthesis, through nestedClosed.
        if (b == ')') {
            finishWord();
            res.end = ExprEnd::Paren;
            break;
        }
        if (b == ',') {
            finishWord();
            ++c.pos;
            // Pending operators are flushed so the postfix holds the whole argument.
            ops.PopAll(postfix);
            if (postfix.empty() && argumentWritten) { // an array literal or block: already counted
                EmitParkResult(out.lines);
            } else {
                // A plain argument is counted, its waiting subscripts are written, then its line
                // and a park.
                ++count;
                flushWaiting();
                argumentLine(postfix);
                EmitParkResult(out.lines);
            }
            postfix.clear();
            argumentWritten = lastOperand = lastOperator = false;
            continue;
        }
        if (b == '(') {
            if (word.empty()) { // a sub-expression
                ++c.pos;
                // The subscripts of elements before it are pushed first: the
                // expression line takes its subscripts in the order its
                // elements are written, and the sub-expression's own
                // elements come after these.
                flushWaiting();
                CodeBuf sub = jumps_.NewBuffer();
                ExprResult r = compileExpression(c, sub, nullptr, false);
                // The nested call's final line is left out, since its postfix is inlined here
                // instead.
                jumps_.Append(out, sub, sub.Size() - (r.wroteFinalLine ? 1 : 0));
                postfix += r.postfix + " ";
                lastOperand = true;
                lastOperator = false;
                if (!nestedClosed(r)) break;
                continue;
            }
            const std::string lw = takeWord();
            const std::string name = resolvePrefix(lw);
            const bool dotted = name.find('.') != std::string::npos;
            // A plain callable name: its arguments are compiled against its signature so var
            // arguments get var: lines. The call is then checked against their count.
            if (!dotted && isCallable(name)) {
                std::optional<TCmdStatus> callee = signatureOf(name);
                ++c.pos;
                ExprResult r = compileExpression(c, out, callee ? &*callee : nullptr, false);
                const bool closed = nestedClosed(r);
                if (writeCommandCall(name, r.count, out)) {
                    EmitParkResult(out.lines);
                    addOperand(std::string(RegisterWord(Register::Sys)));
                } else {
                    abandon();
                }
                if (!closed) break;
                continue;
            }
            if (dotted) {
                std::vector<std::string> parts = SplitTopLevel(name, '.');
                std::string target = memberTarget(parts, out);
                ++c.pos;
                ExprResult r = compileExpression(c, out, nullptr, false);
                const bool closed = nestedClosed(r);
                // applySuffix only adds a ":n" tail, so the text past the name is that suffix or
                // empty.
                target += applySuffix(name, r.count).substr(name.size());
                EmitCall(out.lines, target, r.count > 0);
                // A following '.' chains on the returned object instead of parking it, e.g.
                // a.get(1).x.
                if (closed && PeekNonSpace(c) == '.') {
                    EmitHoldObject(out.lines);
                    objectPending = true;
                } else {
                    EmitParkResult(out.lines);
                    addOperand(std::string(RegisterWord(Register::Sys)));
                }
                if (!closed) break;
                continue;
            }
            error(SJIS("未定義の命令`%s`"), {name});
            abandon();
            ++c.pos; // the parenthesised part is read and dropped
            CodeBuf scratch = jumps_.NewBuffer();
            ExprResult r = compileExpression(c, scratch, nullptr, false);
            if (!nestedClosed(r)) break;
            continue;
        }
        if (IsOperatorChar(b)) {
            std::string op(1, static_cast<char>(b));
            ++c.pos;
            if (isTwoCharOperator(op + static_cast<char>(c.Peek()))) {
                op += static_cast<char>(c.Peek());
                ++c.pos;
            }
            // An '=' is reported and skipped; scanning goes on.
            if (op == "=") {
                error(SJIS("右辺に代入演算子が来ました。"));
                continue;
            }
            finishWord();
            if (!lastOperand) {
                // A unary minus: a 0 operand is added and the operator n pushed, so -x compiles
                // from 0 and x.
                if (op == "-") {
                    ops.PopUpTo(0, postfix);
                    postfix += "0 ";
                    ops.Push("n", postfix);
                } else if (op == "!") {
                    ops.Push("!", postfix);
                } else {
                    error(SJIS("単独で`%s`が使用されました。"), {op});
                    abandon();
                    continue;
                }
            } else {
                ops.Push(op, postfix);
            }
            lastOperand = false;
            lastOperator = true;
            if (RestOfLineBlank(c)) { // the expression goes on on the next line
                SkipSpaces(c);
                c.PassLineBreak();
            }
            continue;
        }
        if (IsQuote(b)) {
            finishWord();
            // The literal is read whole and the cursor passes its closing quote.
            const std::string literal = ReadString(c, errors);
            if (!c.AtEnd()) ++c.pos;
            addOperand(literal);
            gluedCheck(literal);
            continue;
        }
        if (b == '[') {
            if (word.empty()) { // an array literal: its elements joined by line breaks
                const std::string inside = Inside(ReadBracketed('[', c, errors));
                if (!c.AtEnd()) ++c.pos;
                std::string text;
                for (const std::string& part : SplitTopLevel(inside, ','))
                    text += (text.empty() ? "" : "+\"\\n\"+") + part;
                compileText(text, out);
                ++count;
                argumentWritten = true;
                continue;
            }
            // The word as typed is kept for the glued-operand message.
            const std::string written = word;
            const std::string name = resolvePrefix(takeWord());
            const std::string bracketed = ReadBracketed('[', c, errors);
            if (!c.AtEnd()) ++c.pos;
            std::string element = name;
            // A dotted array is read into the Sys register first.
            if (name.find('.') != std::string::npos) {
                writeMemberRead(name, out);
                element = RegisterWord(Register::Sys);
            }
            // Subscripts go to waiting, not out, so they are flushed just before the line that
            // uses them.
            const int k = compileSubscripts(Inside(bracketed), waiting);
            // E.g. a[i#j] gives #2:a.
            const std::string reference = "#" + num(k) + ":" + element;
            // A following '.' uses the element as an object at once, so its subscripts and an exp:
            // line are written now.
            if (PeekNonSpace(c) == '.') {
                flushWaiting();
                out.Add(line::Exp(reference + " "));
                EmitHoldObject(out.lines);
                objectPending = true;
            } else {
                addOperand(reference);
                gluedCheck(written + bracketed);
            }
            continue;
        }
        if (b == '{') { // a code block: its lines become the value
            finishWord();
            CodeBuf block = jumps_.NewBuffer();
            // One statement is compiled into its own buffer, wrapped in Pvr start and end lines,
            // and counted as an argument.
            compileStatements(c, block, StatementMode::OneStatement, nullptr);
            out.Add(line::PvrStart());
            jumps_.Append(out, block);
            out.Add(line::PvrEnd());
            ++count;
            argumentWritten = true;
            continue;
        }
        word += static_cast<char>(b);
        ++c.pos;
    }

    ops.PopAll(postfix);
    if (lastOperator) error(SJIS("最後が演算子で終わりました。"));
    // The last argument is written only when it has postfix; array literals and blocks already
    // counted themselves.
    if (!postfix.empty()) {
        ++count;
        flushWaiting();
        const std::string bare = TrimText(postfix);
        TObjectInfo* cls = inMethod_ ? currentClass() : nullptr;
        const TMethodInfo* method = cls ? cls->members.Find(bare) : nullptr;
        if (method && !method->fieldOrProperty) { // a bare method name used as a value calls it
            EmitCallValue(out.lines, resolvePrefix(bare));
        } else {
            argumentLine(postfix);
        }
        res.wroteFinalLine = true;
    }
    // In condition mode one value is not counted, so a single condition never gets a reload.
    if (condition) --count;
    // Two or more arguments end with a reload line, which is then the final line a parent
    // sub-expression drops.
    if (count >= 2) {
        EmitArgumentReload(out.lines, count);
        res.wroteFinalLine = true;
    }
    res.count = count;
    res.postfix = postfix;
    // The line end is passed here unless a nested call already passed it.
    if (res.end == ExprEnd::LineEnd && !linePassed) c.PassLineBreak();
    leaveNesting();
    return res;
}

// ---------------------------------------------------------------- assignments

void TCompilerCore::compileAssignment(Cursor& c, const std::string& target,
                                      const std::vector<std::string>& pending, CodeBuf& out) {
    // An unclosed parenthesis is reported on the statement's line: the
    // expression has passed the line break by then.
    auto value = [&] {
        const int at = line_;
        if (compileExpression(c, out, nullptr, false).unclosed)
            errors.AddError(at, SJIS("`()`が対応していません。"));
    };
    std::string lt = LowerText(target);
    bool isVar = false, isConst = false;
    // Only var or const may come before the target. Any other word is reported, and the value is
    // still compiled.
    if (!pending.empty()) {
        const std::string first = LowerText(pending[0]);
        if (first == "var") {
            isVar = true;
        } else if (first == "const") {
            isConst = true;
        } else {
            error(SJIS("`%s`は宣言されていません。(未定義の識別子`%s`)"), {first, first});
            value();
            return;
        }
    }
    // The subscripts are compiled as expressions from the text as written:
    // their names are lowered there, and their string literals keep their case.
    std::string base = lt, subscripts;
    // Subscripts are split off only when the target ends with ']'. E.g. "Arr[i#j]" gives base arr
    // and subscripts i#j.
    const size_t open = target.find('[');
    if (open != std::string::npos && target.back() == ']') {
        base = LowerText(target.substr(0, open));
        subscripts = target.substr(open + 1, target.size() - open - 2);
    }
    if (base.empty()) {
        error(SJIS("`%s`は宣言されていません。(未定義の識別子`%s`)"), {"=", "="});
        value();
        return;
    }
    if (base.find('.') == std::string::npos) hideAddition(base);
    if (!checkName(SJIS("変数名"), base)) {
        value();
        return;
    }
    if (isConst) constants_.push_back(base);
    auto subscriptLines = [&] {
        if (open != std::string::npos && !subscripts.empty()) compileSubscripts(subscripts, out);
    };

    std::vector<std::string> parts = SplitTopLevel(base, '.');
    // In a method, a plain assignment to a member of this class or an ancestor, bare or with
    // self., sets self.member. Other names take resolvePrefix.
    if (inMethod_ && !isVar && !isConst) {
        TObjectInfo* cls = currentClass();
        std::string member;
        if (parts.size() == 1 && !isLocal(base) && cls && memberOfAncestors(cls, base, true))
            member = base;
        else if (parts.size() == 2 && parts[0] == "self" && cls && memberOfAncestors(cls, parts[1], true))
            member = parts[1];
        if (!member.empty()) { // a member of this class or an ancestor
            // Subscripts are pushed first, then the value, then Arg and the setter line.
            subscriptLines();
            value();
            out.Add(line::Arg());
            out.Add(line::PrpSet());
            out.Add(line::Cmd("self." + member));
            return;
        }
        base = resolvePrefix(base);
        parts = SplitTopLevel(base, '.');
    }
    if (parts.size() == 1) {
        subscriptLines();
        value();
        out.Add(line::Arg());
        // var writes a local Lvr line and anything else a global Gvr line. Only var inside a
        // function is added to locals_.
        out.Add(isVar ? line::Lvr(base) : line::Gvr(base));
        if (isVar && inFunction_) locals_.push_back(base);
        return;
    }
    const std::string& r = parts.front();
    const size_t k = parts.size();
    std::string last;
    if (r == "self" || r == "super") {
        // self.x or super.x is used directly; longer chains step through memberTarget.
        if (k == 2) {
            last = r + "." + parts[1];
        } else {
            last = memberTarget(parts, out);
        }
    } else {
        const std::string receiver = std::string(RegisterWord(Register::Obj)) + ".";
        // Any other root is compiled as an exp: line and held as the object, unless it already is
        // the Obj register. E.g. a.b.c writes exp a, holds it, steps to Obj.b and sets Obj.c.
        if (FindRegister(r) != Register::Obj) {
            out.Add(line::Exp(r));
            EmitHoldObject(out.lines);
        }
        for (size_t i = 1; i + 1 < k; ++i) EmitMemberStep(out.lines, receiver + parts[i]);
        last = receiver + parts.back();
    }
    subscriptLines();
    value();
    out.Add(line::Arg());
    out.Add(line::PrpSet());
    out.Add(line::Cmd(last));
}

} // namespace velloc
