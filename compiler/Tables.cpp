/*
 * Provides the lookup tables declared in Tables.h: built-in command signatures, the user function
 * table with its overload variants, and the class and member lists. Every lookup lower-cases the
 * query first. TCmdTable keeps its entries in a vector with a key-to-position map. Overloaded
 * names also get a row of argument counts, and each count names a variant key `name:<count>`.
 * RegisterFunction either redefines an existing entry or adds a new one, and FindFunction and
 * CheckCount read the same keys back.
 */
#include "compiler/Tables.h"

#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

#include <algorithm>

namespace velloc {

// Splits kinds into one-byte strings, one per parameter: `nv` gives {`n`,`v`}, so IsVarArgument(1)
// is true.
TCmdStatus TCmdStatus::Single(const std::string& name, const std::string& kinds, int count) {
    TCmdStatus s;
    s.name = name;
    s.counts = {count};
    for (char k : kinds) s.kinds.emplace_back(1, k);
    return s;
}

TCmdStatus TCmdStatus::Several(const std::string& name, const std::vector<std::string>& kinds,
                               const std::vector<int>& counts) {
    TCmdStatus s;
    s.name = name;
    s.kinds = kinds;
    s.counts = counts;
    s.several = true;
    return s;
}

// A name already present is replaced in place and keeps its position.
void TCmdList::Register(const TCmdStatus& status) {
    int i = IndexOf(status.name);
    if (i >= 0)
        items_[i] = status;
    else
        items_.push_back(status);
}

// Stored names are compared with the lower-cased query. Find and Remove act only on i >= 0, so
// they treat the -2 of a backslash name as absent.
int TCmdList::IndexOf(const std::string& name) const {
    if (!name.empty() && name[0] == '\\') return -2;
    std::string lower = LowerText(name);
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].name == lower) return static_cast<int>(i);
    return -1;
}

const TCmdStatus* TCmdList::Find(const std::string& name) const {
    int i = IndexOf(name);
    return i >= 0 ? &items_[i] : nullptr;
}

void TCmdList::Remove(const std::string& name) {
    int i = IndexOf(name);
    if (i >= 0) items_.erase(items_.begin() + i);
}

