// The compiler's working state for one compilation and the routines of its
// first pass (statements, expressions, declarations) and its final pass. The
// public face is TSyntax (Compiler.h); the routines are split over
// Statements.cpp, Expressions.cpp, Declarations.cpp and FinalPass.cpp.
#pragma once

#include "base/LineGroups.h"
#include "compiler/Diagnostics.h"
#include "compiler/JumpTable.h"
#include "compiler/Lists.h"
#include "compiler/Scanner.h"
#include "compiler/Tables.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velloc {

class RuntimeProfile;
struct DecodedSource;

enum class StatementMode { TopLevel, Block, OneStatement };

// How an expression ended.
enum class ExprEnd { Paren, LineEnd, Semicolon, EndOfText };

struct ExprResult {
    int count = 0;
    std::string postfix;
    ExprEnd end = ExprEnd::EndOfText;
    bool wroteFinalLine = false;
    // A parenthesis opened inside the expression was not closed before the
    // expression ended (a statement whose own parenthesis is left open counts
    // that itself).
    bool unclosed = false;
};

// The state of the switch whose block is being compiled.
struct SwitchContext {
    std::string expression;
    int label = -1;
    std::vector<int> pendingCases; // case labels waiting for the next case's test
    JumpTarget defaultTarget;
};

class TCompilerCore {
  public:
    explicit TCompilerCore(const RuntimeProfile& profile);

    void LoadSource(const std::string& fileName);
    bool Compile(std::vector<std::string>& codeList, const std::string& text);

    TErrorList errors;
    std::string sourceText;
    std::string sourceDirectory;
    // Where each line of the finished code list came from.
    SourceMap sourceMap;

  private:
    // ---- scanner-level helpers (Compiler.cpp) ----
    Cursor sourceCursor(const std::string& text);
    Cursor textCursor(const std::string& text);
    void error(const std::string& templ, std::initializer_list<std::string_view> args = {});
    bool checkName(const std::string& kindWord, const std::string& name);
    bool enterNesting();
    void leaveNesting() { --nesting_; }
    bool isReserved(const std::string& word) const;
    bool isStatementKeyword(const std::string& word) const;
    bool isConstant(const std::string& word) const;
    bool isKnownClass(const std::string& word) const;
    bool isLocal(const std::string& word) const;
    bool isDllType(const std::string& word) const;
    // A name the script declares (function, method, import, variable,
    // parameter, field or constant) hides an addition to the language of the
    // same spelling from here on.
    void hideAddition(const std::string& name);
    // A character of a UTF-8 source (or plug-in) that Shift-JIS cannot hold.
    void reportUnconvertible(const DecodedSource& decoded, int line, const std::string& plugin);

    // ---- statements (Statements.cpp) ----
    void compileStatements(Cursor& c, CodeBuf& out, StatementMode mode, SwitchContext* sw);
    bool compileIf(Cursor& c, CodeBuf& out);
    void compileElse(Cursor& c, CodeBuf& out);
    bool compileElseIf(Cursor& c, CodeBuf& out);
    void compileWhile(Cursor& c, CodeBuf& out, int& unclosed);
    void compileFor(Cursor& c, CodeBuf& out);
    void compileLoop(Cursor& c, CodeBuf& out);
    void compileForeach(Cursor& c, CodeBuf& out);
    void compileSwitch(Cursor& c, CodeBuf& out);
    void compileBreak(CodeBuf& out, bool isContinue);
    void compileCase(const std::string& values, CodeBuf& out, SwitchContext& sw);
    void compileDefault(CodeBuf& out, SwitchContext& sw);
    // The body of a loop and its end: continue target, back jump, "flv".
    void finishLoop(Cursor& c, CodeBuf& out, int label, int backTarget, int d, bool continueAtBackJump,
                    const CodeBuf* stepLines);
    void writeBackJump(CodeBuf& out, int targetIndex);
    // A call statement; `c` is on "(" or null for a call without arguments.
    // Returns true when the statement continues on the call's result ("a.b().c").
    bool compileCallStatement(Cursor* c, CodeBuf& out, const std::string& word, bool continuesObject,
                              int& unclosed);
    // Compiles the argument list whose "(" is under the cursor; counts an
    // unclosed list in `unclosed`.
    int compileArguments(Cursor& c, CodeBuf& out, const TCmdStatus* sig, int& unclosed);
    void checkGlued(const std::string& word, bool atBlank);

