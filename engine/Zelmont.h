// TZelmont, the interpreter. It owns a copy of the code list with every line
// decoded once into a DecodedLine, the registries and tables, the constant
// table and the system (frames and shared state). Run() is a single loop that
// takes the current frame's current line and dispatches on its tag; calls of
// user functions push a frame and move the current line, so the host never
// recurses for a script call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/CodeLine.h"
#include "engine/CommandRegistry.h"
#include "engine/ObjectModel.h"
#include "engine/Operators.h"
#include "engine/Postfix.h"
#include "engine/RuntimeProfile.h"
#include "engine/TextHelpers.h"
#include "engine/ZelBase.h"

namespace velloc {

struct ReferenceArgument;

// A call line "receiver.member": the split target, and the member the last
// call found, kept while the class tables are unchanged and the next call
// looks alike (same class, argument count and property mode).
// The receivers a member call names by a word of the language.
// "mainform" names the main-form object where the runtime has one.
enum class ReceiverWord : uint8_t { Other, System, Self, Objects, Super, MainForm };
ReceiverWord ReceiverWordOf(std::string_view folded);

struct MemberSite {
    std::string receiver;
    std::string member;
    std::string receiverFolded;
    ReceiverWord word = ReceiverWord::Other;
    NameKey receiverKey;
    LookupCache receiverCache;
    const TZel_Object* cls = nullptr;
    uint64_t changes = 0;
    size_t arguments = 0;
    bool propertySet = false;
    TZel_MethodInfo* found = nullptr;
    TZel_Object* holder = nullptr;
    TZel_Object* below = nullptr; // the class searched before the holder, if any
    std::string name;             // the member's name as found (count suffix included)
    bool field = false;           // found is a field (read or written in place)
};

// The prm lines that open a function's body, as its calls bind them: the
// distinct names in the order they are first bound, which is how the new
// frame's list is laid out at once, and for each line that takes an argument
// the place of its name in that list and whether it binds a reference.
// Worked out at the body's first call and kept on its first prm line while
// the lines after it stay the same (see TZelmont::linesEpoch_).
struct ParameterLayout {
    struct Binding {
        uint8_t place;
        bool reference;
    };
    uint32_t lines = 0;            // prm lines, those that take nothing included
    std::vector<size_t> names;     // identities, in the order the lines first bind them
    std::vector<Binding> bindings; // in line order
    bool fits = false;             // few enough names to lay out at once
    uint64_t epoch = 0;
};

// One instruction line, decoded the first time the list is loaded.
struct DecodedLine {
    Tag tag = Tag::Unknown;
    uint8_t form = 0;       // operand form, per tag (see Zelmont.cpp)
    bool isInteger = false; // the operand reads as an integer
    int64_t integer = 0;
    std::string operand;
    NameKey name;                     // assignment target, parameter or call target
    LookupCache nameCache;            // where a gvr target was found last
    std::unique_ptr<Postfix> postfix; // exp and var
    std::vector<std::string> fields;  // sys, fld and prp declarations
    int64_t returnTarget = -2;        // arg:return: where the body ends (-2 not yet known)
    // An `exp` line that heads a frequent group runs the group in one step:
    // exp+arg (value straight to the main stack), exp+arg+gvr/lvr and
    // exp+arg+jmp (when the main stack is empty, so the value is the one taken).
    // exp+arg:return (the value returned, then the blocks left and the call
    // ended when the body's closing line follows) runs in one step too.
    // FuseParked heads a call's arguments when each is one word or an
    // expression over numbers that takes nothing off the stacks: n groups
    // exp+arg+gvr:%sys% (each value parked) and the n exp:%sys%+arg pairs that
    // take them back to the main stack, last parked first.
    enum Fuse : uint8_t { FuseNone, FuseArg, FuseAssign, FuseJump, FuseReturn, FuseParked };
    uint8_t fuse = FuseNone;
    uint8_t parkedCount = 0; // FuseParked: the number of arguments
    static constexpr size_t kParkedMost = 8;
    // "x = x + y" with y a literal or a plain name: appends in place when it
    // concatenates, so building a text in a loop costs what is added.
    bool appendsToTarget = false;
    // The expression is one variable, literal or parked value.
    bool singleWord = false;
    // A FuseAssign group followed by an unconditional jump to a line (the
    // end of a loop's body jumping back to its test): the jump is taken in
    // the same step once the value is assigned.
    bool jumpsAfter = false;
    // An arg:0+gvr/lvr:%sys% line whose value is taken back at once by
    // exp:%sys%+arg:0 for the gvr/lvr after them: the value goes there.
    bool reparks = false;
    // The first of the twelve lines that begin each round of a foreach loop
    // (test the counter, read the list's line into the loop variable, count
    // on): the round's start runs in one step.
    bool foreachHead = false;
    // Cached resolution of a cmd target, valid while the tables are unchanged.
    uint32_t cacheStamp = 0;
    RegisteredCommand cachedCommand;
    int64_t cachedFunctionLine = -1;
    std::unique_ptr<MemberSite> memberSite;      // a cmd line naming "receiver.member"
    std::unique_ptr<ParameterLayout> parameters; // the first prm line of a body that was called
};

// The decoded lines. Each line keeps its place in memory, so that lines
// appended for a nested run (a captured block, a host invocation) leave the
// lines a suspended handler is still working on where they are; indexing is
// one load from a flat table.
class DecodedList {
  public:
    DecodedLine& operator[](size_t i) { return *lines_[i]; }
    const DecodedLine& operator[](size_t i) const { return *lines_[i]; }
    size_t size() const { return lines_.size(); }
    DecodedLine& back() { return *lines_.back(); }
    void push_back(DecodedLine line) { lines_.push_back(std::make_unique<DecodedLine>(std::move(line))); }
    // Keeps the first n lines, or adds empty ones up to n.
    void resize(size_t n) {
        if (n <= lines_.size()) {
            lines_.resize(n);
            return;
        }
        while (lines_.size() < n) lines_.push_back(std::make_unique<DecodedLine>());
    }
    void clear() { lines_.clear(); }
    // Removes the first n lines.
    void eraseFront(size_t n) {
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(n));
    }