// Keys are lower-cased. The result points into entries_, so it stays valid only until the next
// push_back.
TCmdTable::Entry* TCmdTable::find(const std::string& key) {
    auto it = index_.find(LowerText(key));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

const TCmdTable::Entry* TCmdTable::find(const std::string& key) const {
    return const_cast<TCmdTable*>(this)->find(key);
}

std::vector<int>* TCmdTable::overloads(const std::string& name) {
    auto it = overloadIndex_.find(LowerText(name));
    return it == overloadIndex_.end() ? nullptr : &overloadTable_[it->second].second;
}

const std::vector<int>* TCmdTable::overloads(const std::string& name) const {
    return const_cast<TCmdTable*>(this)->overloads(name);
}

// Redefines an existing entry. A body is accepted once, and only with the declared count; a second
// body or a count mismatch returns a message template. Count, imported and kinds are overwritten
// even on failure: declared with 2 and defined with 3 leaves count 3 and hasBody false.
std::string TCmdTable::define(Entry& e, const CodeBuf* body, bool imported, const std::string& kinds,
                              int count) {
    std::string failure;
    if (body) {
        if (e.hasBody) {
            failure = SJIS("関数`%s`はすでに宣言されています。");
        } else if (e.count == count) {
            e.hasBody = true;
            e.body = *body;
        } else {
            e.hasBody = false;
            failure = SJIS("宣言時の引数の数と一致しませんでした。`%s`");
        }
    }
    e.count = count;
    e.imported = imported;
    e.kinds = kinds;
    return failure;
}

std::string TCmdTable::RegisterFunction(const std::string& name, const CodeBuf* body, int flags,
                                        bool imported, const std::string& kinds, int count) {
    // An exact key match, either a plain name or a full `name:<count>` key, is redefined.
    if (Entry* e = find(name)) return define(*e, body, imported, kinds, count);
    // For an overloaded name, only a variant with the same count is redefined; a new count falls
    // through and is added below.
    if (std::vector<int>* counts = overloads(name)) {
        if (std::find(counts->begin(), counts->end(), count) != counts->end())
            return define(*find(name + ":" + std::to_string(count)), body, imported, kinds, count);
    }
    Entry e;
    e.imported = imported;
    e.kinds = kinds;
    e.count = count;
    if (body) {
        e.hasBody = true;
        e.body = *body;
    }
    // Overloads are keyed `name:<count>`, so f with 2 arguments is `f:2`. The count joins the
    // name's overload row, which is created on first use.
    if (flags & kOverload) {
        e.key = LowerText(name) + ":" + std::to_string(count);
        e.overload = true;
        if (std::vector<int>* counts = overloads(name))
            counts->push_back(count);
        else {
            overloadIndex_[LowerText(name)] = overloadTable_.size();
            overloadTable_.push_back({LowerText(name), {count}});
        }
    } else {
        e.key = LowerText(name);
    }
    // The index is taken before push_back, so it equals the new entry's position.
    index_[e.key] = entries_.size();
    entries_.push_back(std::move(e));
    return "";
}

std::optional<TCmdStatus> TCmdTable::FindFunction(const std::string& name) const {
    // A plain entry gives one signature. An overloaded name gives one kind string per variant,
    // empty when that variant's entry is missing.
    if (const Entry* e = find(name)) return TCmdStatus::Single(LowerText(name), e->kinds, e->count);
    if (const std::vector<int>* counts = overloads(name)) {
        std::vector<std::string> kinds;
        for (int c : *counts) {
            const Entry* v = find(name + ":" + std::to_string(c));
            kinds.push_back(v ? v->kinds : "");
        }
        return TCmdStatus::Several(LowerText(name), kinds, *counts);
    }
    return std::nullopt;
}

bool TCmdTable::IsFunction(const std::string& name) const {
    return find(name) != nullptr || overloads(name) != nullptr;
}

int TCmdTable::CheckCount(const std::string& name, int n) const {
    // A plain function compares n with its count; otherwise only a variant with exactly n
    // arguments passes. For example, `f:1` and `f:3` with n 2 give 3, and an unknown name gives 3
    // as well.
    if (const Entry* e = find(name)) return n < e->count ? 1 : n > e->count ? 2 : 0;
    return find(name + ":" + std::to_string(n)) ? 0 : 3;
}

std::string TMethodInfo::BaseName() const {
    // `len,get,set` gives `len`, and `m:2` gives `m`.
    size_t cut = name.find_first_of(",:");
    return cut == std::string::npos ? name : name.substr(0, cut);
}

TMethodInfo* TMethodList::Find(const std::string& name) {
    std::string lower = LowerText(name);
    for (auto& m : items_)
        if (m->name == lower) return m.get();
    return nullptr;
}

const TMethodInfo* TMethodList::Find(const std::string& name) const {
    return const_cast<TMethodList*>(this)->Find(name);
}

TMethodInfo* TMethodList::Put(const TMethodInfo& member) {
    // Replacing in place keeps earlier pointers to the member valid, since members are held by
    // unique_ptr.
    if (TMethodInfo* old = Find(member.name)) {
        *old = member;
        return old;
    }
    items_.push_back(std::make_unique<TMethodInfo>(member));
    return items_.back().get();
}

// Checks member base names and also each recorded variant up to its ':'.
bool TMethodList::HasBaseName(const std::string& name) const {
    std::string lower = LowerText(name);
    for (const auto& m : items_)
        if (m->BaseName() == lower) return true;
    for (const auto& v : variants_)
        if (v.substr(0, v.find(':')) == lower) return true;
    return false;
}

void TMethodList::AddVariant(const std::string& variant) {
    // Duplicates are ignored, and variants are stored lower-cased.
    if (!HasVariant(variant)) variants_.push_back(LowerText(variant));
}

bool TMethodList::HasVariant(const std::string& variant) const {
    std::string lower = LowerText(variant);
    return std::find(variants_.begin(), variants_.end(), lower) != variants_.end();
}

// Needs the exact prefix `name:`, so `m` finds `m:2` but not `mx:2` or `m` itself; the first match
// in insertion order wins.
TMethodInfo* TMethodList::FirstVariant(const std::string& name) {
    std::string lower = LowerText(name);
    for (auto& m : items_)
        if (m->name.size() > lower.size() && m->name.compare(0, lower.size(), lower) == 0 &&
            m->name[lower.size()] == ':')
            return m.get();
    return nullptr;
}

TObjectInfo* TObjectInfoList::Find(const std::string& name) {
    std::string lower = LowerText(name);
    for (auto& c : items_)
        if (LowerText(c->name) == lower) return c.get();
    return nullptr;
}

// Adds without checking for an existing class of the same name; the returned pointer stays valid
// as more classes are added.
TObjectInfo* TObjectInfoList::Add(const std::string& name, const std::string& parent, bool library) {
    auto c = std::make_unique<TObjectInfo>();
    c->name = name;
    c->parent = parent;
    c->library = library;
    items_.push_back(std::move(c));
    return items_.back().get();
}

} // namespace velloc
