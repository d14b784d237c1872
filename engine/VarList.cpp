#include "engine/VarList.h"

#include "engine/TextHelpers.h"

namespace velloc {

namespace {
constexpr size_t kIndexThreshold = 12;
}

namespace {
size_t Intern(const std::string& folded) {
    static std::unordered_map<std::string, size_t> ids;
    auto [it, inserted] = ids.try_emplace(folded, ids.size() + 1);
    return it->second;
}
} // namespace

NameKey::NameKey(std::string_view name) {
    LowerTextInto(name, folded);
    hash = Intern(folded);
}

TVarNode* TVarList::findLocal(const NameKey& key) const {
    if (index_) {
        auto it = index_->find(key.hash);
        return it == index_->end() ? nullptr : it->second;
    }
    for (const auto& e : entries_)
        if (e.hash == key.hash) return &e.slot->node;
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
    std::unique_ptr<Slot> fresh;
    if (!spare_.empty()) {
        fresh = std::move(spare_.back());
        spare_.pop_back();
    } else {
        fresh = std::make_unique<Slot>();
    }
    serial = ++nextSerial;
    if (this != top) ++changes;
    entries_.push_back(Entry{key.hash, std::move(fresh)});
    Slot* slot = entries_.back().slot.get();
    TVarNode* node = &slot->node;
    if (index_) {
        index_->emplace(key.hash, node);
    } else if (entries_.size() > kIndexThreshold) {
        index_ = std::make_unique<std::unordered_map<size_t, TVarNode*>>();
        for (auto& e : entries_) index_->emplace(e.hash, &e.slot->node);
    }
    return node;
}

void TVarList::clear() {
    if (entries_.empty()) return;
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