  private:
    std::vector<std::unique_ptr<DecodedLine>> lines_;
};

// What one host invocation (TZelmont::InvokeCode, InvokeFunction) came to.
struct InvocationResult {
    bool completed = false; // ran to its end; false after a run-time error
    Value value;            // the result text the call or the code left (empty after an error)
};

// A number met by an expression's numeric plan.
// Left uninitialised on purpose: the plan's stack is filled as it runs.
// A shared-library function imported by a `lod` line: its library handle,
// its address and its signature (return letter, then one letter per
// parameter).
struct ImportedFunction {
    void* handle = nullptr;
    void* address = nullptr;
    std::string signature;
};

struct NumericResult {
    Number n;      // the number, when not isInt
    int64_t whole; // the number, when isInt
    bool isInt;    // whole holds the result exactly (comparisons give 1 or 0)
};

class TZelmont {
  public:
    // The code list to run (the driver has already put an attached program in
    // its place), the runtime's profile (kept by reference: it must outlive the
    // interpreter) and the files that program brought along.
    TZelmont(std::vector<std::string> codeList, const RuntimeProfile& profile, ExtractedFiles extracted = {});
    ~TZelmont();
    TZelmont(const TZelmont&) = delete;
    TZelmont& operator=(const TZelmont&) = delete;

    void Run();

    // Bounds every later run to this many executed lines in all (0: no bound),
    // so that a caller can run any code list to an end; when the bound is met
    // the run stops where it stands, without an error report.
    void SetStepLimit(uint64_t lines) {
        stepLimit_ = lines;
        steps_ = 0;
    }
    bool StepLimitReached() const { return stepLimit_ != 0 && steps_ >= stepLimit_; }

