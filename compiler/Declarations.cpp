// Declarations: functions and methods with their bodies, return, classes with
// fields and properties, plug-in files (use) and DLL imports (external,
// import). The statement compiler hands over the pending words of a
// declaration; the records made here are laid out by the final pass.
#include "compiler/CompilerCore.h"

#include "engine/TextHelpers.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/SourceEncoding.h"

#include <algorithm>
#include <iterator>

namespace velloc {

namespace {

std::string num(int n) {
    return std::to_string(n);
}

bool startsWith(const std::string& s, std::string_view prefix) {
    // rfind anchored at position 0 only matches at the start, so it acts as a prefix test.
    return s.rfind(prefix, 0) == 0;
}

} // namespace

// Leading modifier words are folded into flags until the first word that is not one. For
// ["static","function","f"], flags is kStatic, decl is "function" and name is "f".
void TCompilerCore::compileDeclaration(Cursor& c, std::vector<std::string> words, CodeBuf& out) {
    int flags = 0;
    size_t i = 0;
    for (; i < words.size(); ++i) {
        const std::string w = LowerText(words[i]);
        int bit = w == "static"     ? kStatic
                  : w == "abstruct" ? kAbstract
                  : w == "final"    ? kFinal
                  : w == "overload" ? kOverload
                                    : 0;
        if (!bit) break;
        // Only overload may appear outside a class body; any other modifier there is reported and
        // the whole declaration is dropped.
        if (bit != kOverload && !classes_.insideClassBody) {
            error(SJIS("不正な位置に`%s`が存在します。"), {w});
            return;
        }
        flags |= bit;
    }
    // A declaration made only of modifiers does nothing and reports nothing.
    if (i >= words.size()) return;
    const std::string decl = LowerText(words[i]);
    // The name keeps its written case, and the callee lower-cases it where needed.
    const std::string name = i + 1 < words.size() ? words[i + 1] : "";
    std::string rest;
    // The words after the declaring word are joined with no separator.
    for (size_t j = i + 1; j < words.size(); ++j) rest += words[j];
    // declWords starts at the declaring word itself, so external and import see it as words[0].
    std::vector<std::string> declWords(words.begin() + static_cast<long>(i), words.end());

    // break and continue arrive here only when they stand alone as a single word.
    if (decl == "function" || decl == "constructor")
        compileFunction(c, decl, name, flags);
    else if (decl == "return")
        compileReturn(c, rest, out);
    else if (decl == "class")
        compileClass(c, name, out);
    else if (decl == "field")
        compileField(rest, flags);
    else if (decl == "use")
        compileUse(rest, out);
    else if (decl == "external")
        compileExternal(declWords);
    else if (decl == "import")
        compileImport(c, declWords, out);
    else if (decl == "property")
        compileProperty(c, name, flags);
    else if ((decl == "break" || decl == "continue") && declWords.size() == 1)
        compileBreak(out, decl == "continue"); // "break // why" reaches here through its blank
    else
        error(SJIS("未定義の識別子`%s`"), {decl});
}

// ---------------------------------------------------------------- functions and methods

std::vector<std::string> TCompilerCore::readParameters(Cursor& c, bool& ok) {
    ok = true;
    std::vector<std::string> params;
    // The list is lower-cased and split on both commas and blanks. So "(var X, y)" yields the
    // tokens var, x and y.
    const std::string inside = LowerText(Inside(ReadBracketed('(', c, errors)));
    if (c.Peek() == ')') ++c.pos;
    std::vector<std::string> tokens;
    std::string cur;
    for (char ch : inside) {
        if (ch == ',' || IsBlank(static_cast<unsigned char>(ch))) {
            if (!cur.empty()) tokens.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) tokens.push_back(cur);
    for (size_t i = 0; i < tokens.size(); ++i) {
        std::string p = tokens[i];
        std::string paramName = p;
        // "var" before a name marks that name by-reference through the operand::kReference prefix.
        // A "var" with nothing after it is taken as the name "var" itself, which checkName then
        // rejects as reserved.
        if (p == "var" && i + 1 < tokens.size()) {
            paramName = tokens[++i];
            p = std::string(operand::kReference) + paramName;
        }
        hideAddition(paramName);
        // A bad name clears ok but is still kept in the list.
        if (!checkName(SJIS("引数名"), paramName)) ok = false;
        params.push_back(p);
    }
    return params;
}

void TCompilerCore::compileFunction(Cursor& c, const std::string& word, const std::string& rawName,
                                    int flags) {
    const std::string name = LowerText(rawName);
    // A declaration inside another is refused without touching inFunction_, so the outer
    // declaration goes on.
    if (inFunction_) {
        error(SJIS("宣言内に宣言が来ました。`%s %s`"), {word, name});
        return;
    }
    inFunction_ = true;
    const bool isConstructor = word == "constructor";
    // This is set before any check; finish clears it on every exit after inFunction_ is set.
    classes_.compilingConstructor = isConstructor;
    const size_t dot = name.find('.');
    // For "point.move", className is "point" and memberName is "move".
    const bool outside = dot != std::string::npos; // "Class.method" defines a declared method
    const bool method = classes_.insideClassBody || isConstructor || outside;
    hideAddition(name);
    bool drop = !checkName(method ? SJIS("メソッド名") : SJIS("関数名"), name);
    std::string memberName = name;
    TObjectInfo* cls = nullptr;
    TMethodInfo* declared = nullptr;
    if (!drop && outside) {
        const std::string className = name.substr(0, dot);
        memberName = name.substr(dot + 1);
        cls = classOf(className);
        // A library class cannot take method bodies; it is reported like an undefined class.
        if (!cls || cls->library) {
            error(SJIS("クラス`%s`は未定義です。"), {className});
            drop = true;
        } else {
            classes_.currentClass = cls->name;
            declared = cls->members.Find(memberName);
            // A member declared with overload is stored under "move:2"-style names, so the variant
            // list is searched when the plain name is absent.
            if (!declared) declared = cls->members.FirstVariant(memberName);
            if (!declared) {
                // Inside a class body the dotted name is only a hint, but the definition is still
                // dropped.
                if (classes_.insideClassBody)
                    errors.AddHint(line_, FormatMessage(SJIS("メソッド名に`.`は使用できません。`%s.%s`"),
                                                        {className, memberName}));
                else
                    error(SJIS("`%s`は宣言されていません。`%s.%s`"), {memberName, className, memberName});
                drop = true;
            } else if (declared->kind != word) {
                error(SJIS("宣言されたものと異なります。`%s`"), {memberName});
                drop = true;
            }
        }
    } else if (!drop && isConstructor && !classes_.insideClassBody) {
        error(SJIS("`%s`は関数です。%sとして宣言されました。"), {name, word});
        drop = true;
    } else if (method) {
        cls = currentClass();
    }

    bool paramsOk = true;
    std::vector<std::string> params = readParameters(c, paramsOk);
    const int count = static_cast<int>(params.size());
    // Clears all per-function state. It is called on every later return, so a dropped definition
    // cannot leave locals behind or mark the compiler as inside a method.
    auto finish = [&] {
        inFunction_ = inMethod_ = false;
        classes_.compilingMethod = classes_.compilingConstructor = false;
        locals_.clear();
    };
    // When the count differs, the overloaded variant of the same arity is tried. A declared
    // move(a, b) defined with three parameters looks up "move:3".
    if (!drop && outside && declared->argCount != count) {
        TMethodInfo* variant = cls->members.Find(memberName + ":" + num(count));
        if (variant && variant->kind == word) {
            declared = variant;
        } else {
            error(SJIS("宣言時の引数の数と一致しませんでした。`%s.%s`"), {cls->name, memberName});
            drop = true;
        }
    }
    if (drop || (method && !cls)) { // the "{ ... }" that may follow is read as a plain block
        finish();
        return;
    }

    std::string kinds;
    CodeBuf body = jumps_.NewBuffer();
    // Parameter lines are written last parameter first. (a, var b) gives Prm(b, by-reference) and
    // then Prm(a).
    for (auto it = params.rbegin(); it != params.rend(); ++it) {
        const bool byRef = startsWith(*it, operand::kReference);
        body.Add(line::Prm(byRef ? it->substr(operand::kReference.size()) : *it, byRef));
    }
    // kinds records one letter per parameter in written order, so (a, var b) gives "nv"; locals_
    // holds the names without the reference prefix.
    for (const std::string& p : params) {
        const bool byRef = startsWith(p, operand::kReference);
        kinds += byRef ? "v" : "n";
        locals_.push_back(byRef ? p.substr(4) : p);
    }
    TMethodInfo* member = declared;
    // A method written inside its class body creates its member here, named "move:2" when
    // overloaded with two parameters. Put returns the stored entry that the body is later attached
    // to.
    if (method && !outside) {
        TMethodInfo m;
        m.name = (flags & kOverload) ? memberName + ":" + num(count) : memberName;
        m.kind = word;
        m.params = params;
        m.visibility = classes_.visibility;
        m.argCount = count;
        m.flags = flags;
        member = cls->members.Put(m);
    }
    if (method) {
        if (isConstructor) cls->hasConstructor = true;
        if (flags & kOverload) cls->members.AddVariant(member->name);
    }

    // Without a block only a prototype is made. A function is registered without a body, while a
    // method already has its member entry.
    if (!BlockFollows(c)) { // a prototype
        if (!method) {
            std::string failure = functions_.RegisterFunction(name, nullptr, flags, false, kinds, count);
            if (!failure.empty()) error(failure, {name});
        }
        finish();
        return;
    }
    SkipBlanks(c);
    ++c.pos;
    // The function is known from its header on, so its body can call it.
    if (!method && (!functions_.IsFunction(name) ||
                    ((flags & kOverload) && !functions_.HasKey(name + ":" + num(count)))))
        functions_.RegisterFunction(name, nullptr, flags, false, kinds, count);
    // A Func label at the new depth brackets the body and is closed right after it.
    ++depth_;
    const int anchor = jumps_.NewLabel(LabelKind::Func, depth_, false, nullptr);
    inMethod_ = method;
    classes_.compilingMethod = method;
    compileStatements(c, body, StatementMode::Block, nullptr);
    jumps_.CloseLabel(anchor, {});
    // A body that does not already end in a return line gets an implicit null result before the
    // final return jump.
    if (body.lines.empty() || body.lines.back() != line::Arg(ArgForm::Return))
        body.Add(line::Arg(ArgForm::Null));
    body.Add(line::Ujp(method ? JumpForm::MReturn : JumpForm::Return));
    --depth_;
    if (method) {
        member->hasBody = true;
        member->body = body;
    } else {
        // This second registration attaches the body; a non-empty failure text from the table is
        // reported with the name.
        std::string failure = functions_.RegisterFunction(name, &body, flags, false, kinds, count);
        if (!failure.empty()) error(failure, {name});
    }
    finish();
}

// Reading stops before ';', end of text, an unmatched '}' or a line end, without consuming it. A
// line ending in an operator goes on to the next line, so "a +" then "b" reads as "a + b". Strings
// are copied whole, so brackets and ';' inside them do not count.
std::string TCompilerCore::readStatementRest(Cursor& c) {
    std::string rest;
    int depth = 0;
    for (;;) {
        const unsigned char b = c.Peek();
        if (b == 0 || b == ';') break;
        if (b == '\r') {
            std::string trimmed = TrimText(rest);
            if (!trimmed.empty() && IsOperatorChar(static_cast<unsigned char>(trimmed.back()))) {
                c.PassLineBreak(); // an expression goes on after an operator at the line end
                rest += ' ';
                continue;
            }
            break;
        }
        if (b == '}' && depth == 0) break;
        if (IsQuote(b)) {
            rest += ReadString(c, errors);
            if (!c.AtEnd()) ++c.pos;
            continue;
        }
        // The depth counts all three bracket kinds together, so only a '}' outside every bracket
        // ends the statement.
        if (b == '(' || b == '[' || b == '{') ++depth;
        if ((b == ')' || b == ']' || b == '}') && depth > 0) --depth;
        rest += static_cast<char>(b);
        ++c.pos;
    }
    return rest;
}

void TCompilerCore::compileReturn(Cursor& c, const std::string& prefix, CodeBuf& out) {
    const std::string text = prefix + readStatementRest(c);
    // An empty return is reported as the undefined identifier "return".
    if (TrimText(text).empty()) {
        error(SJIS("`%s`は宣言されていません。(未定義の識別子`%s`)"), {"return", "return"});
        return;
    }
    // An unclosed parenthesis is reported, but the return line is still written.
    if (compileText(text, out).unclosed) error(SJIS("`()`が対応していません。"));
    out.Add(line::Arg(ArgForm::Return));
}

// ---------------------------------------------------------------- classes

void TCompilerCore::compileClass(Cursor& c, const std::string& rawName, CodeBuf& out) {
    const std::string name = LowerText(rawName);
    // A bad class name is reported, but the class is still registered.
    checkName(SJIS("クラス名"), name);
    // The outer flag is saved and restored, so a class declared inside a class body leaves the
    // outer body's state as it was.
    const bool outerBody = classes_.insideClassBody;
    classes_.insideClassBody = true;
    std::string parent = "CObject";
    if (c.Peek() == '(') {
        std::string written = LowerText(TrimText(Inside(ReadBracketed('(', c, errors))));
        if (c.Peek() == ')') ++c.pos;
        if (!written.empty()) parent = written;
    }
    // A bad parent is reported, but the class is still registered with the written parent.
    if (parent == "mainform")
        error(SJIS("MainFormを継承することは出来ません。"));
    else if (parent != "CObject" && !isKnownClass(parent))
        error(SJIS("継承元クラス`%s`は存在しません。"), {parent});
    classes_.currentClass = name;
    // A class that already exists is not added again, so a second block for the same name adds
    // members to the same entry.
    TObjectInfo* existing = classes_.Find(name);
    if (!existing) classes_.Add(name, parent, false);
    // Registering the name here lets later classes name this one as their parent.
    if (!isKnownClass(name)) knownClasses_.push_back(name);
    if (BlockFollows(c)) {
        SkipBlanks(c);
        ++c.pos;
        compileStatements(c, out, StatementMode::Block, nullptr);
    }
    classes_.insideClassBody = outerBody;
}

void TCompilerCore::compileField(const std::string& names, int flags) {
    TObjectInfo* cls = currentClass();
    // A field outside a class body is ignored without a report.
    if (!classes_.insideClassBody || !cls) return;
    for (const std::string& part : SplitTopLevel(names, ',')) {
        const std::string name = LowerText(TrimText(part));
        hideAddition(name);
        // A bad field name is reported and skipped, and the remaining names are still declared.
        if (!checkName(SJIS("フィールド名"), name)) continue;
        TMethodInfo m;
        m.name = name;
        m.kind = "fld";
        m.fieldOrProperty = true;
        m.visibility = classes_.visibility;
        m.flags = flags;
        cls->members.Put(m);
    }
}

void TCompilerCore::compileProperty(Cursor& c, const std::string& rawName, int flags) {
    const std::string name = LowerText(rawName);
    std::vector<std::string> accessors;
    if (c.Peek() == '(') {
        // The accessor list is read before the class check, so the parentheses are consumed even
        // when the property is ignored.
        const std::string inside = LowerText(Inside(ReadBracketed('(', c, errors)));
        if (c.Peek() == ')') ++c.pos;
        if (!TrimText(inside).empty())
            for (const std::string& a : SplitTopLevel(inside, ',')) accessors.push_back(TrimText(a));
    }
    TObjectInfo* cls = currentClass();
    if (!classes_.insideClassBody || !cls) return;
    auto isGetter = [](const std::string& a) { return startsWith(a, "get"); };
    auto isSetter = [](const std::string& a) { return startsWith(a, "set"); };
    if (accessors.size() > 2) {
        error(SJIS("プロパティで関数の数が不正です。`%s`"), {name});
        return;
    }
    // Each accessor's kind is decided by its "get" or "set" prefix. One accessor of either kind is
    // accepted, two must be one of each, and an empty list leaves both unset.
    if (accessors.size() == 1 && accessors[0].empty()) {
        error(SJIS("ゲッターまたはセッターが存在しません。`%s`"), {name});
        return;
    }
    if (accessors.size() == 2) {
        if (accessors[0].empty() || accessors[1].empty()) {
            error(SJIS("ゲッターとセッターが存在しません。`%s`"), {name});
            return;
        }
        if ((isGetter(accessors[0]) && isGetter(accessors[1])) ||
            (isSetter(accessors[0]) && isSetter(accessors[1]))) {
            error(SJIS("両方ともゲッターまたはセッターが指定されました。`%s`"), {name});
            return;
        }
    }
    std::string getter, setter;
    for (const std::string& a : accessors) {
        if (isGetter(a)) {
            getter = a;
        } else if (isSetter(a)) {
            setter = a;
        } else {
            error(SJIS("ゲッター名の前には`get`を、セッター名の前には`set`をつけてください。"));
            return;
        }
    }
    TMethodInfo m;
    // The accessors are kept in the member name. "p(getp, setp)" is stored as "p,getp,setp", and a
    // getter alone as "p,getp,".
    m.name = name + "," + getter + "," + setter;
    m.kind = "property";
    m.argCount = 1;
    m.fieldOrProperty = true;
    m.hasGetter = !getter.empty();
    m.hasSetter = !setter.empty();
    m.visibility = classes_.visibility;
    m.flags = flags;
    cls->members.Put(m);
}

// ---------------------------------------------------------------- plug-ins and DLL imports

void TCompilerCore::compileUse(const std::string& names, CodeBuf& out) {
    for (const std::string& part : SplitTopLevel(names, ',')) {
        std::string name = TrimText(part);
        if (name.size() >= 2 && IsQuote(static_cast<unsigned char>(name[0])) && name.back() == name[0])
            name = name.substr(1, name.size() - 2);
        if (name.empty()) continue;
        std::string path = sourceDirectory + Cp932ToUtf8(ChangeFileExt(name, ".vel"));
        for (char& ch : path)
            if (ch == '\\') ch = '/';
        // A folder or a file that cannot be read is no plug-in either.
        std::string raw;
        if (!ReadFileBytes(path, raw)) {
            error(SJIS("プラグイン`%s`が見つかりません。"), {name});
            continue;
        }
        // The file is read before the cycle test, so an unreadable file is reported as missing. A
        // path already being compiled is reported as too deep.
        if (std::find(activeUses_.begin(), activeUses_.end(), path) != activeUses_.end()) {
            error(SJIS("入れ子が深すぎます。")); // a plug-in that uses itself would never end
            continue;
        }
        DecodedSource decoded = DecodeSource(raw);
        if (decoded.badLine > 0) reportUnconvertible(decoded, decoded.badLine, name);
        int lines = 0;
        const std::string text = NormaliseLines(decoded.text, &lines);
        // pluginLines_ adds up the lines of every plug-in; it becomes the error line offset below.
        pluginLines_ += lines;
        activeUses_.push_back(path);
        // The plug-in's lines are its own file's in the source map.
        const SourceTracker outer = tracker_;
        // The plug-in gets the next file index, its own position in sourceMap.files.
        tracker_.file = static_cast<int>(sourceMap.files.size());
        tracker_.base = line_ - 1;
        sourceMap.files.push_back(Utf8ToCp932(path));
        Cursor pc = sourceCursor(text);
        // The plug-in is compiled at top level into the using file's buffer, through a cursor that
        // advances the shared line_.
        compileStatements(pc, out, StatementMode::TopLevel, nullptr);
        activeUses_.pop_back();
        // The tracker is restored, and its base moves on by the plug-in's line count. That matches
        // the lines its compilation added to line_.
        tracker_ = outer;
        tracker_.base += lines;
        // Lines after the use statement are numbered as in the using file; lines
        // inside the plug-in continue the using file's numbering.
        errors.SetLineOffset(pluginLines_);
    }
}

void TCompilerCore::compileExternal(const std::vector<std::string>& words) {
    // Exactly one file must follow external, with no comma-separated list.
    if (words.size() != 2 || SplitTopLevel(words[1], ',').size() != 1) {
        error(SJIS("externalで複数のファイルが指定されています。"));
        return;
    }
    const std::string& written = words[1];
    // The first and last characters, normally quotes, are dropped and the rest trimmed. "mylib"
    // becomes "mylib.dll", which every following import uses.
    const std::string inner = written.size() >= 2 ? TrimText(written.substr(1, written.size() - 2)) : "";
    currentDll_ = ChangeFileExt(inner, ".dll");
}

void TCompilerCore::compileImport(Cursor& c, const std::vector<std::string>& words, CodeBuf& out) {
    std::string inside;
    if (c.Peek() == '(') {
        inside = LowerText(Inside(ReadBracketed('(', c, errors)));
        if (c.Peek() == ')') ++c.pos;
    }
    // Only the form import, return type, name is accepted; the parameter list has already been
    // consumed by then.
    if (words.size() != 3) {
        error(SJIS("`import 戻り値 関数名()`の形で宣言してください。戻り値がありません。`%s`"),
              {words.back()});
        return;
    }
    std::string returnType = LowerText(words[1]);
    const std::string& name = words[2];
    hideAddition(name);
    if (returnType.empty()) returnType = "void";
    if (!isDllType(returnType)) {
        error(SJIS("DLL戻り値に不正な型が使用されました。`%s`の`%s`"), {currentDll_, name});
        return;
    }
    // The signature is the first letter of the return type and of each parameter type. "import int
    // f(pchar, dword)" gives "ipd".
    std::string signature(1, returnType[0]);
    std::string kinds;
    if (!TrimText(inside).empty()) {
        for (const std::string& part : SplitTopLevel(inside, ',')) {
            const std::string type = TrimText(part);
            // A bad parameter type is reported and left out, and the remaining types are still
            // read.
            if (!isDllType(type)) {
                error(SJIS("DLL宣言時に不正な型が使用されました。`%s`の`%s`"), {currentDll_, name});
                continue;
            }
            signature += type[0];
            kinds += "n";
        }
    }
    // The call reads these lines as: the signature, the DLL name, then a load of the function
    // name.
    out.Add(line::Str(signature));
    out.Add(line::Arg());
    out.Add(line::Str(currentDll_));
    out.Add(line::Arg());
    out.Add(line::Lod(name));
    // The function is registered as a DLL function whose parameters are all passed by value ("n").
    if (!functions_.RegisterFunction(LowerText(name), nullptr, 0, true, kinds, static_cast<int>(kinds.size()))
             .empty())
        error(SJIS("DLL宣言に失敗`%s`"), {name});
}

} // namespace velloc
