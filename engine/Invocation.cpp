// Nested runs: a captured block run by its "call" member, and the host's
// re-entrant invocations (event handlers, code blocks, function references)
// that may run while a command body is suspended.
#include "engine/TextHelpers.h"
#include "engine/Zelmont.h"

namespace velloc {

size_t TZelmont::appendLines(std::string_view code) {
    size_t from = code_.size();
    nestedRuns_.push_back(NestedRun{from, {}, false});
    std::vector<std::string> lines;
    SplitLines(std::string(code), lines);
    for (auto& line : lines) code_.push_back(std::move(line));
    decodeAll(from);
    return from;
}

void TZelmont::removeAppendedLines() {
    NestedRun run = std::move(nestedRuns_.back());
    nestedRuns_.pop_back();
    ++linesEpoch_;
    if (run.copied) {
        // A header end line inside the appended code cut the list's head:
        // put the whole list back as it was.
        code_ = std::move(run.removedCopy);
        decoded_.clear();
        decodeAll(0);
    } else {
        code_.resize(run.savedSize);
        decoded_.resize(run.savedSize);
    }
}

void TZelmont::runCapturedBlock(const std::string& code) {
    TZelBase* outer = system_.current();
    if (!outer) return;
    const int64_t savedLine = outer->currentLine;
    const size_t depth = system_.frames.size();
    const size_t from = appendLines(code);
    TZelBase* block = PushFrame(1);
    block->currentLine = static_cast<int64_t>(from);
    block->isBoundary = true;
    const size_t floor = frameFloor_;
    frameFloor_ = depth + 1;
    const bool wasFinished = finished_;
    runLines(false); // appended code is not traced
    finished_ = wasFinished;
    frameFloor_ = floor;
    // Leave the frames the block pushed, then its own.
    while (system_.frames.size() > depth) PopFrame();
    removeAppendedLines();
    outer->currentLine = savedLine;
}

// Everything an invocation changes that the suspended run needs back.
struct TZelmont::SuspendedState {
    TZelBase* outer = nullptr;
    size_t depth = 0;
    int64_t line = 0;
    TMainStack mainStack;
    Value result;
    TStack objects, subscripts, referenceSubscripts;
    bool propertySet = false;
    std::string currentCommand, memberClassName, callClassName;
    TZel_Object* currentClass = nullptr;
    size_t selfDepth = 0, referenceDepth = 0, systemDepth = 0;
    size_t heldObjects = 0; // where the current object and the sender wait in savedObjects_
    size_t frameFloor = 0;
    bool aborted = false, finished = false;
};

template <typename Work> InvocationResult TZelmont::invoke(TZel_ObjectBase* sender, Work&& work) {
    InvocationResult outcome;
    TZelBase* outer = system_.current();
    if (!outer) return outcome;

    SuspendedState s;
    s.outer = outer;
    s.depth = system_.frames.size();
    s.line = outer->currentLine;
    s.mainStack.swap(outer->mainStack);
    s.result = std::move(outer->result);
    outer->result.clear();
    s.objects.items().swap(outer->objects.items());
    s.subscripts.items().swap(outer->subscripts.items());
    s.referenceSubscripts.items().swap(outer->referenceSubscripts.items());
    s.propertySet = outer->propertySet;
    outer->propertySet = false;
    s.currentCommand = system_.currentCommand;
    s.memberClassName = system_.memberClassName;
    s.callClassName = system_.callClassName;
    s.currentClass = system_.currentClass;
    s.selfDepth = system_.selfStack.size();
    s.referenceDepth = system_.referenceStack.size();
    s.systemDepth = systemStack_.size();
    s.heldObjects = savedObjects_.size();
    savedObjects_.push_back(system_.currentObject);
    savedObjects_.push_back(eventSender_);
    s.frameFloor = frameFloor_;
    s.aborted = aborted_;
    s.finished = finished_;

    aborted_ = false;
    eventSender_ = sender;
    ++invocationDepth_;
    TZelBase* block = PushFrame(1);
    block->isBoundary = true;
    block->currentLine = static_cast<int64_t>(code_.size());
    frameFloor_ = s.depth + 1;

    work(*block);

    outcome.completed = !aborted_;
    if (outcome.completed && system_.current() == block) outcome.value = std::move(block->result);
    frameFloor_ = s.frameFloor;
    while (system_.frames.size() > s.depth) PopFrame();
    --invocationDepth_;

    outer->currentLine = s.line;
    outer->mainStack.swap(s.mainStack);
    outer->result = std::move(s.result);
    outer->objects.items().swap(s.objects.items());
    outer->subscripts.items().swap(s.subscripts.items());
    outer->referenceSubscripts.items().swap(s.referenceSubscripts.items());
    outer->propertySet = s.propertySet;
    system_.currentCommand = std::move(s.currentCommand);
    system_.memberClassName = std::move(s.memberClassName);
    system_.callClassName = std::move(s.callClassName);
    system_.currentClass = s.currentClass;
    if (system_.selfStack.size() > s.selfDepth) system_.selfStack.resize(s.selfDepth);
    auto& references = system_.referenceStack.items();
    if (references.size() > s.referenceDepth) references.resize(s.referenceDepth);
    auto& parked = systemStack_.items();
    if (parked.size() > s.systemDepth) parked.resize(s.systemDepth);
    eventSender_ = savedObjects_[s.heldObjects + 1];
    system_.currentObject = savedObjects_[s.heldObjects];
    savedObjects_.resize(s.heldObjects);
    aborted_ = s.aborted;
    finished_ = s.finished;
    // `exit` inside the invocation ends the program: the run it interrupted
    // stops after its current line too, as every run outside it does.
    if (requestedExit_) {
        outer->currentLine = static_cast<int64_t>(code_.size());
        aborted_ = true;
    }
    return outcome;
}

InvocationResult TZelmont::InvokeCode(std::string_view code, TZel_ObjectBase* sender) {
    return invoke(sender, [&](TZelBase& block) {
        block.currentLine = static_cast<int64_t>(appendLines(code));
        runLines(false);
        // The block's frames go before its lines do.
        while (system_.current() != &block && system_.frames.size() > frameFloor_) PopFrame();
        removeAppendedLines();
    });
}

InvocationResult TZelmont::InvokeFunction(std::string_view reference, std::span<const Value> arguments,
                                          TZel_ObjectBase* sender) {
    return invoke(sender, [&](TZelBase& block) {
        for (const Value& argument : arguments) block.mainStack.append(argument);
        system_.currentCommand = std::string(reference);
        CallTarget(reference);
        // A script function or method pushed its frame at its first line less
        // one, as the run loop expects after a call line: its body runs now
        // and its return comes back to the block, past the end of the list.
        if (!aborted_ && system_.current() != &block) {
            ++system_.current()->currentLine;
            runLines(false);
        }
    });
}

} // namespace velloc