    // --- re-entrant invocation ----------------------------------------------
    // A host runs script code through these while the interpreter may be
    // suspended inside a command body (a modal dialog, "wait", a message that
    // triggers an event), after Run() has ended (events of the windowed
    // runtime), or from inside another invocation (they nest). A command or
    // member body reaches them through its system's interpreter
    // (builtins/Commands.h: Interpreter(system)), so a Qt host registers the
    // bodies that call them through its RuntimeProfile and names nothing in
    // the core.
    //
    // Each invocation saves the interpreter's whole call state: the frame
    // stack, the current frame's current line, main stack, result text,
    // object and subscript stacks, the running member's object and class, the
    // self, reference and system stacks, the event sender and the length of
    // the code list. It runs in a block frame of its own, pushed on the
    // current frame, so the code sees the variables visible there. Afterwards
    // every frame it left is popped (its locals are collected as at any frame
    // end), the appended lines are removed and the saved state is put back.
    //
    // A run-time error is reported through the profile as usual and ends only
    // this invocation: completed is false, the next invocation runs normally,
    // and the suspended program goes on from where it was. `exit` ends the
    // invocation and every run it interrupted. Must not be called
    // while the interpreter is being destroyed.

    // Runs code-list text (instruction lines separated by CR LF, LF or CR:
    // an event property's value, a captured block's value). sender becomes
    // the event sender for the run (null: none).
    InvocationResult InvokeCode(std::string_view code, TZel_ObjectBase* sender = nullptr);
    // Calls a function reference (the name of a user function or a command,
    // as "@name" gives it, or "receiver.member") with the arguments in the
    // order written; the value is the call's result text.
    InvocationResult InvokeFunction(std::string_view reference, std::span<const Value> arguments,
                                    TZel_ObjectBase* sender = nullptr);
    // The control whose event handler is running, or null. A sender freed by
    // its handler reads as an instance without a class.
    TZel_ObjectBase* eventSender() const { return eventSender_; }
    // How many invocations are running now (0 in the main program).
    size_t invocationDepth() const { return invocationDepth_; }

    // --- state shared with handlers, command bodies and member bodies ---
    TZelSystem& system() { return system_; }
    TZelBase& frame() { return *system_.top; }
    const RuntimeProfile& profile() const { return profile_; }
    TZelCommand& commands() { return commands_; }
    TUsrCmdTable& userCommands() { return userCommands_; }
    TZel_ObjectList& classes() { return classes_; }
    TStack& systemStack() { return systemStack_; }
    const std::vector<std::string>& codeList() const { return code_; }
    bool finished() const { return finished_; }

    // Reports a run-time error and ends the run after the current line.
    void ReportError(const std::string& message);
    // Ends the run after the current line, as the end of the program does,
    // and remembers the exit code the script asked for.
    void EndProgram(int exitCode);
    // Whether a run-time error was reported, and the code given to EndProgram.
    bool hadError() const { return hadError_; }
    const std::optional<int>& requestedExit() const { return requestedExit_; }
    // "スタック:リストの範囲を超えています。命令`%s`の引数。"
    void ReportStackError(std::string_view displayName);
    // Takes the front of the main stack, or reports the stack error with the
    // current command name and gives the empty text.
    bool TakeArgument(Value& out);
    bool TakeArgument(Value& out, std::string_view displayName);
    // Takes the next argument from the front of frame's main stack, or reports
    // the stack error naming displayName. The one way every body takes one.
    bool TakeArgument(TZelBase& frame, Value& out, std::string_view displayName) {
        if (frame.mainStack.empty()) return noArgument(out, displayName);
        out = frame.mainStack.takeFront();
        return true;
    }

    // Evaluates a postfix expression; ResolveWordText resolves one word.
    Value ExpandStr(const Postfix& expression);
    Value ResolveWordText(std::string_view word);
    // A constant by name (case-insensitive), or null.
    const Value* FindConstant(const NameKey& key) const;
    // Adds a constant after the profile's (a runtime's own, made at creation).
    void AddConstant(std::string_view name, Value value) {
        constants_.emplace_back(Key(name), std::move(value));
    }

    // This interpreter's names: a key for a name (any case), and the table.
    NameKey Key(std::string_view name) { return names_.Key(name); }
    const NameTable& names() const { return names_; }

    // The object that stands for the windowed runtime's own window: entered
    // into the instance table like any object, but garbage collection passes
    // it by and it is freed last, after every other object.
    void SetMainFormObject(TZel_ObjectBase* instance);
    TZel_ObjectBase* mainFormObject() const { return mainFormObject_; }

