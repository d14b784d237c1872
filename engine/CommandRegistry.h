// The tables that answer what a `cmd` line names: the command registry
// (built-in command or imported function -> native body), the user command
// table (user function -> first body line), and THash, the general string
// hash table that the packed-file reader uses as its directory index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/RuntimeProfile.h"

namespace velloc {

// A command as the registry holds it: its body, and which of its arguments
// the body takes by reference (bit i set: argument i, counted from the first
// written, is a "v" of the signature). The dispatcher takes those references
// before the body runs (TZelmont::RunCommand).
struct RegisteredCommand {
    CommandBody body = nullptr;
    uint32_t references = 0;
    explicit operator bool() const { return body != nullptr; }
};

class TZelCommand {
  public:
    // A later registration of the same name (any case) replaces the earlier one
    // and moves to the end. kinds is the signature, one letter per argument
    // ("n" a value, "v" a variable); its length is the argument count.
    void Register(std::string_view name, std::string_view kinds, CommandBody body);
    // The command of that name (any case); a null body when absent.
    RegisteredCommand Find(std::string_view name) const;
    // Takes a command out of the registry (nothing when absent).
    void Remove(std::string_view name);
    bool Has(std::string_view name) const { return static_cast<bool>(Find(name)); }
    size_t size() const { return names_.size(); }
    const std::string& nameAt(size_t i) const { return names_[i]; }

  private:
    std::vector<std::string> names_;
    std::vector<RegisteredCommand> bodies_;
    // The declared argument counts, as text: kept for information, never checked.
    std::vector<std::string> argumentCounts_;
    std::unordered_map<std::string, size_t> index_; // folded name -> position
};

class TUsrCmdTable {
  public:
    void AddFunction(std::string_view name, int64_t line);
    // The stored line, or -1 when the name is absent.
    int64_t FunctionLine(std::string_view name) const;

  private:
    std::vector<std::string> keys_;
    std::vector<std::string> values_;
    std::unordered_map<std::string, size_t> index_;
};

struct THashNode {
    std::string key;
    int32_t data1 = 0;
    int32_t data2 = 0;
    uint8_t flag = 0;
};

class THash {
  public:
    static constexpr size_t kBuckets = 1024;
    // -1 for no node; otherwise the count after adding.
    int64_t Add(std::unique_ptr<THashNode> node);
    const THashNode* Find(std::string_view key) const;
    void Clear();
    size_t Count() const { return count_; }
    static size_t BucketOf(std::string_view key);

  private:
    std::vector<std::unique_ptr<THashNode>> buckets_[kBuckets];
    size_t count_ = 0;
};

} // namespace velloc
