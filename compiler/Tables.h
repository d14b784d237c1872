// The compiler's declaration tables: built-in command signatures, the user
// function table (functions and DLL imports with their compiled bodies), and
// the classes with their members. Every lookup ignores case; every table keeps
// insertion order, which decides the order of the function header and of the
// class blocks.
#pragma once

#include "compiler/JumpTable.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velloc {

// A call signature. With one signature `kinds` holds one "n" or "v" per
// parameter; with several (`several` set) it holds one whole kind string per
// signature, parallel to `counts`.
struct TCmdStatus {
    std::string name;
    std::vector<int> counts;
    std::vector<std::string> kinds;
    bool several = false;

    static TCmdStatus Single(const std::string& name, const std::string& kinds, int count);
    static TCmdStatus Several(const std::string& name, const std::vector<std::string>& kinds,
                              const std::vector<int>& counts);
    // Whether argument k (0-based) is written as a by-reference "var:" line.
    bool IsVarArgument(int k) const {
        return k >= 0 && k < static_cast<int>(kinds.size()) && kinds[k] == "v";
    }
};

// Built-in command name -> signature.
class TCmdList {
  public:
    void Register(const TCmdStatus& status);
    // Position, -1 when absent, -2 for any name beginning with a backslash.
    int IndexOf(const std::string& name) const;
    const TCmdStatus* Find(const std::string& name) const;
    void Remove(const std::string& name);

  private:
    std::vector<TCmdStatus> items_;
};

// The user functions and DLL imports of the script.
class TCmdTable {
  public:
    struct Entry {
        std::string key; // "name", or "name:<count>" for an overload variant
        int count = 0;
        bool hasBody = false;
        CodeBuf body;
        std::string kinds;
        bool imported = false;
        bool overload = false;
    };

    // Empty on success, else the message template (to be filled with the name).
    std::string RegisterFunction(const std::string& name, const CodeBuf* body, int flags, bool imported,
                                 const std::string& kinds, int count);
    std::optional<TCmdStatus> FindFunction(const std::string& name) const;
    bool IsFunction(const std::string& name) const;
    bool HasKey(const std::string& key) const { return find(key) != nullptr; }
    // 0 callable, 1 too few, 2 too many, 3 no variant with n arguments.
    int CheckCount(const std::string& name, int n) const;
    const std::vector<Entry>& Entries() const { return entries_; }

  private:
    Entry* find(const std::string& key);
    const Entry* find(const std::string& key) const;
    std::vector<int>* overloads(const std::string& name);
    const std::vector<int>* overloads(const std::string& name) const;
    std::string define(Entry& e, const CodeBuf* body, bool imported, const std::string& kinds, int count);

    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_; // lower-case key -> entry
    std::vector<std::pair<std::string, std::vector<int>>> overloadTable_;
    std::unordered_map<std::string, size_t> overloadIndex_; // lower-case name -> overload table row
};

enum MemberFlags { kStatic = 1, kAbstract = 2, kFinal = 4, kOverload = 8 };

struct TMethodInfo {
    std::string name; // "m", "m:<count>" for an overload, "name,getter,setter" for a property
    std::string kind; // "function", "constructor", "property", "fld"
    std::vector<std::string> params;
    bool hasBody = false;
    CodeBuf body;
    int visibility = 0; // 0 public, 1 private, 2 protected
    int argCount = 0;
    int flags = 0;
    bool fieldOrProperty = false;
    bool hasGetter = false;
    bool hasSetter = false;

    // The name a script writes: the part before "," or ":".
    std::string BaseName() const;
};

class TMethodList {
  public:
    TMethodInfo* Find(const std::string& name);
    const TMethodInfo* Find(const std::string& name) const;
    // Adds the member, replacing a namesake in place.
    TMethodInfo* Put(const TMethodInfo& member);
    // True when some member is written `name` by scripts.
    bool HasBaseName(const std::string& name) const;
    void AddVariant(const std::string& variant);
    bool HasVariant(const std::string& variant) const;
    // The first overload variant "name:<count>" of a base name, or null.
    TMethodInfo* FirstVariant(const std::string& name);
    std::vector<std::unique_ptr<TMethodInfo>>& Items() { return items_; }

  private:
    std::vector<std::unique_ptr<TMethodInfo>> items_;
    std::vector<std::string> variants_;
};

struct TObjectInfo {
    std::string name;
    std::string parent;
    TMethodList members;
    bool hasConstructor = false;
    bool library = false;
};

// The classes, with the state of class declarations.
class TObjectInfoList {
  public:
    TObjectInfo* Find(const std::string& name);
    TObjectInfo* Add(const std::string& name, const std::string& parent, bool library);
    std::vector<std::unique_ptr<TObjectInfo>>& Items() { return items_; }

    int visibility = 0;
    bool insideClassBody = false;
    bool compilingConstructor = false;
    bool compilingMethod = false;
    std::string currentClass;

  private:
    std::vector<std::unique_ptr<TObjectInfo>> items_;
};

} // namespace velloc