    // Variables (find visible, global and local assignment with subscripts).
    TVarNode* FindVisible(const NameKey& key) { return frame().variables.findVisible(key); }
    TVarNode* FindVisible(std::string_view name) { return FindVisible(Key(name)); }
    void AssignGlobal(const NameKey& key, Value value, ValueSpan subscripts, LookupCache* cache = nullptr);
    void AssignLocal(const NameKey& key, Value value, ValueSpan subscripts);
    // Writes a command's by-reference argument back: the variable it names
    // (made in the current frame when none is visible), or its element.
    void WriteBack(const ReferenceArgument& reference, Value value);
    // Reads a value with subscripts (push order); kind tells how it was read.
    Value ReadElement(const Value& whole, ValueSpan subscripts, uint8_t* kind);
    static void StoreElement(TVarNode& node, Value value, ValueSpan subscripts);
    // Takes every pending subscript of the current frame (push order).
    std::vector<Value> TakeAllSubscripts();

    // Runs a call target as a `cmd` line does.
    void CallTarget(std::string_view target);
    // Calls a registered command's body on the current frame: the arguments
    // its signature takes by reference come off the reference stack first and
    // are released when the body has returned, however it returned.
    void RunCommand(const RegisteredCommand& command, std::string_view name);

    // Frames.
    // A block frame takes the frame below's object stack; so does the frame
    // of a constructor (it carries the new instance). Other calls start with
    // an empty object stack.
    // Both are inline: a call pushes and pops one frame.
    TZelBase* PushFrame(int64_t level, bool takeObjects = true) {
        TZelBase* below = system_.current();
        TZelBase* f;
        if (!framePool_.empty()) {
            f = framePool_.back();
            framePool_.pop_back();
        } else {
            f = new TZelBase();
        }
        f->level = level;
        f->caller = below;
        f->variables.link(below ? &below->variables : nullptr, varClock_);
        if (below) {
            f->mainStack.swap(below->mainStack);
            if (takeObjects) f->objects.items().swap(below->objects.items());
        }
        system_.frames.push_back(f);
        system_.top = f;
        return f;
    }
    void PopFrame() {
        if (system_.frames.size() <= frameFloor_ || system_.frames.empty()) return;
        TZelBase* p = system_.frames.back();
        system_.frames.pop_back();
        TZelBase* q = system_.frames.empty() ? nullptr : system_.frames.back();
        system_.top = q;
        if (q) {
            varClock_.top = &q->variables;
            q->result = std::move(p->result);
            if (!p->objects.empty()) giveObjects(*p, *q);
        }
        if (system_.garbageCollection && !system_.instances.empty()) CollectGarbage(*p);
        if (p == firstFrame_.get()) return;
        p->reset();
        if (framePool_.size() < kPooledFrames) {
            framePool_.push_back(p);
        } else {
            delete p;
        }
    }
    // Blocks (clv, flv): one that declares nothing runs in the frame it was
    // entered in (TZelBase::openBlocks), so it costs no frame. Leaving it puts
    // back what popping its frame would: the result text and the object
    // stack stay, what it left on the main stack goes with it.
    void EnterBlock(int64_t level) {
        TZelBase& f = *system_.top;
        f.openBlocks.push_back({level, f.levelIsFresh() ? -1 : hideLevel(f)});
        f.result.clear();
    }
    void LeaveBlock() {
        TZelBase& f = *system_.top;
        const int32_t hidden = f.openBlocks.back().hidden;
        f.openBlocks.pop_back();
        if (!f.mainStack.empty()) f.mainStack.clear();
        if (hidden >= 0 || !f.levelIsFresh()) restoreLevel(f, hidden);
    }
    // Gives the current frame's innermost open block a frame of its own, as
    // needed before a name is declared in the current frame or a native body
    // runs.
    void RealizeBlocks() {
        if (!system_.top->openBlocks.empty()) MakeBlockFrame();
    }
    // Leaves every open block of f, as a return through them does.
    void CloseOpenBlocks(TZelBase& f) {
        if (!f.openBlocks.empty()) closeOpenBlocks(f);
    }
    void CollectGarbage(TZelBase& frame);

