// TSyntax and the compiler core's set-up: tables filled at creation, source
// loading, the two passes, and the small checks every part of the compiler uses.
#include "compiler/Compiler.h"

#include "compiler/CompilerCore.h"
#include "engine/HostFailure.h"
#include "engine/RuntimeProfile.h"
#include "engine/TextHelpers.h"
#include "platform/Console.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/SourceEncoding.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace velloc {

namespace {

// Deeper nesting of blocks, expressions or plug-in files than this is reported
// instead of being followed, so that no input can exhaust the stack.
constexpr int kMaxNesting = 250;

// Only the word is lower-cased, so every list searched here must hold lower-case entries; the
// fixed lists below are written that way and the others are filled through LowerText.
bool contains(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), LowerText(word)) != list.end();
}

} // namespace

// ---------------------------------------------------------------- TSyntax

TSyntax::TSyntax(const RuntimeProfile& profile) : core_(std::make_unique<TCompilerCore>(profile)) {
    // A windowed profile leaves the sink empty, so a failed Compile shows nothing until
    // SetDiagnosticsSink supplies one.
    if (!profile.windowed()) sink_ = WriteDiagnosticsToStdout;
}

TSyntax::~TSyntax() = default;

void TSyntax::LoadSource(const std::string& fileName) {
    core_->LoadSource(fileName);
}

void TSyntax::Compile(std::vector<std::string>& codeList, const std::string& text) {
    // The sink runs only when compilation failed; the diagnostics stay readable through Errors()
    // either way.
    if (!core_->Compile(codeList, text) && sink_) sink_(core_->errors);
}

const TErrorList& TSyntax::Errors() const {
    return core_->errors;
}

const SourceMap& TSyntax::Map() const {
    return core_->sourceMap;
}

void TSyntax::SetDiagnosticsSink(std::function<void(const TErrorList&)> sink) {
    sink_ = std::move(sink);
}

void WriteDiagnosticsToStdout(const TErrorList& errors) {
    console::Write(ConsoleDiagnostics(errors));
    console::Flush();
}

// ---------------------------------------------------------------- core set-up

TCompilerCore::TCompilerCore(const RuntimeProfile& profile) {
    // The tracker counts through line_ itself, so it follows the current line as compilation
    // advances; file 0 is the main source, matching sourceMap.files[0] set by LoadSource.
    tracker_.counter = &line_;
    tracker_.file = 0;
    jumps_.SetTracker(&tracker_);
    // Each profile command is registered with one signature per variant, and its argument count is
    // the length of its kinds string, so kinds "nn" gives 2; hideable names are kept lower-case so
    // hideAddition can find them.
    for (const CommandEntry& e : profile.commands()) {
        std::string name(e.name);
        if (e.hideable) hideable_.push_back(LowerText(name));
        if (e.overloaded()) {
            std::vector<std::string> kinds;
            std::vector<int> counts;
            for (int i = 0; i < e.signatureCount; ++i) {
                kinds.emplace_back(e.signatures[i].kinds);
                counts.push_back(static_cast<int>(e.signatures[i].kinds.size()));
            }
            commands_.Register(TCmdStatus::Several(name, kinds, counts));
        } else {
            std::string kinds(e.signatures[0].kinds);
            commands_.Register(TCmdStatus::Single(name, kinds, static_cast<int>(kinds.size())));
        }
    }
    // The DLL types and statement keywords are appended to reserved_ below, so checkName rejects
    // names such as "int" or "while".
    dllTypes_ = {"int", "pchar", "dword", "word", "byte", "void", "bool"};
    statementKeywords_ = {"if", "for", "else", "switch", "while", "loop", "foreach"};
    reserved_ = {"function", "return",  "var",      "class",    "constructor", "static",   "final",
                 "abstruct", "field",   "use",      "external", "import",      "const",    "case",
                 "break",    "default", "overload", "self",     "super",       "property", "continue"};
    reserved_.insert(reserved_.end(), dllTypes_.begin(), dllTypes_.end());
    reserved_.insert(reserved_.end(), statementKeywords_.begin(), statementKeywords_.end());
    constants_ = {"true",   "false", "mainform", "red",   "white", "black",  "blue",
                  "yellow", "green", "gray",     "brown", "pink",  "orange", "num"};
    // Overloaded member names are gathered from every class, including classes unknown to the
    // compiler, and stored lower-case, without the part after ':' and without duplicates;
    // "Write:2" becomes "write".
    for (const LibraryClassEntry& entry : profile.classes()) {
        for (const std::string& overload : entry.overloads) {
            std::string member = LowerText(overload.substr(0, overload.find(':')));
            if (!contains(overloadedLibraryMembers_, member)) overloadedLibraryMembers_.push_back(member);
        }
        if (!entry.knownToCompiler) continue;
        std::string name = LowerText(entry.name);
        knownClasses_.push_back(name);
        TObjectInfo* cls = classes_.Add(name, LowerText(entry.parent), true);
        for (const std::string& overload : entry.overloads) {
            TMethodInfo m;
            m.name = LowerText(overload);
            m.kind = "function";
            size_t colon = overload.find(':');
            // The count is read from the digits after ':', so "Read:3" gives 3, and an entry
            // without a colon gives 0; the member name keeps the whole lower-cased entry, ":3"
            // included.
            m.argCount = colon == std::string::npos ? 0 : std::atoi(overload.c_str() + colon + 1);
            cls->members.Put(m);
            cls->members.AddVariant(m.name);
        }
    }
}

