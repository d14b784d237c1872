/*
 * Gives folded names their identities and keeps a frame's variable list. Lookups search a list by
 * identity, either linearly or through an index map once it passes kFewNames names, then walk the
 * outer links. Adding a name gives the list a new serial, which lapses that list's LookupCache
 * entries.
 */
#include "engine/VarList.h"

#include "engine/TextHelpers.h"

namespace velloc {

NameKey NameTable::Key(std::string_view name) {
    NameKey key;
    LowerTextInto(name, key.folded);
    // A new name gets size()+1, so the first is 1 and 0 stays unused; a repeated name keeps its
    // first identity.
    auto [it, inserted] = ids_.try_emplace(key.folded, ids_.size() + 1);
    key.hash = it->second;
    return key;
}

size_t TVarList::indexOf(size_t identity) const {
    if (index_) {
        auto it = index_->find(identity);
        return it == index_->end() ? used_ : it->second;
    }
    // Small lists are searched linearly.
    for (size_t i = 0; i < used_; ++i)
        if (entries_[i].hash == identity) return i;
    return used_;
}

TVarNode* TVarList::findVisible(const NameKey& key, const TVarList** holder) const {
    for (const TVarList* list = this; list; list = list->outer) {
        if (TVarNode* n = list->findLocal(key)) {
            if (holder) *holder = list;
            return n;
        }
    }
    return nullptr;
}

TVarNode* TVarList::findVisibleAndCache(const NameKey& key, LookupCache& cache) const {
    // When the name is found outer, the slot from before is kept.
    uint32_t slot = cache.slot; // a place in another list, tried again next time
    TVarNode* node = nullptr;
    const size_t here = indexOf(key.hash);
    if (here < used_) {
        node = &entries_[here].slot->node;
        slot = static_cast<uint32_t>(here);
    } else if (outer) {
        node = outer->findVisible(key);
    }
    // A miss leaves the cache untouched.
    if (node) cache = LookupCache{this, serial, clock->changes, node, slot};
    return node;
}

TVarNode* TVarList::add(const NameKey& key) {
    if (TVarNode* existing = findLocal(key)) return existing;
    if (clock) {
        serial = ++clock->nextSerial;
        if (this != clock->top) ++clock->changes;
    }
    if (used_ == entries_.size()) growTo(used_ + 1);
    Entry& e = entries_[used_++];
    e.hash = key.hash;
    TVarNode* node = &e.slot->node;
    if (index_) {
        index_->emplace(key.hash, used_ - 1);
    } else if (used_ > kFewNames) {
        index_ = std::make_unique<std::unordered_map<size_t, size_t>>();
        for (size_t i = 0; i < used_; ++i) index_->emplace(entries_[i].hash, i);
    }
    return node;
}

void TVarList::growTo(size_t count) {
    while (entries_.size() < count) entries_.push_back(Entry{0, std::make_unique<Slot>()});
}

void TVarList::dropIndex() {
    index_.reset();
    // A list that once held very many names does not keep them all.
    if (entries_.size() > kSlotsKept) entries_.resize(16);
}

} // namespace velloc