  private:
    friend struct Handlers;
    void MakeBlockFrame();
    int32_t hideLevel(TZelBase& f);
    void restoreLevel(TZelBase& f, int32_t hidden);
    void closeOpenBlocks(TZelBase& f);
    void decodeAll(size_t from);
    void fuseGroups(size_t from);
    void fuseParkedArguments(size_t i);
    bool appendInPlace(DecodedLine& expLine, DecodedLine& assignLine);
    void registerCommands();
    void registerClasses();
    void runLines(bool trace);
    Value resolveWord(const WordInfo& word, LiftedValues& parked, LiftedValues& subscripts);
    // A one-word expression's value when the word is found as it stands
    // (false sends it the general way).
    bool readSingleWord(const WordInfo& word, Value& out);
    // ExpandStr without its shortcuts: every item in turn on the stack.
    Value expandGeneral(const Postfix& expression);
    Value resolveName(std::string_view name, const NameKey* key, ValueSpan groupSubscripts);
    Value functionReference(std::string_view target);
    std::string buildDynamicWord(const DynamicWord& word);
    // The numeric plan of an expression (see Postfix.h). On success the
    // parked values it read are taken off the system stack.
    __attribute__((always_inline)) bool evalNumeric(const Postfix& expression, NumericResult& out) {
        return (expression.pairOfWords && evalPair(expression, out)) || evalPlan(expression, out);
    }
    // "a b op" over two whole numbers already known (a constant's, or a
    // variable's cached number) whose result stays whole: nothing is parked
    // or subscripted, so nothing is taken either. Kept small and inline;
    // anything else goes through evalPlan, which reads the operands again.
    __attribute__((always_inline)) bool evalPair(const Postfix& pf, NumericResult& out) {
        TVarList& variables = frame().variables;
        auto known = [&](const NumericStep& step, int64_t& v) __attribute__((always_inline)) {
            if (step.kind == NumericStep::WholeConstant) {
                v = step.whole;
                return true;
            }
            const WordInfo& w = pf.items[step.item].word;
            TVarNode* node = variables.findVisibleCached(w.key, w.cache);
            return node && node->value.cachedWhole(v);
        };
        int64_t l, r, x;
        if (!known(pf.numeric[0], l) || !known(pf.numeric[1], r) || !WholeOperator(pf.numeric[2].op, l, r, x))
            return false;
        out.whole = x;
        out.n = 0;
        out.isInt = true;
        return true;
    }
    // The steps [first, end) of the plan (a complete expression of their own).
    bool evalPlan(const Postfix& expression, NumericResult& out, size_t first = 0, size_t end = SIZE_MAX);
    // An accumulating plan ("x e op", see Postfix) whose x is target, with its
    // result written into target's value in place; false, with nothing
    // changed, where the plan would not answer.
    bool accumulate(const Postfix& expression, TVarNode& target);
    void releaseElements(std::vector<Value>& pending, size_t from);
    Value numericElements_[Postfix::kNumericElements]; // elements read by a numeric plan
    static Value numericValue(const NumericResult& r);
    void applyOperator(Op op, std::vector<Value>& stack, size_t base, bool& stop);
    Value binaryOperator(Op op, Value left, Value right, bool& stop);
    int64_t findReturnTarget(int64_t from);
    // Pushes the frame of a call of the user function whose body starts
    // at firstLine; the run goes on there, and back after the call line.
    void callFunction(int64_t firstLine) {
        const int64_t callLine = system_.current()->currentLine;
        TZelBase* f = PushFrame(1, false);
        f->isCall = true;
        f->returnLine = callLine + 1;
        f->currentLine = firstLine - 1;
    }
    // Puts a finished frame's object stack before the one of the frame below.
    void giveObjects(TZelBase& from, TZelBase& to);
    void returnFromCall(bool method);
    void setPeer(const Value& objectNumber, const Value& peerNumber);
    void closeClassDeclaration();
    void callSuper();
    void callMember(std::string_view receiver, std::string_view member, TZel_Object* given = nullptr,
                    MemberSite* site = nullptr);
    void runVariableCode(std::string_view name);
    void accessField(TZelBase& frame, TZel_ObjectBase* instance, TZel_MethodInfo* member);
    void freeReceiver(std::string_view receiver, TZel_ObjectBase* popped);

