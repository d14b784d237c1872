/*
 * Implements the lookup tables. TZelCommand and TUsrCmdTable ignore letter case by keying an index
 * map on the lowered name, while the stored names keep their spelling. THash chains nodes in 1024
 * buckets chosen by the byte sum of the key and matches keys exactly. TZelCommand keeps names,
 * bodies and argument counts in parallel vectors at the positions its index records, so Remove
 * must shift every later position down by one.
 */
#include "engine/CommandRegistry.h"

#include "engine/Numbers.h"
#include "engine/TextHelpers.h"

namespace velloc {

namespace {
std::string Fold(std::string_view s) {
    std::string f;
    LowerTextInto(s, f);
    return f;
}
} // namespace

void TZelCommand::Remove(std::string_view name) {
    auto it = index_.find(Fold(name));
    if (it == index_.end()) return;
    size_t at = it->second;
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(at));
    bodies_.erase(bodies_.begin() + static_cast<std::ptrdiff_t>(at));
    argumentCounts_.erase(argumentCounts_.begin() + static_cast<std::ptrdiff_t>(at));
    index_.erase(it);
    for (auto& [key, pos] : index_)
        if (pos > at) --pos;
}

void TZelCommand::Register(std::string_view name, std::string_view kinds, CommandBody body) {
    Remove(name);
    std::string folded = Fold(name);
    RegisteredCommand command{body, 0};
    // Only the first 32 letters can mark references, which is the width of the mask. For example,
    // kinds "nvn" sets bit 1, giving references 2.
    for (size_t i = 0; i < kinds.size() && i < 32; ++i)
        if (kinds[i] == 'v') command.references |= uint32_t{1} << i;
    names_.emplace_back(name);
    bodies_.push_back(command);
    argumentCounts_.push_back(IntegerText(static_cast<int64_t>(kinds.size())));
    index_[folded] = names_.size() - 1;
}

RegisteredCommand TZelCommand::Find(std::string_view name) const {
    auto it = index_.find(Fold(name));
    return it == index_.end() ? RegisteredCommand{} : bodies_[it->second];
}

void TUsrCmdTable::AddFunction(std::string_view name, int64_t line) {
    std::string folded = Fold(name);
    auto it = index_.find(folded);
    if (it != index_.end()) {
        // A repeated name, in any case, keeps its first spelling and position and only takes the
        // new line.
        values_[it->second] = IntegerText(line);
        return;
    }
    keys_.emplace_back(name);
    values_.push_back(IntegerText(line));
    index_[folded] = keys_.size() - 1;
}

int64_t TUsrCmdTable::FunctionLine(std::string_view name) const {
    auto it = index_.find(Fold(name));
    if (it == index_.end()) return -1;
    int64_t line = -1;
    // The line is stored as text, so a stored value that does not read back as an integer also
    // gives -1.
    return ReadInteger(values_[it->second], line) ? line : -1;
}

size_t THash::BucketOf(std::string_view key) {
    size_t sum = 0;
    // For example, "ab" sums to 97+98=195 and falls in bucket 195. Keys made of the same bytes in
    // any order share a bucket.
    for (unsigned char c : key) sum += c;
    return sum % kBuckets;
}

int64_t THash::Add(std::unique_ptr<THashNode> node) {
    if (!node) return -1;
    auto& bucket = buckets_[BucketOf(node->key)];
    for (auto& existing : bucket) {
        if (existing->key == node->key) {
            // An equal key replaces the old node, which is destroyed, and the count stays the
            // same.
            existing = std::move(node);
            return static_cast<int64_t>(count_);
        }
    }
    bucket.push_back(std::move(node));
    return static_cast<int64_t>(++count_);
}

const THashNode* THash::Find(std::string_view key) const {
    // An empty key is never found here, even though Add accepts one.
    if (key.empty()) return nullptr;
    for (const auto& node : buckets_[BucketOf(key)])
        if (node->key == key) return node.get();
    return nullptr;
}

void THash::Clear() {
    for (auto& bucket : buckets_) bucket.clear();
    count_ = 0;
}

} // namespace velloc
