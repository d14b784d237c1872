#include "engine/VarList.h"

#include "engine/TextHelpers.h"

namespace velloc {

namespace {
constexpr size_t kIndexThreshold = 12;
}

NameKey::NameKey(std::string_view name) {
    LowerTextInto(name, folded);
    hash = std::hash<std::string_view>{}(folded);
}

TVarNode* TVarList::findLocal(const NameKey& key) const {
    if (index_) {
        auto it = index_->find(key.folded);
        return it == index_->end() ? nullptr : it->second;
    }
    for (const auto& e : entries_)
        if (e.hash == key.hash && e.slot->name == key.folded) return &e.slot->node;
    return nullptr;
}

TVarNode* TVarList::findVisible(const NameKey& key) const {
    for (const TVarList* list = this; list; list = list->outer)
        if (TVarNode* n = list->findLocal(key)) return n;
    return nullptr;
}

TVarNode* TVarList::add(const NameKey& key) {
    if (TVarNode* existing = findLocal(key)) return existing;
    std::unique_ptr<Slot> fresh;
    if (!spare_.empty()) {
        fresh = std::move(spare_.back());
        spare_.pop_back();
        fresh->name = key.folded;
    } else {
        fresh = std::make_unique<Slot>(Slot{key.folded, TVarNode()});
    }
    entries_.push_back(Entry{key.hash, std::move(fresh)});
    Slot* slot = entries_.back().slot.get();
    TVarNode* node = &slot->node;
    if (index_) {
        index_->emplace(std::string_view(slot->name), node);
    } else if (entries_.size() > kIndexThreshold) {
        index_ = std::make_unique<std::unordered_map<std::string_view, TVarNode*>>();
        for (auto& e : entries_) index_->emplace(std::string_view(e.slot->name), &e.slot->node);
    }
    return node;
}

void TVarList::clear() {
    index_.reset();
    for (auto& e : entries_) {
        if (spare_.size() >= 16) break;
        TVarNode& n = e.slot->node;
        n.referencedName.clear();
        n.isReference = false;
        n.kind = TVarNode::Scalar;
        n.value.clear();
        spare_.push_back(std::move(e.slot));
    }
    entries_.clear();
}

} // namespace velloc