  public:
    // Frees an instance that has left the instance table; running methods
    // whose receiver it was now see an instance without a class.
    void FreeInstance(TZel_ObjectBase* instance);
    // The imported function of this name (folded), or null before its `lod`
    // line has run.
    const ImportedFunction* importedFunction(const std::string& folded) const {
        auto it = imports_.find(folded);
        return it == imports_.end() ? nullptr : &it->second;
    }

  private:
    TZel_ObjectBase* instanceOf(const Value& objectNumber) const;
    void takeReference(TZelBase& frame, ReferenceArgument& out);
    bool noArgument(Value& out, std::string_view displayName);
    bool resultUsed() const;
    void registerImport(std::string_view name);
    void importFunction(std::string_view name, const std::string& library, const std::string& signature);

    const RuntimeProfile& profile_;
    // Declared before everything that holds keys or lists made from them.
    NameTable names_;
    VarListClock varClock_;
    std::vector<std::string> code_;
    DecodedList decoded_;
    std::vector<std::pair<NameKey, Value>> constants_;
    TZelCommand commands_;
    // Shared-library imports by folded name; the first `lod` of a name wins.
    std::map<std::string, ImportedFunction> imports_;
    TStack systemStack_;
    TUsrCmdTable userCommands_;
    int64_t pendingFunctionStart_ = -1;
    bool hasPendingFunctionStart_ = false;
    TZel_ObjectList classes_;
    bool firstRun_ = true;
    bool finished_ = false;
    bool aborted_ = false;
    bool hadError_ = false;
    std::optional<int> requestedExit_;
    bool tracing_ = false;
    bool plain_ = false; // VELLOC_DEBUG=plain: no shortcut, no cache, every line the general way (Debug.h)
    uint64_t stepLimit_ = 0;
    uint64_t steps_ = 0;
    uint32_t tableStamp_ = 1; // bumped whenever a command or function is registered
    TZelSystem system_;
    // Finished frames kept for reuse (owned), as a new frame is but for the
    // room their stacks and lists keep.
    static constexpr size_t kPooledFrames = 64;
    std::vector<TZelBase*> framePool_;
    std::vector<Value> evalStack_;
    std::unique_ptr<TZelBase> firstFrame_;
    // Set while running appended code (a captured block): lines removed by a
    // header end line inside it are kept here to restore the list afterwards.
    struct NestedRun {
        size_t savedSize;
        std::vector<std::string> removedCopy;
        bool copied = false;
    };
    std::vector<NestedRun> nestedRuns_;
    // Objects to put back later (the current objects of native member calls
    // and of suspended invocations, their event senders); FreeInstance
    // replaces one that is freed meanwhile.
    std::vector<TZel_ObjectBase*> savedObjects_;
    TZel_ObjectBase* eventSender_ = nullptr;
    TZel_ObjectBase* mainFormObject_ = nullptr;
    size_t invocationDepth_ = 0;
    // Frames at or below this depth belong to a suspended run: a nested run's
    // lines cannot pop them (an unbalanced block end pops nothing there).
    size_t frameFloor_ = 0;

    struct SuspendedState;
    // Pushes the invocation's block frame on the saved state, runs work in
    // it, then pops what is left and puts the state back.
    template <typename Work> InvocationResult invoke(TZel_ObjectBase* sender, Work&& work);
    // Appends lines to the code list for a nested run and gives the first
    // one's index; removeAppendedLines takes the latest run's lines off.
    size_t appendLines(std::string_view code);
    void removeAppendedLines();
    // Counts removals of appended lines: a line's successors change only
    // then (appending adds lines after the last one, and a body's prm lines
    // are laid out only when a line that is no prm line ends them), so a
    // ParameterLayout made in the same epoch still describes its lines.
    uint64_t linesEpoch_ = 1;
    // Runs a captured block (member "call") as a block of its own: the block
    // takes the caller's main stack and gives its result back; an error in it
    // ends the program as any error does.
    void runCapturedBlock(const std::string& code);

  public:
    uint32_t tableStamp() const { return tableStamp_; }
    void touchTables() { ++tableStamp_; }
};

} // namespace velloc