    // ---- expressions (Expressions.cpp) ----
    // Reads an expression or argument list up to ")" (left under the cursor),
    // ";" or a line end (passed), or the end of the text; writes its lines.
    ExprResult compileExpression(Cursor& c, CodeBuf& out, const TCmdStatus* sig, bool condition);
    ExprResult compileText(const std::string& text, CodeBuf& out, const TCmdStatus* sig = nullptr,
                           bool condition = false);
    void compileAssignment(Cursor& c, const std::string& target, const std::vector<std::string>& pending,
                           CodeBuf& out);
    // Writes the call line of a built-in or user function (with "arg:0" first
    // when n > 0); false when the count does not fit (reported).
    bool writeCommandCall(const std::string& name, int n, CodeBuf& out);
    std::optional<TCmdStatus> signatureOf(const std::string& name) const;
    void writeMemberRead(const std::string& name, CodeBuf& out);
    bool isCallable(const std::string& name) const;
    std::string resolvePrefix(const std::string& lowerName) const;
    std::string applySuffix(const std::string& dottedName, int n) const;
    // Subscript lines of "name[...]" into `out`; returns the subscript count.
    int compileSubscripts(const std::string& inside, CodeBuf& out);
    // Lines that bring the receiver of member `parts.back()` onto "%obj%" when
    // there are three or more parts; returns the call target.
    std::string memberTarget(const std::vector<std::string>& parts, CodeBuf& out);
    TObjectInfo* currentClass();
    TObjectInfo* classOf(const std::string& name);
    bool memberOfAncestors(TObjectInfo* cls, const std::string& name, bool includeSelf);

    // ---- declarations (Declarations.cpp) ----
    void compileDeclaration(Cursor& c, std::vector<std::string> words, CodeBuf& out);
    void compileFunction(Cursor& c, const std::string& word, const std::string& name, int flags);
    void compileReturn(Cursor& c, const std::string& prefix, CodeBuf& out);
    void compileClass(Cursor& c, const std::string& name, CodeBuf& out);
    void compileField(const std::string& names, int flags);
    void compileProperty(Cursor& c, const std::string& name, int flags);
    void compileUse(const std::string& names, CodeBuf& out);
    void compileExternal(const std::vector<std::string>& words);
    void compileImport(Cursor& c, const std::vector<std::string>& words, CodeBuf& out);
    std::vector<std::string> readParameters(Cursor& c, bool& ok);
    std::string readStatementRest(Cursor& c);

    // ---- final pass (FinalPass.cpp) ----
    void finalPass(CodeBuf& main, std::vector<std::string>& result);

    TCmdList commands_;
    TCmdTable functions_;
    TObjectInfoList classes_;
    TJumpBackPatch jumps_;
    std::vector<std::string> reserved_;
    std::vector<std::string> statementKeywords_;
    std::vector<std::string> dllTypes_;
    std::vector<std::string> constants_;
    std::vector<std::string> knownClasses_;
    std::vector<std::string> hideable_; // additions to the language, lower case
    std::vector<std::string> overloadedLibraryMembers_;
    std::vector<std::string> locals_;
    std::vector<std::string> activeUses_; // plug-in files being compiled (a guard against a cycle)

    int line_ = 1;
    SourceTracker tracker_;
    int depth_ = 0;
    int loopDepth_ = 0;
    int pluginLines_ = 0;
    int nesting_ = 0;
    bool tooDeep_ = false;
    bool inFunction_ = false;
    bool inMethod_ = false;
    std::string currentDll_;
};

} // namespace velloc
