// Variables: one TVarNode per named cell, and one TVarList per frame, looked up
// by case-folded name with a precomputed hash. A list links to the list of the
// frame below it (the outer link), so lookups walk from the innermost frame
// outwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/LeakCounter.h"
#include "engine/Value.h"

namespace velloc {

// A variable name prepared for lookup: folded to lower case, with its
// identity in an interpreter's table of folded names (equal names, equal
// identities), so lookups compare one integer. Keys are made by the table
// (NameTable::Key); a key of one interpreter means nothing to another. A key
// made without a table has the identity 0 and names no variable.
struct NameKey {
    std::string folded;
    size_t hash = 0; // the identity
};

// One interpreter's folded names and their identities (1, 2, ...).
class NameTable {
  public:
    NameKey Key(std::string_view name);
    // The identity of a folded name, or 0 while the table has not met it.
    size_t Identity(const std::string& folded) const {
        auto it = ids_.find(folded);
        return it == ids_.end() ? 0 : it->second;
    }
    size_t size() const { return ids_.size(); }

  private:
    std::unordered_map<std::string, size_t> ids_;
};

struct TVarNode : Counted<TVarNode> {
    enum Kind : uint8_t { Scalar = 0, Hash = 1, Array = 2 };
    std::string referencedName; // for a reference parameter: the variable it names
    bool isReference = false;
    uint8_t kind = Scalar;
    Value value;
};

class TVarList;

// What the lookup caches of one interpreter's variable lists are checked
// against. What a lookup from a list finds depends on the names of the lists
// on its chain. Every list gets a new serial when it is linked to a frame and
// when it gains a name, so a cache entry of that list lapses; a list gaining a
// name while some other list lies on top of it (a global made from inside a
// call) may change lookups from the lists above it, so that also counts as a
// change for all. Lists are emptied only when their frame ends, after every
// frame above it. Each interpreter has its own clock, so one interpreter's
// names never void another's caches.
struct VarListClock {
    uint64_t changes = 1;
    uint64_t nextSerial = 1;
    const TVarList* top = nullptr; // the list of the current frame
    bool caching = true;           // off only to check the caches against plain lookups
};

// Where a name was found the last time a line looked it up: valid while the
// same list (in the same use) is current and no list below it has gained a
// name since. A name found in the current list itself also leaves its place
// in that list (slot): a later lookup from any list that holds the same name
// in that place finds it there, since a lookup searches the current list
// first and a list holds each name once. So a function's lines find its
// parameters and locals again in the frame of its next call.
struct LookupCache {
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    const TVarList* list = nullptr;
    uint64_t serial = 0;
    uint64_t changes = 0;
    TVarNode* node = nullptr;
    uint32_t slot = kNoSlot;
};

class TVarList {
  public:
    TVarList* outer = nullptr;
    uint64_t serial = 0;
    // The clock of the interpreter whose frame holds the list (set by link).
    VarListClock* clock = nullptr;

    // Links this list to the list of the frame below and makes it current.
    void link(TVarList* below, VarListClock& owner) {
        outer = below;
        clock = &owner;
        serial = ++owner.nextSerial;
        owner.top = this;
    }
    TVarNode* findVisibleCached(const NameKey& key, LookupCache& cache) const {
        if (!clock->caching) return findVisible(key);
        if (cache.list == this && cache.serial == serial && cache.changes == clock->changes)
            return cache.node;
        if (cache.slot < used_ && entries_[cache.slot].hash == key.hash) {
            TVarNode* node = &entries_[cache.slot].slot->node;
            cache = LookupCache{this, serial, clock->changes, node, cache.slot};
            return node;
        }
        return findVisibleAndCache(key, cache);
    }
    TVarNode* findLocal(const NameKey& key) const {
        const size_t i = indexOf(key.hash);
        return i < used_ ? &entries_[i].slot->node : nullptr;
    }
    // Searches this list, then each outer list in turn; holder, when given,
    // receives the list that holds the variable found.
    TVarNode* findVisible(const NameKey& key, const TVarList** holder = nullptr) const;
    // Adds a variable; an existing one of that name stays and is returned.
    TVarNode* add(const NameKey& key);
    // Gives an empty list the names of identities[0..count) at once, each
    // distinct and in that order, as adding them one by one would: each name's
    // variable is then at(i). For at most kFewNames names.
    static constexpr size_t kFewNames = 12;
    void addFresh(const size_t* identities, size_t count) {
        // What count calls of add would do to an empty list: the names in
        // order, a new serial, and no change for the lists above (this is
        // the current list; add counts a change only for a list that is not).
        if (clock) {
            serial = ++clock->nextSerial;
            if (this != clock->top) ++clock->changes;
        }
        if (entries_.size() < count) growTo(count);
        for (size_t i = 0; i < count; ++i) entries_[i].hash = identities[i];
        used_ = count;
    }
    TVarNode& at(size_t i) { return entries_[i].slot->node; }
    // Empties the list; its slots stay for the next names.
    void clear() {
        for (size_t i = 0; i < used_; ++i) {
            TVarNode& n = entries_[i].slot->node;
            if (n.isReference) { // only a reference parameter names a variable
                n.referencedName.clear();
                n.isReference = false;
            }
            n.kind = TVarNode::Scalar;
            n.value.clear();
        }
        used_ = 0;
        if (index_ || entries_.size() > kSlotsKept) dropIndex();
    }
    size_t size() const { return used_; }
    template <typename F> void forEach(F&& f) const {
        for (size_t i = 0; i < used_; ++i) f(entries_[i].slot->node);
    }

  private:
    // Heap slots keep nodes in place while the vector grows; the name is
    // known by its identity alone. Entries past used_ are cleared slots
    // kept for the next names.
    struct Slot {
        TVarNode node;
    };
    struct Entry {
        size_t hash;
        std::unique_ptr<Slot> slot;
    };
    // A list that once held very many names keeps this many slots.
    static constexpr size_t kSlotsKept = 64;
    // The place of the name of this identity, or used_ when the list has none.
    size_t indexOf(size_t identity) const;
    void growTo(size_t count);
    void dropIndex();
    TVarNode* findVisibleAndCache(const NameKey& key, LookupCache& cache) const;
    std::vector<Entry> entries_;
    size_t used_ = 0;
    // Identity to place, built once the list grows past kFewNames names.
    std::unique_ptr<std::unordered_map<size_t, size_t>> index_;
};

} // namespace velloc
