#include "engine/VarList.h"

#include "engine/TextHelpers.h"

namespace velloc {

namespace {
constexpr size_t kIndexThreshold = 12;
}

NameKey NameTable::Key(std::string_view name) {
    NameKey key;
    LowerTextInto(name, key.folded);
    auto [it, inserted] = ids_.try_emplace(key.folded, ids_.size() + 1);
    key.hash = it->second;
    return key;
}

TVarNode* TVarList::findLocal(const NameKey& key) const {
    if (index_) {
        auto it = index_->find(key.hash);
        return it == index_->end() ? nullptr : it->second;
    }
    for (size_t i = 0; i < used_; ++i)
        if (entries_[i].hash == key.hash) return &entries_[i].slot->node;
    return nullptr;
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

TVarNode* TVarList::add(const NameKey& key) {
    if (TVarNode* existing = findLocal(key)) return existing;
    if (clock) {
        serial = ++clock->nextSerial;
        if (this != clock->top) ++clock->changes;
    }
    if (used_ == entries_.size()) entries_.push_back(Entry{0, std::make_unique<Slot>()});
    Entry& e = entries_[used_++];
    e.hash = key.hash;
    TVarNode* node = &e.slot->node;
    if (index_) {
        index_->emplace(key.hash, node);
    } else if (used_ > kIndexThreshold) {
        index_ = std::make_unique<std::unordered_map<size_t, TVarNode*>>();
        for (size_t i = 0; i < used_; ++i) index_->emplace(entries_[i].hash, &entries_[i].slot->node);
    }
    return node;
}

void TVarList::clear() {
    if (used_ == 0) return;
    index_.reset();
    for (size_t i = 0; i < used_; ++i) {
        TVarNode& n = entries_[i].slot->node;
        if (!n.referencedName.empty()) n.referencedName.clear();
        n.isReference = false;
        n.kind = TVarNode::Scalar;
        n.value.clear();
    }
    used_ = 0;
    // A list that once held very many names does not keep them all.
    if (entries_.size() > 64) entries_.resize(16);
}

} // namespace velloc