void TCompilerCore::LoadSource(const std::string& fileName) {
    std::string raw;
    // The file name in the message is converted to CP932 to fit the Shift-JIS template.
    if (!ReadFileBytes(fileName, raw))
        throw HostFailure(FormatMessage(SJIS("ファイル`%s`を開けません。"), {Utf8ToCp932(fileName)}));
    DecodedSource decoded = DecodeSource(raw);
    // An unconvertible character is reported, but loading goes on with the decoded text.
    if (decoded.badLine > 0) reportUnconvertible(decoded, decoded.badLine, "");
    sourceText = NormaliseLines(decoded.text, nullptr);
    // Any earlier file list is replaced by the main file alone at index 0; compileUse appends the
    // plug-ins after it.
    sourceMap.files = {fileName};
    size_t cut = fileName.find_last_of("/\\");
    // The folder keeps its trailing separator, so "src/a.vel" gives "src/"; a bare file name gives
    // an empty folder, and `use` paths then stay relative.
    sourceDirectory = cut == std::string::npos ? "" : fileName.substr(0, cut + 1);
}

void TCompilerCore::reportUnconvertible(const DecodedSource& decoded, int line, const std::string& plugin) {
    const std::string what = decoded.badCharacter + "(" + decoded.badCodePoint + ")";
    if (plugin.empty())
        errors.AddError(line,
                        FormatMessage(SJIS("UTF-8のソースの文字`%s`はShift-JISで表せません。"), {what}));
    else
        error(SJIS("プラグイン`%s`の%s行目: UTF-8の文字`%s`はShift-JISで表せません。"),
              {plugin, std::to_string(line), what});
}

bool TCompilerCore::Compile(std::vector<std::string>& codeList, const std::string& text) {
    // An empty text means the source loaded by LoadSource.
    const std::string source = text.empty() ? sourceText : NormaliseLines(text, nullptr);
    CodeBuf main = jumps_.NewBuffer();
    // The main program's buffer is placed at position 0 of the jump table before any statement is
    // compiled.
    jumps_.Place(main.id, 0);
    Cursor c = sourceCursor(source);
    compileStatements(c, main, StatementMode::TopLevel, nullptr);
    std::vector<std::string> result;
    // The final pass runs only after a clean first pass. It may add diagnostics of its own, so the
    // second test below is needed.
    if (!errors.HasDiagnostics()) finalPass(main, result);
    if (errors.HasDiagnostics()) {
        // On failure the list is cleared, including anything the caller had put in it. On success
        // the result is appended after the existing lines.
        codeList.clear();
        return false;
    }
    codeList.insert(codeList.end(), result.begin(), result.end());
    return true;
}

