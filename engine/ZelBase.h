// Frames and the state shared by all frames.
//
// A frame (TZelBase) is the execution context of one call or one block level:
// its main stack (a queue of argument values), result text, stacks of object
// numbers and subscripts, loop registers and variable list. The frame stack
// and everything shared between frames lives in the system (TZelSystem).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/LeakCounter.h"
#include "engine/Value.h"
#include "engine/VarList.h"

namespace velloc {

class TZelmont;
class TZel_Object;
class TZel_ObjectBase;

// A last-in-first-out stack of values; popping an empty one gives the empty
// text. The top is the back of the vector.
class TStack {
  public:
    void push(Value v) { items_.push_back(std::move(v)); }
    Value pop() {
        if (items_.empty()) return Value();
        Value v = std::move(items_.back());
        items_.pop_back();
        return v;
    }
    const Value* top() const { return items_.empty() ? nullptr : &items_.back(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }
    // Items from the bottom to the top.
    std::vector<Value>& items() { return items_; }
    const std::vector<Value>& items() const { return items_; }

  private:
    std::vector<Value> items_;
};

// The main stack: a queue. `arg` appends at the back; every consumer takes the
// front. Taking from an empty queue is the caller's error to report.
class TMainStack {
  public:
    void append(Value v) { items_.push_back(std::move(v)); }
    bool empty() const { return head_ == items_.size(); }
    size_t size() const { return items_.size() - head_; }
    Value takeFront() {
        Value v = std::move(items_[head_++]);
        if (head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        }
        return v;
    }
    const Value& at(size_t i) const { return items_[head_ + i]; }
    // The i-th value from the front, to be moved out before dropFront.
    Value& front(size_t i) { return items_[head_ + i]; }
    // Takes n values off the front, as n calls of takeFront would.
    void dropFront(size_t n) {
        head_ += n;
        if (head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        }
    }
    void clear() {
        items_.clear();
        head_ = 0;
    }
    void swap(TMainStack& o) {
        items_.swap(o.items_);
        std::swap(head_, o.head_);
    }

  private:
    std::vector<Value> items_;
    size_t head_ = 0;
};

// The packed files a stand-alone program brought along: their names as
// packed, and the private folder they were extracted into (UTF-8, with a
// trailing "/"; empty while no program was attached).
struct ExtractedFiles {
    std::vector<std::string> names;
    std::string directory;
};

struct TZelBase : Counted<TZelBase> {
    TMainStack mainStack;
    Value result;
    int64_t level = 0;
    int64_t currentLine = 0;
    int64_t returnLine = 0;
    TVarList variables;
    TZelBase* caller = nullptr;
    bool isCall = false;     // pushed by a call (holds a return line), not by a block
    bool isBoundary = false; // the block frame of a captured block's run: returns stop here
    bool isMember = false;   // a script member's call: its return ends the receiver (self stack)
    // The running method's class before this member call, restored on return.
    TZel_Object* callerClass = nullptr;
    std::string callerCallClassName;
    std::string methodName;
    bool propertySet = false;
    TStack objects;
    TStack subscripts;
    TStack referenceSubscripts;
    Value loopLimit = Value::FromInteger(0);
    Value loopCounter = Value::FromInteger(0);
    Value loopList;

    // Blocks entered in this frame that have declared no name yet run in
    // the frame itself, innermost last: the fields above then hold the
    // innermost block's stacks and registers. A block gets a frame of its
    // own before a name is declared in it or a native body runs in it
    // (TZelmont::RealizeBlocks); until then lookups find what they would
    // find through its empty list.
    struct OpenBlock {
        int64_t level;
        int32_t hidden; // what the block hides of the level below: an index into hiddenLevels,
                        // or -1 when that level's stacks and registers were as a new frame has them
    };
    // The stacks and registers of a level below an open block, kept while
    // the block runs.
    struct HiddenLevel {
        Value loopLimit, loopCounter, loopList;
        std::vector<Value> subscripts, referenceSubscripts;
        bool propertySet = false;
    };
    std::vector<OpenBlock> openBlocks;
    std::vector<HiddenLevel> hiddenLevels;

    // Whether the stacks and registers a block starts afresh are as a new
    // frame has them.
    bool levelIsFresh() const {
        return subscripts.empty() && referenceSubscripts.empty() && !propertySet && loopLimit.isZeroText() &&
               loopCounter.isZeroText() && loopList.empty();
    }
    // Puts the stacks and registers as a new frame has them, touching only
    // what is not so already.
    void makeLevelFresh() {
        if (!subscripts.empty()) subscripts.clear();
        if (!referenceSubscripts.empty()) referenceSubscripts.clear();
        propertySet = false;
        if (!loopLimit.isZeroText()) loopLimit = Value::FromInteger(0);
        if (!loopCounter.isZeroText()) loopCounter = Value::FromInteger(0);
        loopList.clear();
    }
    // Moves the level's stacks and registers into h (and h's into the level).
    void swapLevel(HiddenLevel& h);

    // Makes a finished frame as a new one for its next use. Most of it is
    // as a new frame's already after a call; only the rest is cleared.
    void reset() {
        if (!mainStack.empty()) mainStack.clear();
        result.clear();
        level = 0;
        currentLine = 0;
        returnLine = 0;
        if (variables.size()) variables.clear();
        variables.outer = nullptr;
        caller = nullptr;
        isCall = false;
        isBoundary = false;
        isMember = false;
        callerClass = nullptr;
        if (!callerCallClassName.empty() || !methodName.empty() || !objects.empty() || !openBlocks.empty() ||
            !hiddenLevels.empty())
            resetRest();
        makeLevelFresh();
    }

  private:
    // What a member's call or an open block leaves, for reset.
    void resetRest();
};

struct TZelSystem {
    TZelmont* interpreter = nullptr;
    // The frame stack; the back is the current frame.
    std::vector<TZelBase*> frames;
    // Object number to live instance.
    std::map<int64_t, TZel_ObjectBase*> instances;
    std::vector<std::string> sourceLines;
    int64_t bodyLineCount = 0;
    int64_t headerLineCount = 0;
    std::string currentCommand;
    std::string memberClassName;
    std::string callClassName;
    TZel_ObjectBase* currentObject = nullptr;
    TZel_Object* currentClass = nullptr;
    TStack referenceStack;
    bool garbageCollection = true;
    std::vector<TZel_ObjectBase*> selfStack;
    ExtractedFiles extracted;
    // The source of random(): unpredictable from the start, repeatable after
    // randomize(seed); each interpreter has its own.
    std::mt19937_64 randomNumbers{std::random_device{}()};

    // The current frame (the back of frames), kept at hand for the run loop.
    TZelBase* top = nullptr;
    TZelBase* current() const { return top; }
};

} // namespace velloc
