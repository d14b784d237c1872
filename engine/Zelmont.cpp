#include "engine/Zelmont.h"

#include "engine/CallContext.h"
#include "engine/CommaList.h"
#include "engine/Debug.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

namespace velloc {

void TZelBase::resetRest() {
    callerCallClassName.clear();
    methodName.clear();
    objects.clear();
    openBlocks.clear();
    hiddenLevels.clear();
}

void TZelBase::swapLevel(HiddenLevel& h) {
    subscripts.items().swap(h.subscripts);
    referenceSubscripts.items().swap(h.referenceSubscripts);
    std::swap(loopLimit, h.loopLimit);
    std::swap(loopCounter, h.loopCounter);
    std::swap(loopList, h.loopList);
    std::swap(propertySet, h.propertySet);
}

TZelmont::TZelmont(std::vector<std::string> codeList, const RuntimeProfile& profile, ExtractedFiles extracted)
    : profile_(profile), code_(std::move(codeList)) {
    system_.interpreter = this;
    system_.extracted = std::move(extracted);
    tracing_ = Debug::Enabled(Debug::Trace);
    plain_ = Debug::Enabled(Debug::Plain);
    if (plain_) varClock_.caching = false;
    firstFrame_ = std::make_unique<TZelBase>();
    system_.sourceLines = code_;
    decodeAll(0);
    registerCommands();
    registerClasses();
    for (const auto& [name, value] : profile_.constants()) constants_.emplace_back(Key(name), Value(value));
    system_.frames.push_back(firstFrame_.get());
    system_.top = firstFrame_.get();
    firstFrame_->variables.link(nullptr, varClock_);
    if (profile_.prepare) profile_.prepare(*this);
    if (Debug::Enabled(Debug::Dump)) Debug::DumpCode(code_);
}

TZelmont::~TZelmont() {
    if (mainFormObject_) system_.instances.erase(mainFormObject_->objectNumber());
    for (auto& [number, instance] : system_.instances) delete instance;
    system_.instances.clear();
    delete mainFormObject_;
    mainFormObject_ = nullptr;
    // Frames a run-time error left on the stack are reclaimed here.
    for (TZelBase* f : system_.frames)
        if (f != firstFrame_.get()) delete f;
    system_.frames.clear();
    for (TZelBase* f : framePool_) delete f;
    framePool_.clear();
    system_.top = nullptr;
}

void TZelmont::registerCommands() {
    for (const CommandEntry& e : profile_.commands()) {
        for (int i = 0; i < e.signatureCount; ++i) {
            if (!e.signatures[i].body) continue;
            commands_.Register(e.registrationName(i), e.signatures[i].kinds, e.signatures[i].body);
        }
    }
}

void TZelmont::registerClasses() {
    for (const LibraryClassEntry& entry : profile_.classes()) {
        std::unique_ptr<TZel_Object> descriptor =
            entry.makeDescriptor ? entry.makeDescriptor() : std::make_unique<TZel_Object>();
        descriptor->className = entry.name;
        descriptor->parent = entry.parent.empty() ? nullptr : classes_.findClass(entry.parent);
        descriptor->makePeer = entry.makePeer;
        classes_.addClass(std::move(descriptor));
    }
}

// --- frames -------------------------------------------------------------

void TZelmont::giveObjects(TZelBase& from, TZelBase& to) {
    auto& qi = to.objects.items();
    auto& pi = from.objects.items();
    qi.insert(qi.begin(), std::make_move_iterator(pi.begin()), std::make_move_iterator(pi.end()));
}

// --- blocks ---------------------------------------------------------------
//
// A block runs in the frame it was entered in until it declares a name: the
// frame's stacks and registers then hold the block's, and the block keeps the
// level below's. Leaving it puts them back as popping its frame would: the
// result text and the object stack stay, what the block left on the main
// stack goes with it.

int32_t TZelmont::hideLevel(TZelBase& f) {
    TZelBase::HiddenLevel& h = f.hiddenLevels.emplace_back();
    f.swapLevel(h);
    f.makeLevelFresh();
    return static_cast<int32_t>(f.hiddenLevels.size() - 1);
}

void TZelmont::restoreLevel(TZelBase& f, int32_t hidden) {
    if (hidden < 0) {
        f.makeLevelFresh();
        return;
    }
    f.swapLevel(f.hiddenLevels[static_cast<size_t>(hidden)]);
    f.hiddenLevels.resize(static_cast<size_t>(hidden));
}

void TZelmont::closeOpenBlocks(TZelBase& f) {
    if (!f.mainStack.empty()) f.mainStack.clear();
    restoreLevel(f, f.openBlocks.front().hidden);
    f.openBlocks.clear();
    f.hiddenLevels.clear();
}

void TZelmont::MakeBlockFrame() {
    TZelBase& f = frame();
    const TZelBase::OpenBlock b = f.openBlocks.back();
    f.openBlocks.pop_back();
    TZelBase::HiddenLevel own; // the block's stacks and registers
    f.swapLevel(own);
    restoreLevel(f, b.hidden);
    Value result = std::move(f.result);
    f.result.clear();
    TZelBase* block = PushFrame(b.level); // takes the main stack and the object stack
    block->currentLine = f.currentLine;
    block->result = std::move(result);
    block->swapLevel(own);
}

void TZelmont::CollectGarbage(TZelBase& f) {
    if (!system_.garbageCollection || system_.instances.empty()) return;
    // A whole number outside the range of live object numbers names no
    // instance, whatever its text: skip it without producing the text.
    int64_t lowest = system_.instances.begin()->first, highest = system_.instances.rbegin()->first;
    auto passedBy = [&](const TVarNode& node) {
        int64_t n;
        return !plain_ && node.kind != TVarNode::Array && node.value.cachedWhole(n) &&
               (n < lowest || n > highest);
    };
    // Most frames hold nothing else (a method's numbers, say): they are done
    // without a list of texts.
    const size_t count = f.variables.size();
    size_t first = 0;
    while (first < count && passedBy(f.variables.at(first))) ++first;
    if (first == count) return;
    std::vector<std::string> texts;
    f.variables.forEach([&](const TVarNode& node) {
        if (passedBy(node)) return;
        if (node.kind == TVarNode::Array) {
            for (size_t i = 0; i < node.value.lineCount(); ++i) {
                std::string line = node.value.readLine(static_cast<int64_t>(i)).str();
                std::vector<std::string> cells;
                ParseCommaList(line, cells);
                if (cells.size() >= 2) {
                    for (auto& c : cells) texts.push_back(std::move(c));
                } else {
                    texts.push_back(std::move(line));
                }
            }
        } else {
            texts.push_back(node.value.str());
        }
    });
    for (const std::string& t : texts) {
        int64_t number;
        if (!ReadInteger(t, number)) continue;
        auto it = system_.instances.find(number);
        if (it == system_.instances.end() || it->second == mainFormObject_) continue;
        TZel_ObjectBase* instance = it->second;
        system_.instances.erase(it);
        FreeInstance(instance);
    }
}

void TZelmont::SetMainFormObject(TZel_ObjectBase* instance) {
    mainFormObject_ = instance;
    if (instance) system_.instances[instance->objectNumber()] = instance;
}

// --- errors -------------------------------------------------------------

void TZelmont::ReportError(const std::string& message) {
    TZelBase* f = system_.current();
    int64_t line = (f ? f->currentLine : 0) + system_.headerLineCount;
    if (profile_.runtimeError) profile_.runtimeError(*this, line, message);
    if (f) f->currentLine = static_cast<int64_t>(code_.size());
    aborted_ = true;
    hadError_ = true;
}

void TZelmont::EndProgram(int exitCode) {
    if (!requestedExit_) requestedExit_ = exitCode;
    // Every frame is left as the end of the program leaves it; the run loop
    // stops after the current line.
    if (TZelBase* f = system_.current()) f->currentLine = static_cast<int64_t>(code_.size());
    aborted_ = true;
}

void TZelmont::ReportStackError(std::string_view displayName) {
    ReportError(FormatMessage(SJIS("スタック:リストの範囲を超えています。命令`%s`の引数。"), {displayName}));
}

bool TZelmont::TakeArgument(Value& out) {
    return TakeArgument(out, system_.currentCommand);
}

bool TZelmont::TakeArgument(Value& out, std::string_view displayName) {
    return TakeArgument(frame(), out, displayName);
}

bool TZelmont::noArgument(Value& out, std::string_view displayName) {
    ReportStackError(displayName);
    out.clear();
    return false;
}

// --- variables ----------------------------------------------------------

std::vector<Value> TZelmont::TakeAllSubscripts() {
    std::vector<Value> subs;
    auto& items = frame().subscripts.items();
    subs.swap(items);
    return subs;
}

void TZelmont::StoreElement(TVarNode& node, Value value, ValueSpan subs) {
    switch (subs.size) {
    case 0:
        node.value = std::move(value);
        return;
    case 1: {
        int64_t k;
        if (subs[0].subscript(k)) {
            node.kind = TVarNode::Array;
            node.value.writeLine(k, value, !Debug::Enabled(Debug::Plain));
        } else {
            node.kind = TVarNode::Hash;
            node.value.writeKey(subs[0].str(), value, !Debug::Enabled(Debug::Plain));
        }
        return;
    }
    case 2: {
        int64_t r, c;
        if (!subs[1].subscript(c) || !subs[0].subscript(r)) return;
        node.kind = TVarNode::Array;
        node.value.writeCell(r, c, value);
        return;
    }
    default:
        return;
    }
}

void TZelmont::AssignGlobal(const NameKey& key, Value value, ValueSpan subs, LookupCache* cache) {
    if (cache && !plain_) {
        TVarNode* node = frame().variables.findVisibleCached(key, *cache);
        if (node && !node->isReference) {
            StoreElement(*node, std::move(value), subs);
            return;
        }
    }
    TVarList* globals = &firstFrame_->variables;
    const TVarList* holder = nullptr;
    TVarNode* target = frame().variables.findVisible(key, &holder);
    if (!target) {
        StoreElement(*globals->add(key), std::move(value), subs);
        return;
    }
    // A reference parameter stands for the variable it names, seen from the
    // frame that bound it; chains of references are followed to the end. The
    // parameter keeps the assigned value too, so reading it agrees.
    int hops = 0;
    while (target->isReference && hops++ < 10000) {
        StoreElement(*target, value, subs);
        NameKey referenced = Key(target->referencedName);
        TVarList* from = holder->outer;
        TVarNode* next = from ? from->findVisible(referenced, &holder) : nullptr;
        if (!next) {
            StoreElement(*globals->add(referenced), std::move(value), subs);
            return;
        }
        target = next;
    }
    StoreElement(*target, std::move(value), subs);
}

void TZelmont::AssignLocal(const NameKey& key, Value value, ValueSpan subs) {
    RealizeBlocks();
    StoreElement(*frame().variables.add(key), std::move(value), subs);
}

void TZelmont::WriteBack(const ReferenceArgument& reference, Value value) {
    NameKey key = Key(reference.name());
    TVarNode* node = FindVisible(key);
    if (!node) {
        RealizeBlocks();
        node = frame().variables.add(key);
    }
    // A prefix of a thousand subscripts or more names no element: the whole
    // variable is written.
    ValueSpan subscripts = reference.declaredSubscripts < 1000
                               ? ValueSpan(reference.subscripts.data(), reference.subscripts.size())
                               : ValueSpan();
    StoreElement(*node, std::move(value), subscripts);
}

} // namespace velloc