// ---------------------------------------------------------------- shared checks

Cursor TCompilerCore::sourceCursor(const std::string& text) {
    // The source cursor attaches line_ as its line counter, so scanning through the source's line
    // breaks moves the current line forward.
    Cursor c;
    c.text = &text;
    c.line = &line_;
    c.current = &line_;
    return c;
}

// Unlike sourceCursor, this attaches no line counter; only current points at line_.
Cursor TCompilerCore::textCursor(const std::string& text) {
    Cursor c;
    c.text = &text;
    c.current = &line_;
    return c;
}

void TCompilerCore::error(const std::string& templ, std::initializer_list<std::string_view> args) {
    // Every error is recorded at line_, the line being compiled when it is raised.
    errors.AddError(line_, FormatMessage(templ, args));
}

bool TCompilerCore::enterNesting() {
    // After the first overflow every later call is refused without a second report, so the message
    // appears once. The count is checked before it is raised, so 250 levels pass. Only a true
    // result increments nesting_, and it must be paired with leaveNesting.
    if (tooDeep_) return false;
    if (nesting_ >= kMaxNesting) {
        tooDeep_ = true;
        error(SJIS("入れ子が深すぎます。"));
        return false;
    }
    ++nesting_;
    return true;
}

bool TCompilerCore::isReserved(const std::string& w) const {
    return contains(reserved_, w);
}
bool TCompilerCore::isStatementKeyword(const std::string& w) const {
    return contains(statementKeywords_, w);
}
bool TCompilerCore::isConstant(const std::string& w) const {
    return contains(constants_, w);
}
bool TCompilerCore::isKnownClass(const std::string& w) const {
    return contains(knownClasses_, w);
}
bool TCompilerCore::isLocal(const std::string& w) const {
    return contains(locals_, w);
}
bool TCompilerCore::isDllType(const std::string& w) const {
    return contains(dllTypes_, w);
}

void TCompilerCore::hideAddition(const std::string& name) {
    // Trace: "Obj.Print:2" is cut at the first ':' or '[' to "Obj.Print", lower-cased, then cut
    // after the last dot to "print". If "print" is hideable, that command is removed from the
    // command list.
    std::string base = LowerText(name.substr(0, name.find_first_of(":[")));
    base = base.substr(base.find('.') == std::string::npos ? 0 : base.rfind('.') + 1);
    if (contains(hideable_, base)) commands_.Remove(base);
}

bool TCompilerCore::checkName(const std::string& kindWord, const std::string& name) {
    // An empty name passes both character checks and goes on to the constant and reserved tests.
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
        error(SJIS("%sの最初に数値は使用できません。`%s`"), {kindWord, name});
        return false;
    }
    // A single leading backslash is skipped, so it is the one place a name may hold that
    // character.
    for (size_t i = (!name.empty() && name[0] == '\\') ? 1 : 0; i < name.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(name[i]);
        if (!IsNameChar(b)) {
            // A double-byte character is quoted whole, never split.
            std::string bad = name.substr(i, IsLeadByte(b) && i + 1 < name.size() ? 2 : 1);
            error(SJIS("%sに`%s`は使用できません。`%s`"), {kindWord, bad, name});
            return false;
        }
    }
    // Constants are tested before reserved words; both tests lower-case the name, so "True" is
    // also refused.
    if (isConstant(name)) {
        error(SJIS("`%s`は定数です。"), {name});
        return false;
    }
    if (isReserved(name)) {
        error(SJIS("`%s`は予約語です。"), {name});
        return false;
    }
    return true;
}

} // namespace velloc
